// The report engine (logger "corvanelib.reports"): turns the rows of a query into
// the data document, loads a template by name and hands both to the renderer
// chosen by the setting "rucomportamiento/kugarParser". Every render continues
// the report document of the previous one.
//
// Data document: <!DOCTYPE QUERY_DATA>, root queryData, one Row per produced
// line with level (0 .. n-1 group rows, n the detail row of each query row) and
// one attribute per select item holding the value's text ("None" for null).
#pragma once

#include <QDomDocument>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "reports/kutrenderer.h"

namespace corvane {

class HXPdfDocument;
class HXSqlQuery;

class HXReportEngine : public QObject {
    Q_OBJECT
public:
    // The parent is ignored: the viewer that makes an engine owns it.
    explicit HXReportEngine(QObject* parent = nullptr);
    ~HXReportEngine() override;

    static constexpr int kMaxGroupLevels = 10;

    // A query: builds the data document from its rows; false when it cannot run.
    bool setReportData(HXSqlQuery* query);
    // A query or nothing given as an object; nothing changes for null.
    std::optional<bool> setReportData(QObject* data);
    bool setReportData(const QDomNode& node) { return setHXReportData(node); }
    bool setHXReportData(const QDomNode& node);
    bool setHXReportTemplate(const QString& name);
    // Runs the renderer; the first row, first column and pages are not used.
    bool renderReport(int initRow = 0, int initCol = 0, const QVariantList& flags = QVariantList(),
                      const QVariant& pages = QVariant());
    int number_pages() const;

    std::optional<QDomDocument> rptXmlData() const { return rd_; }
    QVariant rptXmlTemplate() const { return rt_ ? QVariant(*rt_) : QVariant(); }
    HXSqlQuery* rptQueryData() const;
    QString rptNameTemplate() const { return name_; }
    QDomDocument reportData() const { return rd_ ? *rd_ : QDomDocument(); }
    // The template text; an empty text when there is none.
    QVariant reportTemplate() const;
    double relDpi() const { return 78.0; }
    void setReportTemplate(const QVariant& tpl);
    QVariant exportToOds(const QVariant& pages);

    HXKutRenderer* parser() const { return parser_.get(); }
    std::shared_ptr<HXPdfDocument> report() const { return report_; }

private:
    std::unique_ptr<HXKutRenderer> parser_;
    std::optional<QDomDocument> rd_;
    std::optional<QString> rt_;
    std::shared_ptr<HXPdfDocument> report_;
    QPointer<QObject> query_;
    QStringList fieldList_;
    QMap<int, QString> groups_;
    QString name_;
};

}  // namespace corvane
