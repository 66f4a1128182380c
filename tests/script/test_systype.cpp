// The system object, the environment object and the control names of the
// controls factory, as scripts see them.
#include "runtimefixture.h"

#include "core/package.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"
#include "dgi/dgi_qt.h"
#include "script/systype.h"
#include "sql/xjconnection.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// Its module name must stay equal to the one ControlNamesFromTheDisplayInterface registers widget
// classes under, or none of those classes would be found for this interface.
class FakeDgi : public dgi_qt {
public:
    QString moduleName() const override { return QStringLiteral("dgi_fake"); }
};

class SysTypeTest : public ::testing::Test {
protected:
    // Each test gets a new SQLite file in a directory of its own, so rows and tables never pass
    // from one test to the next. The runtime is started first because the scripts need it.
    void SetUp() override {
        startRuntime();
        ASSERT_TRUE(dir_.isValid());
        conn_ = std::make_unique<XJConnection>(dir_.filePath("s.sqlite3"), QString(), QString(), QString(), QString(),
                                               QStringLiteral("SQLite3"));
        ASSERT_TRUE(conn_->isOpen());
        XJConnection* c = conn_.get();
        // Both hooks capture the raw pointer by value and own nothing, so they are valid only
        // while conn_ holds the connection. The query provider ignores the connection name it is
        // given: every name leads to this one database.
        SysType::setConnectionSource([c] { return c; });
        HXSqlQuery::setConnectionProvider([c](const QString&) { return c; });
    }
    void TearDown() override {
        // The hooks go before the connection does, so nothing can ask for a pointer to a deleted
        // object. The translator is cleared here too, so the one set in Operations does not reach
        // later tests even if that test fails.
        SysType::setConnectionSource(nullptr);
        HXSqlQuery::setConnectionProvider(nullptr);
        HXUtil::setTranslator(nullptr);
        conn_.reset();
    }
    // Declared before conn_ because members are destroyed in reverse order: the database file is
    // closed before its directory is removed.
    QTemporaryDir dir_;
    std::unique_ptr<XJConnection> conn_;
};

TEST_F(SysTypeTest, Operations) {
    // Joining group and text shows which group a call used: sys.translate("Aceptar") gives
    // "scripts:Aceptar", while naming the context gives "app:Aceptar".
    HXUtil::setTranslator([](const QString& group, const QString& text) { return group + QLatin1Char(':') + text; });
    qunsetenv("CORVANE_TEST_UNSET");
    // An empty list means that every case gave its expected value. The "%1" in written() is filled
    // with the temporary directory by arg(). The encoding cases turn on ñ being the UTF-8 bytes C3
    // B1, which ISO-8859-15 reads as "Ã±"; written to a file in that encoding, ñ is the single
    // byte F1. In query(), positions count from 0 and one past the end gives None.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
def env():
    before = System.getenv("CORVANE_TEST_SET")
    System.setenv("CORVANE_TEST_SET", "valor")
    return (before, System.getenv("CORVANE_TEST_SET"))

def query():
    q = HXSqlQuery()
    ran = q.exec_("SELECT 41 + 1 AS total")
    named = HXSqlQuery()
    named.setSelect("codigo, sum(total) as total")
    return (ran, q.next(), q.value(0), named.posToFieldName(1), named.fieldNameToPos("codigo"),
            named.posToFieldName(5))

def written():
    path = "%1/w.txt"
    ok = sys.write("iso-8859-15", path, "año")
    return (ok, open(path, "rb").read())

cases = [
    ("translate in scripts", lambda: sys.translate("Aceptar"), "scripts:Aceptar"),
    ("translate with a context", lambda: sys.translate("app", "Aceptar"), "app:Aceptar"),
    ("interactiveGUI", lambda: sys.interactiveGUI(), "Corvane"),
    ("isDebuggerEnabled", lambda: sys.isDebuggerEnabled(), True),
    ("isDebuggerMode unset", lambda: sys.isDebuggerMode(), False),
    ("getenv unset", lambda: System.getenv("CORVANE_TEST_UNSET"), ""),
    ("setenv then getenv", env, ("", "valor")),
    ("fromUnicode", lambda: sys.fromUnicode("ñ", "iso-8859-15"), "Ã±"),
    ("toUnicode", lambda: sys.toUnicode("Ã±", "iso-8859-15"), "ñ"),
    ("unknown encoding", lambda: sys.toUnicode("x", "no-such-codec"), ("raises", "Exception")),
    ("nameDriver", lambda: sys.nameDriver(), "HXsqlite"),
    ("write", written, (True, b"a\xf1o")),
    ("osName", lambda: sys.osName() in ("LINUX", "WIN32", "MACX", "linux"), True),
    ("util", lambda: type(util).__name__, "HXUtil"),
    ("free query", query, (True, True, 42, "sum(total) as total", 0, None)),
    ("KZSqlQuery", lambda: issubclass(KZSqlQuery, HXSqlQuery), True),
]
)PY")
                               .arg(dir_.path())),
              QStringList());
}

