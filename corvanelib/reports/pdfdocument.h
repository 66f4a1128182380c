// The report's PDF document as a display list: pages of text, line, rectangle
// and image operations in points, origin at the top left of the page, with the
// metrics the renderer placed them by. Fonts are measured through libharu; the
// writer replays the list into a new libharu document for each file, so a
// document can be written any number of times and placeholder texts can be
// replaced on their own operations before that.
//
// Font keys are the fourteen core fonts (courier, courierB ... zapfdingbats) and
// TrueType files registered under a key; core fonts draw WinAnsi text, TrueType
// fonts are embedded and draw Unicode text.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace corvane {

struct PdfColor {
    int r = 0, g = 0, b = 0;
    bool operator==(const PdfColor& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct PdfOp {
    enum Kind { Text, Line, Rect, Image };
    Kind kind = Text;
    double x = 0, y = 0;    // text: baseline start; line: first end; rect, image: top left
    double x2 = 0, y2 = 0;  // line: second end
    double w = 0, h = 0;    // rect, image
    QString text;           // text; image: the PNG path
    QString font;           // font key
    double size = 0;        // font size
    double scaling = 100;   // horizontal text scaling, per cent
    bool underline = false;
    PdfColor color;         // text, line, outline colour
    PdfColor fill;          // rect fill
    QString style;          // rect: "D", "F" or "FD"
    double lineWidth = 0;
    double dashOn = 0, dashOff = 0;  // line dashes; 0: solid
    // A placeholder text: the key whose value replaces it, and how to align it again.
    QString token;
    double boxLeft = 0, boxWidth = 0;
    int hAlign = 0;
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfOp> ops;
};

class HXPdfDocument {
public:
    // orientation "P" or "L"; format (first, second) in points, swapped for "L".
    HXPdfDocument(const QString& orientation, double first, double second);
    ~HXPdfDocument();
    HXPdfDocument(const HXPdfDocument&) = delete;
    HXPdfDocument& operator=(const HXPdfDocument&) = delete;

    static QStringList coreFonts();

    void addPage(const QString& orientation);
    int pageNo() const { return int(pages_.size()); }  // current page, 1 for the first
    double pageWidth() const;
    double pageHeight() const;
    QPair<double, double> format() const { return {first_, second_}; }
    void setMargins(double left, double top, double right);

    void setLineWidth(double w) { lineWidth_ = w; }
    double lineWidth() const { return lineWidth_; }
    void setDrawColor(PdfColor c) { draw_ = c; }
    void setFillColor(PdfColor c) { fill_ = c; }
    void setTextColor(PdfColor c) { text_ = c; }
    PdfColor textColor() const { return text_; }

    void dashedLine(double x1, double y1, double x2, double y2, double dash, double gap);
    void line(double x1, double y1, double x2, double y2);
    void rect(double x, double y, double w, double h, const QString& style);
    // False when the key is neither a core font nor registered.
    bool setFont(const QString& key, bool underline, double size);
    QString font() const { return font_; }
    double fontSize() const { return size_; }
    bool underline() const { return underline_; }
    void setFontSize(double size) { size_ = size; }
    void setTextScaling(double percent) { scaling_ = percent; }
    double textScaling() const { return scaling_; }
    // Width in points of the text in the current font, size and scaling.
    double stringWidth(const QString& text) const;
    // Draws the text with its baseline at (x, y); returns the operation.
    PdfOp& text(double x, double y, const QString& text);
    void image(const QString& pngPath, double x, double y, double w, double h);
    // Registers a TrueType file under a key; false when libharu cannot load it.
    bool addTrueTypeFont(const QString& key, const QString& path);
    bool hasFont(const QString& key) const;

    void setTitle(const QString& t) { title_ = t; }
    void setAuthor(const QString& a) { author_ = a; }
    QString title() const { return title_; }
    QString author() const { return author_; }

    std::vector<PdfPage>& pages() { return pages_; }
    const std::vector<PdfPage>& pages() const { return pages_; }

    // Writes every page to the file (through a temporary file beside it, so a
    // failure leaves nothing half written); false with *error on failure.
    bool write(const QString& path, QString* error = nullptr) const;

private:
    struct Metrics;
    PdfPage& page();

    double first_, second_;
    QString orientation_;
    std::vector<PdfPage> pages_;
    double lineWidth_ = 0.567;
    PdfColor draw_, fill_, text_;
    QString font_;
    double size_ = 12;
    double scaling_ = 100;
    bool underline_ = false;
    QString title_, author_;
    QHash<QString, QString> ttf_;  // key -> file
    std::unique_ptr<Metrics> metrics_;
};

}  // namespace corvane
