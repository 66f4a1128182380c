// PostgreSQL drivers over libpq. HXQPSQL (thread-paced fetching) and HXQPSQL2
// (timer-paced) send the same SQL; they differ in alias, pacing, connect details
// and some messages. The client connection stays in autocommit mode; the session
// runs with standard_conforming_strings on and ISO dates, so a literal only needs
// its single quotes doubled.
#pragma once

#include "sql/xjsqldriver.h"

namespace corvane {

class Logger;
class XJDefinitionSource;

namespace pg {
class Handle;
}

class HXQPSQLBase : public XJSqlDriver {
public:
    HXQPSQLBase();
    ~HXQPSQLBase() override;

    QString version() const override { return QStringLiteral("0.5"); }
    int defaultPort() const override { return 5432; }
    bool desktopFile() const override { return false; }
    bool cascadeSupport() const override { return true; }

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
    QString queryUpdate(const QString& table, const QString& assignments, const QString& condition) const override;

    // DECLARE ... NO SCROLL CURSOR WITH HOLD / FETCH n FROM on the model's statement
    // cursor. A statement cursor's previous server cursor is closed first.
    void refreshQuery(const QString& curname, const QString& fields, const QString& from, const QString& where,
                      XJSqlStatement* cursor, XJNativeConnection* conn) override;
    void refreshFetch(int count, const QString& curname, const QString& table, XJSqlStatement* cursor,
                      const QString& fields, const QString& where) override;
    XJRows fetchAll(XJSqlStatement* cursor, const QString& table, const QString& where, const QString& fields,
                    const QString& curname) override;

    // Structure comparison, rebuild and clean-up (hxqpsql_maintenance.cpp).
    bool mismatchedTable(const QString& table, const QString& definition, XJConnection* conn) override;
    QList<XJFieldInfo> recordInfo2(const QString& table) override;
    QList<XJFieldInfo> recordInfo(const QString& table) override;
    QString decodeSqlType(const QVariant& type) override;
    bool notEqualsFields(const XJFieldInfo& stored, const XJFieldInfo& defined) override;
    bool hasCheckColumn(const QString& table) override;
    bool constraintExists(const QString& name) override;
    bool alterTable(const QString& oldText, const QString& newText, const QString& key) override;
    bool alterTable2(const QString& oldText, const QString& newText, const QString& key, bool forced = false) override;
    bool alterTable3(const QString& table) override;
    void Mr_Proper() override;

protected:
    // Connect details of each client.
    struct Params {
        QString user, host, port, dbname, password;
    };
    virtual Params adminParams(const Params& given) const = 0;
    virtual bool isMissingDatabase(const QString& error, const QString& db) const = 0;
    virtual bool setClientEncoding();
    virtual void refreshQueryFailed(const QString& sql, const QString& error) = 0;

    QString sqlType(const XJTableDef& def, const XJFieldDef& field) override;
    void createTableMessage(const QString& text) override;

    const Logger& log() const;
    bool runStep(const QString& sql, const QString& notOpenMsg, bool mustBeOpen, const QString& errText,
                 const QString& errCommand, const QString& warnFmt, const QVariantList& warnArgs);
    bool run(const QString& sql, QString* error = nullptr, QString* status = nullptr, XJRows* rows = nullptr);

    QString _dbname;
    std::shared_ptr<pg::Handle> handle_;

private:
    std::shared_ptr<XJNativeConnection> connectOnce(const Params& p, bool mayCreate);
    // Pictures of every defined table move out of line (the large-value store), in
    // one nesting level; a row whose update fails keeps its picture.
    void movePixmapsOutOfLine(XJDefinitionSource& src);
};

// Thread-paced driver (alias "PostgreSQL (PSYCOPG2)").
class HXQPSQL : public HXQPSQLBase {
public:
    QString driverName() const override { return QStringLiteral("HXQPSQL"); }
    QString alias() const override { return QStringLiteral("PostgreSQL (PSYCOPG2)"); }
    QString moduleName() const override { return QStringLiteral("hxqpsql"); }
    bool useThreads() const override { return true; }
    bool useTimer() const override { return false; }
    bool selfContained() const override { return false; }
    bool mobile() const override { return false; }

protected:
    Params adminParams(const Params& given) const override;
    bool isMissingDatabase(const QString& error, const QString& db) const override;
    bool setClientEncoding() override;
    void refreshQueryFailed(const QString& sql, const QString& error) override;
};

// Timer-paced driver (alias "PostgreSQL (PG8000)").
class HXQPSQL2 : public HXQPSQLBase {
public:
    QString driverName() const override { return QStringLiteral("HXQPSQL2"); }
    QString alias() const override { return QStringLiteral("PostgreSQL (PG8000)"); }
    QString moduleName() const override { return QStringLiteral("hxqpsql2"); }
    bool useThreads() const override { return false; }
    bool useTimer() const override { return true; }
    bool selfContained() const override { return true; }
    bool mobile() const override { return true; }

protected:
    Params adminParams(const Params& given) const override;
    bool isMissingDatabase(const QString& error, const QString& db) const override;
    void refreshQueryFailed(const QString& sql, const QString& error) override;
};

}  // namespace corvane
