// The spreadsheet writer scripts use: an OpenDocument spreadsheet built row by
// row (KZOdsSpreadSheet, KZOdsSheet, KZOdsRow) with per-cell styles made by
// KZOdsStyle, saved by the shared KZOdsGenerator as an ".ods" package.
//
// The package is valid OpenDocument: "mimetype" first and stored, cell style names
// unique in the document, each named text style written once, one set of cell
// properties per style, colours as six hex digits, pictures inside the package.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace corvane {

namespace ods {
class Document;
}

// A style element: paragraph or table-cell properties, or a named text style.
class KZOdsElement {
public:
    enum Kind { ParagraphProperties, TableCellProperties, TextStyle };
    KZOdsElement() = default;
    KZOdsElement(Kind kind, const QString& name, const QList<QPair<QString, QString>>& attributes)
        : kind_(kind), name_(name), attributes_(attributes) {}
    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    const QList<QPair<QString, QString>>& attributes() const { return attributes_; }
    // The element's tag in the document ("style:paragraph-properties", ...).
    QString tagName() const;

private:
    Kind kind_ = ParagraphProperties;
    QString name_;
    QList<QPair<QString, QString>> attributes_;
};

// A picture placed in a cell; sizes and offsets in thousandths of a centimetre.
class KZOdsImage {
public:
    KZOdsImage(const QString& name, double width, double height, double x, double y, const QString& file)
        : name_(name), width_(width), height_(height), x_(x), y_(y), file_(file) {}
    QString name_;
    double width_, height_, x_, y_;
    QString file_;
};

// The makers of style elements; each call makes a new element.
class KZOdsStyle {
public:
    static KZOdsElement Align_center();
    static KZOdsElement Align_right();
    static KZOdsElement Align_left();
    static KZOdsElement Text_bold();
    static KZOdsElement Text_italic();
    static KZOdsElement Border_bottom();
    static KZOdsElement Border_top();
    static KZOdsElement Border_right();
    static KZOdsElement Border_left();
};

// The colour text of a number: lower-case hexadecimal, no prefix, no padding.
QString KZOdsColor(long long value);

// What opIn is given, as the script's value was.
struct KZOdsValue {
    enum Type { Nothing, Float, Text, Int, Bool, Element, Image, List } type = Nothing;
    double number = 0;
    long long integer = 0;
    QString text;
    std::shared_ptr<KZOdsElement> element;
    std::shared_ptr<KZOdsImage> image;
    std::vector<KZOdsValue> items;
};

class KZOdsSpreadSheet;

// Saves the document of the last spreadsheet made with any generator.
class KZOdsGenerator {
public:
    KZOdsGenerator();
    // The file name with a trailing ".ods" removed and added again. False with the
    // reason in *error when there is no document or the file cannot be written.
    bool generateOds(const QString& fileName, QString* error = nullptr);
    static void setDocument(std::shared_ptr<ods::Document> doc);
    static std::shared_ptr<ods::Document> document();
};

class KZOdsSpreadSheet {
public:
    explicit KZOdsSpreadSheet(KZOdsGenerator* generator);
    void close() {}
    const std::shared_ptr<ods::Document>& spread_sheet() const { return doc_; }

private:
    KZOdsGenerator* generator_;
    std::shared_ptr<ods::Document> doc_;
};

class KZOdsSheet {
public:
    KZOdsSheet(KZOdsSpreadSheet* spreadSheet, const QString& name);
    int rowsCount() const { return num_rows_; }
    void close();

    // Used by the rows.
    ods::Document& document() const { return *doc_; }
    QString styleName(int cell) const;
    void appendRow(const QString& xml);

private:
    std::shared_ptr<ods::Document> doc_;
    QString name_;
    int index_ = 0;  // sheets made before this one in the document
    QString rows_;
    int num_rows_ = 0;
};

class KZOdsRow {
public:
    explicit KZOdsRow(KZOdsSheet* sheet);
    void addBgColor(const QString& color) { row_color_ = color; }
    void setFixedPrecision(int decimals) { fix_precision_ = decimals; }
    void opIn(const KZOdsValue& value);
    void coveredCell();
    void close();

private:
    void addTextCell(const QString& text);
    QString cellStyle();

    KZOdsSheet* sheet_;
    QStringList cells_list_;
    int fix_precision_ = -1;  // none
    QString row_color_;
    QList<KZOdsElement> property_cell_;
    QString style_cell_text_;  // name of the pending text style
};

}  // namespace corvane
