// MySQL/MariaDB drivers over the client library loaded at run time. HXMYSQL_MYISAM
// creates MyISAM tables (no transactions: the serial counter runs without one);
// HXMYSQL_INNODB creates InnoDB tables. Both send the same statements.
//
// The session runs with sql_mode NO_BACKSLASH_ESCAPES and ANSI_QUOTES off, utf8mb4
// and autocommit: a literal only needs its single quotes doubled, and a backslash is
// an ordinary character. Every result is stored client-side at once, under the
// engine connection's mutex, so the fetch thread and the main thread never leave a
// half-read result on the handle.
//
// host: a server name, or the path of the server's Unix socket (starting with "/").
#pragma once

#include "sql/xjsqldriver.h"

#include <QHash>
#include <mutex>

namespace corvane {

class Logger;

namespace mysql {
class Handle;
}

class HXMYSQL_MYISAM : public XJSqlDriver {
public:
    HXMYSQL_MYISAM();
    ~HXMYSQL_MYISAM() override;

    QString driverName() const override { return QStringLiteral("HXMYSQL_MyISAM"); }
    QString alias() const override { return QStringLiteral("MySQL_MyISAM (EN OBRAS)"); }
    QString moduleName() const override { return QStringLiteral("hxmysql_myisam"); }
    QString version() const override { return QStringLiteral("0.4"); }
    int defaultPort() const override { return 3306; }
    bool useThreads() const override { return true; }
    bool useTimer() const override { return false; }
    bool selfContained() const override { return false; }
    bool mobile() const override { return false; }
    bool desktopFile() const override { return false; }
    bool cascadeSupport() const override { return true; }
    bool safe_load() const override;
    // The engine has no transactions.
    virtual bool noInnoDB() const { return true; }

    QString DBName() const override { return _dbname; }
    std::shared_ptr<XJNativeConnection> connect(const QString& db, const QString& host, const QString& port,
                                                const QString& user, const QString& password) override;

    QString formatValue(const QString& type, const QVariant& value, bool upper = false) const override;
    QString formatValueLike(const QString& type, const QVariant& value, bool upper = false) const override;

    bool transaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    bool savePoint(int n) override;
    bool releaseSavePoint(int n) override;
    bool rollbackSavePoint(int n) override;
    bool inTransaction() const override;

    std::unique_ptr<XJSqlStatement> newStatement() override;
    bool execute_query(const QString& sql) override;
    QVariant nextSerialVal(const QString& table, const QString& field) override;
    bool existsTable(const QString& name) override;
    QStringList tables(const QString& kind = QString()) override;
    bool mismatchedTable(const QString& table, const QString& definition, XJConnection* conn) override;
    QString sqlCreateTable(const XJTableDef* def) override;

    // The statement cursor given first under a cursor name runs its query;
    // refreshFetch reads ahead, fetchAll returns what was read ahead and the rest.
    void refreshQuery(const QString& curname, const QString& fields, const QString& from, const QString& where,
                      XJSqlStatement* cursor, XJNativeConnection* conn) override;
    void refreshFetch(int count, const QString& curname, const QString& table, XJSqlStatement* cursor,
                      const QString& fields, const QString& where) override;
    XJRows fetchAll(XJSqlStatement* cursor, const QString& table, const QString& where, const QString& fields,
                    const QString& curname) override;

protected:
    QString sqlType(const XJTableDef& def, const XJFieldDef& field) override;
    void createTableMessage(const QString& text) override;
    QString createTableSuffix(const XJTableDef& def, const QString& pkField) override;

private:
    const Logger& log() const;
    bool runStep(const QString& sql, const char* step, bool mustBeOpen, const QString& errText,
                 const QString& errCommand, const QString& warnFmt, const QVariantList& warnArgs);
    QString quotedName(const QString& name) const;

    QString _dbname;
    std::shared_ptr<mysql::Handle> handle_;
    QHash<QString, XJSqlStatement*> cursorsArray_;
    QHash<QString, XJRows> readAhead_;
    std::mutex fetchMutex_;  // the two maps, from the fetch thread and the main thread
};

class HXMYSQL_INNODB : public HXMYSQL_MYISAM {
public:
    QString driverName() const override { return QStringLiteral("HXMYSQL_INNODB"); }
    QString alias() const override { return QStringLiteral("MySQL_INNODB (EN OBRAS)"); }
    QString moduleName() const override { return QStringLiteral("hxmysql_innodb"); }
    bool noInnoDB() const override { return false; }
};

}  // namespace corvane
