// Live actions, script loading and Project.call against small script modules
// stored as module files of a SQLite fixture; the module manager's answers.
#include "projectfixture.h"

#include "core/systemexit.h"
#include "metadata/hxaction.h"
#include "metadata/hxmanager.h"

#include "project/hxmanagermodules.h"
#include "project/xmlaction.h"
#include "script/formdbwidget.h"
#include "script/pycall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

using namespace corvane;
using namespace corvane::test;

namespace {

// The scriptform names the script an action loads, and it need not match the action: clientes
// loads masterclientes, while a different script called clientes exists as well. sombra and
// paquete point at json and corvanelib, names that Python's module table also knows. sinscript has
// no scriptform. Test results rest on these pairs, so change a name here together with the files
// added in SetUp.
const QString kActions = QStringLiteral(
    "<!DOCTYPE ACTIONS><ACTIONS>"
    "<action><name>clientes</name><table>clientes</table><scriptform>masterclientes</scriptform></action>"
    "<action><name>pedidos</name><scriptform>pedidos</scriptform></action>"
    "<action><name>roto</name><scriptform>roto</scriptform></action>"
    "<action><name>soloqs</name><scriptform>soloqs</scriptform></action>"
    "<action><name>sombra</name><scriptform>json</scriptform></action>"
    "<action><name>sinscript</name></action>"
    "<action><name>base</name><scriptform>formbase</scriptform></action>"
    "<action><name>paquete</name><scriptform>corvanelib</scriptform></action>"
    "<action><name>fallida</name><scriptform>fallida</scriptform></action>"
    "</ACTIONS>");

// The method ambos exists on both the iface and the form object and answers differently, so its
// result tells which of the two was searched first. soloWidget exists on the form object alone,
// and setCursor and cursor on neither. SystemExit and KeyboardInterrupt do not derive from
// Python's Exception, which sets salir and interrumpir apart from falla.
const QString kClientes = QStringLiteral(R"(# -*- coding: utf-8 -*-
class iface_cls(object):
    def __init__(self, ctx):
        self.ctx = ctx
    def suma(self, a, b):
        return a + b
    def ambos(self):
        return "iface"
    def falla(self):
        raise ValueError("mal")
    def noBool(self):
        return 1
    def nombre(self, o):
        return "%s:%s" % (type(o).__name__, o.objectName())
    def salir(self, code):
        raise SystemExit(code)
    def interrumpir(self):
        raise KeyboardInterrupt
class FormInternalObj(object):
    def __init__(self, action=None, project=None, parent=None):
        self._action = action
        self.parent_ = parent
        self.iface = iface_cls(self)
    def ambos(self):
        return "widget"
    def soloWidget(self):
        return "w"
form = None
)");

// The object is its own iface, so origen is reachable through either. The module defines no form
// variable, unlike the other scripts, so a form attribute found on it after a load was put there
// by the loader.
const QString kReady = QStringLiteral(R"(# -*- coding: utf-8 -*-
class FormInternalObj(object):
    def __init__(self, action=None, project=None, parent=None):
        self.iface = self
    def origen(self):
        return "listo"
)");

// A ready module whose form object is the binding's widget class.
const QString kFormBase = QStringLiteral(R"(# -*- coding: utf-8 -*-
from _corvane import FormDBWidget
class iface_cls(object):
    def __init__(self, ctx):
        self.ctx = ctx
    def accion(self):
        return self.ctx._action.objectName()
class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.iface = iface_cls(self)
form = None
)");

// A form object whose _class_init fails.
const QString kFailing = QStringLiteral(R"(# -*- coding: utf-8 -*-
from _corvane import FormDBWidget
class FormInternalObj(FormDBWidget):
    def _class_init(self):
        raise ValueError("sin iface")
form = None
)");

// Gives a test a project that has already run, with one module named ventas that is registered but
// not yet loaded. Tests call loadModule() themselves, so they can still prepare the namespace, the
// converters or a second project first.
class Scripts : public ProjectFixture {
protected:
    // The rows have to be stored before run(), because the tests use what the project took in from
    // them. The namespace is a fresh dictionary for each test, held by ns while the project works
    // with it. The converters are set through free functions rather than on the project, so they
    // are cleared here to keep one test's converter out of the next.
    void SetUp() override {
        ProjectFixture::SetUp();
        addArea(QStringLiteral("A"));
        addModule(QStringLiteral("A"), QStringLiteral("ventas"));
        addFile(QStringLiteral("ventas"), QStringLiteral("ventas.xml"), kActions);
        addFile(QStringLiteral("ventas"), QStringLiteral("ventas.ui"), QStringLiteral("<UI/>"));
        addFile(QStringLiteral("ventas"), QStringLiteral("masterclientes.qs.py"), kClientes);
        addFile(QStringLiteral("ventas"), QStringLiteral("clientes.qs.py"), kReady);
        addFile(QStringLiteral("ventas"), QStringLiteral("pedidos.qs"), QStringLiteral("function init() {}"));
        addFile(QStringLiteral("ventas"), QStringLiteral("pedidos.qs.py"), kReady);
        addFile(QStringLiteral("ventas"), QStringLiteral("roto.qs.py"), QStringLiteral("def (:\n"));
        addFile(QStringLiteral("ventas"), QStringLiteral("soloqs.qs"), QString::fromUtf8("var s = \"€\";"));
        addFile(QStringLiteral("ventas"), QStringLiteral("json.qs.py"), kReady);
        addFile(QStringLiteral("ventas"), QStringLiteral("formbase.qs.py"), kFormBase);
        addFile(QStringLiteral("ventas"), QStringLiteral("corvanelib.qs.py"), kReady);
        addFile(QStringLiteral("ventas"), QStringLiteral("fallida.qs.py"), kFailing);
        ASSERT_TRUE(project->run());
        ns = PyRef::steal(PyDict_New());
        project->scripts().setNamespace(ns.get());
        setScriptConverter(nullptr);
        setUncheckedScriptConverter(nullptr);
    }
    // The converters installed by tests are lambdas that capture locals of the test body by
    // reference. Those locals are gone by now, so the converters are dropped before the base class
    // takes the project down.
    void TearDown() override {
        setScriptConverter(nullptr);
        setUncheckedScriptConverter(nullptr);
        ProjectFixture::TearDown();
    }
    // ASSERT_TRUE can be used only in a function returning void, so this helper returns nothing.
    // The log capture keeps the load's lines apart from those a test captures afterwards.
    void loadModule() {
        LogCapture quiet;
        ASSERT_TRUE(project->modules.value(QStringLiteral("ventas"))->load());
    }
    XMLActionPtr action(const char* n) { return project->actions.value(QString::fromLatin1(n)); }
    // PyObject_Repr turns a null pointer into the text <NULL>, so a call that returned nothing
    // shows up as a failed comparison and not as a crash. If repr itself fails, the result is an
    // empty string.
    static QString repr(PyObject* o) {
        PyRef r = PyRef::steal(PyObject_Repr(o));
        return r ? qtext(r.get()) : QString();
    }
    // Joins the type's __module__ with its tp_name. For a class written in Python tp_name is the
    // bare name, so a form object of the clientes script gives clientes.FormInternalObj. The
    // module part is what tells a real script's class from the empty script's, since both are
    // called FormInternalObj.
    static QString className(PyObject* o) {
        PyRef t = PyRef::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(o)), "__module__"));
        return qtext(t.get()) + QLatin1Char('.') + QString::fromUtf8(Py_TYPE(o)->tp_name);
    }
    PyRef ns;
};

