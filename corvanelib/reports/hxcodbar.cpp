/*
 * Draws a barcode from a record of settings. The constructor fills the record from defaults, a map
 * or its arguments. pixmap() looks the type up in a table, has zint write an SVG into a temporary
 * directory, renders that to an image, scales it and stores the picture, its size and its
 * validity. Changing a setting does not redraw, so pixmap() has to be called again before the
 * picture and the valid flag reflect it.
 */
#include "reports/hxcodbar.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>

#include "core/logging.h"
#include "reports/zintsvg.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.hxcodbar")); }

struct Symbology {
    int type;
    const char* name;
    ZintKind zint;
};
// Several types share one generator kind: EAN-8 and EAN-13 both ask for ZintKind::Ean, so the
// difference between them does not reach zintSvg().
const Symbology kSymbologies[] = {
    {HXCodBar::BARCODE_ANY, "ANY", ZintKind::Code128},     {HXCodBar::BARCODE_EAN, "EAN", ZintKind::Ean},
    {HXCodBar::BARCODE_EAN_8, "EAN-8", ZintKind::Ean},    {HXCodBar::BARCODE_EAN_13, "EAN-13", ZintKind::Ean},
    {HXCodBar::BARCODE_EAN_14, "EAN-14", ZintKind::Ean14}, {HXCodBar::BARCODE_UPC, "UPC", ZintKind::UpcA},
    {HXCodBar::BARCODE_UPC_A, "UPC-A", ZintKind::UpcA},    {HXCodBar::BARCODE_JAN, "JAN", ZintKind::Ean},
    {HXCodBar::BARCODE_ISBN, "ISBN", ZintKind::Isbn},     {HXCodBar::BARCODE_ISBN_10, "ISBN-10", ZintKind::Isbn},
    {HXCodBar::BARCODE_ISBN_13, "ISBN-13", ZintKind::Isbn}, {HXCodBar::BARCODE_ISSN, "ISSN", ZintKind::Ean},
    {HXCodBar::BARCODE_39, "Code39", ZintKind::Code39},    {HXCodBar::BARCODE_128, "Code128", ZintKind::Code128},
    {HXCodBar::BARCODE_PZN, "PZN", ZintKind::Pzn},         {HXCodBar::BARCODE_ITF, "ITF", ZintKind::Itf},
    {HXCodBar::BARCODE_GS1, "GS1", ZintKind::Gs1_128},     {HXCodBar::BARCODE_GTIN, "GTIN", ZintKind::Ean},
};

// Gives null for a type outside the table, which callers use to fall back.
const Symbology* byType(int type) {
    for (const Symbology& s : kSymbologies)
        if (s.type == type) return &s;
    return nullptr;
}

QString supportedNames() {
    QStringList names;
    for (const Symbology& s : kSymbologies) names << QString::fromLatin1(s.name).toLower();
    return names.join(QStringLiteral(", "));
}

// A colour given by name or as a Qt colour, as "rrggbb" for the generator.
QByteArray hexColour(const QVariant& v, const char* fallback) {
    QColor c = v.userType() == QMetaType::QColor ? v.value<QColor>() : QColor(v.toString());
    if (!c.isValid()) c = QColor(QString::fromLatin1(fallback));
    // name() gives "#rrggbb", so red becomes "ff0000"; any alpha is lost.
    return c.name().mid(1).toLower().toLatin1();
}

// Module width 0.6 mm, bar height 10 mm, at 3.779 pixels per millimetre.
constexpr double kPixelsPerMM = 3.779;
constexpr double kModuleMM = 0.6;
constexpr double kHeightMM = 10.0;

}  // namespace

HXCodBar::HXCodBar(const QVariant& value, int type, int margin, double scale, double cut, int rotation, bool text,
                   const QVariant& fg, const QVariant& bg, int res, QObject* parent)
    : QObject(parent) {
    // An integer 0 counts as no value, and the other settings passed in are then ignored. The text
    // "0" is kept as a value to encode.
    const bool noValue = !value.isValid() || value.isNull() ||
                         ((value.userType() == QMetaType::Int || value.userType() == QMetaType::LongLong) && value.toInt() == 0);
    if (noValue) {
        data_ = fillDefault();
    } else if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap other = value.toMap();
        // Defaults go in first, so keys missing from the map still have a value; keys outside the
        // list are dropped.
        data_ = fillDefault();
        for (const char* k : {"value", "type", "margin", "scale", "cut", "rotation", "text", "caption", "valid", "fg",
                              "bg", "x", "y", "res"}) {
            const QString key = QString::fromLatin1(k);
            if (other.contains(key)) data_[key] = other.value(key);
        }
    } else {
        data_ = {{QStringLiteral("value"), value.toString()}, {QStringLiteral("type"), type},
                 {QStringLiteral("margin"), margin},          {QStringLiteral("scale"), scale},
                 {QStringLiteral("cut"), cut},                {QStringLiteral("rotation"), rotation},
                 {QStringLiteral("text"), text},              {QStringLiteral("fg"), fg},
                 {QStringLiteral("bg"), bg},                  {QStringLiteral("caption"), QString()},
                 {QStringLiteral("valid"), false},            {QStringLiteral("res"), res}};
    }
}

