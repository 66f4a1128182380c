// The SVG readings of the style painter (logger "corvanelib.reports.hxstylepainter"):
// colours, lengths, transforms, point lists and path data.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTransform>

namespace corvane::svgstyle {

// What lengths with a unit are measured against.
struct LengthContext {
    double fontPixelSize = 12;
    double windowWidth = 0, windowHeight = 0;
    double dpi = 96;
};

// The sixteen basic names, "rgb(r,g,b)" (a component with "%" is that part of
// 255) and what Qt reads as a colour name.
QColor parseColor(const QString& text);

// A number with an optional unit: px, em, ex, % (of the window width, or height
// for vertical lengths), cm, mm, in, pt, pc. An unknown unit logs and leaves the
// number as it is; a text that is no length logs and counts 0.
double parseLen(const QString& text, const LengthContext& ctx, bool horizontal = true, bool* ok = nullptr);

// translate, rotate, scale, matrix, skewX and skewY, applied in the order written.
QTransform parseTransform(const QString& text);

// The numbers of a "points" list, paired.
QPolygonF parsePoints(const QString& text);

// Path data (M Z L H V C S Q T A, lower case relative) into path; arcs become
// cubic pieces of at most a quarter turn. An unknown command or a bad number
// logs and ends the path: false, with what was read so far in path.
bool parsePath(const QString& d, QPainterPath& path);

}  // namespace corvane::svgstyle
