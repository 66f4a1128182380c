/*
 * Starts an embedded Python interpreter with a fixed configuration, puts the resource tree on its
 * search path and runs a C++ function in the place of the main script. start_application drives
 * the order: locale codec, built-in modules, interpreter, importer, executable folder, search
 * path, logging and exception hook, then the main module. setFrozenScripts has to supply the table
 * of functions beforehand. Once the interpreter runs, a helper that fails leaves a Python error
 * pending, which handle_exception turns into the exit status while it shuts the interpreter down.
 */
#include "launcher/launcher.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace corvane {

namespace {

QTextCodec* g_localeCodec = nullptr;
QByteArray g_localeCodecName;  // the interpreter's file-system encoding, kept for the run
QString g_executableDir;
const FrozenScript* g_frozen = nullptr;

const char* const kMainFileFormat = ":/%1.pyo";

// Debian's standard library and the system's packages (PyQt5), after our own folders.
QStringList systemPythonPaths() {
    // Empty parts are dropped because an empty entry on the search path would mean the current
    // folder.
    return QString::fromUtf8(CORVANE_PYTHON_PATHS).split(':', Qt::SkipEmptyParts);
}

std::wstring wide(const QString& s) { return s.toStdWString(); }

bool appendToList(PyObject* list, const QString& s) {
    PyRef t = pyText(s);
    return t && PyList_Append(list, t.get()) == 0;
}

// PyConfig with the launcher's flags, arguments, program name and search path.
// Returns false after printing why when the interpreter could not start.
bool startInterpreter(const char* program, const std::vector<std::wstring>& args) {
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.pathconfig_warnings = 0;  // frozen: no complaints about the default path
    config.site_import = 0;
    config.use_environment = 0;
    config.user_site_directory = 0;
    config.optimization_level = 1;
    // The arguments belong to the program: an option such as -c is passed on in sys.argv, not
    // acted on by the interpreter.
    config.parse_argv = 0;
    config.safe_path = 1;  // nothing is put in front of the search path
    // An exit request printed by PyErr_Print (a slot, an override) reaches
    // sys.excepthook, which ends the process with its status, instead of the
    // interpreter's own handling.
    config.inspect = 1;

    PyStatus status = PyStatus_Ok();
    // "System" is Qt's own name for the platform codec and no Python encoding, so the interpreter
    // then picks its default.
    if (!config.filesystem_encoding && g_localeCodecName != "System")
        status = PyConfig_SetString(&config, &config.filesystem_encoding,
                                    wide(QString::fromLatin1(g_localeCodecName)).c_str());
    std::vector<wchar_t*> ptrs;
    for (const std::wstring& a : args) ptrs.push_back(const_cast<wchar_t*>(a.c_str()));
    // The first failure sticks: the later steps are skipped and the check at the end reports its
    // message.
    if (!PyStatus_Exception(status) && !args.empty())
        status = PyConfig_SetString(&config, &config.program_name, ptrs[0]);
    if (!PyStatus_Exception(status))
        status = PyConfig_SetArgv(&config, static_cast<Py_ssize_t>(ptrs.size()), ptrs.data());
    config.module_search_paths_set = 1;
    for (const QString& p : systemPythonPaths())
        if (!PyStatus_Exception(status))
            status = PyWideStringList_Append(&config.module_search_paths, wide(p).c_str());
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        std::fprintf(stderr, "%s: the interpreter could not start: %s\n", program,
                     status.err_msg ? status.err_msg : "unknown error");
        return false;
    }
    return true;
}

// The importer of the resource tree becomes the first path hook and ":/" the
// first folder; the system folders the interpreter started with are returned so
// they can follow ours.
bool installImporter(PyRef* systemPaths) {
    PyRef launchtools = PyRef::steal(PyImport_ImportModule("launchtools"));
    if (!launchtools) return false;
    PyRef type = PyRef::steal(PyObject_GetAttrString(launchtools.get(), "qrcimporter"));
    PyObject* hooks = PySys_GetObject("path_hooks");  // borrowed
    if (!type || !hooks || !PyList_Check(hooks) || PyList_Insert(hooks, 0, type.get()) < 0) {
        // PySys_GetObject sets no error when it finds nothing, but the caller expects one to be
        // pending.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "sys.path_hooks is not a list");
        return false;
    }
    // The entries are copied before sys.path is replaced, as the old list may then be freed.
    PyObject* old = PySys_GetObject("path");  // borrowed
    *systemPaths = PyRef::steal(old ? PySequence_List(old) : PyList_New(0));
    PyRef path = PyRef::steal(PyList_New(0));
    if (!*systemPaths || !path || !appendToList(path.get(), QStringLiteral(":/")) ||
        PySys_SetObject("path", path.get()) < 0)
        return false;
    PyObject* cache = PySys_GetObject("path_importer_cache");  // borrowed
    // Drops finders cached under the old hooks; a cached entry is used without asking the hooks
    // again.
    if (cache && PyDict_Check(cache)) PyDict_Clear(cache);
    return true;
}

