// Paints report objects through a style (logger "corvanelib.reports.hxstylepainter"):
// an SVG document whose elements, found by the object's name (ids beginning
// "_##"; labels "_##Label...", lines "_##Line..."), say how each label, line,
// rectangle, image or section is drawn. The style names:
//   ""            no style: every draw answers false and the caller draws plainly;
//   "_mark"       each object's name in Arial 6 at its origin (blue), sections
//                 also framed red and dotted; draws answer false;
//   "_simple"     labels and lines answer true and paint nothing;
//   "velmik:NAME" the module file NAME as the style document;
//   "file:PATH"   the file PATH as the style document.
// Every operation logs "WARN: Beta impl.". No working road of the reports
// paints with it: it belongs to an on-screen page viewer the system lacks.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "reports/svgstyle.h"

namespace corvane {

class HXStylePainter : public QObject {
    Q_OBJECT
public:
    enum ElementType {
        InvalidElement, AnchorElement, CommentElement, CircleElement, ClipElement, DescElement, EllipseElement,
        GroupElement, ImageElement, LineElement, PolylineElement, PolygonElement, PathElement, RectElement,
        SvgElement, TextElement, TspanElement, TitleElement, SectionElement, SetStyleElement
    };
    enum ErrCode { NoError = 0, IdNotFound = 1 };

    explicit HXStylePainter(QObject* parent = nullptr);
    ~HXStylePainter() override;

    // The painter the style draws with; the caller begins it on a device.
    QPainter* painter();
    QString styleName();
    double relDpi();
    void setRelDpi(double relDpi);
    int errCode();
    void setStyleName(const QString& name);

    void beginMark(int x, int y, QObject* obj);
    void endMark();
    void beginSection(int x, int y, int w, int h, QObject* obj);
    void endSection(QObject* obj);

    bool drawPixmap(const QPixmap& pixmap, int sx, int sy, int sw, int sh, QObject* obj);
    bool drawText(const QString& text, int textFlags, QObject* obj);
    bool drawLine(QObject* obj);
    bool drawRect(QObject* obj);
    bool setStyle(QObject* obj);
    void applyTransforms();
    // Joins SVG page files into one document written to fileName; false when a
    // page is no XML or the file cannot be written.
    bool normalizeSVGFile(const QString& fileName, const QStringList& fileNames);
    static void setSVGMode(bool on);
    static bool svgMode();

    // The element type of an SVG element name; InvalidElement for others.
    static ElementType elementType(const QString& tagName);
    // Whether the style has a document (ids read from it).
    bool hasDocument() const { return !ids_.isEmpty() || !svg_.isNull(); }

private:
    enum class Simple { None, Plain, Mark, Simple };
    Simple simpleStyle() const;
    bool answer(QObject* obj, bool label, bool line, ElementType type);
    bool play(const QString& id, ElementType type);
    void play(const QDomElement& e, ElementType type, bool own, bool sectionTransforms = true);
    void playText(const QDomElement& e, ElementType type, bool own);
    void setStyleProperty(const QString& name, const QString& value);
    double len(const QDomElement& e, const QString& name, double def, bool horizontal = true) const;
    svgstyle::LengthContext lengthContext() const;
    void drawName(QObject* obj);
    bool active() const { return painter_->isActive(); }

    std::unique_ptr<QPainter> painter_;
    QString styleName_;
    double relDpi_ = 1.0;
    int errCode_ = NoError;
    QDomDocument svg_;
    QHash<QString, QDomElement> ids_;
    QRect lastLabelRect_;
    QString textToDraw_;
    int textFlags_ = 0;
    QPixmap pixToDraw_;
    QRect pixSource_;
    int saves_ = 0;
    QStringList transforms_;  // per open section: "name:transform" or "void"
    QHash<QString, QPoint> basePositions_;
    struct TextPos {
        double x, y;
        int align;
    };
    QVector<TextPos> textPositions_;
    QHash<QString, QRegion> clips_;
    static bool svgMode_;
};

}  // namespace corvane
