/*
 * Forwards the calls of a script to a report engine, its own or one handed in, and remembers the
 * template name, query and style last given. The usual order is data, template, renderReport() and
 * then exec_(), which asks the renderer for the file path and opens it. The engine is held here
 * and in the inner viewer, so it must be changed through setReportEngine() to keep both on the
 * same one. Both hold it by QPointer, so an engine deleted elsewhere reads as null and the calls
 * answer false, empty or -1.
 */
#include "reports/hxreportviewer.h"

#include "core/decorators.h"
#include "cursor/hxsqlquery.h"
#include "reports/hxreportengine.h"
#include "reports/reportservices.h"

namespace corvane {

internalReportViewer::internalReportViewer(HXReportEngine* engine, QObject* parent)
    : QObject(parent), engine_(engine) {}

bool internalReportViewer::renderReport(int initRow, int initCol, const QVariantList& flags) {
    // Testing the engine first turns a missing one into a failed render.
    return engine_ && engine_->renderReport(initRow, initCol, flags);
}

// The inner viewer starts without an engine because the one to use is settled only in the body; as
// a child of this object it is freed by QObject.
HXReportViewer::HXReportViewer(QObject* parent, const QString& name, bool embedInParent, HXReportEngine* engine)
    : QObject(parent), inner_(new internalReportViewer(nullptr, this)) {
    embedded_ = parent && embedInParent;
    if (!name.isEmpty()) setObjectName(name);
    // An engine ignores its parent argument, so no QObject tree would free this one; ownEngine_
    // keeps it for the destructor.
    if (!engine) engine = ownEngine_ = new HXReportEngine;
    setReportEngine(engine);
}

// Deletes just the engine made here, even if another was set since; for a handed-in engine the
// pointer is null and delete does nothing.
HXReportViewer::~HXReportViewer() { delete ownEngine_; }

void HXReportViewer::setReportEngine(HXReportEngine* engine) {
    if (engine == engine_) return;
    engine_ = engine;
    // A new engine brings its own template name and query along. Passing null detaches the engine
    // but leaves both as they were.
    if (engine) {
        templateName_ = engine->rptNameTemplate();
        query_ = engine->rptQueryData();
    }
    inner_->setReportEngine(engine);
}

bool HXReportViewer::setReportTemplate(const QString& name, const QVariant& style) {
    // Name and style are stored before loading, so they stay changed when the load fails, while
    // template_ keeps the last text that loaded.
    templateName_ = name;
    style_ = style;
    if (!engine_ || !engine_->setHXReportTemplate(name)) return false;
    template_ = engine_->rptXmlTemplate().toString();
    return true;
}

bool HXReportViewer::setReportData(QObject* data) {
    auto* q = qobject_cast<HXSqlQuery*>(data);
    // An object of another type is turned away before anything changes, so the previous query
    // stays in use.
    if (!q || !engine_) return false;
    query_ = q;
    return engine_->setReportData(q);
}

bool HXReportViewer::setReportData(const QDomNode& node) {
    dataNode_ = node;
    // Rows now come from the node, so the earlier query must no longer count as the source.
    query_ = nullptr;
    return engine_ && engine_->setReportData(node);
}

QVariantList HXReportViewer::renderFlags(const QVariant& appendOrFlags, const QVariant& display) const {
    // The members serve as defaults: with neither argument usable, as when both are left out, the
    // result is {1, 1} unless a script changed them.
    QVariantList flags{Append, Display};
    if (appendOrFlags.userType() == QMetaType::Bool) {
        flags[0] = appendOrFlags.toBool() ? 1 : 0;
        if (display.isValid() && !display.isNull()) flags[0] = display.toBool() ? 1 : 0;
    } else if (appendOrFlags.canConvert<QVariantList>() && appendOrFlags.userType() != QMetaType::QString) {
        // Positions missing from the list keep their defaults: {0} gives {0, 1}, and {1, 0, 1} is
        // taken whole. Items after the third are ignored. A string is excluded by the condition
        // above and leaves the defaults.
        const QVariantList given = appendOrFlags.toList();
        if (given.size() > 0) flags[0] = given[0];
        if (given.size() > 1) flags[1] = given[1];
        if (given.size() > 2) flags << given[2];
    }
    return flags;
}

bool HXReportViewer::renderReport(int initRow, int initCol, const QVariant& appendOrFlags, const QVariant& display) {
    if (!engine_) return false;
    const bool drawn = inner_->renderReport(initRow, initCol, renderFlags(appendOrFlags, display));
    // The output lives in the engine's report, so the inner page list is emptied after each
    // render, drawn or not.
    inner_->setReportPages(QVariantList());
    return drawn;
}

QString HXReportViewer::exec_() {
    if (!engine_ || !engine_->parser()) return QString();
    const QString path = engine_->parser()->get_file_name();
    // With an empty path there is no file to show, so the desktop opener is not called.
    if (!path.isEmpty()) services().openUrl(path);
    return path;
}

int HXReportViewer::pageCount() const {
    HXReportEngine* e = inner_->reportEngine();
    // -1 means there is no engine; an engine without a renderer answers 0.
    return e ? e->number_pages() : -1;
}

QVariant HXReportViewer::pageDimensions() const {
    // The result has two shapes: the number -1 without a renderer or with a negative width,
    // otherwise a list of width and height. Callers must check which one they got before indexing.
    if (!engine_ || !engine_->parser()) return -1;
    const QPair<double, double> f = engine_->parser()->pageFormat();
    if (f.first < 0) return -1;
    return QVariantList{f.first, f.second};
}

void HXReportViewer::setAutoClose(bool on) {
    // An embedded viewer stays at false whatever is asked; embedded_ is fixed in the constructor.
    CORVANE_MARK(BetaImplementation, [&] { autoClose_ = embedded_ ? false : on; }, this, on);
}

void HXReportViewer::disableSlotsPrintExports(bool disablePrint, bool disableExports) {
    CORVANE_MARK(BetaImplementation, [&] {
        printDisabled_ = disablePrint;
        exportsDisabled_ = disableExports;
    }, this, disablePrint, disableExports);
}

void HXReportViewer::setName(const QString& name) {
    // Stored apart from objectName(), which is where the constructor puts its name argument.
    CORVANE_MARK(BetaImplementation, [&] { name_ = name; }, this, name);
}

QString HXReportViewer::name() const {
    return CORVANE_MARK(BetaImplementation, [&] { return name_; }, this);
}

void HXReportViewer::setNumCopies(int copies) {
    // The count is kept in the inner viewer, not here, and starts at 1.
    CORVANE_MARK(BetaImplementation, [&] { inner_->setNumCopies(copies); }, this, copies);
}

const QStringList& HXReportViewer::declaredMembers() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList members = {
        QStringLiteral("slotFirstPage"), QStringLiteral("slotLastPage"), QStringLiteral("slotNextPage"),
        QStringLiteral("slotPrevPage"), QStringLiteral("getCurrentPage"), QStringLiteral("getFirstPage"),
        QStringLiteral("getPreviousPage"), QStringLiteral("getNextPage"), QStringLiteral("getLastPage"),
        QStringLiteral("getPageAt"), QStringLiteral("getCurrentIndex"), QStringLiteral("setCurrentPage"),
        QStringLiteral("clearPages"), QStringLiteral("appendPage"), QStringLiteral("updateDisplay"),
        QStringLiteral("updateReport"), QStringLiteral("setReportPages"), QStringLiteral("slotZoomUp"),
        QStringLiteral("slotZoomDown"), QStringLiteral("setPageSize"), QStringLiteral("setPageOrientation"),
        QStringLiteral("setPageDimensions"), QStringLiteral("pageSize"), QStringLiteral("pageOrientation"),
        QStringLiteral("setResolution"), QStringLiteral("setPixel"), QStringLiteral("setDefaults"),
        QStringLiteral("setColorMode"), QStringLiteral("colorMode"), QStringLiteral("slotPrintReport"),
        QStringLiteral("slotPrintReportToPs"), QStringLiteral("slotPrintReportToPdf"), QStringLiteral("reportPrinted"),
        QStringLiteral("setPrintToPos"), QStringLiteral("setPrinterName"), QStringLiteral("exportFileCSVData"),
        QStringLiteral("csvData"), QStringLiteral("exportToPDF"), QStringLiteral("exportToOds"),
        QStringLiteral("sendEMailPDF"), QStringLiteral("saveSVGStyle"), QStringLiteral("saveSimpleSVGStyle"),
        QStringLiteral("loadSVGStyle"), QStringLiteral("showInitCentralWidget"), QStringLiteral("rptViewerEmbedInParent"),
        QStringLiteral("rptViewerReparent"), QStringLiteral("slotExit"), QStringLiteral("closeEvent"),
        QStringLiteral("showEvent"), QStringLiteral("sizeHint"),
    };
    return members;
}

QVariant HXReportViewer::declaredMember(const QString& member, const QVariantList& args) {
    // The name is logged as given, without a lookup in declaredMembers(), so the caller decides
    // which names reach this point. The arguments serve the log line alone.
    markerReport(Marker::BetaImplementation, member, {markerRepr(static_cast<QObject*>(this)), markerRepr(QVariant(args))},
                 QStringLiteral("None"));
    return QVariant();
}

}  // namespace corvane
