/*
 * Enters both interfaces by name with factories that build an object only when called, then
 * records meta-objects: the common dgi_schema one under both module names, and each class's own
 * under its module.
 */
#include "dgi/remoteinterfaces.h"

#include "dgi/dgi_fcgi.h"
#include "dgi/dgi_jsonrpc.h"
#include "dgi/dgiregistry.h"

namespace corvane {

void registerRemoteInterfaces() {
    registerDgiModule(QStringLiteral("dgi_jsonrpc"), [] { return std::make_unique<dgi_jsonrpc>(); });
    registerDgiModule(QStringLiteral("dgi_fcgi"), [] { return std::make_unique<dgi_fcgi>(); });
    // Both modules answer for the base class, each under its own name.
    for (const QString& module : {QStringLiteral("dgi_jsonrpc"), QStringLiteral("dgi_fcgi")})
        dgi_schema::registerObject(module, QStringLiteral("dgi_schema"), &dgi_schema::staticMetaObject);
    dgi_schema::registerObject(QStringLiteral("dgi_jsonrpc"), QStringLiteral("dgi_jsonrpc"),
                               &dgi_jsonrpc::staticMetaObject);
    dgi_schema::registerObject(QStringLiteral("dgi_fcgi"), QStringLiteral("dgi_fcgi"), &dgi_fcgi::staticMetaObject);
}

}  // namespace corvane
