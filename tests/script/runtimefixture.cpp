/*
 * Prepares the script runtime for tests and runs tables of Python cases in it. failingCases hands
 * its text to runInNamespace, which starts the runtime if needed and builds `ns` in __main__; a
 * second script then walks ns['cases'] and leaves its findings in `_fails`, which eval brings back
 * as text to be split into lines. Both globals are overwritten by the next run. LogCapture works
 * apart from this, collecting messages through a log sink between its construction and
 * destruction.
 */
#include "runtimefixture.h"

#include "core/package.h"
#include "dgi/dgi_qt.h"

#include <memory>

namespace corvane {
namespace test {

void startRuntime() {
    static bool started = false;
    if (started) return;
    startInterpreter();
    ASSERT_TRUE(installPythonLogging());
    if (!package().dgi) {
        static dgi_qt qt;
        package().dgi = &qt;
    }
    ASSERT_TRUE(exec(QStringLiteral("import sys\n"
                                    "sys.path.insert(0, %1)\n"
                                    "import corvanelib.qsa\n")
                         .arg(QStringLiteral("'" CORVANE_SCRIPT_PY "'"))));
    // Set last, so that a start which stops at a failed assertion is tried again by the next call.
    started = true;
}

bool runInNamespace(const QString& source) {
    startRuntime();
    QString text = source;
    // The source is pasted into a '''-quoted literal, so backslashes are doubled first and triple
    // quotes escaped second; the other order would double the backslashes just added. A \n written
    // in a case becomes \\n here and is \n again when the inner compile sees it.
    text.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'''"), QLatin1String("\\'\\'\\'"));
    return exec(QStringLiteral("ns = {}\n"
                               "exec('from corvanelib.qsa import *', ns)\n"
                               "exec(compile('''%1''', 'case.py', 'exec'), ns)\n")
                    .arg(text));
}

QStringList failingCases(const QString& source) {
    if (!runInNamespace(source)) return {QStringLiteral("the cases do not run")};
    // The type check catches results that Python calls equal, such as 1 for True. An exception
    // becomes a tuple, so a case can expect ("raises", "ValueError").
    if (!exec(QStringLiteral(
            "_fails = []\n"
            "for _label, _fn, _expected in ns['cases']:\n"
            "    try:\n"
            "        _got = _fn()\n"
            "    except Exception as _e:\n"
            "        _got = ('raises', type(_e).__name__)\n"
            "    if _got != _expected or type(_got) is not type(_expected):\n"
            "        _fails.append('%s: got %r, expected %r' % (_label, _got, _expected))\n"
            "_fails = '\\n'.join(_fails)\n")))
        return {QStringLiteral("the case runner fails")};
    PyRef r = eval(QStringLiteral("_fails"));
    const QString text = r ? QString::fromUtf8(PyUnicode_AsUTF8(r.get())) : QStringLiteral("no result");
    // Splitting an empty string would give a list with one empty entry, which would look like a
    // failure.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// An empty name leaves the logger levels alone, so what arrives then depends on the levels already
// set.
LogCapture::LogCapture(const QString& logger, int level) : name_(logger) {
    if (!logger.isEmpty()) {
        previousLevel_ = Logger::get(logger).level();
        Logger::get(logger).setLevel(level);
    }
    sink_ = addLogSink([this](const LogRecord& r) {
        if (name_.isEmpty() || r.name == name_) lines << r.message;
    });
}

LogCapture::~LogCapture() {
    // The sink's lambda holds `this`, so it has to be removed before the object goes.
    removeLogSink(sink_);
    if (!name_.isEmpty()) Logger::get(name_).setLevel(previousLevel_);
}

QStringList LogCapture::matching(const QString& part) const {
    QStringList out;
    for (const QString& l : lines)
        if (l.contains(part)) out << l;
    return out;
}

}  // namespace test
}  // namespace corvane
