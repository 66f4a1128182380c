// A database with the cursor fixtures (SQLite temp file, or with CORVANE_CURSOR_PG
// a fresh database on the test PostgreSQL), fake services and a fake prompt.
#pragma once

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../dgi/fakeprompt.h"
#include "core/logging.h"
#include "sql/xjconnection.h"
#include "cursor/hxcursorservices.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxmanager.h"

namespace corvane::test {

// The folders are tried in order and the first file that opens wins, so a suite can override a
// system table or a cursor fixture by shipping a file of the same name. An empty optional means
// that none of the three has it.
inline std::optional<QString> cursorFixture(const QString& name) {
    // The suite's own fixtures, the system tables, then the cursor's fixtures (for
    // the suites that build on them).
    for (const QString& dir : {QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) + QStringLiteral("/fixtures/"),
                               QStringLiteral(CORVANE_SYSTEM_TABLES "/"),
                               QStringLiteral(CORVANE_SYSTEM_TABLES "/../../../tests/cursor/fixtures/")}) {
        QFile f(dir + name);
        if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
    }
    return std::nullopt;
}

class CursorFiles : public HXModuleFiles {
public:
    // Reads the disk on each request, in spite of the name, so nothing is carried over from one
    // test to the next.
    std::optional<QString> contentCached(const QString& name) override { return cursorFixture(name); }
    QStringList listAllIdModules() override { return {QStringLiteral("gestion")}; }
};

// Records every call by name; answers are preset per function name.
class FakeServices : public HXCursorServices {
public:
    // The call is recorded before the hook runs and the answer is looked up after it, so a hook
    // sees its own call in the list and can still preset the answer. lastArgs and lastContext hold
    // only the latest call.
    HXCallResult call(const QString& function, const QVariantList& args, QObject* context, bool) override {
        calls << function;
        lastArgs = args;
        lastContext = context;
        if (hook) hook(function);
        // A function without a preset yields a default HXCallResult, which the commit tests rely
        // on as an answer that lets the commit go on.
        return answers.value(function);
    }
    bool openDefaultFormRecord(const QString& action, QObject*) override {
        opened << action;
        return true;
    }
    // An unregistered file gives no module; in the commit tests the hooks of such a table are then
    // called on sys.
    std::optional<QString> idModuleOfFile(const QString& file) override {
        if (modules.contains(file)) return modules.value(file);
        return std::nullopt;
    }
    QStringList calls, opened;
    QVariantList lastArgs;
    // Not owned. It is useful only while the object that made the call still exists.
    QObject* lastContext = nullptr;
    QHash<QString, HXCallResult> answers;
    QHash<QString, QString> modules;
    std::function<void(const QString&)> hook;
};

inline HXCallResult answer(const QVariant& v) {
    HXCallResult r;
    r.value = v;
    return r;
}

// Gives each test its own database plus the process-wide hooks that point at it: module files,
// connection provider, default connection, services and prompt. All of these refer to members of
// the fixture, so whatever SetUp installs here TearDown has to take out again, or the next test
// would reach into a destroyed object.
class CursorDb : public ::testing::Test {
protected:
    void SetUp() override {
        HXManager::registerFactory();
        HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &files_; });