// Results are compared as repr text, which keeps types apart: the string w is written 'w' with its
// quotes, while the number five is plain 5.
struct CallCase {
    const char* name;
    QVariantList args;
    bool show;
    const char* result;  // repr of the result
    const char* log;     // a line that must be logged, or ""
};

TEST_F(Scripts, CallByDottedNameFollowsEveryRule) {
    loadModule();
    // The variant in the first case holds a bare pointer to this object, so it has to outlive the
    // loop. The expected text 'QObject:cursor1' shows that the script received a wrapped QObject
    // and could read its name.
    QObject cursor;
    cursor.setObjectName(QStringLiteral("cursor1"));
    // Order matters in one place: clientes.setCursor stores c1 on the form and the next row reads
    // it back, which works because the action keeps its form between calls. The failures have
    // distinct answers: an unknown action or middle part gives False, a missing function gives
    // True, and a function that raises gives None. With a two-part name the iface is tried first,
    // then the form object, then the form itself, so clientes.ambos answers 'iface'.
    const std::vector<CallCase> cases = {
        {"clientes.iface.nombre", {QVariant::fromValue<QObject*>(&cursor)}, true, "'QObject:cursor1'", ""},
        {"noexiste.f", {}, true, "False", "No existe la acción f en el módulo noexiste"},
        {"noexiste", {}, true, "False", "No existe la acción noexiste"},
        {"clientes.iface.suma", {2, 3}, true, "5", ""},
        {"clientes.iface.suma()", {2, 3}, true, "5", ""},
        {"clientes.ambos", {}, true, "'iface'", ""},
        {"clientes.soloWidget", {}, true, "'w'", ""},
        {"clientes.setCursor", {"c1"}, true, "None", ""},  // neither defines it: the form itself
        {"clientes.cursor", {}, true, "'c1'", ""},
        {"clientes.iface.nada", {}, true, "True", "No existe la función nada en clientes"},
        {"clientes.iface.falla", {}, true, "None", "js.call: error al llamar clientes.iface.falla de"},
        {"clientes.iface.noBool", {}, true, "1", ""},
        {"clientes.otro.x", {}, true, "False", ""},
        {"pedidos.iface.origen", {}, true, "'listo'", ""},
        {"base.iface.accion", {}, true, "'base'", ""},
    };
    // The log is captured anew for each row, so a message from an earlier call cannot satisfy a
    // later check.
    for (const CallCase& c : cases) {
        LogCapture logs;
        QString raised;
        PyRef r = project->call(QString::fromLatin1(c.name), c.args, nullptr, c.show, &raised);
        // Even the failing rows return a Python object (False, True or None). A null result is a
        // different outcome, reported through raised.
        ASSERT_TRUE(r) << c.name << " " << raised.toStdString();
        EXPECT_EQ(repr(r.get()), QString::fromLatin1(c.result)) << c.name;
        if (*c.log) {
            EXPECT_TRUE(logs.has(QString::fromUtf8(c.log))) << c.name << "\n" << logs.lines.join("\n").toStdString();
        }
    }
}

// An exit request of a script hook is no call error: it ends the program with
// the launcher's status for it (here, without the launcher, as SystemExit).
TEST_F(Scripts, AnExitRequestOfAHookFollowsTheExitTable) {
    loadModule();
    struct Case {
        const char* name;
        QVariantList args;
        int status;
    };
    // The first three rows follow Python's own exit rule: a number is the status itself, None
    // (made from the empty QVariant) means 0, and any other value such as a text means 1.
    // KeyboardInterrupt also ends with 1.
    const Case cases[] = {
        {"clientes.iface.salir", {3}, 3},
        {"clientes.iface.salir", {QVariant()}, 0},
        {"clientes.iface.salir", {QStringLiteral("adiós")}, 1},
        {"clientes.iface.interrumpir", {}, 1},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        // No row expects -1, so this value left in place means that call() returned without
        // throwing SystemExit.
        int status = -1;
        try {
            project->call(QString::fromLatin1(c.name), c.args);
        } catch (const SystemExit& e) {
            status = e.status();
        }
        EXPECT_EQ(status, c.status) << c.name;
        // The Python error has to be cleared before the C++ exception leaves call(). Left set, it
        // would surface in some later, unrelated use of the Python API.
        EXPECT_FALSE(PyErr_Occurred());
        EXPECT_FALSE(logs.has(QStringLiteral("js.call: error al llamar"))) << c.name;
    }
}

