// The system script (share/corvane/scripts/sys.qs.py.src) in the embedded
// interpreter with the real script namespace: its functions as the core and
// scripts call them.
#include "../script/runtimefixture.h"

#include "core/hxsettings.h"

#include <QFile>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs functions of the shipped system script inside the embedded Python interpreter. Before each
// test the fixture starts the runtime and defines the script's text as module "sysscript", which
// the test's Python code then imports. Settings a case depends on are written from C++ first, and
// the cases are a table of name, callable and expected value whose failures come back as a list.
class SysScript : public ::testing::Test {
protected:
    void SetUp() override {
        startRuntime();
        QFile f(QStringLiteral(CORVANE_SHARE_DIR "/corvane/scripts/sys.qs.py.src"));
        // The file is opened from the share folder, so the test covers the script as shipped; a
        // failure ends the set-up here.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(defineModule(QStringLiteral("sysscript"), QString::fromUtf8(f.readAll())));
    }
};

TEST_F(SysScript, FunctionsTheCoreAndScriptsCall) {
    // Written before the cases run: "remembered yes" expects the answer Yes from this stored
    // setting, although it passes False as its last argument.
    HXSettings().writeEntry(QStringLiteral("QuestionMsgBox/borrar"), true);
    // This text would raise an exception if executed, while the init case expects a plain None.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/ruCallFunction"), QStringLiteral("raise Exception('ran')"));
    // An empty list means that no case failed. The openUrl case swaps launchCommand for a
    // recorder, so no program is opened, and shows that a path with blanks and a semicolon stays a
    // single argument; the finally block removes the recorder before the next cases use the real
    // function.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
import sysscript
f = sysscript.FormInternalObj()
launched = []

def open_url():
    f.launchCommand = lambda args: launched.append(args) or True
    try:
        return (f.openUrl("/tmp/a b;rm -rf x.pdf"), launched)
    finally:
        del f.launchCommand

def registry():
    seen = []
    sysscript.KZGlobalFunctions.set("uno", lambda: seen.append(1))
    sysscript.KZGlobalFunctions.exec_("uno")
    sysscript.KZGlobalFunctions.exec_("ninguno")
    return seen

cases = [
    ("openUrl empty", lambda: f.openUrl(""), False),
    ("openUrl one argument", open_url, (True, [["xdg-open", "/tmp/a b;rm -rf x.pdf"]])),
    ("launchCommand runs", lambda: f.launchCommand(["/bin/true"]), True),
    ("launchCommand cannot start", lambda: f.launchCommand(["/nonexistent/program"]), False),
    ("trTagText plain", lambda: f.trTagText("hola"), "hola"),
    ("trTagText noop", lambda: f.trTagText('QT_TRANSLATE_NOOP("MetaData","Áreas")'), "Áreas"),
    ("isVantorBuild", lambda: f.isVantorBuild(), False),
    ("isQuickBuild", lambda: f.isQuickBuild(), False),
    ("isCloudMode", lambda: f.isCloudMode(), False),
    ("remembered yes", lambda: f.questionMsgBox("¿Borrar?", "borrar", "Recordar", False) == MessageBox.Yes, True),
    ("init without the business module", lambda: f.iface.init(), None),
    ("message box ignores a non-text", lambda: f.infoMsgBox(5), None),
    ("registry", registry, [1]),
    ("nothing chosen, nothing done", lambda: (f.loadModules(), f.exportModules(), f.importModules(False)), (False, False, False)),
]
)PY")),
              QStringList());
}

}  // namespace
