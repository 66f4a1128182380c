// The RML interpreter: draws an RML document onto the pages of an HXPdfDocument
// (logger "corvanelib.reports.rml"). It reads exactly what kut2rml writes: the
// root "document" with "pagesize" "(w,h)" in points, "docinit" with
// "registerTTFont" (faceName, fileName), and "pageDrawing" pages holding
// "setFont" (name, size), "drawString" (x, y, text), "lineMode" (width),
// "lines" ("x1 y1 x2 y2" groups), "stroke" (color), "rect" (x, y, width,
// height, fill, stroke: "yes"/"no") and "image" (file, x, y, width, height).
// Coordinates count from the bottom left. Other elements are skipped with a
// warning; a face that is neither standard nor registered draws in Helvetica.
#pragma once

#include <QPair>
#include <QString>

namespace corvane {

class HXPdfDocument;

// Appends the document's pages to doc; false with *error when the text is not
// an RML document.
bool renderRml(const QString& rml, HXPdfDocument& doc, QString* error = nullptr);

// The document's page size; (-1, -1) when the attribute is not "(w,h)".
QPair<double, double> rmlPageSize(const QString& attribute);

}  // namespace corvane
