// The style painter: the plain, "_mark" and "_simple" styles, style documents
// from a file or a module file, missing ids, colours, lengths, transforms,
// path data and joining SVG pages.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <cmath>

#include "core/decorators.h"
#include "reports/hxstylepainter.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

const char* const kStyle = R"x(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <rect id="_##Label1" x="10" y="10" width="20" height="10" fill="red" stroke="none"/>
  <line id="_##Line1" x1="0" y1="50" x2="100" y2="50" stroke="blue" stroke-width="3"/>
  <g id="_##Section1" transform="translate(5,5)"><rect x="0" y="60" width="10" height="10" fill="lime" stroke="none"/></g>
</svg>)x";

QObject* named(QObject* parent, const QString& name) {
    auto* o = new QObject(parent);
    o->setObjectName(name);
    return o;
}

class StylePainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMarkerThrottle();
        image_.fill(Qt::white);
        label_ = named(&owner_, QStringLiteral("_##Label1"));
        line_ = named(&owner_, QStringLiteral("_##Line1"));
        section_ = named(&owner_, QStringLiteral("_##Section1"));
        missing_ = named(&owner_, QStringLiteral("_##Label9"));
        plain_ = named(&owner_, QStringLiteral("Detail"));
    }
    int nonWhite() const {
        int n = 0;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x) n += image_.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
    QString styleFile() {
        const QString path = env_.tmp.filePath(QStringLiteral("style.svg"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStyle);
        return path;
    }

    test::ReportEnv env_;
    QImage image_{100, 100, QImage::Format_RGB32};
    QObject owner_;
    QObject *label_, *line_, *section_, *missing_, *plain_;
};

TEST_F(StylePainterTest, SimpleStylesAnswerWithoutPainting) {
    HXStylePainter sp;
    ASSERT_TRUE(sp.painter()->begin(&image_));
    // No style: the caller draws plainly.
    EXPECT_FALSE(sp.drawText("x", 0, label_));
    EXPECT_FALSE(sp.drawLine(line_));
    sp.setStyleName("_simple");
    EXPECT_TRUE(sp.drawText("Hola", Qt::AlignLeft, label_));
    EXPECT_TRUE(sp.drawRect(label_));
    EXPECT_TRUE(sp.drawPixmap(QPixmap(), 0, 0, -1, -1, label_));
    EXPECT_TRUE(sp.drawLine(line_));
    EXPECT_TRUE(sp.setStyle(line_));
    EXPECT_FALSE(sp.drawLine(label_));
    EXPECT_FALSE(sp.drawText("x", 0, plain_));
    sp.beginMark(10, 10, label_);
    sp.endMark();
    sp.painter()->end();
    EXPECT_EQ(nonWhite(), 0);
    EXPECT_EQ(sp.errCode(), HXStylePainter::NoError);
}

TEST_F(StylePainterTest, MarkStyleDrawsNamesAndFrames) {
    HXStylePainter sp;
    sp.setStyleName("_mark");
    ASSERT_TRUE(sp.painter()->begin(&image_));
    EXPECT_FALSE(sp.drawText("x", 0, label_));
    sp.beginSection(10, 20, 60, 30, section_);
    sp.endSection(section_);
    sp.painter()->end();
    // The dotted red frame's top edge.
    int red = 0;
    for (int x = 10; x < 70; ++x) red += qRed(image_.pixel(x, 20)) > 200 && qGreen(image_.pixel(x, 20)) < 80;
    EXPECT_GT(red, 10);
}

