/*
 * Turns a process-wide table of module names and factories into the list of usable drivers and the
 * one driver in use. Construction copies the table, builds drivers as probes and keeps their
 * alias, port and local-file flag; the lookups then work on those maps. Loading goes back to the
 * table and builds a fresh instance. A module registered after construction can therefore be
 * loaded but is not listed.
 */
#include "sql/xjsqldrivers.h"

#include "core/logging.h"
#include "sql/drivers/hxmysql.h"
#include "sql/drivers/hxqpsql.h"
#include "sql/drivers/hxsqlite.h"

#include <QMutex>
#include <QMutexLocker>
#include <utility>
#include <vector>

namespace corvane {

namespace {

const Logger& log()
{
    return Logger::get(QStringLiteral("corvanelib.xjsqldrivers"));
}

struct Entry {
    QString module;
    XJSqlDrivers::Factory factory;
};

// Known driver modules in listing order (the folder listing of the original was
// alphabetical); extra drivers are appended by registerDriver.
std::vector<Entry>& known()
{
    static std::vector<Entry> list{
        {QStringLiteral("hxmysql_innodb"), [] { return std::unique_ptr<XJSqlDriver>(new HXMYSQL_INNODB); }},
        {QStringLiteral("hxmysql_myisam"), [] { return std::unique_ptr<XJSqlDriver>(new HXMYSQL_MYISAM); }},
        {QStringLiteral("hxqpsql"), [] { return std::unique_ptr<XJSqlDriver>(new HXQPSQL); }},
        {QStringLiteral("hxqpsql2"), [] { return std::unique_ptr<XJSqlDriver>(new HXQPSQL2); }},
        {QStringLiteral("hxsqlite"), [] { return std::unique_ptr<XJSqlDriver>(new HXSQLITE); }},
    };
    return list;
}

QMutex& knownMutex()
{
    static QMutex m;
    return m;
}

XJSqlDrivers::Factory factoryOf(const QString& module)
{
    // The factory is returned as a copy, so the caller runs it after the lock is released; an
    // unknown module gives an empty function.
    QMutexLocker lock(&knownMutex());
    for (const Entry& e : known())
        if (e.module == module)
            return e.factory;
    return {};
}

}  // namespace

void XJSqlDrivers::registerDriver(const QString& moduleName, Factory factory)
{
    QMutexLocker lock(&knownMutex());
    // loadDriver looks names up in lower case, so the key is stored that way. Registering
    // "HXQPSQL" replaces the built-in factory and keeps its position.
    const QString m = moduleName.toLower();
    for (Entry& e : known())
        if (e.module == m) {
            e.factory = std::move(factory);
            return;
        }
    known().push_back({m, std::move(factory)});
}

XJSqlDrivers::XJSqlDrivers() : defaultDriverName_(QStringLiteral("HXsqlite"))
{
    std::vector<Entry> list;
    {
        // Copying first lets the factories run without the lock; the mutex is not recursive, so a
        // factory that registers a driver would otherwise deadlock.
        QMutexLocker lock(&knownMutex());
        list = known();
    }
    for (const Entry& e : list) {
        if (e.module.startsWith(QLatin1Char('_')))
            continue;
        std::unique_ptr<XJSqlDriver> d = e.factory();
        if (!d || !(d->selfContained() || d->safe_load()))
            continue;
        driversdict_.insert(e.module, d->alias());
        // Port and flag are keyed by alias, so modules sharing an alias share one entry and the
        // later one sets it.
        driversDefaultPort_.insert(d->alias(), d->defaultPort());
        desktopFile_.insert(d->alias(), d->desktopFile());
        order_ << e.module;
    }
}

XJSqlDrivers::~XJSqlDrivers() = default;

bool XJSqlDrivers::loadDriver(const QString& name)
{
    QString n = name;
    if (n.isEmpty()) {
        log().info("Seleccionado driver por defecto %s", defaultDriverName_);
        n = defaultDriverName_;
    }
    const Factory f = factoryOf(n.toLower());
    std::unique_ptr<XJSqlDriver> d = f ? f() : nullptr;
    if (!d)
        return false;
    // The old driver is replaced only once a new one exists, so an unknown name leaves it loaded.
    driver_ = std::move(d);
    log().info("Driver %s v%s", driver_->driverName(), driver_->version());
    return true;
}

QString XJSqlDrivers::aliasToName(const QString& alias) const
{
    if (alias.isEmpty())
        return defaultDriverName_;
    // Walks the listing order, so an alias shared by two modules gives the first one listed.
    for (const QString& module : order_)
        if (driversdict_.value(module) == alias)
            return module;
    return QString();
}

QString XJSqlDrivers::nameToAlias(const QString& name) const
{
    return driversdict_.value(name.toLower());
}

QString XJSqlDrivers::port(const QString& alias) const
{
    // The check keeps an unknown alias apart from a stored port 0, which gives "0".
    if (!driversDefaultPort_.contains(alias))
        return QString();
    return QString::number(driversDefaultPort_.value(alias));
}

QVariant XJSqlDrivers::isDesktopFile(const QString& alias) const
{
    if (!desktopFile_.contains(alias))
        return QVariant();
    return desktopFile_.value(alias);
}

QStringList XJSqlDrivers::aliasList() const
{
    QStringList out;
    for (const QString& module : order_)
        out << driversdict_.value(module);
    return out;
}

QString XJSqlDrivers::driverName() const
{
    return driver_ ? driver_->driverName() : QString();
}

}  // namespace corvane