#ifdef CORVANE_CURSOR_PG
        pgHost_ = qEnvironmentVariable("CORVANE_TEST_PGHOST");
        pgPort_ = qEnvironmentVariable("CORVANE_TEST_PGPORT");
        pgUser_ = qEnvironmentVariable("CORVANE_TEST_PGUSER");
        // Skipping returns from this SetUp only. A derived SetUp carries on after its call to the
        // base and has to test IsSkipped() itself.
        if (pgHost_.isEmpty()) GTEST_SKIP() << "no test PostgreSQL: CORVANE_TEST_PGHOST is not set";
        static QAtomicInt counter;
        // Process id and counter keep parallel runs and successive tests apart: process 4711
        // creates cursor_4711_0, then cursor_4711_1.
        dbName_ = QStringLiteral("cursor_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
        // A database cannot be created or dropped from a session connected to it, so a second
        // connection to the postgres database does both.
        admin_ = std::make_unique<XJConnection>("postgres", pgHost_, pgPort_, pgUser_, QString(), "PostgreSQL (PG8000)");
        ASSERT_TRUE(admin_->isOpen());
        ASSERT_TRUE(admin_->execute_query("CREATE DATABASE " + dbName_));
        conn_ = std::make_unique<XJConnection>(dbName_, pgHost_, pgPort_, pgUser_, QString(), connAlias());
#else
        ASSERT_TRUE(dir_.isValid());
        conn_ = std::make_unique<XJConnection>(dir_.filePath("c.sqlite3"), QString(), QString(), QString(), QString(),
                                               "SQLite3");
#endif
        ASSERT_TRUE(conn_->isOpen());
        conn_->setInteractiveGUI(false);
        XJConnection* c = conn_.get();
        // The lambda keeps a raw pointer to the connection, so the provider must be cleared before
        // conn_ is reset.
        HXSqlQuery::setConnectionProvider([c](const QString& name) { return c->useConn(name); });
        HXSqlCursor::setDefaultConnection(c);
        HXCursorServices::install(&services);
        UserPrompt::install(&prompt);
        for (const char* t : {"paises", "clientes", "facturas", "lineas", "series", "numeros", "tipos", "saldos"})
            ASSERT_TRUE(mgr()->createTable(QString::fromLatin1(t))) << t;
        for (const char* t : {"hxvar", "hxlarge", "hxsettings", "hxfiles", "hxmetadata"})
            mgr()->createSystemTable(QString::fromLatin1(t));
    }
    // GoogleTest runs this even when SetUp failed or skipped, so the members may still be null
    // here.
    void TearDown() override {
        UserPrompt::install(nullptr);
        HXCursorServices::install(nullptr);
        HXSqlCursor::setDefaultConnection(nullptr);
        HXSqlQuery::setConnectionProvider(nullptr);
        // Closed explicitly, after the globals that point at it are cleared. PostgreSQL refuses to
        // drop a database with open sessions, and with SQLite dir_ is declared after conn_ and
        // would otherwise be destroyed first, under an open file.
        conn_.reset();
#ifdef CORVANE_CURSOR_PG
        if (admin_) admin_->execute_query("DROP DATABASE IF EXISTS " + dbName_);
        admin_.reset();
#endif
        HXManager::setModuleFilesProvider(nullptr);
    }
    // Consulted only by the PostgreSQL branch of SetUp; an override has no effect on the SQLite
    // build.
    virtual QString connAlias() const { return driverAlias(); }
    static QString driverAlias() {
#ifdef CORVANE_CURSOR_PG
        return QStringLiteral("PostgreSQL (PG8000)");
#else
        return QStringLiteral("SQLite3");
#endif
    }
    HXManager* mgr() { return qobject_cast<HXManager*>(conn_->manager()); }
    XJConnection* db() { return conn_.get(); }
    // A failed ASSERT leaves only this helper: the test is marked as failed, but the caller goes
    // on with its next statement.
    void exec(const QString& sql) { ASSERT_TRUE(conn_->execute_query(sql)) << sql.toStdString(); }
    // First column of the first row. A failed statement and an empty result both give an invalid
    // QVariant, which toInt() turns into 0.
    QVariant scalar(const QString& sql) {
        auto st = conn_->cursor();
        if (!st || !st->execute(sql)) return QVariant();
        const XJRow r = st->fetchOne();
        return r.isEmpty() ? QVariant() : r.first();
    }
    // Inserts n rows into numeros (id 0..n-1, valor = id) in one transaction.
    void fillNumeros(int n) {
        // One transaction around the loop avoids a commit for each row. All three %1 take the same
        // number, so i = 2 inserts (2, 't2', 2).
        exec("BEGIN");
        for (int i = 0; i < n; ++i)
            exec(QStringLiteral("INSERT INTO numeros (id, texto, valor) VALUES (%1, 't%1', %1)").arg(i));
        exec("COMMIT");
    }
    // Invoices 1 and 2; lines 1 and 2 of invoice 1, line 3 of invoice 2.
    void seedInvoiceLines() {
        exec("INSERT INTO facturas (idfactura, codcliente, fecha, total) VALUES (1, '000001', '2024-01-05', 10)");
        exec("INSERT INTO facturas (idfactura, codcliente, fecha, total) VALUES (2, '000001', '2024-01-06', 20)");
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("INSERT INTO lineas (idlinea, idfactura, descripcion, cantidad) VALUES (%1, %2, 'x', 1)")
                     .arg(i)
                     .arg(i == 3 ? 2 : 1));
    }
    void seedCustomers() {
        // The integrity tests build on these exact values: they collide with the key 000001 and
        // the name Ana, and ES cannot be deleted because Ana uses it.
        exec("INSERT INTO paises (codpais, nombre) VALUES ('ES', 'España')");
        exec("INSERT INTO paises (codpais, nombre) VALUES ('FR', 'Francia')");
        exec("INSERT INTO clientes (codcliente, nombre, codpais, bloqueo, saldo) VALUES ('000001', 'Ana', 'ES', true, 10)");
        exec("INSERT INTO clientes (codcliente, nombre, codpais, bloqueo, saldo) VALUES ('000002', 'Luis', 'FR', false, 20)");
    }

    FakeServices services;
    FakePrompt prompt;
    CursorFiles files_;
    std::unique_ptr<XJConnection> conn_;
#ifdef CORVANE_CURSOR_PG
    QString pgHost_, pgPort_, pgUser_;
    std::unique_ptr<XJConnection> admin_;
    QString dbName_;
#else
    QTemporaryDir dir_;
#endif
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& cond, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that came true in the last round of events counts even if
    // the time ran out meanwhile.
    return cond();
}

}  // namespace corvane::test
