// The driver registry: the drivers this machine can use, their aliases, default
// ports and local-file flags, and the one driver a connection loads.
#pragma once

#include "sql/xjsqldriver.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace corvane {

class XJSqlDrivers {
public:
    using Factory = std::function<std::unique_ptr<XJSqlDriver>()>;

    // Lists every known driver and keeps those that are self-contained or whose
    // client library loads.
    XJSqlDrivers();
    ~XJSqlDrivers();

    // Adds a driver module (module name in lower case, e.g. "hxmysql_myisam") to
    // the drivers every later registry lists. The built-in drivers are always known.
    static void registerDriver(const QString& moduleName, Factory factory);

    // No name: the default driver. Logs "Driver %s v%s"; false when not offered.
    bool loadDriver(const QString& name = QString());
    // Empty alias: the default name "HXsqlite"; null for an alias not offered.
    QString aliasToName(const QString& alias) const;
    // Alias of a driver or module name (any case); null when not offered.
    QString nameToAlias(const QString& name) const;
    // Default port as text ("5432"); null for an unknown alias.
    QString port(const QString& alias) const;
    // Local-file flag; invalid QVariant for an unknown alias.
    QVariant isDesktopFile(const QString& alias) const;
    QStringList aliasList() const;

    XJSqlDriver* driver() const { return driver_.get(); }
    QString driverName() const;
    QString defaultDriverName() const { return defaultDriverName_; }

    // module name -> alias, alias -> port, alias -> local-file flag
    const QMap<QString, QString>& driversdict() const { return driversdict_; }
    const QMap<QString, int>& driversDefaultPort() const { return driversDefaultPort_; }
    const QMap<QString, bool>& desktopFile() const { return desktopFile_; }

private:
    QMap<QString, QString> driversdict_;
    QMap<QString, int> driversDefaultPort_;
    QMap<QString, bool> desktopFile_;
    QStringList order_;  // module names in listing order
    QString defaultDriverName_;
    std::unique_ptr<XJSqlDriver> driver_;
};

}  // namespace corvane
