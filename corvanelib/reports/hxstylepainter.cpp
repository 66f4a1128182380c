/*
 * Draws report objects by replaying elements of an SVG document on a QPainter that the caller has
 * begun. Choosing a style parses the document and indexes its elements by id; a draw call then
 * stores its text or pixmap in members, looks up the element with the object's name and walks it
 * recursively, turning attributes into pen, brush, font and clip before painting the shape. Open
 * sections keep their transforms in a list that is combined with the painter's. The bool of a draw
 * call tells whether the style took over. The object's text goes into the rectangle left by an
 * earlier rect element, so that order matters.
 */
#include "reports/hxstylepainter.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>

#include "core/decorators.h"
#include "core/logging.h"
#include "core/xmltree.h"
#include "reports/reportservices.h"

// The variadic parameter lets a body with bare commas through the preprocessor. The body becomes a
// lambda, so a return inside it leaves only the lambda, not the method around it.
#define BETA(...) CORVANE_MARK(BetaImplementation, [&] { __VA_ARGS__; }, this)
// Same wrapping for methods with a result: the body must itself contain a return, whose value is
// handed on.
#define BETA_R(...) return CORVANE_MARK(BetaImplementation, [&] { __VA_ARGS__; }, this)

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.hxstylepainter")); }

const QString kMark = QStringLiteral("_mark");
const QString kSimple = QStringLiteral("_simple");

// A null object yields an empty name. Since ids_ holds only ids beginning with "_##", that name
// matches no element and is handled like an unknown object.
QString nameOf(const QObject* obj) { return obj ? obj->objectName() : QString(); }

// "translate(..)" or "matrix(..)" of a transform, moved by (dx, dy).
QString movedTransform(const QTransform& t, int dx, int dy) {
    // Types up to TxTranslate are the identity and a pure translation, so two offsets describe
    // them fully: translate(10,20) moved by (5,0) gives translate(15,20).
    if (t.type() <= QTransform::TxTranslate)
        return QStringLiteral("translate(%1,%2)").arg(t.dx() + dx).arg(t.dy() + dy);
    // Only the translation pair is shifted. The four linear coefficients stay, so (dx, dy) counts
    // in the parent's coordinates and is not scaled or rotated by t.
    return QStringLiteral("matrix(%1,%2,%3,%4,%5,%6)")
        .arg(t.m11()).arg(t.m12()).arg(t.m21()).arg(t.m22()).arg(t.dx() + dx).arg(t.dy() + dy);
}

}  // namespace

// Static, so switching it changes how drawText() sizes fonts in every instance.
bool HXStylePainter::svgMode_ = false;

// The painter exists from the start but is not begun. Until the caller begins it on a device,
// active() is false and the drawing methods paint nothing.
HXStylePainter::HXStylePainter(QObject* parent) : QObject(parent), painter_(new QPainter) {}

HXStylePainter::~HXStylePainter() {
    // Ending needs the device, so a caller that leaves the painter active must keep the device
    // alive until this object is destroyed.
    if (painter_->isActive()) painter_->end();
}

// The pointer stays owned by this object: callers must neither delete it nor keep it longer than
// the HXStylePainter.
QPainter* HXStylePainter::painter() { BETA_R(return painter_.get()); }
QString HXStylePainter::styleName() { BETA_R(return styleName_); }
double HXStylePainter::relDpi() { BETA_R(return relDpi_); }
void HXStylePainter::setRelDpi(double relDpi) { CORVANE_MARK(BetaImplementation, [&] { relDpi_ = relDpi; }, this, relDpi); }
int HXStylePainter::errCode() { BETA_R(return errCode_); }
// A static method has no this to pass to the marker, which is why it does not use BETA.
void HXStylePainter::setSVGMode(bool on) { CORVANE_MARK(BetaImplementation, [&] { svgMode_ = on; }, on); }
bool HXStylePainter::svgMode() { return svgMode_; }

HXStylePainter::ElementType HXStylePainter::elementType(const QString& tagName) {
    // Built on the first call and shared afterwards. Lookup is case sensitive: "clipPath" is
    // found, "clippath" gives InvalidElement.
    static const QHash<QString, ElementType> types = {
        {"a", AnchorElement},     {"#comment", CommentElement}, {"circle", CircleElement}, {"clipPath", ClipElement},
        {"desc", DescElement},    {"ellipse", EllipseElement},  {"g", GroupElement},        {"image", ImageElement},
        {"line", LineElement},    {"polyline", PolylineElement}, {"polygon", PolygonElement}, {"path", PathElement},
        {"rect", RectElement},    {"svg", SvgElement},          {"text", TextElement},      {"tspan", TspanElement},
        {"title", TitleElement},
    };
    return types.value(tagName, InvalidElement);
}

