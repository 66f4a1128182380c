// The report object scripts use: names a template, takes a query, renders
// through its engine and shows the PDF the renderer writes into the temporary
// folder through the desktop opener ("sys.openUrl"). It opens no window of its
// own; the predecessor's on-screen viewer members are declared and log
// "WARN: Beta impl.".
#pragma once

#include <QDomNode>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "reports/hxreportengine.h"

namespace corvane {

class HXReportEngine;
class HXSqlQuery;

class internalReportViewer : public QObject {
    Q_OBJECT
public:
    explicit internalReportViewer(HXReportEngine* engine = nullptr, QObject* parent = nullptr);
    void setReportEngine(HXReportEngine* engine) { engine_ = engine; }
    HXReportEngine* reportEngine() const { return engine_; }
    int resolution() const { return 300; }
    QVariantList reportPages() const { return pages_; }
    void setReportPages(const QVariantList& pages) { pages_ = pages; }
    bool renderReport(int initRow = 0, int initCol = 0, const QVariantList& flags = QVariantList());
    void setNumCopies(int copies) { copies_ = copies; }
    int numCopies() const { return copies_; }

private:
    QPointer<HXReportEngine> engine_;
    QVariantList pages_;
    int copies_ = 1;
};

class HXReportViewer : public QObject {
    Q_OBJECT
public:
    // embedInParent only counts with a parent; without an engine the viewer makes its own.
    explicit HXReportViewer(QObject* parent = nullptr, const QString& name = QString(), bool embedInParent = false,
                            HXReportEngine* engine = nullptr);
    ~HXReportViewer() override;

    void setReportEngine(HXReportEngine* engine);
    HXReportEngine* reportEngine() const { return engine_; }
    internalReportViewer* rptViewer() const { return inner_; }

    bool setReportTemplate(const QString& name, const QVariant& style = QVariant());
    // A query (HXSqlQuery) or another object; false for anything it cannot use.
    bool setReportData(QObject* data);
    bool setReportData(const QDomNode& node);
    // appendOrFlags: a boolean (with display) or a list of up to three flags.
    // The render's own result: false when nothing was drawn.
    bool renderReport(int initRow = 0, int initCol = 0, const QVariant& appendOrFlags = QVariant(),
                      const QVariant& display = QVariant());
    // The flags a render hands to the renderer.
    QVariantList renderFlags(const QVariant& appendOrFlags, const QVariant& display) const;
    // Writes the report and shows it; the written path, empty when nothing was written.
    QString exec_();
    int pageCount() const;
    QVariant pageDimensions() const;
    void setStyleName(const QVariant& style) { style_ = style; }
    QVariant styleName() const { return style_; }
    QString reportTemplate() const { return template_; }
    QString templateName() const { return templateName_; }

    void setAutoClose(bool on);
    bool autoClose() const { return autoClose_; }
    void disableSlotsPrintExports(bool disablePrint = true, bool disableExports = true);
    void setName(const QString& name);
    QString name() const;
    void setNumCopies(int copies);

    // Members of the predecessor's viewer that are declared and not provided.
    static const QStringList& declaredMembers();
    // Logs the Beta marker for one of them; answers nothing.
    QVariant declaredMember(const QString& member, const QVariantList& args = QVariantList());

    // Flags a render starts from.
    int Display = 1, Append = 1, PageBreak = 1;

private:
    QPointer<HXReportEngine> engine_;
    HXReportEngine* ownEngine_ = nullptr;
    internalReportViewer* inner_;
    QPointer<QObject> query_;
    QDomNode dataNode_;
    QString templateName_, template_;
    QVariant style_;
    bool embedded_ = false;
    bool autoClose_ = false, printDisabled_ = false, exportsDisabled_ = false;
    bool printing_ = false, reportPrinted_ = false;
    QString name_;
};

}  // namespace corvane
