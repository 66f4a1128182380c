// What the reports need from the layers they sit on: the temporary folder, the
// module files, script calls, the system locale, settings, the large-value
// tables and the desktop opener. Each member has a default that reaches the
// running project and application; tests replace members with fakes.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace corvane {

class XJConnection;

struct ScriptCallResult {
    bool failed = false;   // the call raised
    bool isFalse = false;  // the result is the boolean false
    QString text;          // the result's text form ("None" for none)
    // The callee took the object arguments over (a script may keep them); the
    // caller then must not delete them.
    bool tookObjects = false;
};

struct ReportServices {
    std::function<QString()> tempDir;
    // Text of a module file ("name.kut") from the cache of the connection's module manager.
    std::function<std::optional<QString>(const QString& fileName, XJConnection* db)> moduleFile;
    std::function<ScriptCallResult(const QString& function, const QVariantList& args)> callFunction;
    std::function<QLocale()> locale;
    std::function<QVariant(const QString& key, const QVariant& def)> setting;
    // True when every table keeps its large values in one table "hxlarge".
    std::function<bool()> singleHXLarge;
    // The connection large values are read from.
    std::function<XJConnection*()> connection;
    // Shows a file on the desktop ("sys.openUrl").
    std::function<void(const QString& path)> openUrl;
    // The folder "tempdata" beside the application's base folder.
    std::function<QString()> tempDataDir;
};

// The services every report object uses; members left empty use the defaults.
ReportServices& reportServices();
// reportServices() with the defaults filled in for the empty members.
const ReportServices& services();
// Drops every replacement (tests).
void resetReportServices();

}  // namespace corvane
