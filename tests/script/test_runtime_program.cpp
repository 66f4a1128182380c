// The demo module's converted scripts with the script runtime: the real program
// loads them without falling back to the empty script, and the customers'
// master script, converted and made as a form object, follows its table.
#include "runtimefixture.h"

#include "script/scriptruntime.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace corvane;
using namespace corvane::test;

namespace {

// Answers the exit code, or -1 when the program does not start, crashes or takes more than two
// minutes. In the time-out case the output is left untouched, and destroying the QProcess kills
// the child.
int run(const QString& program, const QStringList& args, const QString& work, QString* output) {
    QProcess p;
    p.setWorkingDirectory(work);
    // setProcessEnvironment replaces the whole environment, so the current one is copied first;
    // otherwise variables such as PATH would be lost to the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the settings of whoever runs the tests out of the result, and unchanged by it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // Standard error is joined to standard output, since readAll would otherwise return only the
    // latter and messages on the former would escape the checks.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(RuntimeProgram, DemoScriptsLoadWithoutTheEmptyScriptFallback) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString out;
    // The database name is relative, so this step and the later runs must share one working
    // folder: the module is loaded into demo.sqlite3 first and the program then opens that same
    // file.
    ASSERT_EQ(run(QStringLiteral(CORVANE_LOADMOD), {QStringLiteral("demo.sqlite3"), QStringLiteral(CORVANE_DEMO)}, dir.path(),
                  &out),
              0)
        << qPrintable(out);
    ASSERT_EQ(run(QStringLiteral(CORVANE_EXE),
                  {QStringLiteral("-vv"), QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--preload")},
                  dir.path(), &out),
              0)
        << qPrintable(out);
    // These positive checks come before the list of bad texts, because output in which no script
    // was loaded at all would contain none of those either.
    EXPECT_TRUE(out.contains(QStringLiteral("Cargando clientes : "))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Cargando agenda : "))) << qPrintable(out);
    for (const char* bad : {"ERROR al cargar script", "ERROR al crear el objeto del script", "Traceback",
                            "Sin corvanelib.qsa"})
        EXPECT_FALSE(out.contains(QLatin1String(bad))) << bad << "\n" << qPrintable(out);

    // The signal tracer is there: its two warnings, then the normal run.
    ASSERT_EQ(run(QStringLiteral(CORVANE_EXE),
                  {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--preload"),
                   QStringLiteral("--trace-signals")},
                  dir.path(), &out),
              0)
        << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("--trace-signals es experimental"))) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("Signal tracing is not available"))) << qPrintable(out);
}

TEST(RuntimeProgram, TheCustomersScriptFollowsItsTable) {
    startRuntime();
    QFile f(QStringLiteral(CORVANE_DEMO "/scripts/clientes.qs"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString module = script::convertScript(QTextCodec::codecForName("ISO-8859-15")->toUnicode(f.readAll()));
    // The module has to be registered under this name before the next block can import it.
    ASSERT_TRUE(defineModule(QStringLiteral("demo_master_clientes"), module));
    // HXUtil is replaced in the module's own namespace before the form is made, so init gets the
    // fixed count of 3. The object names lblResumen and tableDBRecords are set before that too, as
    // init already fills the label and connects the table.
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_master_clientes as script
from PyQt5 import QtCore, QtWidgets

class Counter(HXUtil):
    # The utility object with a fixed count (no database here).
    def sqlSelect(self, table, select, where):
        return 3

class Cursor(object):
    def valueBuffer(self, field):
        return {"nombre": "Ana"}[field]

class Table(QtWidgets.QWidget):
    currentChanged = QtCore.pyqtSignal()

class MasterForm(QtWidgets.QWidget):
    pass

class Label(QtWidgets.QLabel):
    # The legacy label's property-style text.
    text = property(QtWidgets.QLabel.text, QtWidgets.QLabel.setText)

master = MasterForm()
master.cursor_ = Cursor()
label = Label(master); label.setObjectName("lblResumen")
table = Table(master); table.setObjectName("tableDBRecords")
script.HXUtil = Counter
form = script.FormInternalObj(None, None, master)
form.init()
assert label.text == "Clientes: 3", label.text
table.currentChanged.emit()
assert label.text == "Clientes: 3"
QtWidgets.QApplication.processEvents()
assert label.text == "Cliente: Ana", label.text
form.close()
table.currentChanged.emit()
label.text = "-"
QtWidgets.QApplication.processEvents()
assert label.text == "-"
)PY")));
}

}  // namespace
