// The PDF renderer "kut2fpdf" (logger "corvanelib.reports.kut2fpdf"): walks the
// data rows in order and draws the template's sections for each row onto the
// pages of an HXPdfDocument (see kutrenderer.h for the contract).
#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/xmltree.h"
#include "reports/kutrenderer.h"
#include "reports/pdfdocument.h"

namespace corvane {

class kut2fpdf : public HXKutRenderer {
public:
    kut2fpdf();

    std::shared_ptr<HXPdfDocument> parse(const QString& name, const QString& templateText, const QString& dataText,
                                         std::shared_ptr<HXPdfDocument> previous, const QVariantList& flags) override;
    int number_pages() const override { return pageCounter_; }
    QString get_file_name() override;
    QPair<double, double> pageFormat() const override { return format_; }

    std::shared_ptr<HXPdfDocument> document() const { return doc_; }
    bool designMode() const { return designMode_; }
    void setDesignMode(bool on) { designMode_ = on; }

    // Group levels past this many are drawn at the deepest one.
    static constexpr int kMaxLevels = 10;

private:
    using Row = const XmlElement*;
    // Walk.
    void processRows();
    void processDetail(const QString& kind, Row row, int level);
    void newPage(int level, bool fromNewPage = false);
    const XmlElement* chosenSection(const QString& kind, const std::optional<int>& level) const;
    void drawChosen(const QString& kind, const std::optional<int>& level);
    void processSection(const XmlElement& section, const QString& kind, Row row);
    std::vector<const XmlElement*> sections(const QString& kind) const;
    int sumHeights(const QString& kind, int level) const;
    bool drawIfSkips(const XmlElement& section, Row row) const;
    double& top();
    // Items (kut2fpdf_items.cpp).
    void processText(const XmlElement& item, const QString& kind, Row row, double& extra);
    std::optional<QString> itemValue(const XmlElement& item, Row row);
    QString formatted(const XmlElement& item, const QString& text) const;
    double drawText(double x, double y, double w, double h, const XmlElement& item, const QString& text,
                    const QString& token = QString());
    void drawLine(const XmlElement& line);
    void drawImage(double x, double y, double w, double h, const QString& name);
    void drawBarcode(double x, double y, double w, double h, const QString& value);
    std::optional<QString> parseKey(const QString& key) const;
    std::optional<QString> largeValueImage(const QString& key, const QString& cached) const;
    double runningSum(const QString& field);
    void chooseFont(const XmlElement& item);
    void substituteHeaderValues();
    void drawMargins();
    QString tempDir() const;

    std::shared_ptr<HXPdfDocument> doc_;
    std::optional<XmlElement> tpl_, data_;
    std::vector<Row> rows_;
    QString name_;
    QString orientation_ = QStringLiteral("P");
    QPair<double, double> format_{-1, -1};
    double topMargin_ = 0, bottomMargin_ = 0, leftMargin_ = 0, rightMargin_ = 0;
    QHash<int, double> tops_;  // page number -> section top
    int pageCounter_ = -1;
    QStringList availableFonts_, missingFonts_;
    Row currentRow_ = nullptr;
    int lastRow_ = -1;  // index of the last processed row
    int prevLevel_ = -1;
    int maxLevel_ = -1;
    bool lastRowFlag_ = false;
    QMap<int, int> rowCounters_;
    int drawingLevel_ = 0;
    double pendingExtra_ = 0;
    QHash<QString, QString> headerValues_;
    // Per level, the number of the group whose header was drawn last.
    QMap<int, int> groupNumbers_;
    bool designMode_ = false;
    bool levelWarned_ = false;
    // Cumulative sums per field and level, over rows_ (index i: rows 0..i).
    QHash<QString, std::vector<double>> sums_;
};

}  // namespace corvane