// Passing false for the show argument suppresses the log lines but leaves the answers as they are
// with logging on: False, True and None for the same three kinds of failure.
TEST_F(Scripts, SilentCallsLogNothingAndAContextObjectIsUsedAsGiven) {
    loadModule();
    {
        LogCapture logs;
        EXPECT_EQ(repr(project->call(QStringLiteral("noexiste.f"), {}, nullptr, false).get()), QStringLiteral("False"));
        EXPECT_EQ(repr(project->call(QStringLiteral("clientes.iface.nada"), {}, nullptr, false).get()),
                  QStringLiteral("True"));
        EXPECT_EQ(repr(project->call(QStringLiteral("clientes.iface.falla"), {}, nullptr, false).get()),
                  QStringLiteral("None"));
        EXPECT_FALSE(logs.has(QStringLiteral("No existe")));
        EXPECT_FALSE(logs.has(QStringLiteral("js.call")));
    }
    PyRef form = action("clientes")->load();
    PyRef iface = PyRef::steal(PyObject_GetAttrString(form.get(), "iface"));
    // No action is called x, so the first part of the name is not looked up when a context object
    // is given. suma is taken straight from that object, and 4 + 5 gives 9.
    EXPECT_EQ(repr(project->call(QStringLiteral("x.suma"), {4, 5}, iface.get()).get()), QStringLiteral("9"));
}

// A name with widget in the middle loads the script called like the action (clientes), not its
// scriptform (masterclientes). The module ends up in the script attribute of the action's holder,
// and the call itself then fails with a null result and a text in raised.
TEST_F(Scripts, WidgetFormLoadsTheScriptIntoTheActionAndRaises) {
    loadModule();
    QString raised;
    PyRef r = project->call(QStringLiteral("clientes.widget.calculateCounter"), {}, nullptr, true, &raised);
    EXPECT_FALSE(r);
    EXPECT_FALSE(raised.isEmpty());
    PyRef script = PyRef::steal(PyObject_GetAttrString(action("clientes")->holder(), "script"));
    ASSERT_TRUE(script);
    // The clientes script has no form variable of its own, so finding one here shows that the load
    // created the form object and stored it on the module.
    PyRef form = PyRef::steal(PyObject_GetAttrString(script.get(), "form"));
    EXPECT_EQ(className(form.get()), QStringLiteral("clientes.FormInternalObj"));
    EXPECT_EQ(action("clientes")->mainform_widget(), nullptr);  // nothing ran, no form made
}

TEST_F(Scripts, ReadyModuleWinsOverTheQsScriptWithoutConversion) {
    loadModule();
    int conversions = 0;
    // pedidos is registered both as a QS file and as a ready Python module. If the QS file were
    // used, the counter would rise and the module that came out of it would raise when run.
    setScriptConverter([&](const QString&, QString*) -> std::optional<QString> {
        ++conversions;
        return QStringLiteral("raise RuntimeError\n");
    });
    LogCapture logs;
    PyRef form = action("pedidos")->load();
    ASSERT_TRUE(form);
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(logs.has(QStringLiteral("Loading script PY pedidos . . . ")));
    // The folder file.qs.py in the logged path shows which of the two registered files was taken,
    // because the cache keeps them in folders named by file type.
    EXPECT_TRUE(logs.has(QStringLiteral("Cargando pedidos : tempdata/cache/fixture/ventas/file.qs.py/pedidos/")));
}

// The script roto is a syntax error, yet load() still returns a usable form. Its widget and iface
// come from the empty script, so the log line is the sign of the failure, not the return value.
TEST_F(Scripts, BrokenReadyModuleGivesTheEmptyScriptAndTheLogLine) {
    loadModule();
    LogCapture logs;
    PyRef form = action("roto")->load();
    ASSERT_TRUE(form);
    PyRef widget = PyRef::steal(PyObject_GetAttrString(form.get(), "widget"));
    EXPECT_EQ(className(widget.get()), QStringLiteral("corvanelib.emptyscript.FormInternalObj"));
    EXPECT_TRUE(logs.has(QStringLiteral("ERROR al cargar script PY para la accion roto:")));
    PyRef iface = PyRef::steal(PyObject_GetAttrString(form.get(), "iface"));
    EXPECT_EQ(className(iface.get()), QStringLiteral("corvanelib.emptyscript.ifaceCtx"));
}

TEST_F(Scripts, QsScriptWithoutConverterGetsTheEmptyScriptWithConverterItsModule) {
    loadModule();
    {
        LogCapture logs;
        // With neither converter set, a QS file cannot become Python. The action then falls back
        // to the empty script, as it does for a broken module.
        PyRef form = action("soloqs")->load();
        ASSERT_TRUE(form);
        PyRef widget = PyRef::steal(PyObject_GetAttrString(form.get(), "widget"));
        EXPECT_EQ(className(widget.get()), QStringLiteral("corvanelib.emptyscript.FormInternalObj"));
        EXPECT_TRUE(logs.has(QStringLiteral("no se ha podido convertir")));
    }
    QString seen;
    setScriptConverter([&](const QString& text, QString*) -> std::optional<QString> {
        seen = text;
        return QString::fromUtf8("# -*- coding: utf-8 -*-\nS = \"€\"\nclass FormInternalObj(object):\n"
                                 "    def __init__(self, a=None, p=None, parent=None):\n        self.iface = None\n");
    });
    // The load above has already given the action a form. A fresh holder and a direct
    // load_script() call make the second half independent of it, and show that the earlier failure
    // does not stop a later conversion.
    PyRef holder = project->scripts().newFormHolder(action("soloqs")->holder());
    ASSERT_TRUE(action("soloqs")->load_script(QStringLiteral("soloqs"), holder.get()));
    EXPECT_EQ(seen, QString::fromUtf8("var s = \"€\";"));  // read back in the encoding it was cached in
    const QString qs = project->files.value(QStringLiteral("soloqs.qs"))->path;
    // The generated module's path is the full path of the cached QS file with .py appended, so the
    // two lie side by side.
    EXPECT_TRUE(QFileInfo(qs + QStringLiteral(".py")).isFile());
    PyRef widget = PyRef::steal(PyObject_GetAttrString(holder.get(), "widget"));
    EXPECT_EQ(className(widget.get()), QStringLiteral("soloqs.FormInternalObj"));
}

