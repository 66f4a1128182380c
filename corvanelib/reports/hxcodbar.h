// A barcode picture made by libzint (logger "corvanelib.reports.hxcodbar"): the
// object keeps the barcode's settings as one record, chooses the symbology by
// name, renders it as SVG and turns that into a picture. A value the
// symbology refuses leaves the picture empty and validBarcode() false.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace corvane {

class HXCodBar : public QObject {
    Q_OBJECT
public:
    enum Type {
        BARCODE_ANY = 0, BARCODE_EAN = 1, BARCODE_EAN_8 = 2, BARCODE_EAN_13 = 3, BARCODE_EAN_14 = 4,
        BARCODE_UPC = 5, BARCODE_UPC_A = 6, BARCODE_JAN = 7, BARCODE_ISBN = 8, BARCODE_ISBN_10 = 9,
        BARCODE_ISBN_13 = 10, BARCODE_ISSN = 11, BARCODE_39 = 12, BARCODE_128 = 13, BARCODE_PZN = 14,
        BARCODE_ITF = 15, BARCODE_GS1 = 16, BARCODE_GTIN = 17,
    };

    // value: none or 0 gives the defaults; a text takes the arguments; a record
    // (the map data() gives) is copied.
    explicit HXCodBar(const QVariant& value = QVariant(), int type = BARCODE_128, int margin = 10,
                      double scale = 1.0, double cut = 1.0, int rotation = 0, bool text = false,
                      const QVariant& fg = QStringLiteral("black"), const QVariant& bg = QStringLiteral("white"),
                      int res = 72, QObject* parent = nullptr);

    QPixmap pixmap();
    QPixmap pixmapError() const { return pixError_; }

    QString value() const { return data_.value(QStringLiteral("value")).toString(); }
    int type_() const { return data_.value(QStringLiteral("type")).toInt(); }
    int margin() const { return data_.value(QStringLiteral("margin")).toInt(); }
    double scale() const { return data_.value(QStringLiteral("scale")).toDouble(); }
    double cut() const { return data_.value(QStringLiteral("cut")).toDouble(); }
    bool text() const { return data_.value(QStringLiteral("text")).toBool(); }
    int rotation() const { return data_.value(QStringLiteral("rotation")).toInt(); }
    QVariant fg() const { return data_.value(QStringLiteral("fg")); }
    QVariant bg() const { return data_.value(QStringLiteral("bg")); }
    bool validBarcode() const { return data_.value(QStringLiteral("valid")).toBool(); }
    QString caption() const { return data_.value(QStringLiteral("caption")).toString(); }
    QVariantMap data() const { return data_; }

    void setValue(const QString& v) { data_[QStringLiteral("value")] = v; }
    void setType(int t) { data_[QStringLiteral("type")] = t; }
    void setMargin(int m) { data_[QStringLiteral("margin")] = m; }
    void setScale(double s) { data_[QStringLiteral("scale")] = s; }
    void setCut(double c) { data_[QStringLiteral("cut")] = c; }
    void setText(bool t) { data_[QStringLiteral("text")] = t; }
    void setRotation(int r) { data_[QStringLiteral("rotation")] = r; }
    void setFg(const QVariant& c) { data_[QStringLiteral("fg")] = c; }
    void setBg(const QVariant& c) { data_[QStringLiteral("bg")] = c; }
    void setRes(int r) { data_[QStringLiteral("res")] = r; }
    void setCaption(const QString& c) { data_[QStringLiteral("caption")] = c; }
    void setData(const QVariantMap& d) { data_ = d; }

    static int nameToType(const QString& name);
    static QString typeToName(int type);
    void cleanUp();

    static QVariantMap fillDefault();

private:
    QVariantMap data_;
    QPixmap pix_, pixError_;
};

}  // namespace corvane