// Separates the styles that work without a document from the rest. None means that the name stands
// for a document; an absent style is Plain.
HXStylePainter::Simple HXStylePainter::simpleStyle() const {
    if (styleName_.isEmpty()) return Simple::Plain;
    if (styleName_ == kMark) return Simple::Mark;
    if (styleName_ == kSimple) return Simple::Simple;
    return Simple::None;
}

// Drops the former style's document, ids and clip regions together, then loads the new document if
// the name calls for one. When reading or parsing fails the name stays set, so simpleStyle() is
// still None, but svg_ is null and answer() returns false for every object.
void HXStylePainter::setStyleName(const QString& name) {
    CORVANE_MARK(BetaImplementation, [&] {
        styleName_ = name;
        svg_ = QDomDocument();
        ids_.clear();
        clips_.clear();
        if (simpleStyle() != Simple::None) return;
        std::optional<QString> text;
        if (name.startsWith(QLatin1String("velmik:"))) {
            // 7 is the length of "velmik:", so "velmik:NAME" asks for NAME; the 5 below does the
            // same for "file:". A name with neither prefix leaves text unset and ends as a style
            // without a document.
            text = services().moduleFile(name.mid(7), nullptr);
        } else if (name.startsWith(QLatin1String("file:"))) {
            QFile f(name.mid(5));
            if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
        }
        QString error;
        // Only a text that does not parse has an error to log; an unreadable source passes
        // silently. Both reset svg_, because answer() tests it for null.
        if (!text || !setDomContent(svg_, *text, &error)) {
            if (text) log().warning(QStringLiteral("HXStylePainter.setStyleName: %s: %s"), name, error);
            svg_ = QDomDocument();
            return;
        }
        // Walks the tree with an explicit stack. Children are pushed from last to first and so
        // popped in document order; with the contains() test below, the first element in the
        // document wins when an id occurs twice.
        std::vector<QDomElement> open{svg_.documentElement()};
        while (!open.empty()) {
            const QDomElement e = open.back();
            open.pop_back();
            const QString id = e.attribute(QStringLiteral("id"));
            // Elements without the prefix are not indexed. They are reached only through an
            // indexed one, as its child or as the sibling just before it.
            if (id.startsWith(QLatin1String("_##")) && !ids_.contains(id)) ids_.insert(id, e);
            for (QDomElement c = e.lastChildElement(); !c.isNull(); c = c.previousSiblingElement()) open.push_back(c);
        }
        // The single entry makes a text element without x or y start at the origin, aligned left.
        textPositions_ = {{0, 0, Qt::AlignLeft}};
    }, this, name);
}

// Built anew for each length, since an earlier font property may have changed the pixel size that
// lengths are resolved against.
svgstyle::LengthContext HXStylePainter::lengthContext() const {
    svgstyle::LengthContext ctx;
    ctx.fontPixelSize = QFontInfo(painter_->font()).pixelSize();
    // device() is null on an inactive painter, so window and resolution are read only while
    // painting; otherwise the defaults of LengthContext remain.
    if (active()) {
        ctx.windowWidth = painter_->window().width();
        ctx.windowHeight = painter_->window().height();
        ctx.dpi = painter_->device()->logicalDpiX();
    }
    return ctx;
}

double HXStylePainter::len(const QDomElement& e, const QString& name, double def, bool horizontal) const {
    if (!e.hasAttribute(name)) return def;
    const double v = svgstyle::parseLen(e.attribute(name), lengthContext(), horizontal);
    // Zero and negative lengths count as absent. With def 0 the result is thus never negative, and
    // an image with width="0" falls back to the width of its pixmap.
    return v <= 0 ? def : v;
}

// Changes font and pen without saving them. Both callers have called save() before, and the
// matching restore() puts the old ones back.
void HXStylePainter::drawName(QObject* obj) {
    painter_->setFont(QFont(QStringLiteral("Arial"), 6));
    painter_->setPen(QColor(Qt::blue));
    painter_->drawText(0, 0, nameOf(obj));
}

