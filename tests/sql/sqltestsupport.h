// Fakes and helpers shared by the SQL tests.
#pragma once

#include "core/logging.h"
#include "sql/xjconnection.h"
#include "sql/xjtransactioncursor.h"
#include "sql/xjuserprompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace corvane::test {

// A name no other run of the suite takes (databases, tables).
inline QString uniqueName(const char* prefix)
{
    static int n = 0;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(QString::fromLatin1(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
        .arg(++n);
}

// The one database a server suite makes and uses.
inline QString& suiteDb()
{
    static QString name;
    return name;
}

inline XJFieldDef field(const QString& name, const QString& type, int length = 0, bool pk = false,
                        bool allowNull = true, bool unique = false)
{
    XJFieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.isPrimaryKey = pk;
    f.allowNull = allowNull;
    f.isUnique = unique;
    return f;
}

class FakeCursor : public XJTransactionCursor {
public:
    QList<int>& transactionsOpened() override { return opened; }
    int modeAccess() const override { return mode; }
    void setModeAccess(int m) override { mode = m; }
    bool askForCancelChanges() const override { return ask; }
    bool isModifiedBuffer() const override { return modified; }
    void select() override { ++selects; }
    void emitAutoCommit() override { ++autoCommits; }

    QList<int> opened;
    int mode = Browse;
    bool ask = true;
    bool modified = false;
    int selects = 0;
    int autoCommits = 0;
};

class FakePrompt : public XJUserPrompt {
public:
    FakePrompt() { XJUserPrompt::setInstance(this); }
    ~FakePrompt() override { XJUserPrompt::setInstance(nullptr); }
    bool isLocalDesktop() const override { return local; }
    bool askYesNo(const QString& title, const QString& text) override
    {
        asked << title + QLatin1Char('|') + text;
        return answer;
    }
    bool askOkNo(const QString& title, const QString& text) override
    {
        asked << title + QLatin1Char('|') + text;
        return answer;
    }
    void information(const QString& title, const QString& text) override { infos << title + QLatin1Char('|') + text; }
    void hideSplash() override { ++splashHidden; }

    bool local = true;
    bool answer = true;
    QStringList asked, infos;
    int splashHidden = 0;
};

// Records the statements a driver sends (safe to outlive: statement cursors that
// end after it still send their closing statements to its shared record).
class StatementLog {
public:
    explicit StatementLog(XJSqlDriver* d) : state_(std::make_shared<State>())
    {
        std::shared_ptr<State> s = state_;
        d->setStatementObserver([s](const QString& sql) {
            std::lock_guard<std::mutex> l(s->m);
            s->sql << sql;
        });
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> l(state_->m);
        QStringList s;
        s.swap(state_->sql);
        return s;
    }

private:
    struct State {
        std::mutex m;
        QStringList sql;
    };
    std::shared_ptr<State> state_;
};

// Captures log lines (name, level, message) while alive.
class LogCapture {
public:
    LogCapture()
    {
        setStderrLogging(false);
        previous_ = Logger::root().level();
        Logger::root().setLevel(Level::Trace);
        id_ = addLogSink([this](const LogRecord& r) {
            std::lock_guard<std::mutex> l(m_);
            lines_ << QString::number(r.level) + QLatin1Char(' ') + r.message;
        });
    }
    ~LogCapture()
    {
        removeLogSink(id_);
        Logger::root().setLevel(previous_);
        setStderrLogging(true);
    }
    QStringList lines()
    {
        std::lock_guard<std::mutex> l(m_);
        return lines_;
    }
    bool has(int level, const QString& message)
    {
        return lines().contains(QString::number(level) + QLatin1Char(' ') + message);
    }
    int count(const QString& fragment)
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.contains(fragment) ? 1 : 0;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(m_);
        lines_.clear();
    }

private:
    int id_ = 0;
    int previous_ = 0;
    std::mutex m_;
    QStringList lines_;
};

// One step of a nesting sequence: "T" opens, "C" commits, "R" rolls back, on
// cursor a or b ("Ta", "Cb" ...). Gives the statements sent and the level after.
struct NestStep {
    QString op;
    QStringList sql;
    int level;
};

inline void runNesting(XJConnection& conn, const std::vector<NestStep>& steps)
{
    StatementLog log(conn.driver());
    FakeCursor a, b;
    for (const NestStep& s : steps) {
        FakeCursor* c = s.op.endsWith(QLatin1Char('b')) ? &b : &a;
        bool ok = false;
        switch (s.op.at(0).toLatin1()) {
        case 'T': ok = conn.doTransaction(c); break;
        case 'C': ok = conn.doCommit(c); break;
        default: ok = conn.doRollback(c); break;
        }
        EXPECT_TRUE(ok) << s.op.toStdString();
        EXPECT_EQ(log.take(), s.sql) << s.op.toStdString();
        EXPECT_EQ(conn.transactionLevel(), s.level) << s.op.toStdString();
    }
    conn.driver()->setStatementObserver(nullptr);
}

// The nesting sequence of an engine whose level 1 opens with a savepoint of its
// own (sv_0): two cursors, an inner rollback, commits in the wrong order.
inline std::vector<NestStep> savepointNesting(const QString& begin, const QString& commit, const QString& rollback)
{
    return {
        {"Ta", {begin, "SAVEPOINT sv_0"}, 1},
        {"Ta", {"SAVEPOINT sv_1"}, 2},
        {"Tb", {"SAVEPOINT sv_2"}, 3},
        {"Rb", {"ROLLBACK TO SAVEPOINT sv_2"}, 2},
        {"Ca", {"RELEASE SAVEPOINT sv_1"}, 1},
        {"Ca", {"RELEASE SAVEPOINT sv_0", commit}, 0},
        {"Ca", {}, 0},
        {"Ta", {begin, "SAVEPOINT sv_0"}, 1},
        {"Tb", {"SAVEPOINT sv_1"}, 2},
        {"Ca", {"RELEASE SAVEPOINT sv_1"}, 1},
        {"Rb", {"ROLLBACK TO SAVEPOINT sv_0", rollback}, 0},
    };
}

// A suite over one connection per test (the server suites: one test per driver
// alias, the parameter).
template <typename Base>
class ConnectionSuiteOf : public Base {
protected:
    void TearDown() override { conn.reset(); }
    bool exec(const QString& sql) { return conn->execute_query(sql); }
    XJRows select(const QString& sql)
    {
        auto st = conn->cursor();
        EXPECT_TRUE(st->execute(sql)) << st->lastError().toStdString();
        return st->fetchAll();
    }

    LogCapture logs;
    std::unique_ptr<XJConnection> conn;
};

class ConnectionSuite : public ConnectionSuiteOf<::testing::TestWithParam<const char*>> {
protected:
    // A table name of its own in the suite's shared database.
    QString table(const char* prefix) { return uniqueName(prefix).toLower(); }
};

// The test PostgreSQL from the environment; skips the test when it is not set.
struct PgServer {
    QString host, port, user;
    static bool get(PgServer* s)
    {
        s->host = qEnvironmentVariable("CORVANE_TEST_PGHOST");
        s->port = qEnvironmentVariable("CORVANE_TEST_PGPORT");
        s->user = qEnvironmentVariable("CORVANE_TEST_PGUSER");
        return !s->host.isEmpty() && !s->port.isEmpty() && !s->user.isEmpty();
    }
};

#define CORVANE_REQUIRE_PG(server)                                                                           \
    if (!::corvane::test::PgServer::get(&(server)))                                                          \
    GTEST_SKIP() << "no test PostgreSQL: set CORVANE_TEST_PGHOST, CORVANE_TEST_PGPORT and CORVANE_TEST_PGUSER " \
                    "(scripts/test starts one)"

// The test MariaDB from the environment (a Unix socket); skips the test when absent.
struct MysqlServer {
    QString socket, user;
    static bool get(MysqlServer* s)
    {
        s->socket = qEnvironmentVariable("CORVANE_TEST_MYSQL_SOCKET");
        s->user = qEnvironmentVariable("CORVANE_TEST_MYSQL_USER");
        return !s->socket.isEmpty() && !s->user.isEmpty();
    }
};

#define CORVANE_REQUIRE_MYSQL(server)                                                                  \
    if (!::corvane::test::MysqlServer::get(&(server)))                                                 \
    GTEST_SKIP() << "no test MariaDB: set CORVANE_TEST_MYSQL_SOCKET and CORVANE_TEST_MYSQL_USER "    \
                    "(scripts/test starts one)"

}  // namespace corvane::test
