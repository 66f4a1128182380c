/*
 * Keeps one table, keyed by module name, that pairs a factory with the module it made: a lookup
 * builds the module on first use, and unloading drops the modules but keeps the factories.
 */
#include "dgi/mainformmodule.h"

#include <QHash>
#include <memory>

namespace corvane {

namespace {

struct Entry {
    MainFormModuleFactory factory;
    std::shared_ptr<HXMainFormModule> module;
};

QHash<QString, Entry>& table() {
    static QHash<QString, Entry> modules;
    return modules;
}

}  // namespace

void registerMainFormModule(const QString& moduleName, MainFormModuleFactory factory) {
    // Registering a name again replaces its entry and deletes a module already built under it.
    table().insert(moduleName, Entry{std::move(factory), nullptr});
}

HXMainFormModule* mainFormModule(const QString& moduleName) {
    auto it = table().find(moduleName);
    if (it == table().end() || !it->factory) return nullptr;
    if (!it->module) it->module.reset(it->factory());
    return it->module.get();
}

void unloadMainFormModules() {
    for (Entry& e : table()) e.module.reset();
}

}  // namespace corvane
