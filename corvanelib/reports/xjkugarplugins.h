// The registry of report renderers (logger "corvanelib.reports"): renderer
// classes known by name; loadParser makes a new renderer of a name.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "reports/kutrenderer.h"

namespace corvane {

class XJKugarPlugins {
public:
    using Factory = std::function<std::unique_ptr<HXKutRenderer>()>;
    XJKugarPlugins();
    // The one registry of the process.
    static XJKugarPlugins& instance();

    QStringList listAvalibles() const { return names_; }
    QString defaultParser() const { return QStringLiteral("kut2fpdf"); }
    // A new renderer; null (and the warning) for a name that is not available.
    std::unique_ptr<HXKutRenderer> loadParser(const QString& name) const;
    // Adds or replaces a renderer class.
    void add(const QString& name, Factory factory);

private:
    QStringList names_;
    QList<Factory> factories_;
};

}  // namespace corvane
