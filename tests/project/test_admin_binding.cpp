// The administration classes as the system module's scripts reach them.
#include "packagewriter.h"
#include "projectfixture.h"

namespace corvane::test {
namespace {

QString pyRepr(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

class AdminBinding : public ProjectFixture {
protected:
    // Runs the code in __main__ and answers the text of the expression.
    QString run(const QString& code, const QString& expression) {
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        PyRef done = PyRef::steal(PyRun_String(code.toUtf8().constData(), Py_file_input, globals, globals));
        if (!done) {
            PyErr_Print();
            return QStringLiteral("<error>");
        }
        PyRef r = PyRef::steal(PyRun_String(QStringLiteral("repr(%1)").arg(expression).toUtf8().constData(), Py_eval_input,
                                            globals, globals));
        if (!r) {
            PyErr_Print();
            return QStringLiteral("<error>");
        }
        return QString::fromUtf8(PyUnicode_AsUTF8(r.get()));
    }
};

TEST_F(AdminBinding, FoldersPackagesAndBackups) {
    writeBytes(dir.filePath("m/citas/citas.mod"),
               "<!DOCTYPE MODULE><MODULE><name>citas</name><alias>Citas</alias><area>ofi</area>"
               "<areaname>Oficina</areaname><version>1.10</version><icon>citas.xpm</icon></MODULE>");
    writeBytes(dir.filePath("m/citas/scripts/citas.qs"), "function init() {}\n");
    PackageWriter w;
    w.raw("3.0");
    ASSERT_TRUE(w.save(dir.filePath("p.talmirpkg")));
    const QString code = QStringLiteral(
        "import _corvane as z\n"
        "f = z.HXModuleFolders()\n"
        "loaded = f.loadModule(%1)\n"
        "desc = f.readModDescription(%1)\n"
        "d = z.HXDbDumper(%2)\n"
        "lines = []\n"
        "d.logLine.connect(lines.append)\n"
        "dumped = d.dumpDatabase()\n"
        "p = z.HXPackageLoader()\n"
        "changes = p.localChanges()\n"
        "u = z.KZUnpacker(%3)\n")
                             .arg(pyRepr(dir.filePath("m/citas/citas.mod")), pyRepr(dir.path()),
                                  pyRepr(dir.filePath("p.talmirpkg")));
    EXPECT_EQ(run(code, "(loaded, f.log()[-1], desc['version'], desc['dependencies'])"),
              "(True, '* Carga finalizada.', '1.10', [])");
    EXPECT_EQ(run("", "(dumped, d.stateMsg(), lines[0])"),
              "(False, 'Este tipo de base de datos no soporta el volcado a disco.', "
              "'Este tipo de base de datos no soporta el volcado a disco.')");
    EXPECT_EQ(run("", "(changes, z.HXPackageLoader.textPacking('a.qs.py'))"), "({'size': 0}, True)");
    EXPECT_EQ(run("", "(u.getVersion(), u.getText(), u.lastOk(), len(u.errorMessages()))"), "('3.0', '', False, 1)");
}

}  // namespace
}  // namespace corvane::test
