// What the report harnesses share: a GUI application (pictures and barcodes
// draw through Qt's image classes) and report services on a private folder that
// answer no script call.
#pragma once

#include "reports/reportservices.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace corvane::fuzz {

inline void reportsOnce() {
    static int argc = 1;
    static char name[] = "fuzz_reports";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir* tmp = nullptr;
    if (tmp) return;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    tmp = new QTemporaryDir;
    ReportServices& s = reportServices();
    s.tempDir = [] { return tmp->path(); };
    s.tempDataDir = [] { return tmp->filePath(QStringLiteral("tempdata")); };
    s.moduleFile = [](const QString&, XJConnection*) { return std::optional<QString>(); };
    s.callFunction = [](const QString&, const QVariantList&) {
        ScriptCallResult r;
        r.failed = true;
        return r;
    };
    s.locale = [] { return QLocale::c(); };
    s.setting = [](const QString&, const QVariant& def) { return def; };
    s.singleHXLarge = [] { return true; };
    s.connection = [] { return static_cast<XJConnection*>(nullptr); };
    s.openUrl = [](const QString&) {};
}

}  // namespace corvane::fuzz