TEST_F(Scripts, AGeneratedModuleIsReusedUnlessNoPythonCacheIsSet) {
    loadModule();
    int conversions = 0;
    setScriptConverter([&](const QString&, QString*) -> std::optional<QString> {
        ++conversions;
        return QStringLiteral("class FormInternalObj(object):\n"
                              "    def __init__(self, a=None, p=None, parent=None):\n        self.iface = None\n");
    });
    const QString qs = project->files.value(QStringLiteral("soloqs.qs"))->path;
    ASSERT_TRUE(project->parseScript(qs));
    ASSERT_TRUE(project->parseScript(qs));
    // The first call converts and writes the module; the second finds it and leaves the converter
    // alone, so two calls give one conversion.
    EXPECT_EQ(conversions, 1);
    package().no_python_cache = true;
    // With no_python_cache set, the existing module is ignored and the count goes from 1 to 2. The
    // flag lives in the package settings, outside this project, so it is put back straight after
    // the call.
    ASSERT_TRUE(project->parseScript(qs));
    package().no_python_cache = false;
    EXPECT_EQ(conversions, 2);
    QString raised;
    // For a source file that does not exist, parseScript() returns false and explains itself
    // through raised; it does not fall back to an empty script.
    EXPECT_FALSE(project->parseScript(qs + QStringLiteral(".nada"), QString(), &raised));
    EXPECT_FALSE(raised.isEmpty());
}

// The converted module is compiled once, when it is converted, and the load runs that
// code while the file holds the text it came from; a module that does not compile is
// not written.
TEST_F(Scripts, AConvertedModuleIsCompiledOnceForItsLoads) {
    loadModule();
    // At module level sys._getframe(0).f_code is the code object being run, so CODE lets the test
    // compare by identity which compiled code a load used.
    QString module = QStringLiteral("import sys\nCODE = sys._getframe(0).f_code\nclass FormInternalObj(object):\n    pass\n");
    // This converter refuses all input, so the successful parseScript() below shows that the
    // unchecked converter is preferred when both are set.
    setScriptConverter([&](const QString&, QString* error) -> std::optional<QString> {
        *error = QStringLiteral("the checked converter is not the engine's");
        return std::nullopt;
    });
    // module is captured by reference, so assigning a new text to it further down changes what the
    // next conversion returns without installing another converter.
    setUncheckedScriptConverter([&](const QString&, QString*) -> std::optional<QString> { return module; });
    const QString qs = project->files.value(QStringLiteral("soloqs.qs"))->path;
    const QString py = qs + QStringLiteral(".py");
    ASSERT_TRUE(project->parseScript(qs));
    ASSERT_EQ(readBytes(py), module.toUtf8());
    QString error;
    // The same file is loaded twice under one name. Both loads execute the module, but they should
    // share the code object made during the conversion.
    PyRef first = project->scripts().loadModule(QStringLiteral("soloqs"), py, &error);
    ASSERT_TRUE(first) << error.toStdString();
    PyRef second = project->scripts().loadModule(QStringLiteral("soloqs"), py, &error);
    ASSERT_TRUE(second) << error.toStdString();
    PyRef c1 = PyRef::steal(PyObject_GetAttrString(first.get(), "CODE"));
    PyRef c2 = PyRef::steal(PyObject_GetAttrString(second.get(), "CODE"));
    EXPECT_EQ(c1.get(), c2.get());  // one code object: compiled once

    // the file changed on disk: its own text is compiled
    writeFileAtomic(py, module.toUtf8() + "CHANGED = 1\n", &error);
    PyRef third = project->scripts().loadModule(QStringLiteral("soloqs"), py, &error);
    ASSERT_TRUE(third) << error.toStdString();
    PyRef c3 = PyRef::steal(PyObject_GetAttrString(third.get(), "CODE"));
    // c1 still holds a reference to the first code object, so its address cannot have been reused
    // and differing pointers really mean a new compilation.
    EXPECT_NE(c3.get(), c1.get());
    EXPECT_TRUE(PyObject_HasAttrString(third.get(), "CHANGED"));

    // a module that does not compile is refused and the older file stays
    module = QStringLiteral("def (:\n");
    package().no_python_cache = true;
    LogCapture logs;
    // parseScript() returns true although the new text was refused, so callers cannot tell from
    // the result that the older module is still in use. That is visible in the log and in the
    // file, which still begins with import sys.
    EXPECT_TRUE(project->parseScript(qs));
    package().no_python_cache = false;
    EXPECT_TRUE(logs.has(QStringLiteral("does not compile")));
    EXPECT_TRUE(readBytes(py).startsWith("import sys"));
}