TEST_F(StylePainterTest, DocumentElementsPlayByObjectName) {
    HXStylePainter sp;
    sp.setStyleName("file:" + styleFile());
    ASSERT_TRUE(sp.hasDocument());
    ASSERT_TRUE(sp.painter()->begin(&image_));
    EXPECT_TRUE(sp.drawRect(label_));
    EXPECT_TRUE(sp.drawLine(line_));
    sp.painter()->end();
    EXPECT_EQ(image_.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(qBlue(image_.pixel(50, 50)), 255);
    EXPECT_EQ(image_.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(StylePainterTest, MissingIdSetsTheErrorCode) {
    env_.files["estilo.svg"] = QString::fromUtf8(kStyle);
    HXStylePainter sp;
    sp.setStyleName("velmik:estilo.svg");
    ASSERT_TRUE(sp.painter()->begin(&image_));
    EXPECT_FALSE(sp.drawText("x", 0, missing_));
    EXPECT_EQ(sp.errCode(), HXStylePainter::IdNotFound);
    EXPECT_TRUE(env_.log.has(Level::Warning, "HXStylePainter.play: Object id _##Label9 not found."));
    EXPECT_TRUE(sp.drawRect(label_));
    EXPECT_EQ(sp.errCode(), HXStylePainter::NoError);
    sp.painter()->end();
    // A style whose document cannot be read has none.
    sp.setStyleName("velmik:falta.svg");
    EXPECT_FALSE(sp.hasDocument());
    EXPECT_FALSE(sp.drawRect(label_));
}

TEST_F(StylePainterTest, SectionsPushTransformsRelativeToTheirFirstPosition) {
    HXStylePainter sp;
    sp.setStyleName("file:" + styleFile());
    ASSERT_TRUE(sp.painter()->begin(&image_));
    sp.beginSection(0, 0, 10, 10, section_);
    sp.endSection(section_);
    sp.beginSection(0, 20, 10, 10, section_);  // 20 lower than first seen
    sp.endSection(section_);
    sp.painter()->end();
    // The section's last child drawn at translate(5,5), then at translate(5,25).
    EXPECT_EQ(image_.pixel(8, 68), qRgb(0, 255, 0));
    EXPECT_EQ(image_.pixel(8, 88), qRgb(0, 255, 0));
}

// A label's group: its rectangle gives the box the text is drawn in; a clip
// path played before a rectangle keeps it inside its region.
TEST_F(StylePainterTest, LabelTextInItsBoxAndClipPaths) {
    const QString path = env_.tmp.filePath("label.svg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"x(<svg xmlns="http://www.w3.org/2000/svg">
  <g id="_##Label2"><rect x="0" y="0" width="100" height="40" fill="none" stroke="none"/><text font-size="30px" fill="black">x</text></g>
  <g id="_##Label3"><clipPath id="izquierda"><rect x="0" y="0" width="50" height="100"/></clipPath>
    <rect x="0" y="60" width="100" height="20" fill="black" stroke="none" clip-path="url(#izquierda)"/></g>
</svg>)x");
    f.close();
    HXStylePainter sp;
    sp.setStyleName("file:" + path);
    ASSERT_TRUE(sp.painter()->begin(&image_));
    sp.painter()->setPen(Qt::black);
    EXPECT_TRUE(sp.drawText("WWW", Qt::AlignCenter, named(&owner_, "_##Label2")));
    EXPECT_TRUE(sp.drawRect(named(&owner_, "_##Label3")));
    sp.painter()->end();
    int inBox = 0, below = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            if (image_.pixel(x, y) == qRgb(255, 255, 255) || (y >= 60 && y < 80)) continue;
            (y < 40 ? inBox : below)++;
        }
    EXPECT_GT(inBox, 20);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(image_.pixel(25, 70), qRgb(0, 0, 0));
    EXPECT_EQ(image_.pixel(75, 70), qRgb(255, 255, 255));
}

TEST_F(StylePainterTest, EveryOperationCarriesTheBetaMarker) {
    Logger& markers = Logger::get("corvanelib.decorators");
    markers.setLevel(Level::Info);
    HXStylePainter sp;
    sp.setStyleName("_simple");
    sp.drawText("a", 0, label_);
    sp.drawText("a", 0, label_);
    markers.setLevel(Level::NotSet);
    const QStringList lines = env_.log.messages().filter("WARN: Beta impl.: drawText(");
    EXPECT_EQ(lines.size(), 1) << env_.log.messages().join('\n').toStdString();
    EXPECT_TRUE(lines.value(0).endsWith("-> True"));
    EXPECT_EQ(HXStylePainter::elementType("clipPath"), HXStylePainter::ClipElement);
    EXPECT_EQ(HXStylePainter::elementType("#comment"), HXStylePainter::CommentElement);
    EXPECT_EQ(HXStylePainter::elementType("foo"), HXStylePainter::InvalidElement);
}

TEST(SvgStyleTest, Colours) {
    struct Case {
        const char* text;
        QRgb rgb;
    } cases[] = {
        {"rgb(50%,0,100)", qRgb(127, 0, 100)}, {"rgb(255, 128, 0)", qRgb(255, 128, 0)},
        {"rgb(100%,100%,100%)", qRgb(255, 255, 255)}, {"silver", qRgb(0xc0, 0xc0, 0xc0)},
        {"gray", qRgb(0x80, 0x80, 0x80)}, {"green", qRgb(0, 0x80, 0)}, {"teal", qRgb(0, 0x80, 0x80)},
        {"aqua", qRgb(0, 255, 255)}, {"fuchsia", qRgb(255, 0, 255)}, {"#123456", qRgb(0x12, 0x34, 0x56)},
        {"darkorange", qRgb(255, 140, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(svgstyle::parseColor(c.text).rgb(), c.rgb) << c.text;
    EXPECT_FALSE(svgstyle::parseColor("nocolour").isValid());
}

TEST(SvgStyleTest, Lengths) {
    test::ReportEnv env;
    svgstyle::LengthContext ctx;
    ctx.fontPixelSize = 10, ctx.windowWidth = 200, ctx.windowHeight = 100, ctx.dpi = 96;
    struct Case {
        const char* text;
        bool horizontal;
        double value;
        const char* log;
    } cases[] = {
        {"12", true, 12, nullptr},         {"12.5px", true, 12.5, nullptr}, {"2em", true, 20, nullptr},
        {"2ex", true, 10, nullptr},        {"50%", true, 100, nullptr},     {"50%", false, 50, nullptr},
        {"2.54cm", true, 96, nullptr},     {"25.4mm", true, 96, nullptr},   {"1in", true, 96, nullptr},
        {"72pt", true, 96, nullptr},       {"6pc", true, 96, nullptr},      {"-1.5e1", true, -15, nullptr},
        {"3qq", true, 3, "HXStylePainterPrivate::parseLen: Unknown unit qq"},
        {"ancho", true, 0, "HXStylePainterPrivate::parseLen: couldn't parse ancho"},
    };
    for (const Case& c : cases) {
        env.log.records.clear();
        EXPECT_DOUBLE_EQ(svgstyle::parseLen(c.text, ctx, c.horizontal), c.value) << c.text;
        if (c.log) {
            EXPECT_TRUE(env.log.has(Level::Warning, c.log)) << c.text;
        } else {
            EXPECT_TRUE(env.log.records.empty()) << c.text;
        }
    }
}

TEST(SvgStyleTest, Transforms) {
    struct Case {
        const char* text;
        QPointF in, out;
    } cases[] = {
        {"translate(10,20)", {1, 1}, {11, 21}},
        {"translate(10)", {1, 1}, {11, 1}},
        {"translate(10,20) scale(2)", {1, 1}, {12, 22}},
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"matrix(1,0,0,1,5,6)", {0, 0}, {5, 6}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"skewY(45)", {1, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        const QPointF p = svgstyle::parseTransform(c.text).map(c.in);
        EXPECT_NEAR(p.x(), c.out.x(), 1e-9) << c.text;
        EXPECT_NEAR(p.y(), c.out.y(), 1e-9) << c.text;
    }
}

// The path's elements as text: "M x y", "L x y", "C x1 y1 x2 y2 x y".
QString segments(const QPainterPath& path) {
    QStringList out;
    const auto n = [](double v) { return QString::number(std::round(v * 100) / 100); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) out << "M " + n(e.x) + " " + n(e.y);
        else if (e.isLineTo()) out << "L " + n(e.x) + " " + n(e.y);
        else if (e.isCurveTo()) {
            const auto c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            out << "C " + n(e.x) + " " + n(e.y) + " " + n(c2.x) + " " + n(c2.y) + " " + n(end.x) + " " + n(end.y);
            i += 2;
        }
    }
    return out.join(", ");
}

TEST(SvgStyleTest, PathData) {
    struct Case {
        const char* d;
        const char* segments;
        bool ok;
    } cases[] = {
        {"M10 10 L20 10 H30 V20 Z", "M 10 10, L 20 10, L 30 10, L 30 20, L 10 10", true},
        {"m10,10 l10,0 h10 v10 z", "M 10 10, L 20 10, L 30 10, L 30 20, L 10 10", true},
        {"M0 0 10 10 20 0", "M 0 0, L 10 10, L 20 0", true},
        {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", "M 0 0, C 0 10 10 10 10 0, C 10 -10 20 -10 20 0", true},
        {"M0 0 Q10 10 20 0 T40 0", "M 0 0, C 6.67 6.67 13.33 6.67 20 0, C 26.67 -6.67 33.33 -6.67 40 0", true},
        // A half turn: two quarter pieces.
        {"M0 0 A10 10 0 0 1 20 0", "M 0 0, C 0 -5.52 4.48 -10 10 -10, C 15.52 -10 20 -5.52 20 0", true},
        // Radii too small are enlarged to reach the end.
        {"M0 0 A1 1 0 0 0 20 0", "M 0 0, C 0 5.52 4.48 10 10 10, C 15.52 10 20 5.52 20 0", true},
        {"M0 0 L10 10 X5 5", "M 0 0, L 10 10", false},
        {"M0 0 L10", "M 0 0", false},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        QPainterPath path;
        EXPECT_EQ(svgstyle::parsePath(c.d, path), c.ok) << c.d;
        EXPECT_EQ(segments(path), c.segments) << c.d;
        const int logged = c.ok ? 0 : 1;
        EXPECT_EQ(log.messages().filter("HXStylePainterPrivate::drawPath:").size(), logged) << c.d;
    }
    // A three-quarter arc: three pieces of 90 degrees.
    QPainterPath arc;
    ASSERT_TRUE(svgstyle::parsePath("M10 0 A10 10 0 1 1 0 -10", arc));
    EXPECT_EQ(arc.elementCount(), 1 + 3 * 3);
    EXPECT_NEAR(arc.currentPosition().x(), 0, 1e-9);
    EXPECT_NEAR(arc.currentPosition().y(), -10, 1e-9);
}

TEST_F(StylePainterTest, JoinsPagesIntoOneDocument) {
    const QString a = env_.tmp.filePath("p1.svg"), b = env_.tmp.filePath("p2.svg"), bad = env_.tmp.filePath("bad.svg");
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(a, "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"pg\"><g id=\"_##Detail1\">"
             "<rect transform=\"translate(10,20)\"/><rect transform=\"translate(15,20)\"/></g></svg>");
    write(b, "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"_##Detail1\"/><g id=\"_##Detail2\"/></svg>");
    write(bad, "<svg><g></svg>");
    HXStylePainter sp;
    const QString out = env_.tmp.filePath("all.svg");
    ASSERT_TRUE(sp.normalizeSVGFile(out, {a, env_.tmp.filePath("absent.svg"), b}));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(f.readAll()));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.attribute("xmlns:xlink"), "http://www.w3.org/1999/xlink");
    QStringList ids;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) ids << e.attribute("id");
    EXPECT_EQ(ids, QStringList({"_##Detail1", "_##Detail2"}));
    const QDomElement group = root.firstChildElement();
    EXPECT_EQ(group.attribute("transform"), "translate(10,20)");
    EXPECT_EQ(group.firstChildElement().attribute("id"), "_##Detail1-0");
    EXPECT_EQ(group.firstChildElement().attribute("transform"), "translate(0,0)");
    EXPECT_EQ(group.lastChildElement().attribute("transform"), "translate(5,0)");
    // A page that is no XML ends the operation and writes nothing.
    const QString none = env_.tmp.filePath("none.svg");
    EXPECT_FALSE(sp.normalizeSVGFile(none, {a, bad}));
    EXPECT_FALSE(QFile::exists(none));
}

}  // namespace