// The array ends at a null pointer, and a null array adds nothing. With the entry "lib" and the
// program in /opt/app, the search path becomes ":/", "/opt/app/lib", then the system folders.
bool extendSearchPath(const char* const* pathList, PyObject* systemPaths) {
    for (const char* const* e = pathList; e && *e; ++e) {
        PyObject* path = PySys_GetObject("path");  // borrowed
        if (!path || !PyList_Check(path)) return true;
        QString entry = expandPathEntry(g_localeCodec->toUnicode(*e), g_executableDir, g_localeCodec);
        if (!appendToList(path, entry)) return false;
    }
    PyObject* path = PySys_GetObject("path");
    if (!path || !PyList_Check(path)) return true;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(systemPaths); ++i)
        if (PyList_Append(path, PyList_GET_ITEM(systemPaths, i)) < 0) return false;
    return true;
}

void raiseStartError(const StartError& e) {
    PyObject* builtins = PyEval_GetBuiltins();  // borrowed
    QByteArray name = e.type.toUtf8();
    PyObject* type = builtins ? PyDict_GetItemString(builtins, name.constData()) : nullptr;
    if (!type || !PyExceptionClass_Check(type)) type = PyExc_RuntimeError;
    PyErr_SetString(type, e.message.toUtf8().constData());
}

// Runs the start function of the main module inside that module. False leaves
// a Python error pending (an exit request or an uncaught error).
bool runMainModule(const char* mainName, int* status) {
    PyObject* module = PyImport_AddModule(mainName);  // borrowed
    if (!module) return false;
    PyRef file = pyText(QString::fromLatin1(kMainFileFormat).arg(QString::fromUtf8(mainName)));
    if (!file || PyObject_SetAttrString(module, "__file__", file.get()) < 0) return false;
    MainScriptFunction run = nullptr;
    // The table ends at an entry without a name; with duplicates the last match wins, as the loop
    // does not stop.
    for (const FrozenScript* f = g_frozen; f && f->name; ++f)
        if (qstrcmp(f->name, mainName) == 0) run = f->run;
    if (!run) {
        PyErr_Format(PyExc_ImportError, "No such frozen object named '%s'", mainName);
        return false;
    }
    try {
        *status = run();
        return !PyErr_Occurred();
    } catch (const SystemExit& e) {
        // C++ exceptions end here and become Python errors; an error already pending is cleared so
        // that the new one replaces it.
        PyErr_Clear();
        PyRef code = pyScalar(e.code);
        // A code for which pyScalar gives neither an object nor an error is passed on as its text.
        if (!code && !PyErr_Occurred()) code = pyText(e.code.toString());
        if (code) PyErr_SetObject(PyExc_SystemExit, code.get());
    } catch (const StartError& e) {
        PyErr_Clear();
        raiseStartError(e);
    } catch (const std::exception& e) {
        PyErr_Clear();
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_Clear();
        PyErr_SetString(PyExc_RuntimeError, "unknown error in the start sequence");
    }
    return false;
}

}  // namespace

void setFrozenScripts(const FrozenScript* table) { g_frozen = table; }

