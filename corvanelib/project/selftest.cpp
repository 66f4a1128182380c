/*
 * Imports test plug-ins as Python modules, runs them and adds up their points. runSelfTests holds
 * the interpreter lock while it hands one name, or the names from selfTestNames in turn, to
 * runOne, which fills an Outcome with points, maximum and error trace. Progress goes to stdout as
 * plain lines, and the sum comes back as text.
 */
#include "project/selftest.h"

#include "script/pycall.h"

#include <QDir>
#include <cstdio>

namespace corvane {

namespace {

void printLine(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct Outcome {
    long points = 0, maxValue = 0;
    bool ok = false;
    QString error;
};

// Loads the plug-in, adds its maximum, runs it.
Outcome runOne(const QString& name, bool announce) {
    Outcome r;
    // Moves the pending Python error into the outcome. A maxValue read before the failure stays in
    // it, so the caller can still count it.
    auto fail = [&r]() {
        r.error = script::takeError().traceback;
        return r;
    };
    PyRef module = PyRef::steal(PyImport_ImportModule(("corvanelib.plugins.test." + name).toUtf8().constData()));
    if (!module) return fail();
    PyRef cls = PyRef::steal(PyObject_GetAttrString(module.get(), name.toUtf8().constData()));
    if (!cls) return fail();
    if (announce) printLine(QStringLiteral("test %1").arg(name));
    PyRef obj = PyRef::steal(PyObject_CallNoArgs(cls.get()));
    if (!obj) return fail();
    PyRef max = PyRef::steal(PyObject_GetAttrString(obj.get(), "maxValue"));
    if (!max) return fail();
    r.maxValue = PyLong_AsLong(max.get());
    PyRef points = PyRef::steal(PyObject_CallMethod(obj.get(), "run", nullptr));
    if (!points) return fail();
    r.points = PyLong_AsLong(points.get());
    // -1 from PyLong_AsLong may be a real number, so the pending error decides.
    if (PyErr_Occurred()) return fail();
    r.ok = true;
    return r;
}

}  // namespace

QStringList selfTestNames(const QString& folder) {
    QStringList out;
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.startsWith(QLatin1String("__"))) continue;
        // "uno.py" and "uno.pyc" both give "uno", hence the removal of duplicates below.
        const int dot = entry.indexOf(QStringLiteral(".py"));
        out << (dot < 0 ? entry : entry.left(dot));
    }
    out.removeDuplicates();
    return out;
}

QString runSelfTests(const QString& name, QString* error) {
    script::GilLock lock;
    long points = 0, maximum = 0;
    bool failed = false;
    if (!name.isEmpty()) {
        const Outcome r = runOne(name, false);
        maximum = r.maxValue;
        if (r.ok)
            points = r.points;
        else
            failed = true;
        if (!r.ok) printLine(r.error);
    } else {
        for (const QString& n : selfTestNames()) {
            const Outcome r = runOne(n, true);
            if (!r.ok) {
                if (error) *error = r.error;
                // The failing plug-in's maximum counts too: after one worth 10, a failure in one
                // worth 5 gives "0/15", or "0/10" if it broke before maxValue was read.
                return QStringLiteral("0/%1").arg(maximum + r.maxValue);
            }
            maximum += r.maxValue;
            printLine(QStringLiteral("result %1 %2 / %3").arg(n).arg(r.points).arg(r.maxValue));
            points += r.points;
        }
    }
    if (failed || maximum == 0) points = 0;
    return QStringLiteral("%1/%2").arg(points).arg(maximum);
}

}  // namespace corvane
