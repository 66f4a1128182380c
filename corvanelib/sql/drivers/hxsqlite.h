// SQLite driver: one local database file through libsqlite3, in autocommit mode.
// Every connection of the process to the same file shares one engine connection
// (reference-counted: the last connection to let go closes it).
#pragma once

#include "sql/xjsqldriver.h"

#include <QMap>
#include <QSet>

namespace corvane {

namespace sqlite {
class Handle;
class FetchCursor;
}

class HXSQLITE : public XJSqlDriver {
public:
    HXSQLITE();
    ~HXSQLITE() override;

    QString driverName() const override { return QStringLiteral("HXsqlite"); }
    QString alias() const override { return QStringLiteral("SQLite3"); }
    QString version() const override { return QStringLiteral("0.6"); }
    QString moduleName() const override { return QStringLiteral("hxsqlite"); }
    int defaultPort() const override { return 0; }
    bool useThreads() const override { return false; }
    bool useTimer() const override { return true; }
    bool selfContained() const override { return false; }
    bool mobile() const override { return true; }
    bool desktopFile() const override { return true; }
    bool cascadeSupport() const override { return false; }

    QString DBName() const override;
    std::shared_ptr<XJNativeConnection> connect(const QString& db, const QString& host, const QString& port,
                                                const QString& user, const QString& password) override;
    void closeConnection() override;

    QString formatValue(const QString& type, const QVariant& value, bool upper = false) const override;
    QString formatValueLike(const QString& type, const QVariant& value, bool upper = false) const override;
    QString setType(const QString& type, int length = 0) const override;

    bool transaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    bool savePoint(int n) override;
    bool releaseSavePoint(int n) override;
    bool rollbackSavePoint(int n) override;
    bool inTransaction() const override;

    std::unique_ptr<XJSqlStatement> newStatement() override;
    // The driver's one statement cursor (transactions, savepoints, execute_query).
    XJSqlStatement* cursor();
    bool execute_query(const QString& sql) override;
    QVariant nextSerialVal(const QString& table, const QString& field) override;
    bool existsTable(const QString& name) override;
    QStringList tables(const QString& kind = QString()) override;

    // One prepared statement per fetch-cursor name, stepped forward: refreshFetch
    // reads ahead, fetchAll returns what was read ahead and the rest. A statement
    // cursor holds one row set: its next refresh or its end finalizes the last one.
    void refreshQuery(const QString& curname, const QString& fields, const QString& from, const QString& where,
                      XJSqlStatement* cursor, XJNativeConnection* conn) override;
    void refreshFetch(int count, const QString& curname, const QString& table, XJSqlStatement* cursor,
                      const QString& fields, const QString& where) override;
    XJRows fetchAll(XJSqlStatement* cursor, const QString& table, const QString& where, const QString& fields,
                    const QString& curname) override;

    // Structure comparison, rebuild and clean-up (hxsqlite_maintenance.cpp).
    bool mismatchedTable(const QString& table, const QString& definition, XJConnection* conn) override;
    QList<XJFieldInfo> recordInfo2(const QString& table) override;
    QList<XJFieldInfo> recordInfo(const QString& table) override;
    QString decodeSqlType(const QVariant& type) override;
    bool notEqualsFields(const XJFieldInfo& stored, const XJFieldInfo& defined) override;
    bool alterTable(const QString& oldText, const QString& newText, const QString& key) override;
    void Mr_Proper() override;

    // The number of engine connections open in the process (tests).
    static int openEngineConnections();

protected:
    QString sqlType(const XJTableDef& def, const XJFieldDef& field) override;
    void createTableMessage(const QString& text) override;
    QString createTableSuffix(const XJTableDef& def, const QString& pkField) override;

private:
    bool runStep(const QString& sql, const char* step, const QString& errText, const QString& errCommand,
                 bool mustBeOpen);

    QString db_filename;
    std::shared_ptr<sqlite::Handle> handle_;
    std::unique_ptr<XJSqlStatement> cursor_;
    QString sql;  // the last table-model query
    // Row sets by fetch-cursor name; the statement cursor given to refreshQuery owns
    // its row set (none given: the driver keeps it until fetchAll).
    QMap<QString, std::weak_ptr<sqlite::FetchCursor>> fetch_;
    QMap<QString, std::shared_ptr<sqlite::FetchCursor>> unowned_;
};

}  // namespace corvane