// Moves the origin only for styles without a document; with a document, positions come from the
// SVG and its transforms.
void HXStylePainter::beginMark(int x, int y, QObject* obj) {
    CORVANE_MARK(BetaImplementation, [&] {
        if (simpleStyle() == Simple::None || !active()) return;
        painter_->save();
        // Counts the open save() calls, so that endMark() and endSection() never restore more than
        // was saved.
        ++saves_;
        painter_->translate(x, y);
        if (simpleStyle() == Simple::Mark) drawName(obj);
    }, this, x, y, obj);
}

// Does nothing when no save is open, so it can follow every beginMark(), including one that
// returned early.
void HXStylePainter::endMark() {
    BETA(if (saves_ > 0 && active()) {
        painter_->restore();
        --saves_;
    });
}

// Opens a section in one of two ways. Simple styles save the painter and shift its origin at once.
// With a document the painter stays untouched and one entry is pushed on transforms_, for play()
// and applyTransforms() to use until endSection() pops it.
void HXStylePainter::beginSection(int x, int y, int w, int h, QObject* obj) {
    CORVANE_MARK(BetaImplementation, [&] {
        if (simpleStyle() != Simple::None) {
            if (!active()) return;
            painter_->save();
            ++saves_;
            painter_->translate(x, y);
            if (simpleStyle() == Simple::Mark) {
                // A pen of width 0 is cosmetic in Qt: the frame stays one pixel wide at any scale.
                painter_->setPen(QPen(QColor(Qt::red), 0, Qt::DotLine));
                painter_->setBrush(Qt::NoBrush);
                painter_->drawRect(0, 0, w, h);
                drawName(obj);
            }
            return;
        }
        const QString name = nameOf(obj);
        const QDomElement e = ids_.value(name);
        if (e.isNull() || !e.hasAttribute(QStringLiteral("transform"))) {
            // A section without a transform still pushes an entry, because endSection() removes
            // the last one whatever it holds. Readers of the list skip "void".
            transforms_ << QStringLiteral("void");
            return;
        }
        // The first position seen for a name becomes its base, and later ones count as shifts from
        // it. A section begun at (0,100) and later at (0,250) gets its SVG transform unchanged the
        // first time and moved by (0,150) the second.
        if (!basePositions_.contains(name)) basePositions_.insert(name, QPoint(x, y));
        const QPoint base = basePositions_.value(name);
        const QTransform t = svgstyle::parseTransform(e.attribute(QStringLiteral("transform")));
        // Readers take everything after the first colon, so the name itself must not contain one.
        transforms_ << name + ':' + movedTransform(t, x - base.x(), y - base.y());
    }, this, x, y, w, h, obj);
}

void HXStylePainter::endSection(QObject* obj) {
    CORVANE_MARK(BetaImplementation, [&] {
        if (simpleStyle() != Simple::None) {
            if (saves_ > 0 && active()) {
                painter_->restore();
                --saves_;
            }
            return;
        }
        // The section's last child is drawn under the section's own transform, then it is dropped.
        const QDomElement e = ids_.value(nameOf(obj));
        const QDomElement last = e.isNull() ? QDomElement() : e.lastChildElement();
        // A last child with an indexed id belongs to another object and waits for that object's
        // own call. Passing own as false makes a text or image here show the document's content
        // instead of what the last draw call stored.
        if (active() && !last.isNull() && !last.attribute(QStringLiteral("id")).startsWith(QLatin1String("_##")))
            play(last, SectionElement, false);
        // removeLast() needs a non-empty list, so an endSection() without its beginSection() is
        // tolerated.
        if (!transforms_.isEmpty()) transforms_.removeLast();
    }, this, obj);
}

// Gives all draw calls their result: true means the style has dealt with the object, false leaves
// it to the caller. label and line say which name prefixes the "_simple" style claims for the
// calling method; setStyle() passes both.
bool HXStylePainter::answer(QObject* obj, bool label, bool line, ElementType type) {
    switch (simpleStyle()) {
    case Simple::Plain: return false;
    case Simple::Simple: {
        const QString name = nameOf(obj);
        // "_##Label1" asked through drawText() answers true and stays unpainted, while through
        // drawLine() it answers false.
        return (label && name.startsWith(QLatin1String("_##Label"))) || (line && name.startsWith(QLatin1String("_##Line")));
    }
    case Simple::Mark: return false;
    case Simple::None: break;
    }
    // Without this test, each object under a style that failed to load would be logged as not
    // found and set errCode_.
    if (svg_.isNull()) return false;
    return play(nameOf(obj), type);
}