// A module written by another converter version is converted again on the next
// load; one the converter in use wrote is kept.
TEST_F(Scripts, AModuleOfAnotherConverterVersionIsConvertedAgain) {
    loadModule();
    int conversions = 0;
    setScriptConverter([&](const QString&, QString*) -> std::optional<QString> {
        ++conversions;
        return QStringLiteral("# current\nclass FormInternalObj(object):\n    pass\n");
    });
    // The check receives a module's path and says whether it may be kept. Here a first line of #
    // current stands for the converter in use; a file starting with # older is rejected and
    // converted again, even though a module already lies beside the source.
    setConversionCheck([](const QString& path) { return readBytes(path).startsWith("# current"); });
    const QString qs = project->files.value(QStringLiteral("soloqs.qs"))->path;
    {
        // The enclosing block matters: QFile flushes and closes when it is destroyed, so the old
        // text is on disk before parseScript() looks at it.
        QFile old(qs + QStringLiteral(".py"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("# older\nclass FormInternalObj(object):\n    pass\n");
    }
    ASSERT_TRUE(project->parseScript(qs));
    EXPECT_EQ(conversions, 1);
    EXPECT_TRUE(readBytes(qs + QStringLiteral(".py")).startsWith("# current"));
    // The file now starts with # current, so the check accepts it and the count stays at 1.
    ASSERT_TRUE(project->parseScript(qs));
    EXPECT_EQ(conversions, 1);
    setConversionCheck(nullptr);
}

// Static folders: a ready module there replaces the registered one; otherwise a
// QS file there replaces the cached one (a registered ready module still wins).
class FakeStatic : public HXStaticLoader {
public:
    explicit FakeStatic(QString folder) : folder_(std::move(folder)) {}
    bool enabled() const override { return true; }
    // Takes its answer from pathStatic(), so the two methods agree on which names exist. A missing
    // file gives nullopt, which differs from a file that is present but empty.
    std::optional<QString> contentStatic(const QString& name) override {
        auto p = pathStatic(name);
        if (!p) return std::nullopt;
        return QString::fromLatin1(readBytes(*p));
    }
    // isFile() is false for a directory, so a folder that happens to have the requested name does
    // not count as a hit.
    std::optional<QString> pathStatic(const QString& name) override {
        const QString p = QDir(folder_).filePath(name);
        return QFileInfo(p).isFile() ? std::optional<QString>(p) : std::nullopt;
    }

private:
    QString folder_;
};

TEST_F(Scripts, StaticFoldersReplaceTheScriptsOfTheCache) {
    const QString folder = dir.filePath(QStringLiteral("static"));
    writeBytes(folder + QStringLiteral("/pedidos.qs.py"),
               "class FormInternalObj(object):\n    def __init__(self, a=None, p=None, parent=None):\n"
               "        self.iface = self\n    def origen(self):\n        return 'estatico'\n");
    writeBytes(folder + QStringLiteral("/soloqs.qs"), "var estatico;");
    writeBytes(folder + QStringLiteral("/c.qry"), "<QRY>estatica</QRY>");
    // folder is captured by value because the factory is called later, when the module manager is
    // made. It has to be installed before makeProject(): the project from SetUp was built without
    // it.
    HXManagerModules::setStaticLoaderFactory([folder](XJConnection*) { return std::make_shared<FakeStatic>(folder); });
    makeProject();
    ASSERT_TRUE(project->run());
    // SetUp gave the namespace to the previous project's scripts, so the new project needs it
    // again.
    project->scripts().setNamespace(ns.get());
    // Asking for the manager here makes sure it exists before the factory is cleared on the next
    // line. Clearing it keeps the static folder out of other tests, while this manager keeps the
    // loader it was made with.
    ASSERT_NE(project->conn->managerModules(), nullptr);  // made with the static settings
    HXManagerModules::setStaticLoaderFactory(nullptr);
    loadModule();
    // The registered pedidos module answers 'listo', so 'estatico' can come only from the file in
    // the static folder.
    EXPECT_EQ(repr(project->call(QStringLiteral("pedidos.iface.origen")).get()), QStringLiteral("'estatico'"));

    QString seen;
    setScriptConverter([&](const QString& text, QString*) -> std::optional<QString> {
        seen = text;
        return QStringLiteral("class FormInternalObj(object):\n"
                              "    def __init__(self, a=None, p=None, parent=None):\n        self.iface = None\n");
    });
    ASSERT_TRUE(action("soloqs")->load());
    // The cached soloqs text contains a euro sign and the static one does not, so the text the
    // converter saw identifies the file that was read.
    EXPECT_EQ(seen, QStringLiteral("var estatico;"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/soloqs.qs.py")).isFile());  // converted beside itself
    auto* mm = qobject_cast<HXManagerModules*>(project->conn->managerModules());
    // The replacement is not limited to scripts: c.qry is not registered in the database at all,
    // and its text comes from the static folder.
    EXPECT_EQ(mm->contentCached(QStringLiteral("c.qry")), QStringLiteral("<QRY>estatica</QRY>"));
}

TEST_F(Scripts, ARegisteredScriptMissingOnDiskIsAnErrorForTheCaller) {
    loadModule();
    // The file is removed before the first call, because the form is loaded on demand and then
    // kept. Unlike a script that does not compile, a registered file that has vanished gives no
    // empty script: the call returns null and raised names the cache path.
    QFile::remove(project->files.value(QStringLiteral("masterclientes.qs.py"))->path);
    QString raised;
    LogCapture quiet;
    EXPECT_FALSE(project->call(QStringLiteral("clientes.iface.suma"), {1, 2}, nullptr, true, &raised));
    EXPECT_TRUE(raised.contains(QStringLiteral("file.qs.py/masterclientes/"))) << raised.toStdString();
}

TEST_F(Scripts, AnActionWithoutScriptGetsTheEmptyScript) {
    loadModule();
    // With no scriptform there is nothing to look for, but load() still returns a form with a
    // widget, so code using the action needs no special case for it.
    PyRef form = action("sinscript")->load();
    PyRef widget = PyRef::steal(PyObject_GetAttrString(form.get(), "widget"));
    EXPECT_EQ(className(widget.get()), QStringLiteral("corvanelib.emptyscript.FormInternalObj"));
}

TEST_F(Scripts, LazyFormEntryBuildsItsFormOnFirstAttributeReadOnly) {
    PyRef preset = pyText(QStringLiteral("ya"));
    // The name ventas is taken before the module loads, because the module wants to publish itself
    // under it. PyDict_SetItemString adds its own reference, so preset remains valid for the
    // comparisons below.
    PyDict_SetItemString(ns.get(), "ventas", preset.get());
    LogCapture logs;
    ASSERT_TRUE(project->modules.value(QStringLiteral("ventas"))->load());
    EXPECT_TRUE(logs.has(QStringLiteral("No se sobreescribe variable de entorno ventas")));
    EXPECT_EQ(PyDict_GetItemString(ns.get(), "ventas"), preset.get());
    // PyDict_GetItemString returns a borrowed reference. entry may be used only until
    // dropLazyEntries() removes it from the dictionary at the end.
    PyObject* entry = PyDict_GetItemString(ns.get(), "formclientes");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(PyDict_GetItemString(ns.get(), "formRecordclientes"), nullptr);
    EXPECT_EQ(action("clientes")->mainform_widget(), nullptr);
    EXPECT_FALSE(logs.has(QStringLiteral("Cargando script masterclientes")));

    // Reading an attribute is what triggers the work: until here there was no main form and no log
    // line for the script, and afterwards both exist.
    PyRef iface = PyRef::steal(PyObject_GetAttrString(entry, "iface"));
    ASSERT_TRUE(iface);
    EXPECT_NE(action("clientes")->mainform_widget(), nullptr);
    // A reference of the test's own keeps the first form alive, so a second form could not appear
    // at the same address and pass for it.
    PyRef first = PyRef::borrow(action("clientes")->mainform_widget());
    PyRef again = PyRef::steal(PyObject_GetAttrString(entry, "soloWidget"));  // through the form's widget
    ASSERT_TRUE(again);
    EXPECT_EQ(action("clientes")->mainform_widget(), first.get());  // made once
    EXPECT_EQ(logs.count(QStringLiteral("Cargando script masterclientes")), 1);

    // Removes the entry the module load created but leaves the value that was in the namespace
    // beforehand.
    project->scripts().dropLazyEntries();
    EXPECT_EQ(PyDict_GetItemString(ns.get(), "formclientes"), nullptr);
    EXPECT_EQ(PyDict_GetItemString(ns.get(), "ventas"), preset.get());
}

// A script may not take the name of an interpreter module or of the program's
// package in the module table; it still loads and runs.
TEST_F(Scripts, AScriptNamedLikeAnInterpreterModuleDoesNotReplaceIt) {
    loadModule();
    struct Case {
        const char* action;
        const char* module;
    };
    for (const Case& c : {Case{"sombra", "json"}, Case{"paquete", "corvanelib"}}) {
        PyRef form = action(c.action)->load();
        ASSERT_TRUE(form) << c.action;
        PyRef widget = PyRef::steal(PyObject_GetAttrString(form.get(), "widget"));
        // The class still reports the script's name as its module, for example
        // json.FormInternalObj, so the name survives in the class although the module table does
        // not point to the script.
        EXPECT_EQ(className(widget.get()), QStringLiteral("%1.FormInternalObj").arg(QLatin1String(c.module)));
        PyObject* entry = PyDict_GetItemString(PyImport_GetModuleDict(), c.module);  // borrowed
        // A missing entry is accepted too, since json may not have been imported yet. What must
        // not be there is an entry carrying the __corvane_script__ mark.
        const bool script = entry && PyObject_HasAttrString(entry, "__corvane_script__") == 1;
        EXPECT_FALSE(script) << c.module;
    }
    PyRef json = PyRef::steal(PyImport_ImportModule("json"));
    ASSERT_TRUE(json);
    EXPECT_EQ(PyObject_HasAttrString(json.get(), "dumps"), 1);
}

// A form object whose _class_init fails is not kept beside the empty script:
// its parent widget does not hold it, and it is gone.
TEST_F(Scripts, AFailedFormObjectIsDroppedWithItsParentLink) {
    loadModule();
    // __import__ with a dotted name returns the top package, hence the extra .QtWidgets. The
    // widget is made through PyQt so that it reaches load_script() as a Python object, as a script
    // would pass it.
    PyRef host = PyRef::steal(PyRun_String("__import__('PyQt5.QtWidgets').QtWidgets.QWidget()", Py_eval_input,
                                           PyModule_GetDict(PyImport_AddModule("__main__")),
                                           PyModule_GetDict(PyImport_AddModule("__main__"))));
    ASSERT_TRUE(host);
    auto* hostWidget = qobject_cast<QWidget*>(script::unwrap(host.get()));
    ASSERT_NE(hostWidget, nullptr);
    {
        LogCapture logs;
        // load_script() returns true even though _class_init raised, because the empty script
        // takes over. The original error text, sin iface, is found in the log.
        ASSERT_TRUE(action("fallida")->load_script(QStringLiteral("fallida"), host.get()));
        EXPECT_TRUE(logs.has(QStringLiteral("sin iface")));
    }
    PyGC_Collect();
    // No event loop runs in the test, so objects waiting on deleteLater() would stay alive.
    // Sending the deferred deletions by hand, after the garbage collection that may cause some,
    // makes the list of children final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList kept;
    for (FormDBWidget* w : hostWidget->findChildren<FormDBWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        PyRef wrapper = script::wrap(w);
        kept << className(wrapper.get());
    }
    // Only the empty script's form object is left.
    EXPECT_EQ(kept, QStringList{QStringLiteral("corvanelib.emptyscript.FormInternalObj")});
}

// A missing attribute gives a null reference and leaves no Python error pending, so a test can
// check for absence without disturbing the calls that follow.
PyRef attrOf(PyObject* o, const char* name) {
    PyRef r = PyRef::steal(PyObject_GetAttrString(o, name));
    if (!r) PyErr_Clear();
    return r;
}

// The form objects: the binding's widget class, made with the live action and
// the project as QObjects, for a ready module and for the empty script.
TEST_F(Scripts, FormObjectsAreBindingWidgetsWithTheActionAndTheProject) {
    loadModule();
    PyRef binding = PyRef::steal(PyImport_ImportModule("_corvane"));
    ASSERT_TRUE(binding);
    PyRef base = attrOf(binding.get(), "FormDBWidget");
    // Loading the module also offers the widget class to scripts under its bare name, and it is
    // the same class object as the one in the binding, not a second wrapper.
    EXPECT_EQ(PyDict_GetItemString(ns.get(), "FormDBWidget"), base.get());

    struct Case {
        const char* action;
        const char* cls;
    };
    // The three actions reach a form object by different routes: a ready module, no script at all,
    // and a script that does not compile. The same rules are then checked on each.
    for (const Case& c : {Case{"base", "formbase.FormInternalObj"},
                          Case{"sinscript", "corvanelib.emptyscript.FormInternalObj"},
                          Case{"roto", "corvanelib.emptyscript.FormInternalObj"}}) {
        LogCapture quiet;
        PyRef form = action(c.action)->load();
        ASSERT_TRUE(form) << c.action;
        PyRef widget = attrOf(form.get(), "widget");
        ASSERT_TRUE(widget) << c.action;
        EXPECT_EQ(className(widget.get()), QString::fromLatin1(c.cls));
        EXPECT_EQ(PyObject_IsInstance(widget.get(), base.get()), 1) << c.action;

        auto* w = qobject_cast<FormDBWidget*>(script::unwrap(widget.get()));
        ASSERT_NE(w, nullptr) << c.action;
        ASSERT_NE(w->action(), nullptr);
        EXPECT_EQ(w->action()->objectName(), QString::fromLatin1(c.action));
        // The script sees the action through the very object the action hands out as its holder,
        // so state that a script stores on _action is shared with the program.
        EXPECT_EQ(attrOf(widget.get(), "_action").get(), action(c.action)->holder());
        PyRef name = attrOf(attrOf(widget.get(), "_action").get(), "name");
        EXPECT_EQ(repr(name.get()), QStringLiteral("'%1'").arg(QString::fromLatin1(c.action)));
        EXPECT_NE(w->project(), nullptr);
        // The C++ side and the Python side have to refer to one project object; comparing the
        // unwrapped pointer rules out a second one made for the form.
        EXPECT_EQ(w->project(), script::unwrap(project->scripts().projectObject()));
        EXPECT_EQ(w->parentWidget(), nullptr);  // a form holder is no widget: Python owns it
        EXPECT_NE(attrOf(form.get(), "iface").get(), Py_None);
    }
}

TEST_F(Scripts, AFormObjectLivesWhilePythonUsesItAndGoesWhenReplaced) {
    loadModule();
    PyRef holder = project->scripts().newFormHolder(action("base")->holder());
    ASSERT_TRUE(action("base")->load_script(QStringLiteral("formbase"), holder.get()));
    // The temporary reference from attrOf() ends with this statement, so QPointer merely observes
    // the object. It turns null when the object is destroyed.
    QPointer<QObject> first = script::unwrap(attrOf(holder.get(), "widget").get());
    ASSERT_TRUE(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PyGC_Collect();
    EXPECT_TRUE(first);  // the holder and the module still hold it

    ASSERT_TRUE(action("base")->load_script(QStringLiteral("formbase"), holder.get()));
    // The form object and its iface refer to each other through iface and ctx. Reference counting
    // cannot free such a pair, so the collector has to run before the replaced object can
    // disappear.
    PyGC_Collect();
    EXPECT_TRUE(first.isNull());  // replaced by the new one: freed, not leaked
    EXPECT_TRUE(script::unwrap(attrOf(holder.get(), "widget").get()));

    // A widget given as the parent owns the form object.
    PyRef host = PyRef::steal(PyRun_String("__import__('PyQt5.QtWidgets').QtWidgets.QWidget()", Py_eval_input,
                                           PyModule_GetDict(PyImport_AddModule("__main__")),
                                           PyModule_GetDict(PyImport_AddModule("__main__"))));
    ASSERT_TRUE(host);
    ASSERT_TRUE(action("base")->load_script(QStringLiteral("formbase"), host.get()));
    auto* hostWidget = qobject_cast<QWidget*>(script::unwrap(host.get()));
    QPointer<QObject> owned = script::unwrap(attrOf(host.get(), "widget").get());
    ASSERT_TRUE(owned);
    // The holder used above is no widget, so that form object had no Qt parent. With a real widget
    // as the parent, ownership follows Qt's rule: the parent deletes its children.
    EXPECT_EQ(owned->parent(), hostWidget);
}

// Starts without any areas, modules or files, so the tests here decide what is stored and whether
// the project runs at all.
class Manager : public ProjectFixture {
protected:
    HXManagerModules* mm() { return qobject_cast<HXManagerModules*>(project->conn->managerModules()); }
};

TEST_F(Manager, ContentCachedReadsTheCacheFallsBackToTheDatabaseAndTheSystemFolder) {
    writeBytes(sysdir + QStringLiteral("/sys.xml"), "<ACTIONS/>");
    // Byte A4 is the euro sign in ISO-8859-15 but a currency sign in Latin-1, so the expected text
    // further down shows which encoding is used for this system file.
    writeBytes(sysdir + QStringLiteral("/tables/hxfiles.mtd"), "<TMD>\xA4</TMD>");
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    addFile(QStringLiteral("m1"), QStringLiteral("c.qry"), QString::fromUtf8("<q>€</q>"));
    // The check mark has no place in ISO-8859-15, so this file reads back correctly only if its
    // cached form uses an encoding that can hold it.
    addFile(QStringLiteral("m1"), QStringLiteral("r.kut"), QString::fromUtf8("<k>✓</k>"));
    ASSERT_TRUE(project->run());
    ASSERT_NE(mm(), nullptr);
    EXPECT_EQ(mm()->contentCached(QStringLiteral("c.qry")), QString::fromUtf8("<q>€</q>"));
    EXPECT_EQ(mm()->contentCached(QStringLiteral("r.kut")), QString::fromUtf8("<k>✓</k>"));
    EXPECT_EQ(mm()->contentCached(QStringLiteral("sys.xml")), QStringLiteral("<ACTIONS/>"));
    EXPECT_EQ(mm()->contentCached(QStringLiteral("hxfiles.mtd")), QString::fromUtf8("<TMD>€</TMD>"));
    // An unknown name gives nullopt and not an empty text, so callers can tell a missing file from
    // an empty one.
    EXPECT_EQ(mm()->contentCached(QStringLiteral("nada.ui")), std::nullopt);

    // The cache folder is there, the current file is not: the database text.
    QFile::remove(project->files.value(QStringLiteral("c.qry"))->path);
    EXPECT_EQ(mm()->contentCached(QStringLiteral("c.qry")), QString::fromUtf8("<q>€</q>"));
    EXPECT_EQ(mm()->idModuleOfFile(QStringLiteral("c.qry")), QStringLiteral("m1"));
    EXPECT_EQ(mm()->shaOfFile(QStringLiteral("c.qry")), HXUtil::sha1(QString::fromUtf8("<q>€</q>")));
    // The name is compared without regard to case.
    EXPECT_EQ(mm()->shaOfFile(QStringLiteral("C.QRY")), HXUtil::sha1(QString::fromUtf8("<q>€</q>")));
    // The file has content in the system folder, as read above, but it is not registered in the
    // database, and the hash is given only for registered files.
    EXPECT_EQ(mm()->shaOfFile(QStringLiteral("hxfiles.mtd")), std::nullopt);
}

// The metadata manager reads action definitions from the modules' action files
// through the module manager (the list of modules reached it empty before).
TEST_F(Manager, TheMetadataManagerFindsTheModulesActions) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    addFile(QStringLiteral("m1"), QStringLiteral("m1.xml"),
            QStringLiteral("<!DOCTYPE ACTIONS><ACTIONS><action><name>pedidos</name><table>pedidos</table>"
                           "<form>master</form></action></ACTIONS>"));
    ASSERT_TRUE(project->run());
    // Fills the module manager's list of modules. The metadata manager goes through that list to
    // find the action files, so it has to be loaded before action() is called.
    mm()->loadAllIdModules();
    auto* manager = qobject_cast<HXManager*>(project->conn->manager());
    ASSERT_NE(manager, nullptr);
    const HXActionPtr a = manager->action(QStringLiteral("pedidos"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->table(), QStringLiteral("pedidos"));
    // The definition says master; the reader adds the .ui ending, so form() is a file name that
    // can be looked up directly.
    EXPECT_EQ(a->form(), QStringLiteral("master.ui"));
}

TEST_F(Manager, AreaAndModuleListsAndTheActiveModule) {
    addArea(QStringLiteral("A"));
    addArea(QStringLiteral("B"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    addModule(QStringLiteral("B"), QStringLiteral("m2"), false);
    // The project is not run here, so the lists are loaded by hand. sys appears in both although
    // the test did not add it.
    mm()->loadIdAreas();
    mm()->loadAllIdModules();
    EXPECT_EQ(mm()->listIdAreas(), (QStringList{"A", "B", "sys"}));
    EXPECT_EQ(mm()->listAllIdModules(), (QStringList{"sys", "m1", "m2"}));
    EXPECT_EQ(mm()->listIdModules(QStringLiteral("B")), QStringList{"m2"});
    // Lookups ignore case, so a finds area A. An unknown code comes back unchanged, which gives
    // callers something to display without a check.
    EXPECT_EQ(mm()->idAreaToDescription(QStringLiteral("a")), QStringLiteral("A!"));
    EXPECT_EQ(mm()->idAreaToDescription(QStringLiteral("Z")), QStringLiteral("Z"));
    EXPECT_EQ(mm()->idModuleToDescription(QStringLiteral("M1")), QStringLiteral("Módulo m1"));
    EXPECT_EQ(mm()->idModuleToDescription(QStringLiteral("zz")), QStringLiteral("zz"));
    EXPECT_EQ(mm()->infoMod(QStringLiteral("sys"))->descripcion, QStringLiteral("Administracion"));

    // Making a module active also sets the active area to the one it belongs to, here A.
    mm()->setActiveIdModule(QStringLiteral("m1"));
    EXPECT_EQ(mm()->activeIdModule(), QStringLiteral("m1"));
    EXPECT_EQ(mm()->activeIdArea(), QStringLiteral("A"));
    // An unknown name is ignored and m1 stays active, while the empty name below is accepted and
    // clears the choice.
    mm()->setActiveIdModule(QStringLiteral("desconocido"));
    EXPECT_EQ(mm()->activeIdModule(), QStringLiteral("m1"));
    mm()->setActiveIdModule(QString());
    EXPECT_TRUE(mm()->activeIdModule().isEmpty());
    // finish() empties the lists, so they would have to be loaded again before further use.
    mm()->finish();
    EXPECT_TRUE(mm()->listAllIdModules().isEmpty());
}

}  // namespace
