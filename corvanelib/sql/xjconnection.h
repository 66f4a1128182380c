// One open database: the driver chosen by an alias, the engine connection, the
// transaction nesting level shared by every cursor of the connection, the named
// sibling connections opened from it and the connection's managers.
//
// Nesting: level 0 -> 1 begins the database transaction (plus savepoint sv_0 where
// the engine uses it); every deeper level k -> k+1 is the savepoint "sv_<k>"; only
// closing level 1 commits. Each sibling keeps its own level; under SQLite all
// connections to one file share one engine connection.
//
// Managers: the metadata manager (HXManager) and the module manager live above this
// layer. The upper layers install factories once at start-up:
//     XJConnection::setManagerFactory([](XJConnection* c) -> QObject* { return new HXManager(c); });
//     XJConnection::setManagerModulesFactory([](XJConnection* c) -> QObject* { ... });
// manager() / managerModules() call them on first use; the connection owns what they
// return (deleted with the connection). Without a factory they answer null.
#pragma once

#include "sql/xjsqldriver.h"
#include "sql/xjsqldrivers.h"
#include "sql/xjtransactioncursor.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace corvane {

class XJConnection : public QObject {
    Q_OBJECT
public:
    using ManagerFactory = std::function<QObject*(XJConnection*)>;

    // An alias that no offered driver has, or a driver that cannot be loaded, logs
    // "XJConnection.ERROR: No se encontro el driver '%s'" and ends the process with
    // status 1. A failed connect leaves db() null (isOpen() false).
    XJConnection(const QString& db_name, const QString& db_host, const QString& db_port,
                 const QString& db_userName, const QString& db_password, const QString& driverAlias,
                 const QString& name = QString(), QObject* parent = nullptr);
    ~XJConnection() override;

    static void setManagerFactory(ManagerFactory factory);
    static void setManagerModulesFactory(ManagerFactory factory);

    QString connectionName() const { return name_; }
    // "default" or empty: this connection; a known name: that sibling; else a new
    // sibling with this connection's parameters and driver.
    XJConnection* useConn(const QString& name = QStringLiteral("default"));
    XJConnection* useConn(XJConnection* other);
    // Closes the engine connection of the named connection (SQLite: releases its
    // reference to the shared engine connection); the entry stays.
    void removeConn(const QString& name = QStringLiteral("default"));
    QMap<QString, XJConnection*> connAux() const;

    QString database();  // DBName
    XJConnection* database(const QString& name) { return useConn(name); }
    QString DBName();

    XJSqlDrivers* driverSql() const { return driverSql_.get(); }
    XJSqlDriver* driver() const;
    QString driverName() const { return driverName_; }
    QString driverNameToDriverAlias(const QString& name) const;

    XJNativeConnection* db() const { return conn_.get(); }
    XJConnection* dbAux() { return this; }
    // A new statement cursor on the engine connection; null without one.
    std::unique_ptr<XJSqlStatement> cursor();

    QString host() const { return db_host_; }
    QString port() const { return db_port_; }
    QString user() const { return db_userName_; }
    QString password() const { return db_password_; }

    bool isOpen() const;
    QStringList tables(const QString& kind = QString());
    QString lastError() const;

    QObject* manager();
    QObject* managerModules();

    int transactionLevel() const { return transaction_; }
    bool interactiveGUI() const { return interactiveGUI_; }
    void setInteractiveGUI(bool on) { interactiveGUI_ = on; }
    bool canSavePoint() const { return true; }

    QString formatValue(const QString& type, const QVariant& value, bool upper = false) const;
    QString formatValueLike(const QString& type, const QVariant& value, bool upper = false) const;
    QString normalizeValue(const QString& text) const;

    bool canDetectLocks() const;
    bool canOverPartition() const;
    bool savePoint(int n);
    bool releaseSavePoint(int n);
    bool rollbackSavePoint(int n);
    bool transaction();
    bool commitTransaction();
    bool rollbackTransaction();
    QVariant nextSerialVal(const QString& table, const QString& field);
    bool existsTable(const QString& name);
    bool mismatchedTable(const QString& table, const QString& definition);
    // Null without an engine connection.
    QString queryUpdate(const QString& table, const QString& assignments, const QString& condition) const;
    bool execute_query(const QString& sql);
    bool alterTable(const QString& oldText, const QString& newText, const QString& key);
    void Mr_Proper();

    // Creates the table in a transaction of its own when none is open.
    bool createTable(const XJTableDef* def);

    // A level above 0 while the engine has no transaction of this connection open
    // (an automatic rollback of the engine) fails the level: a new transaction holds
    // later statements until the levels are closed, every commit of them answers
    // false and the last one rolls back; rollbacks answer true.
    void checkTransactionLevel();
    bool transactionFailed() const { return failed_; }

    bool doTransaction(XJTransactionCursor* cursor);
    bool doCommit(XJTransactionCursor* cursor, bool notify = true);
    bool doRollback(XJTransactionCursor* cursor);

    void finish();
    bool md5TuplesStateTable(const QString& curname);

private:
    bool debugMode() const;
    bool closeFailedLevel(XJTransactionCursor* cursor, bool commit);

    QString name_;
    QString db_name_, db_host_, db_port_, db_userName_, db_password_;
    std::unique_ptr<XJSqlDrivers> driverSql_;
    QString driverName_;
    std::shared_ptr<XJNativeConnection> conn_;
    QMap<QString, XJConnection*> connAux_;  // owned (children)
    int transaction_ = 0;
    bool failed_ = false;  // the engine dropped the transaction of the open levels
    bool interactiveGUI_ = true;
    QPointer<QObject> manager_;
    QPointer<QObject> managerModules_;
};

}  // namespace corvane