bool HXStylePainter::drawPixmap(const QPixmap& pixmap, int sx, int sy, int sw, int sh, QObject* obj) {
    return CORVANE_MARK(BetaImplementation, [&] {
        // Stored before answer() runs, because play() receives only the element; its image case
        // reads the pixmap and source rectangle from the members.
        pixToDraw_ = pixmap;
        pixSource_ = QRect(sx, sy, sw, sh);
        return answer(obj, true, false, ImageElement);
    }, this, sx, sy, sw, sh, obj);
}

bool HXStylePainter::drawText(const QString& text, int textFlags, QObject* obj) {
    return CORVANE_MARK(BetaImplementation, [&] {
        textToDraw_ = text;
        textFlags_ = textFlags;
        // With relDpi_ 2 a 12 point font becomes 6 here. playText() multiplies the point size by
        // relDpi_ again, so a font that the element does not set itself ends at 12.
        if (simpleStyle() == Simple::None && !svg_.isNull() && svgMode_ && relDpi_ != 1.0 && active()) {
            QFont f = painter_->font();
            const int ascent = QFontMetrics(f, painter_->device()).ascent();
            // pointSizeF() is -1 for a font sized in pixels. Pixel sizes are whole numbers and
            // must be above 0, hence the lower bound of 1.
            if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() / relDpi_);
            else f.setPixelSize(std::max(1, int(f.pixelSize() / relDpi_)));
            painter_->setFont(f);
            // For relDpi_ above 1 the ascent shrinks and the origin moves down by the difference:
            // an ascent falling from 20 to 10 shifts by 10.
            painter_->translate(0, ascent - QFontMetrics(f, painter_->device()).ascent());
        }
        return answer(obj, true, false, TextElement);
    }, this, text, textFlags, obj);
}

bool HXStylePainter::drawLine(QObject* obj) {
    return CORVANE_MARK(BetaImplementation, [&] { return answer(obj, false, true, LineElement); }, this, obj);
}
bool HXStylePainter::drawRect(QObject* obj) {
    return CORVANE_MARK(BetaImplementation, [&] { return answer(obj, true, false, RectElement); }, this, obj);
}
// Leaves the element's pen, brush and font on the painter for the caller's own drawing: play()
// neither saves, restores nor paints for this type.
bool HXStylePainter::setStyle(QObject* obj) {
    return CORVANE_MARK(BetaImplementation, [&] { return answer(obj, true, true, SetStyleElement); }, this, obj);
}

// Combines the transforms of the open sections with the painter's current one, outermost first.
// Nothing is saved here, so undoing it is up to the caller.
void HXStylePainter::applyTransforms() {
    BETA(if (!active()) return; for (const QString& t : transforms_) {
        if (t == QLatin1String("void")) continue;
        painter_->setWorldTransform(svgstyle::parseTransform(t.section(':', 1)), true);
    });
}

// Entry point for one named object. errCode_ reflects only the latest lookup. An inactive painter
// still answers true for a known id, so the result tells that the style covers the object, not
// that something was painted.
bool HXStylePainter::play(const QString& id, ElementType type) {
    auto it = ids_.constFind(id);
    if (it == ids_.constEnd()) {
        errCode_ = IdNotFound;
        log().warning(QStringLiteral("HXStylePainter.play: Object id %s not found."), id);
        return false;
    }
    errCode_ = NoError;
    if (!active()) return true;
    // An element directly before the object without an indexed id has no call of its own. It is
    // drawn here first and so lies beneath the object.
    const QDomElement prev = it->previousSiblingElement();
    if (!prev.isNull() && prev.attribute(QStringLiteral("id")).startsWith(QLatin1String("_##")))
        play(prev, SectionElement, false);
    play(*it, type, true);
    return true;
}

