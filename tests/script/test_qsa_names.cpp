// Every free name the converter writes into a module is defined by the script
// namespace: the names in the generator's code templates, and the free names
// of modules converted from the demo's scripts, the converter's realistic
// fixture and a script covering the constructs that write helpers.
#include "runtimefixture.h"

#include "script/scriptruntime.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

using namespace corvane;
using namespace corvane::test;

namespace {

// Constructs whose conversion writes helper names.
const char* const kConstructs = R"QS(
function constructs(a, b)
{
    var o: Object;
    var d: Date;
    var s: String;
    var n: Number;
    var c: HXSqlCursor;
    var t: HXTableDB;
    var u: HXUtil;
    var l = [];
    var m = [a, b];
    var r = /ab+/g;
    var k = { x: 1 };
    var q = s.mid(1, 2) + s.left(1) + s.right(2) + s.substring(1);
    var txt = "n=" + n + a + b;
    var sum = a + b + 1;
    if (s.isEmpty() || s.length > 3 || l.length == 0)
        debug(o.toString() + d.toString());
    l.push(a);
    try {
        var x = parseFloat(a) + parseInt(b);
    } catch (e) {
        debug(e);
    }
    return util.translate("scripts", "x %1").arg(q) + txt + sum + sys.nameUser() + r + k;
}
)QS";

// QDir lists bare file names, so the folder is put back in front of each. A folder that does not
// exist gives an empty list and no error here; the caller's check on the number of sources is what
// notices it.
QStringList fixtureScripts() {
    QStringList files;
    const QString src = QStringLiteral(CORVANE_SOURCE_DIR);
    for (const QString& dir : {src + QStringLiteral("/tests/qs/gen_fixtures"), src + QStringLiteral("/demo/agenda/scripts")})
        for (const QString& f : QDir(dir).entryList({QStringLiteral("*.qs")}, QDir::Files))
            files << dir + QLatin1Char('/') + f;
    return files;
}

// Scripts are converted in C++, their module texts are handed to Python, and symtable finds the
// names each one uses without assigning or importing them, so no module has to run. Names from the
// generator's templates are added, Python's builtins and keywords are taken out, and what is left
// must be an attribute of corvanelib.qsa.
TEST(QsaNames, EveryNameTheConverterWritesIsDefined) {
    startRuntime();
    QStringList modules;
    QStringList sources{QString::fromUtf8(kConstructs)};
    for (const QString& path : fixtureScripts()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        // ISO-8859-1 gives a character to every byte, so no file can fail to decode. A wrong
        // accent inside a text does not matter, as only names are compared.
        sources << QTextCodec::codecForName("ISO-8859-1")->toUnicode(f.readAll());
    }
    // The constructs script plus at least four files. Without this, a moved folder would leave
    // little to check and the test would still pass.
    ASSERT_GE(sources.size(), 5);
    for (const QString& s : sources) {
        // A script that does not convert is recorded as a failure and the loop goes on, so one run
        // reports them all.
        try {
            modules << script::convertScript(s);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    ASSERT_TRUE(exec(QStringLiteral("names_modules = []\n")));
    for (const QString& m : modules) {
        QString text = m;
        // Backslashes are doubled first; done second, the step would also double those written
        // before the quotes and the literal would end early. With this order Python reads back
        // exactly the converted module.
        text.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'''"), QLatin1String("\\'\\'\\'"));
        // The module text may itself hold %1, as the constructs script does. A single arg call
        // does not look for markers in the text it inserts, so it arrives unchanged.
        ASSERT_TRUE(exec(QStringLiteral("names_modules.append('''%1''')\n").arg(text)));
    }
    // From the generator's sources only literals with a % marker, or a bare call opening such as
    // "ustr(", are taken as templates. The last pattern keeps names followed by a parenthesis or a
    // dot and skips those after a dot, which are members. SOURCE_DIR is replaced by a quoted path
    // before Python sees it.
    ASSERT_TRUE(exec(QStringLiteral(R"PY(
import builtins, keyword, re, symtable
import corvanelib.qsa as qsa

def free_names(text):
    table = symtable.symtable(text, "module.py", "exec")
    own = {s.get_name() for s in table.get_symbols() if s.is_assigned() or s.is_imported()}
    found = set()
    def walk(t):
        for s in t.get_symbols():
            if s.is_referenced() and (s.is_global() or (t.get_type() == "module" and not s.is_assigned())):
                found.add(s.get_name())
        for child in t.get_children():
            walk(child)
    walk(table)
    return found - own

written = set()
for text in names_modules:
    written |= free_names(text)

# The names in the generator's own code templates.
for path in ("corvanelib/qs/generator.cpp", "corvanelib/qs/writer.cpp"):
    source = open(SOURCE_DIR + "/" + path, encoding="utf-8").read()
    for lit in re.findall(r'QStringLiteral\("((?:[^"\\\n]|\\.)*)"\)', source):
        if lit.startswith("#") or ("%" not in lit and not re.match(r"^\w+\((\))?$", lit)):
            continue
        written |= set(re.findall(r"(?<![\w.%\\])([A-Za-z_]\w*)[(.]", lit))

written -= set(dir(builtins)) | set(keyword.kwlist) | {"self"}
names_missing = sorted(n for n in written if not hasattr(qsa, n))
names_written = sorted(written)
)PY")
                         .replace(QLatin1String("SOURCE_DIR"), QStringLiteral("'" CORVANE_SOURCE_DIR "'"))));
    PyRef missing = eval(QStringLiteral("', '.join(names_missing)"));
    PyRef written = eval(QStringLiteral("', '.join(names_written)"));
    // Both results are tested before use because PyUnicode_AsUTF8 needs a real object.
    ASSERT_TRUE(missing && written);
    const QString writtenText = QString::fromUtf8(PyUnicode_AsUTF8(written.get()));
    EXPECT_EQ(QString::fromUtf8(PyUnicode_AsUTF8(missing.get())), QString()) << qPrintable(writtenText);
    // The collection itself reaches the helpers.
    for (const char* n : {"qsa_length", "qsa_isEmpty", "qsa_plus", "ustr", "parseString", "QString", "Array", "RegExp",
                          "traceback", "Object", "Date", "util", "sys", "debug", "parseFloat", "parseInt"})
        EXPECT_TRUE(writtenText.split(QStringLiteral(", ")).contains(QLatin1String(n))) << n;
}

}  // namespace
