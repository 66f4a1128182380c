// The resource-tree importer on the probe's tree, with deprecation and import
// warnings turned into errors.
#include "probe_runner.h"

#include <gtest/gtest.h>

namespace {

// Runs ahead of each case's code in the same __main__, so the cases can use Q, D and fails. The
// warning filters come before the import of launchtools, so that import is covered too. fails
// calls f(*args) and demands an exception of the given kind whose text is exactly the expected
// one; an exception of another kind passes through and ends the script. For example,
// fails(q.get_data, ':/nothere.txt', text='...') calls q.get_data(':/nothere.txt'). The
// AssertionError for a call that succeeds is raised in the else branch, where the except clause
// cannot catch it.
const char* const kPrelude =
    "import os, sys, warnings\n"
    "warnings.simplefilter('error', DeprecationWarning)\n"
    "warnings.simplefilter('error', PendingDeprecationWarning)\n"
    "warnings.simplefilter('error', ImportWarning)\n"
    "import launchtools\n"
    "Q = launchtools.qrcimporter\n"
    "D = os.environ['PROBE_DIR']\n"
    "def fails(f, *args, text, kind=ImportError):\n"
    "    try:\n"
    "        f(*args)\n"
    "    except kind as e:\n"
    "        assert str(e) == text, repr(str(e))\n"
    "    else:\n"
    "        raise AssertionError('no error from %r%r' % (f, args))\n";

// The checks of a case are Python asserts inside its code; the C++ side sees only the exit status
// and standard error.
struct ImporterCase {
    const char* what;
    // Starts at column zero, since it is joined to the prelude as further top-level statements.
    const char* code;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside ImporterCase.
// Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const ImporterCase& c, std::ostream* os) { *os << c.what; }


// Holds no state: each case gets a fresh probe process, so sys.modules and the importer's state
// never carry over from one case to the next.
class Importer : public ::testing::TestWithParam<ImporterCase> {};

TEST_P(Importer, Behaves) {
    // Becomes D in the prelude. The cases need it to name lt_pkg.ext.so, which lies in the probe's
    // folder and not in the resource tree.
    QMap<QString, QString> env{{QStringLiteral("PROBE_DIR"), probeDir()}};
    // The prelude ends with a newline, so the case's first statement starts on a line of its own.
    ProbeRun r = runCode(QString::fromUtf8(kPrelude) + QString::fromUtf8(GetParam().code), env);
    // A failed Python assert is an uncaught error and ends the probe with status 1; its traceback
    // is then shown here beside the label.
    EXPECT_EQ(r.status, 0) << GetParam().what << "\n" << r.err.toStdString();
    // Standard error must be empty as well, which catches messages that are printed without
    // changing the exit status.
    EXPECT_EQ(r.err, QString());
}

// Many cases turn on the pair find_loader returns: (q, []) for a module found, (None, [folder])
// for a namespace folder, and (None, []) for nothing. A namespace folder therefore has no loader,
// and load_module refuses it although find_spec gives its search locations. The importer's own
// folder matters too: Q(':/corvanelib') finds corvanelib.tools, while Q(':/') gives (None, []) for
// the same name. For lt_pkg.builtin under Q(':/lt_pkg') the loader is Python's BuiltinImporter,
// not q. Modules that fail to load must not stay behind in sys.modules.
INSTANTIATE_TEST_SUITE_P(
    Launcher, Importer,
    ::testing::Values(
        ImporterCase{"module file before package folder",
                     "import lt_mod\n"
                     "assert lt_mod.kind == 'module' and lt_mod.__file__ == ':/lt_mod.pyo'\n"
                     "assert not hasattr(lt_mod, '__path__') and type(lt_mod.__loader__) is Q\n"
                     "assert Q(':/').is_package('lt_mod') is False\n"},
        ImporterCase{"package and submodule",
                     "import lt_pkg.sub\n"
                     "assert lt_pkg.kind == 'package' and lt_pkg.__file__ == ':/lt_pkg/__init__.pyo'\n"
                     "assert lt_pkg.__path__ == [':/lt_pkg'], lt_pkg.__path__\n"
                     "assert lt_pkg.sub.__file__ == ':/lt_pkg/sub.pyo' and lt_pkg.sub.kind == 'module'\n"
                     "assert Q(':/').is_package('lt_pkg') is True\n"
                     "s = Q(':/').find_spec('lt_pkg')\n"
                     "assert s.origin == ':/lt_pkg/__init__.pyo' and s.submodule_search_locations == [':/lt_pkg']\n"},
        ImporterCase{"namespace folder through import",
                     "import lt_ns.inner\n"
                     "assert list(lt_ns.__path__) == [':/lt_ns'] and lt_ns.inner.value == 1\n"
                     "assert lt_ns.inner.__file__ == ':/lt_ns/inner.pyo'\n"
                     "import corvanelib.translator.catalog as c\n"
                     "assert c.kind == 'module'\n"},
        ImporterCase{"namespace folder through the importer",
                     "q = Q(':/corvanelib/')\n"
                     "assert q.find_loader('corvanelib.translator') == (None, [':/corvanelib/translator'])\n"
                     "assert q.is_package('corvanelib.translator') is False\n"
                     "assert q.get_code('corvanelib.translator') is None\n"
                     "fails(q.load_module, 'corvanelib.translator',"
                     " text=\"qrcimporter: can't find module corvanelib.translator\")\n"
                     "s = q.find_spec('corvanelib.translator')\n"
                     "assert s.loader is None and list(s.submodule_search_locations) == [':/corvanelib/translator']\n"},
        ImporterCase{"folder without trailing slash",
                     "q = Q(':/corvanelib')\n"
                     "assert q.find_loader('corvanelib.tools') == (q, [])\n"
                     "assert q.find_loader('logging') == (None, [])\n"
                     "assert q.find_spec('logging') is None\n"
                     "assert Q(':/').find_loader('corvanelib.tools') == (None, [])\n"},
        ImporterCase{"module not found",
                     "q = Q(':/')\n"
                     "for f in (q.get_code, q.is_package, q.load_module):\n"
                     "    fails(f, 'nothere', text=\"qrcimporter: can't find module nothere\")\n"
                     "assert q.find_loader('nothere') == (None, [])\n"
                     "assert q.find_module('nothere') is None and q.find_module('lt_mod') is q\n"
                     "assert q.find_module('lt_pkg.builtin') is q\n"
                     "try:\n"
                     "    import lt_nothere\n"
                     "except ModuleNotFoundError:\n"
                     "    pass\n"
                     "else:\n"
                     "    raise AssertionError('imported')\n"},
        ImporterCase{"no source text",
                     "q = Q(':/')\n"
                     "assert q.get_source('lt_mod') is None and q.get_source('nothere') is None\n"
                     "assert q.get_source(42) is None\n"},
        ImporterCase{"not a qrc file",
                     "for p in ('/tmp', D, ':/nothere', ':/data.txt', ''):\n"
                     "    fails(Q, p, text='qrcimporter: not a qrc file')\n"
                     "fails(lambda: Q(path=':/'), text='qrcimporter() takes no keyword arguments', kind=TypeError)\n"
                     "try:\n"
                     "    Q(42)\n"
                     "except TypeError:\n"
                     "    pass\n"
                     "else:\n"
                     "    raise AssertionError('took 42')\n"},
        ImporterCase{"get_data",
                     "q = Q(':/')\n"
                     "assert q.get_data(':/data.txt') == b'datos\\n'\n"
                     "assert q.get_data(D + '/lt_pkg.ext.so')[:4] == b'\\x7fELF'\n"
                     "fails(q.get_data, ':/nothere.txt', text='qrcimporter: error opening file :/nothere.txt')\n"},
        ImporterCase{"older protocol: load_module and get_code",
                     "q = Q(':/')\n"
                     "m = q.load_module('lt_mod')\n"
                     "assert m is sys.modules['lt_mod'] and m.kind == 'module' and m.__loader__ is q\n"
                     "assert m.__file__ == ':/lt_mod.pyo'\n"
                     "p = q.load_module('lt_pkg')\n"
                     "assert p.__path__ == [':/lt_pkg'] and p.__file__ == ':/lt_pkg/__init__.pyo'\n"
                     "assert q.get_code('lt_mod').co_filename == ':/lt_mod.pyo'\n"},
        ImporterCase{"extension module beside the executable",
                     "import lt_pkg.ext, lt_pkg.shadow\n"
                     "assert lt_pkg.ext.kind == 'extension' and lt_pkg.ext.__file__ == D + '/lt_pkg.ext.so'\n"
                     "assert lt_pkg.shadow.kind == 'module'\n"
                     "q = Q(':/lt_pkg')\n"
                     "assert q.find_loader('lt_pkg.ext') == (q, []) and q.get_code('lt_pkg.ext') is None\n"
                     "assert q.is_package('lt_pkg.ext') is False\n"},
        ImporterCase{"dotted built-in name below a package folder",
                     "import lt_pkg.builtin\n"
                     "assert lt_pkg.builtin.kind == 'builtin'\n"
                     "import importlib.machinery as im\n"
                     "assert Q(':/lt_pkg').find_loader('lt_pkg.builtin') == (im.BuiltinImporter, [])\n"
                     "assert Q(':/lt_pkg').find_loader('lt_pkg.missing') == (None, [])\n"},
        ImporterCase{"module files that hold no code",
                     "fails(__import__, 'lt_none', text='qrcimporter: :/lt_none.pyo holds no code object')\n"
                     "try:\n"
                     "    import lt_garbage\n"
                     "except (EOFError, ValueError, TypeError):\n"
                     "    pass\n"
                     "else:\n"
                     "    raise AssertionError('imported')\n"
                     "assert 'lt_none' not in sys.modules and 'lt_garbage' not in sys.modules\n"},
        ImporterCase{"importlib helpers",
                     "import importlib, importlib.util\n"
                     "s = importlib.util.find_spec('lt_pkg.sub')\n"
                     "assert s.origin == ':/lt_pkg/sub.pyo'\n"
                     "m = importlib.import_module('corvanelib.tools')\n"
                     "assert importlib.reload(m) is m\n"}));

// The file name in a traceback comes from the code object, so this checks that a module run from
// the tree carries its resource path there.
TEST(Launcher, TracebackOfATreeModuleNamesItsFile) {
    ProbeRun r = runCode(QStringLiteral("import lt_err"));
    // The ValueError leaves the import uncaught, which gives the status of a failed script.
    EXPECT_EQ(r.status, 1);
    // The error line must follow the File line directly. Python would print the source line
    // between them if it could get it, but the importer's get_source gives None. Only this part is
    // compared, because the traceback also holds the frame of the importing code.
    EXPECT_TRUE(r.err.contains(QStringLiteral("File \":/lt_err.pyo\", line 2, in <module>\n"
                                              "ValueError: from the tree")))
        << r.err.toStdString();
}

}  // namespace
