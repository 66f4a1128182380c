// The self-test run (--test): the plug-ins of the folder corvanelib/plugins/test
// of the resource tree. Each plug-in is the module of that name in the package
// corvanelib.plugins.test and its class of the same name, with `maxValue` and
// `run()` (the points earned).
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// Plug-in names in folder order (entries not beginning with "__", up to ".py").
QStringList selfTestNames(const QString& folder = QStringLiteral(":/corvanelib/plugins/test"));
// Without a name every plug-in runs, printing "test <name>" and "result <name>
// <points> / <max>"; an error inside one reaches the caller as an exception
// text in *error (the run stops). With a name only that one runs and an error
// counts as a failed run. The answer is "<points>/<maximum>".
QString runSelfTests(const QString& name = QString(), QString* error = nullptr);

}  // namespace corvane