void HXStylePainter::play(const QDomElement& e, ElementType type, bool own, bool sectionTransforms) {
    const ElementType kind = elementType(e.tagName());
    const bool styleOnly = type == SetStyleElement && own;
    if (!styleOnly) painter_->save();
    // Without a pen style the line would be invisible. This comes before the attributes are read,
    // so a stroke of "none" on the element can still switch it off.
    if (kind == LineElement && painter_->pen().style() == Qt::NoPen) {
        QPen pen = painter_->pen();
        pen.setStyle(Qt::SolidLine);
        painter_->setPen(pen);
    }
    for (const QString& rule : e.attribute(QStringLiteral("style")).split(';', Qt::SkipEmptyParts)) {
        const int colon = rule.indexOf(':');
        // Cutting at the first colon keeps a value that contains colons whole. A rule without a
        // colon or without a name is dropped.
        if (colon > 0) setStyleProperty(rule.left(colon).trimmed(), rule.mid(colon + 1).trimmed());
    }
    const QDomNamedNodeMap attrs = e.attributes();
    // Geometry and id attributes pass through here as well; setStyleProperty() ignores names it
    // has no branch for.
    for (int i = 0; i < attrs.size(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        if (a.name() != QLatin1String("style")) setStyleProperty(a.name(), a.value());
    }
    if (sectionTransforms && kind != SvgElement)
        for (const QString& t : transforms_)
            if (t != QLatin1String("void")) painter_->setWorldTransform(svgstyle::parseTransform(t.section(':', 1)), true);
    // Combined last and therefore applied first: the element's coordinates go through its own
    // transform and then through those already on the painter.
    if (e.hasAttribute(QStringLiteral("transform")))
        painter_->setWorldTransform(svgstyle::parseTransform(e.attribute(QStringLiteral("transform"))), true);

    if (!styleOnly) {
        switch (kind) {
        case RectElement: {
            const QRectF r(len(e, "x", 0), len(e, "y", 0, false), len(e, "width", 0), len(e, "height", 0, false));
            double rx = len(e, "rx", 0), ry = len(e, "ry", 0, false);
            // As in SVG, a single given radius counts for both axes.
            if (rx <= 0) rx = ry;
            if (ry <= 0) ry = rx;
            // RelativeSize takes percentages of half the side, hence 200: rx 5 on width 50 gives
            // 20, and 20 percent of 25 is 5 again. The size tests prevent a division by zero.
            if (rx > 0 && r.width() > 0 && r.height() > 0)
                painter_->drawRoundedRect(r, 200 * rx / r.width(), 200 * ry / r.height(), Qt::RelativeSize);
            else painter_->drawRect(r);
            // Kept with the world transform applied, for playText(). In a group the rect must
            // therefore come before the text that goes into it.
            if (own) lastLabelRect_ = painter_->worldTransform().mapRect(r).toRect();
            break;
        }
        case CircleElement: {
            const double r = len(e, "r", 0);
            painter_->drawEllipse(QPointF(len(e, "cx", 0) + 0.5, len(e, "cy", 0, false) + 0.5), r, r);
            break;
        }
        case EllipseElement:
            painter_->drawEllipse(QPointF(len(e, "cx", 0) + 0.5, len(e, "cy", 0, false) + 0.5), len(e, "rx", 0),
                                  len(e, "ry", 0, false));
            break;
        case LineElement: {
            const QTransform m = painter_->worldTransform();
            QPen pen = painter_->pen();
            pen.setWidthF(pen.widthF() * (std::abs(m.m11()) + std::abs(m.m22())) / 2);
            painter_->setPen(pen);
            painter_->drawLine(QPointF(len(e, "x1", 0), len(e, "y1", 0, false)), QPointF(len(e, "x2", 0), len(e, "y2", 0, false)));
            break;
        }
        case PolylineElement: painter_->drawPolyline(svgstyle::parsePoints(e.attribute(QStringLiteral("points")))); break;
        case PolygonElement: painter_->drawPolygon(svgstyle::parsePoints(e.attribute(QStringLiteral("points")))); break;
        case GroupElement:
        case AnchorElement:
        case SvgElement:
            // own passes down, so a group named after the object can hold both the rect that sets
            // lastLabelRect_ and the text placed in it. Children inherit the group's pen and font,
            // as its restore() comes after them.
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                play(c, type == SetStyleElement ? SectionElement : type, own, kind != SvgElement);
            break;
        case PathElement: {
            QPainterPath path;
            svgstyle::parsePath(e.attribute(QStringLiteral("d")), path);
            painter_->drawPath(path);
            break;
        }
        case TextElement: playText(e, type, own); break;
        case ImageElement:
            // Only an image that stands for the object during drawPixmap() shows the caller's
            // pixmap; others load the file named in their href.
            if (own && type == ImageElement) {
                painter_->drawPixmap(QPointF(len(e, "x", 0), len(e, "y", 0, false)), pixToDraw_, pixSource_);
            } else {
                const QString href = e.attribute(QStringLiteral("xlink:href"));
                const QPixmap pix(href);
                if (pix.isNull()) log().warning(QStringLiteral("HXStylePainterPrivate::play: Couldn't load image %s"), href);
                else painter_->drawPixmap(QRectF(len(e, "x", 0), len(e, "y", 0, false), len(e, "width", pix.width()),
                                                 len(e, "height", pix.height(), false)), pix, pix.rect());
            }
            break;
        // Paints nothing: the union of its rect and ellipse children is stored under its id, and
        // other shapes do not count. A clip-path property has an effect only if this element was
        // played before it.
        case ClipElement: {
            QRegion region;
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (c.tagName() == QLatin1String("rect"))
                    region += QRect(int(len(c, "x", 0)), int(len(c, "y", 0, false)), int(len(c, "width", 0)), int(len(c, "height", 0, false)));
                else if (c.tagName() == QLatin1String("ellipse")) {
                    const double cx = len(c, "cx", 0), cy = len(c, "cy", 0, false), rx = len(c, "rx", 0), ry = len(c, "ry", 0, false);
                    // An elliptic region is given by its bounding box: cx 50 with rx 20 starts at
                    // 30 and is 40 wide.
                    region += QRegion(QRect(int(cx - rx), int(cy - ry), int(2 * rx), int(2 * ry)), QRegion::Ellipse);
                }
            }
            clips_.insert(e.attribute(QStringLiteral("id")), region);
            break;
        }
        default: break;  // comments, descriptions, titles and unknown elements draw nothing
        }
        // Undoes this element's pen, font, clip and transforms, so the next sibling starts from
        // the parent's state.
        painter_->restore();
    }
}

