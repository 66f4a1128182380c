// The RML renderer "kut2rml" (logger "corvanelib.reports.kut2rml"): lays the
// template over the data rows as kut2fpdf does, but writes an RML document
// (root "document", a "docinit" of registered TrueType fonts, one
// "pageDrawing" per page, coordinates in points from the bottom left) and turns
// that into the report document with the RML interpreter (rmlpdf.h). See
// kutrenderer.h for the contract.
//
// Horizontal positions are the left margin plus the template value x 0.927;
// vertical positions scale (Y + running height) by 0.947 as kut2fpdf does.
// The runs of one engine add their pages to the same document; each run is one
// RML document, kept for rml().
#pragma once

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/xmltree.h"
#include "reports/kutrenderer.h"
#include "reports/pdfdocument.h"

namespace corvane {

class kut2rml : public HXKutRenderer {
public:
    static constexpr double kHRatio = 0.927;

    std::shared_ptr<HXPdfDocument> parse(const QString& name, const QString& templateText, const QString& dataText,
                                         std::shared_ptr<HXPdfDocument> previous, const QVariantList& flags) override;
    int number_pages() const override { return pageNumber_ > 0 ? pageNumber_ - 1 : 0; }
    // The temporary folder, the current time as "yyyyMMddHHmmss" and ".pdf".
    QString get_file_name() override;
    QPair<double, double> pageFormat() const override { return format_; }

    // The RML text of the last run.
    QString rml() const { return rml_; }
    // The RML renderer's standard fonts.
    static QStringList standardFonts();

private:
    using Row = const XmlElement*;
    void newPage(Row row);
    void drawPageFooter(Row row);
    void drawSections(const QString& kind, int level, Row row);
    void drawSection(const XmlElement& section, Row row);
    int footerHeights(int level) const;
    std::vector<const XmlElement*> sections(const QString& kind) const;
    void drawText(const XmlElement& item, Row row);
    void drawLine(const XmlElement& item);
    void drawImage(const XmlElement& item, const QString& value);
    std::optional<QString> itemValue(const XmlElement& item, Row row) const;
    QString chooseFont(const XmlElement& item);
    bool registered(const QString& face) const;
    double left(double x) const;
    double width(double x, double w) const;
    double fromBottom(double y) const;
    XmlElement& page();

    std::shared_ptr<HXPdfDocument> doc_;
    std::optional<XmlElement> tpl_;
    std::optional<XmlElement> data_;
    QString name_, rml_;
    QPair<double, double> format_{-1, -1};
    double pageWidth_ = 0, pageHeight_ = 0;
    double topMargin_ = 0, bottomMargin_ = 0, leftMargin_ = 0, rightMargin_ = 0;
    double height_ = 0;  // running height of the page, template units
    int pageNumber_ = 0;
    QStringList fonts_;                    // faces the RML renderer knows
    QVector<QPair<QString, QString>> ttf_;  // registered TrueType faces: name, file
    QStringList missing_;
    std::vector<XmlElement> pages_;
};

}  // namespace corvane
