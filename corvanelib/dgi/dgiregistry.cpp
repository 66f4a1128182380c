/*
 * Maps module names to entry points and creates the interface that a name selects. load_dgi first
 * registers the built-in interface, then looks up the module and runs its entry point. A missing
 * module or entry point is reported as StartError, whereas a failure while creating the interface
 * is logged and ends in SystemExit.
 */
#include "dgi/dgiregistry.h"

#include "core/logging.h"
#include "core/systemexit.h"
#include "dgi/dgi_qt.h"

#include <QHash>
#include <exception>

namespace corvane {

namespace {

struct DgiModule {
    DgiEntryPoint entry;
};

QHash<QString, DgiModule>& modules() {
    static QHash<QString, DgiModule> table;
    return table;
}

const Logger& mainLog() { return Logger::get(QStringLiteral("corvane.__main__")); }

}  // namespace

void registerDgiModule(const QString& moduleName, DgiEntryPoint entry) {
    modules().insert(moduleName, DgiModule{std::move(entry)});
}

void unregisterDgiModule(const QString& moduleName) { modules().remove(moduleName); }

void registerDgiInterfaces() {
    static bool done = false;
    if (done) return;
    // Built-in modules are entered once, so one that is unregistered afterwards stays out, and a
    // replacement for "dgi_qt" lasts only if it is registered after this first run.
    done = true;
    registerDgiModule(QStringLiteral("dgi_qt"), [] { return std::make_unique<dgi_qt>(); });
    dgi_schema::registerObject(QStringLiteral("dgi_schema"), QStringLiteral("dgi_schema"),
                               &dgi_schema::staticMetaObject);
    // dgi_qt searches only its own module by default, so the base class is entered there as well.
    dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("dgi_schema"), &dgi_schema::staticMetaObject);
    dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("dgi_qt"), &dgi_qt::staticMetaObject);
}

QString dgiModulePath(const QString& name) { return QStringLiteral("corvanelib.plugins.dgi.dgi_") + name; }

std::unique_ptr<dgi_schema> load_dgi(const QString& name) {
    registerDgiInterfaces();
    const QString path = dgiModulePath(name);
    // For "qt" the table key is "dgi_qt", while the messages show the longer path
    // "corvanelib.plugins.dgi.dgi_qt".
    auto module = modules().constFind(QStringLiteral("dgi_") + name);
    if (module == modules().constEnd())
        throw StartError{QStringLiteral("ImportError"), pyformat(QStringLiteral("No se ha encontrado el módulo DGI %s"),
                                                                 {path})};
    if (!module->entry)
        throw StartError{QStringLiteral("ImportError"),
                         pyformat(QStringLiteral("Fallo al cargar el punto de entrada al módulo DGI %s"), {path})};
    std::unique_ptr<dgi_schema> dgi;
    QString failure;
    try {
        dgi = module->entry();
    } catch (const std::exception& e) {
        // Whatever the entry point throws ends here, so the caller sees one outcome, SystemExit
        // 32, for an exception and for a null result alike.
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!dgi) {
        if (failure.isEmpty()) failure = QStringLiteral("the entry point created no interface");
        mainLog().error(QStringLiteral("Error inesperado al cargar el módulo DGI %s\n%s"), path, failure);
        throw SystemExit{32};
    }
    mainLog().info(QStringLiteral("DGI loaded: %s"), name);
    return dgi;
}

}  // namespace corvane