// Shows the string of the last drawText() call inside lastLabelRect_ when the element stands for
// the object itself; otherwise the element's own characters at its own coordinates.
void HXStylePainter::playText(const QDomElement& e, ElementType type, bool own) {
    if (own && type == TextElement) {
        QFont f = painter_->font();
        // A font-size property leaves the font sized in pixels, without a point size, and such a
        // font is not scaled.
        if (relDpi_ != 1.0 && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * relDpi_);
        painter_->save();
        painter_->setFont(f);
        // lastLabelRect_ already contains the world transform, which would otherwise be applied
        // twice.
        painter_->resetTransform();
        painter_->drawText(lastLabelRect_, textFlags_, textToDraw_);
        painter_->restore();
        return;
    }
    const TextPos pos = textPositions_.isEmpty() ? TextPos{0, 0, Qt::AlignLeft} : textPositions_.last();
    const auto drawAt = [&](double x, double y, const QString& text) {
        double w = painter_->fontMetrics().horizontalAdvance(text);
        if (pos.align & Qt::AlignHCenter) x -= w / 2;
        else if (pos.align & Qt::AlignRight) x -= w;
        painter_->drawText(QPointF(x, y), text);
    };
    double x = len(e, "x", pos.x), y = len(e, "y", pos.y, false);
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText()) {
            // Collapses the line breaks and indentation of the XML to single blanks; a node of
            // white space alone becomes an empty string.
            drawAt(x, y, n.toText().data().simplified());
        } else if (n.isElement() && n.toElement().tagName() == QLatin1String("tspan")) {
            const QDomElement s = n.toElement();
            // x and y carry over between tspans and drawing does not advance them: a tspan with
            // only dy="12" starts at the same x, 12 lower.
            x = len(s, "x", x) + len(s, "dx", 0);
            y = len(s, "y", y, false) + len(s, "dy", 0, false);
            drawAt(x, y, s.text().simplified());
        }
    }
}