// Python calls __getattr__ only for names an object lacks, so loads counts trips through the lazy
// entry. It stays at 1 over two openUrl calls, which means the second lookup went to loaded_obj.
// The Loader answers None for an unknown name, yet SysType must raise AttributeError. The finally
// block removes the entry so that other tests do not find it.
TEST_F(SysTypeTest, OtherNamesComeFromTheSystemScriptLoadedOnce) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import corvanelib.qsa as qsa

class SysScript(object):
    def openUrl(self, url):
        return "abre " + url

class Loader(object):
    # The project's lazily built "formsys" entry.
    def __init__(self):
        self.loads = 0
        self.loaded_obj = None
    def __getattr__(self, name):
        self.loads += 1
        self.loaded_obj = SysScript()
        return getattr(self.loaded_obj, name, None)

loader = qsa.formsys = Loader()
try:
    s = SysType()
    assert s.openUrl("x") == "abre x"
    assert s.openUrl("y") == "abre y"
    assert loader.loads == 1, loader.loads
    try:
        s.noSuchName
    except AttributeError:
        pass
    else:
        raise AssertionError("a name the system script lacks did not fail")
    assert loader.loads == 1
finally:
    del qsa.formsys
)PY")));
}

TEST_F(SysTypeTest, RunTransaction) {
    // SQLite checks foreign keys only when this is on for the connection, and ignores the setting
    // inside a transaction, so it comes before any is opened.
    ASSERT_TRUE(conn_->execute_query(QStringLiteral("PRAGMA foreign_keys = ON")));
    ASSERT_TRUE(conn_->execute_query(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY)")));
    // The deferred check lets INSERT INTO c VALUES (1, 99) succeed although p has no row 99; the
    // error comes at COMMIT, which is the failure the fourth case needs.
    ASSERT_TRUE(conn_->execute_query(QStringLiteral(
        "CREATE TABLE c (id INTEGER PRIMARY KEY, pid INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)")));
    LogCapture log(QStringLiteral("XJControlsFactory"));
    // The cases share their tables and depend on their order: p holds 1 row after the first, still
    // 1 after the two rollbacks, and 2 after the last. A true answer is returned as it is
    // ("hecho"), not turned into True.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
class Param(object):
    errorMsg = None

def insert(sql, answer=True):
    def f(p):
        assert util.execSql(sql)
        return answer
    return f

def raising(p):
    util.execSql("INSERT INTO p VALUES (50)")
    raise RuntimeError("fallo")

def refused():
    p = Param(); p.errorMsg = "No se puede guardar"
    return sys.runTransaction(insert("INSERT INTO p VALUES (40)", False), p)

count = lambda t: util.sqlSelect(t, "COUNT(*)", "1 = 1")

cases = [
    ("a true answer commits", lambda: (sys.runTransaction(insert("INSERT INTO p VALUES (1)", "hecho"), Param()), count("p")),
     ("hecho", 1)),
    ("a false answer rolls back", lambda: (refused(), count("p")), (False, 1)),
    ("an error rolls back", lambda: (sys.runTransaction(raising, Param()), count("p")), (False, 1)),
    ("a failing commit answers false", lambda: (sys.runTransaction(insert("INSERT INTO c VALUES (1, 99)"), Param()),
                                                count("c")), (False, 0)),
    ("the connection is usable after it", lambda: (sys.runTransaction(insert("INSERT INTO p VALUES (2)"), Param()),
                                                   count("p")), (True, 2)),
]
)PY")),
              QStringList());
    EXPECT_EQ(conn_->transactionLevel(), 0);
    // The refused case logs its own errorMsg. The general text is expected twice, matching the
    // function that raises and the commit that fails.
    EXPECT_EQ(log.matching(QStringLiteral("No se puede guardar")).size(), 1);
    EXPECT_EQ(log.matching(QStringLiteral("Error al ejecutar la función")).size(), 2);
}