QVariantMap HXCodBar::fillDefault() {
    return {{QStringLiteral("bg"), QStringLiteral("white")},
            {QStringLiteral("fg"), QStringLiteral("black")},
            {QStringLiteral("margin"), 10},
            {QStringLiteral("text"), true},
            {QStringLiteral("value"), QStringLiteral("1234567890")},
            {QStringLiteral("type"), int(BARCODE_39)},
            {QStringLiteral("scale"), 1.0},
            {QStringLiteral("cut"), 1.0},
            {QStringLiteral("rotation"), 0},
            {QStringLiteral("caption"), QStringLiteral("Static")},
            {QStringLiteral("valid"), false},
            {QStringLiteral("res"), 72}};
}

int HXCodBar::nameToType(const QString& name) {
    const QString n = name.toLower();
    for (const Symbology& s : kSymbologies)
        if (n == QString::fromLatin1(s.name).toLower()) return s.type;
    // An unknown name yields BARCODE_ANY, which pixmap() later turns into Code 128.
    log().warning(QStringLiteral("Formato no soportado (%s)\nSoportados: %s."), name, supportedNames());
    return BARCODE_ANY;
}

QString HXCodBar::typeToName(int type) {
    const Symbology* s = byType(type);
    return QString::fromLatin1(s ? s->name : "ANY");
}

void HXCodBar::cleanUp() {
    // Only the pictures go; the record stays, so pixmap() can draw again.
    pix_ = QPixmap();
    pixError_ = QPixmap();
}

QPixmap HXCodBar::pixmap() {
    const QString v = value();
    if (v.isEmpty()) return pix_;
    int type = type_();
    // The replacement is stored in the record, so type_() reports it afterwards and the next call
    // does not warn again.
    if (type == BARCODE_ANY || !byType(type)) {
        log().warning(QStringLiteral("Usando %s por defecto"), QStringLiteral("Code128"));
        type = BARCODE_128;
        setType(type);
    }
    // Cleared before the first step that can fail, so every early return below leaves the barcode
    // marked invalid.
    data_[QStringLiteral("valid")] = false;
    // The directory and the SVG in it are deleted when this function returns.
    QTemporaryDir dir;
    if (!dir.isValid()) return pix_ = QPixmap();
    const QString svgPath = dir.filePath(QStringLiteral("codbar.svg"));

    ZintOptions options;
    // The height goes over in modules: 10 mm / 0.6 mm gives about 16.67.
    options.height = kHeightMM / kModuleMM;
    // The margin is in tenths of a millimetre: 10 is 1 mm, or 1.67 modules, rounded to 2.
    options.whitespace = int(std::lround(margin() / 10.0 / kModuleMM));
    options.showText = text();
    options.fg = hexColour(fg(), "black");
    options.bg = hexColour(bg(), "white");
    QString err;
    if (!zintSvg(byType(type)->zint, v.toUtf8(), options, svgPath, &err)) {
        log().warning(QStringLiteral("HXCodBar: %s (%s)"), err, v);
        return pix_ = QPixmap();
    }

    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) return pix_ = QPixmap();
    // The generator draws one module as two units; a module is 0.6 mm.
    const double factor = kModuleMM * kPixelsPerMM / 2.0;
    // The factor is 0.6 * 3.779 / 2 = 1.1337, so an SVG 200 units wide becomes 227 pixels.
    const QSize size(int(std::lround(svg.defaultSize().width() * factor)),
                     int(std::lround(svg.defaultSize().height() * factor)));
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QPixmap pix = QPixmap::fromImage(image);
    if (pix.isNull()) return pix_ = QPixmap();
    const double s = scale();
    // Fast scaling picks the nearest pixels, which keeps bar edges hard instead of blending them
    // into grey.
    if (s != 1.0) pix = pix.scaled(int(std::lround(pix.width() * s)), int(std::lround(pix.height() * s)),
                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
    data_[QStringLiteral("x")] = pix.width();
    data_[QStringLiteral("y")] = pix.height();
    data_[QStringLiteral("valid")] = true;
    return pix_ = pix;
}

}  // namespace corvane