// Works on a copy of the current pen or font and sets it back, so properties build on what earlier
// ones left.
void HXStylePainter::setStyleProperty(const QString& name, const QString& value) {
    QPen pen = painter_->pen();
    if (name == QLatin1String("stroke")) {
        if (value == QLatin1String("none")) {
            pen.setStyle(Qt::NoPen);
        } else {
            pen.setColor(svgstyle::parseColor(value));
            pen.setStyle(Qt::SolidLine);
            // Naming a colour turns the pen on again and lifts a width below 1 to 1. A
            // stroke-width handled later can still make it thinner.
            if (pen.widthF() < 1) pen.setWidthF(1);
        }
        painter_->setPen(pen);
    } else if (name == QLatin1String("stroke-width")) {
        const double w = svgstyle::parseLen(value, lengthContext());
        // Qt paints a pen of width 0 as a one-pixel line, so a vanishing width has to switch the
        // pen off.
        if (w <= 0.0001) pen.setStyle(Qt::NoPen);
        else pen.setWidthF(w);
        painter_->setPen(pen);
    } else if (name == QLatin1String("stroke-linecap")) {
        pen.setCapStyle(value == QLatin1String("round") ? Qt::RoundCap : value == QLatin1String("square") ? Qt::SquareCap : Qt::FlatCap);
        painter_->setPen(pen);
    } else if (name == QLatin1String("stroke-linejoin")) {
        pen.setJoinStyle(value == QLatin1String("round") ? Qt::RoundJoin : value == QLatin1String("bevel") ? Qt::BevelJoin : Qt::MiterJoin);
        painter_->setPen(pen);
    } else if (name == QLatin1String("stroke-dasharray")) {
        static const QHash<QString, Qt::PenStyle> dashes = {
            {"18,6", Qt::DashLine},        {"3", Qt::DotLine},           {"9,6,3,6", Qt::DashDotLine},
            {"4,2,1,2", Qt::DashDotLine},  {"8,2,1,2", Qt::DashDotLine}, {"2,1,0.5,1", Qt::DashDotLine},
            {"9,3,3", Qt::DashDotDotLine}, {"none", Qt::DotLine},
        };
        // Blanks are removed first, so "18, 6" matches the key "18,6". A pattern outside the table
        // leaves the pen as it was.
        auto it = dashes.constFind(QString(value).remove(' '));
        if (it != dashes.constEnd()) {
            pen.setStyle(*it);
            painter_->setPen(pen);
        }
    } else if (name == QLatin1String("fill")) {
        painter_->setBrush(value == QLatin1String("none") ? QBrush(Qt::NoBrush) : QBrush(svgstyle::parseColor(value)));
    } else if (name == QLatin1String("font-size")) {
        QFont f = painter_->font();
        const double size = svgstyle::parseLen(value, lengthContext());
        // Qt wants whole pixels above 0: 10.6 becomes 11 and 0.3 becomes 1. A size that is not
        // positive keeps the present font.
        if (size > 0) f.setPixelSize(std::max(1, qRound(size)));
        painter_->setFont(f);
    } else if (name == QLatin1String("font-family")) {
        QFont f = painter_->font();
        f.setFamily(value);
        painter_->setFont(f);
    } else if (name == QLatin1String("font-style")) {
        QFont f = painter_->font();
        if (value == QLatin1String("normal")) f.setItalic(false);
        else if (value == QLatin1String("italic")) f.setItalic(true);
        else log().warning(QStringLiteral("HXStylePainterPrivate.setStyleProperty: unhandled font-style: %s"), value);
        painter_->setFont(f);
    } else if (name == QLatin1String("font-weight")) {
        static const QHash<QString, int> weights = {
            {"100", QFont::Light},    {"200", QFont::Light},    {"300", QFont::Normal}, {"400", QFont::Normal},
            {"normal", QFont::Normal}, {"500", QFont::DemiBold}, {"600", QFont::DemiBold}, {"700", QFont::Bold},
            {"bold", QFont::Bold},    {"800", QFont::Bold},     {"900", QFont::Black},
        };
        // A value outside the table, such as "bolder", leaves the weight unchanged.
        auto it = weights.constFind(value);
        if (it != weights.constEnd()) {
            QFont f = painter_->font();
            f.setWeight(*it);
            painter_->setFont(f);
        }
    } else if (name == QLatin1String("clip-path")) {
        if (value.startsWith(QLatin1String("url(#")) && value.endsWith(')')) {
            // Drops the five characters "url(#" and the closing parenthesis: "url(#c1)" has 8
            // characters, so 2 are taken and the id is "c1".
            const QString id = value.mid(5, value.size() - 6);
            // Intersecting narrows the clip in force, so a child cannot paint outside its parent's
            // clip. An unknown id changes nothing.
            if (clips_.contains(id)) painter_->setClipRegion(clips_.value(id), Qt::IntersectClip);
        }
    }
}

}  // namespace corvane