TEST_F(SysTypeTest, ControlNamesFromTheDisplayInterface) {
    PyRef names = eval(QStringLiteral("[n for n in __import__('corvanelib.xjcontrolsfactory').xjcontrolsfactory"
                                      ".CONTROL_NAMES + ('HXSpinBox',) if n not in "
                                      "__import__('corvanelib.xjcontrolsfactory').xjcontrolsfactory._QT_VALUES]"));
    ASSERT_TRUE(names);
    // Left unregistered on purpose, so that looking them up takes the warning path.
    const QStringList missing{QStringLiteral("QTable"), QStringLiteral("HXDataTable")};
    for (Py_ssize_t i = 0; i < PyList_Size(names.get()); ++i) {
        const QString n = QString::fromUtf8(PyUnicode_AsUTF8(PyList_GetItem(names.get(), i)));
        // Each name gets QWidget's meta-object, so finding bound["QLabel"] to be QWidget rather
        // than QLabel proves that the class came from the display interface.
        if (!missing.contains(n)) dgi_schema::registerObject(QStringLiteral("dgi_fake"), n, &QWidget::staticMetaObject);
    }
    FakeDgi fake;
    // The package keeps a bare pointer to a local object, so the old value must be back before
    // this function returns. For that reason the script's result is kept in ran and checked only
    // after the restore.
    void* previous = package().dgi;
    package().dgi = &fake;
    LogCapture log(QStringLiteral("XJControlsFactory"));
    const bool ran = runInNamespace(QStringLiteral(R"PY(
import corvanelib.xjcontrolsfactory as f
from PyQt5 import QtGui, QtWidgets
bound = {}
f._bind_controls(bound)
assert bound["QLabel"] is QtWidgets.QWidget, bound["QLabel"]
assert bound["QColor"] is QtGui.QColor and bound["Color"] is QtGui.QColor
assert bound["TextEdit"] is bound["QTextEdit"]
assert not bound["QTable"] and bound["QTable"]() is None
assert len(bound) == 63, len(bound)
)PY"));
    package().dgi = previous;
    EXPECT_TRUE(ran);
    const QStringList warned = log.matching(QStringLiteral("resolveSDIObject no puede encontra el objeto"));
    // The comparison covers order and number: one warning for each missing name while binding,
    // then one more from the call bound["QTable"]().
    EXPECT_EQ(warned, (QStringList{
                          QStringLiteral("corvanelib.xjcontrolsfactory.resolveSDIObject no puede encontra el objeto QTable en Qt5"),
                          QStringLiteral("corvanelib.xjcontrolsfactory.resolveSDIObject no puede encontra el objeto "
                                         "HXDataTable en Qt5"),
                          // the stand-in warns again when a script calls it
                          QStringLiteral("corvanelib.xjcontrolsfactory.resolveSDIObject no puede encontra el objeto QTable en Qt5")}));
}

}  // namespace