// Variables are replaced first, then a relative result is joined to the program folder and
// cleaned. With ROOT=/opt/app, "$ROOT/lib" gives "/opt/app/lib"; with the program in /opt/app,
// "../lib" gives "/opt/lib". An unset variable becomes empty, so "$NONE/lib" ends as "/lib".
QString expandPathEntry(const QString& entry, const QString& executableDir, QTextCodec* codec) {
    auto isNameChar = [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    };
    QString out;
    for (int i = 0; i < entry.size(); ++i) {
        if (entry.at(i) != QLatin1Char('$')) {
            out += entry.at(i);
            continue;
        }
        int j = i + 1;
        while (j < entry.size() && isNameChar(entry.at(j))) ++j;
        if (j == i + 1) {
            out += entry.at(i);
            continue;
        }
        QByteArray value = qgetenv(entry.mid(i + 1, j - i - 1).toLatin1().constData());
        out += codec ? codec->toUnicode(value) : QString::fromLocal8Bit(value);
        // For "$ROOT/lib" j is 5, so i becomes 4 and the loop goes on at the "/".
        i = j - 1;
    }
    // An entry starting with ":" is a path in the resource tree, so it gets no folder in front and
    // keeps its forward slashes.
    bool resource = out.startsWith(QLatin1Char(':'));
    if (!resource && QDir::isRelativePath(out)) out = executableDir + QLatin1Char('/') + out;
    out = QDir::cleanPath(out);
    return resource ? out : QDir::toNativeSeparators(out);
}

// Needs the running interpreter for sys.executable, and must come before relative path entries are
// expanded. "/opt/app/bin/../corvane" gives "/opt/app".
void launchtools_init_executable_dir(const QString& argv0) {
    QString exe = argv0;
    QString sysExe = qtext(PySys_GetObject("executable"));  // "" when unknown
    if (!sysExe.isEmpty()) exe = sysExe;
    g_executableDir = QFileInfo(QDir::cleanPath(QFileInfo(exe).absoluteFilePath())).absolutePath();
}

QString launchtools_get_executable_dir() { return g_executableDir; }

int handle_exception() {
    int status = 1;
    if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
        PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
        // Fetching clears the error and hands over three references; normalizing then makes value
        // an exception instance for exitStatusForSystemExit.
        PyErr_Fetch(&type, &value, &tb);
        PyErr_NormalizeException(&type, &value, &tb);
        status = exitStatusForSystemExit(value);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(tb);
        PyErr_Clear();
    } else if (PyErr_Occurred()) {
        PyErr_Print();
    }
    finalizeInterpreter();
    return status;
}

int start_application(int argc, char** argv, ExtensionModule* extensions, const char* mainName,
                      const char* const* pathList) {
    const char* program = argc > 0 ? argv[0] : "corvane";
    g_localeCodec = QTextCodec::codecForLocale();
    if (!g_localeCodec) {
        std::fprintf(stderr, "%s: no locale codec found\n", program);
        return 1;
    }
    g_localeCodecName = g_localeCodec->name();

    // Our start functions stand for the frozen modules; the import bootstrap is the interpreter's own.
    if (PyImport_AppendInittab("launchtools", PyInit_launchtools) < 0 ||
        PyImport_AppendInittab("_corvanelog", PyInit__corvanelog) < 0) {
        std::fprintf(stderr, "%s: PyImport_AppendInittab() failed\n", program);
        return 1;
    }
    // Built-in modules can be added only before the interpreter is initialized; installImporter
    // relies on this to import launchtools before ":/" is on the path.
    if (extensions && PyImport_ExtendInittab(extensions) < 0) {
        std::fprintf(stderr, "%s: PyImport_ExtendInittab() failed\n", program);
        return 1;
    }

    std::vector<std::wstring> args;
    for (int i = 0; i < argc; ++i) args.push_back(wide(g_localeCodec->toUnicode(argv[i])));
    if (!startInterpreter(program, args)) return 1;

    PyRef systemPaths;
    if (!installImporter(&systemPaths) || PySys_SetObject("frozen", Py_True) < 0) return handle_exception();
    launchtools_init_executable_dir(args.empty() ? QString() : QString::fromStdWString(args[0]));
    if (!extendSearchPath(pathList, systemPaths.get())) return handle_exception();
    // Released while the interpreter still runs; kept until the function returns, the list would
    // be freed after finalizeInterpreter.
    systemPaths.reset();
    if (!installPythonLogging() || !installExceptHook()) return handle_exception();

    setProgramEnd([](int code) {
        finalizeInterpreter();
        std::fflush(nullptr);
        std::exit(code);
    });
    int status = 0;
    if (!runMainModule(mainName, &status)) return handle_exception();
    finalizeInterpreter();
    return status;
}

}  // namespace corvane
