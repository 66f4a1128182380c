/*
 * Decides which implementation each report service uses. One process-wide set holds the
 * replacements that callers assign through reportServices(), and another, built once, holds
 * defaults that reach the project, the application and Python. services() merges the two member by
 * member on every call, so a replacement takes effect at the next call and clearing a member
 * brings its default back.
 */
#include "script/pycall.h"

#include "reports/reportservices.h"

#include <QDir>

#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "core/package.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "sql/xjconnection.h"

namespace corvane {

namespace {

ReportServices& replacements() {
    static ReportServices s;
    return s;
}

ReportServices defaults() {
    ReportServices d;
    d.tempDir = [] {
        Project* p = Project::instance();
        return p ? p->getTempDir() : QDir::tempPath();
    };
    // A null connection means the project's own. Without a connection, or with a module manager
    // that is not an HXManagerModules, there is no text to give.
    d.moduleFile = [](const QString& fileName, XJConnection* db) -> std::optional<QString> {
        if (!db) {
            Project* p = Project::instance();
            db = p ? p->conn.get() : nullptr;
        }
        auto* mm = db ? qobject_cast<HXManagerModules*>(db->managerModules()) : nullptr;
        if (!mm) return std::nullopt;
        return mm->contentCached(fileName);
    };
    d.callFunction = [](const QString& function, const QVariantList& args) {
        ScriptCallResult r;
        Project* p = Project::instance();
        if (!p) {
            r.failed = true;
            return r;
        }
        QString raised;
        // Declared before the Python references so that it is destroyed after them: their counts
        // may only be changed while the lock is held.
        script::GilLock gil;
        // Object arguments pass to Python, which deletes them when the script drops them.
        PyRef tuple = PyRef::steal(PyTuple_New(args.size()));
        PyRef sip = PyRef::steal(PyImport_ImportModule("PyQt5.sip"));
        for (int i = 0; i < args.size(); ++i) {
            PyRef item = script::toPython(args[i]);
            // An argument that has no Python form is passed as None, which keeps the later
            // arguments in their positions.
            if (!item) item = PyRef::borrow(Py_None);
            if (sip && args[i].canConvert<QObject*>() && args[i].value<QObject*>()) {
                PyRef done = PyRef::steal(PyObject_CallMethod(sip.get(), "transferback", "O", item.get()));
                // One successful transfer is enough to set the flag, which then speaks for the
                // whole argument list.
                r.tookObjects = r.tookObjects || bool(done);
            }
            // PyTuple_SetItem takes over the reference, so item has to release it or it would be
            // dropped twice.
            PyTuple_SetItem(tuple.get(), i, item.release());
        }
        // A failed import or transfer above may leave an exception pending, which must not be
        // mistaken for one raised by the function.
        PyErr_Clear();
        PyRef result = p->callPy(function, tuple.get(), nullptr, true, &raised);
        if (!result) {
            r.failed = true;
            return r;
        }
        // Compares identity with Python's False, so 0, an empty string and None do not count as
        // false.
        r.isFalse = result.get() == Py_False;
        PyRef text = PyRef::steal(PyObject_Str(result.get()));
        if (text) r.text = QString::fromUtf8(PyUnicode_AsUTF8(text.get()));
        PyErr_Clear();
        return r;
    };
    d.locale = [] { return kzApp() ? kzApp()->localeSystem() : QLocale::system(); };
    d.setting = [](const QString& key, const QVariant& def) { return HXSettings().readEntry(key, def); };
    d.singleHXLarge = [] {
        Project* p = Project::instance();
        return p ? p->singleHXLarge() : true;
    };
    d.connection = []() -> XJConnection* {
        Project* p = Project::instance();
        return p ? p->conn.get() : nullptr;
    };
    d.openUrl = [](const QString& path) {
        if (kzApp()) kzApp()->call(QStringLiteral("sys.openUrl"), {path});
    };
    d.tempDataDir = [] { return filedir(QStringLiteral("../tempdata")); };
    return d;
}

}  // namespace

ReportServices& reportServices() { return replacements(); }

// Every call refills and returns the same static object, so a reference kept by a caller also
// changes when services() is called again after a replacement.
const ReportServices& services() {
    static ReportServices filled;
    // Building these once is enough because the lambdas look up the project and application when
    // they run, not when they are created.
    static const ReportServices base = defaults();
    const ReportServices& r = replacements();
    filled.tempDir = r.tempDir ? r.tempDir : base.tempDir;
    filled.moduleFile = r.moduleFile ? r.moduleFile : base.moduleFile;
    filled.callFunction = r.callFunction ? r.callFunction : base.callFunction;
    filled.locale = r.locale ? r.locale : base.locale;
    filled.setting = r.setting ? r.setting : base.setting;
    filled.singleHXLarge = r.singleHXLarge ? r.singleHXLarge : base.singleHXLarge;
    filled.connection = r.connection ? r.connection : base.connection;
    filled.openUrl = r.openUrl ? r.openUrl : base.openUrl;
    filled.tempDataDir = r.tempDataDir ? r.tempDataDir : base.tempDataDir;
    return filled;
}

void resetReportServices() { replacements() = ReportServices(); }

}  // namespace corvane
