// Shared pieces of the report tests: a private temporary folder and fake
// services, data documents and templates written inline, the drawn texts of a
// document, and the poppler tools.
#pragma once

#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>

#include "reports/pdfdocument.h"
#include "reports/reportservices.h"
#include "tests/dgi/logcapture.h"

namespace corvane::test {

class ReportEnv {
public:
    ReportEnv() {
        ReportServices& s = reportServices();
        s.tempDir = [this] { return tmp.path(); };
        s.moduleFile = [this](const QString& name, XJConnection*) -> std::optional<QString> {
            if (!files.contains(name)) return std::nullopt;
            return files.value(name);
        };
        s.locale = [] { return QLocale(QLocale::Spanish, QLocale::Spain); };
        s.setting = [this](const QString& key, const QVariant& def) { return settings.value(key, def); };
        s.singleHXLarge = [this] { return singleLarge; };
        s.connection = [this] { return connection; };
        s.openUrl = [this](const QString& path) { opened << path; };
        s.tempDataDir = [this] { return tmp.filePath(QStringLiteral("tempdata")); };
        s.callFunction = [this](const QString& fn, const QVariantList& args) {
            ScriptCallResult r;
            calls << fn;
            if (!functions.contains(fn)) {
                r.failed = true;
                return r;
            }
            return functions.value(fn)(args);
        };
    }
    ~ReportEnv() { resetReportServices(); }

    QTemporaryDir tmp;
    QHash<QString, QString> files;
    QHash<QString, QVariant> settings;
    bool singleLarge = true;
    XJConnection* connection = nullptr;
    QStringList opened, calls;
    QHash<QString, std::function<ScriptCallResult(const QVariantList&)>> functions;
    LogCapture log;
};

// A data document of rows; each row a list of name=value pairs after its level.
struct DataRow {
    int level;
    QList<QPair<QString, QString>> attrs;
};
inline QString dataDoc(std::initializer_list<DataRow> rows) {
    QString out = QStringLiteral("<!DOCTYPE QUERY_DATA>\n<queryData>\n");
    for (const DataRow& r : rows) {
        out += QStringLiteral(" <Row level=\"%1\"").arg(r.level);
        for (const auto& a : r.attrs) out += QStringLiteral(" %1=\"%2\"").arg(a.first, a.second.toHtmlEscaped());
        out += QStringLiteral("/>\n");
    }
    return out + QStringLiteral("</queryData>\n");
}

// A template of A4 portrait with margins of 20 around the sections given.
inline QString kutDoc(const QString& sections, const QString& rootAttrs = QString()) {
    return QStringLiteral("<!DOCTYPE KugarTemplate SYSTEM \"kugartemplate.dtd\">\n<KugarTemplate PageSize=\"0\" "
                          "PageOrientation=\"0\" TopMargin=\"20\" BottomMargin=\"20\" LeftMargin=\"20\" "
                          "RightMargin=\"20\" %1>\n%2\n</KugarTemplate>\n")
        .arg(rootAttrs, sections);
}

// A label section: <Kind Level=".." Height="h" extra><Label Text="text" .../></Kind>.
inline QString section(const QString& kind, const QString& level, const QString& text, int height = 20,
                       const QString& extra = QString()) {
    const QString lv = level.isEmpty() ? QString() : QStringLiteral(" Level=\"%1\"").arg(level);
    return QStringLiteral("<%1%2 Height=\"%3\" %4><Label Text=\"%5\" X=\"0\" Y=\"0\" Width=\"200\" Height=\"16\" "
                          "FontSize=\"10\" ForegroundColor=\"0,0,0\" BackgroundColor=\"255,255,255\"/></%1>")
        .arg(kind, lv)
        .arg(height)
        .arg(extra, text);
}

// Texts drawn, in order; page 0: every page.
inline QStringList texts(const HXPdfDocument& doc, int page = 0) {
    QStringList out;
    for (int p = 0; p < int(doc.pages().size()); ++p) {
        if (page && p + 1 != page) continue;
        for (const PdfOp& op : doc.pages()[p].ops)
            if (op.kind == PdfOp::Text) out << op.text;
    }
    return out;
}
inline const PdfOp* findText(const HXPdfDocument& doc, const QString& text) {
    for (const PdfPage& p : doc.pages())
        for (const PdfOp& op : p.ops)
            if (op.kind == PdfOp::Text && op.text == text) return &op;
    return nullptr;
}

// Runs a tool; its standard output (empty when it failed to run).
inline QString tool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return QString();
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace corvane::test
