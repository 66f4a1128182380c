/*
 * Keeps renderer names and factories in two lists matched by index: the constructor enters the
 * built-in pair, add replaces or appends, and loadParser finds a name and runs its factory.
 */
#include "reports/xjkugarplugins.h"

#include "core/logging.h"
#include "reports/kut2fpdf.h"
#include "reports/kut2rml.h"

namespace corvane {

XJKugarPlugins::XJKugarPlugins() {
    add(QStringLiteral("kut2fpdf"), [] { return std::unique_ptr<HXKutRenderer>(new kut2fpdf); });
    add(QStringLiteral("kut2rml"), [] { return std::unique_ptr<HXKutRenderer>(new kut2rml); });
}

XJKugarPlugins& XJKugarPlugins::instance() {
    // Made at the first call; renderers added later through instance() are seen by its other
    // users.
    static XJKugarPlugins plugins;
    return plugins;
}

void XJKugarPlugins::add(const QString& name, Factory factory) {
    const int at = names_.indexOf(name);
    if (at >= 0) {
        // Replacing in place keeps the name's position in listAvalibles.
        factories_[at] = std::move(factory);
        return;
    }
    names_ << name;
    factories_ << std::move(factory);
}

std::unique_ptr<HXKutRenderer> XJKugarPlugins::loadParser(const QString& name) const {
    const Logger& log = Logger::get(QStringLiteral("corvanelib.reports"));
    const int at = names_.indexOf(name);
    if (at < 0) {
        log.warning(QStringLiteral("No se encuentra el plugin %s"), name);
        return nullptr;
    }
    log.info(QStringLiteral("XJKUGARPLUGINS:: Cargando kutparser %s"), name);
    return factories_.at(at)();
}

}  // namespace corvane
