// Fetch throughput: 200,000 rows of a 6-column table through each driver's fetch
// protocol and through the raw client library, in the same run.
//   bench_sql_fetch [rows]   (PostgreSQL when CORVANE_TEST_PGHOST/PORT/USER are set,
//   MariaDB when CORVANE_TEST_MYSQL_SOCKET/USER are set)
#include "core/logging.h"
#include "sql/xjconnection.h"
#include "sql/xjuserprompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

#include <cstdio>
#include <thread>

using namespace corvane;

namespace {

struct Result {
    qint64 rows = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? rows / seconds : 0; }
};

void report(const char* what, const Result& driver, const Result& raw)
{
    std::printf("%-24s driver %9.0f rows/s (%lld rows, %.3f s)   raw %9.0f rows/s (%lld rows, %.3f s)   ratio %.2f\n",
                what, driver.rate(), static_cast<long long>(driver.rows), driver.seconds, raw.rate(),
                static_cast<long long>(raw.rows), raw.seconds, raw.rate() > 0 ? driver.rate() / raw.rate() : 0.0);
}

// The table model's side of the protocol: refreshQuery, refreshFetch 1000, then
// fetchAll, with refreshFetch 2000 between calls (on a thread for thread drivers).
Result viaDriver(XJConnection& conn, const QString& table)
{
    XJSqlDriver* d = conn.driver();
    auto st = conn.cursor();
    const QString cur = QStringLiteral("cur_%1_00000001").arg(table);
    const QString fields = QStringLiteral("id, a, b, c, d, e");
    QElapsedTimer t;
    t.start();
    Result r;
    d->refreshQuery(cur, fields, table, QStringLiteral("1 = 1 ORDER BY id"), st.get(), conn.db());
    d->refreshFetch(1000, cur, table, st.get(), fields, QStringLiteral("1 = 1"));
    for (;;) {
        const XJRows rows = d->fetchAll(st.get(), table, QStringLiteral("1 = 1"), fields, cur);
        if (rows.isEmpty())
            break;
        r.rows += rows.size();
        if (d->useThreads()) {
            std::thread th([&] { d->refreshFetch(2000, cur, table, st.get(), fields, QStringLiteral("1 = 1")); });
            th.join();
        } else {
            d->refreshFetch(2000, cur, table, st.get(), fields, QStringLiteral("1 = 1"));
        }
    }
    r.seconds = t.nsecsElapsed() / 1e9;
    return r;
}

Result rawSqlite(const QString& path, const QString& table)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QElapsedTimer t;
    t.start();
    Result r;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("SELECT id, a, b, c, d, e FROM " + table + " WHERE 1 = 1 ORDER BY id").toUtf8().constData(),
                       -1, &st, nullptr);
    volatile qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sink += sqlite3_column_int64(st, 0);
        sink += sqlite3_column_bytes(st, 1) + (sqlite3_column_text(st, 1) ? 1 : 0);
        sink += static_cast<qint64>(sqlite3_column_double(st, 2));
        sink += sqlite3_column_int(st, 3);
        sink += sqlite3_column_bytes(st, 4) + (sqlite3_column_text(st, 4) ? 1 : 0);
        sink += sqlite3_column_int64(st, 5);
        ++r.rows;
    }
    sqlite3_finalize(st);
    r.seconds = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return r;
}

Result rawPg(const QString& host, const QString& port, const QString& user, const QString& db, const QString& table)
{
    const QByteArray h = host.toUtf8(), p = port.toUtf8(), u = user.toUtf8(), d = db.toUtf8();
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* vals[] = {h.constData(), p.constData(), u.constData(), d.constData(), nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 0);
    QElapsedTimer t;
    t.start();
    Result r;
    PQclear(PQexec(c, ("DECLARE raw_cur NO SCROLL CURSOR WITH HOLD FOR SELECT id, a, b, c, d, e FROM " + table +
                       " WHERE 1 = 1 ORDER BY id")
                          .toUtf8()
                          .constData()));
    volatile qint64 sink = 0;
    for (;;) {
        PGresult* res = PQexec(c, "FETCH 2000 FROM raw_cur");
        const int n = PQntuples(res);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 6; ++k)
                sink += PQgetlength(res, i, k) + (PQgetisnull(res, i, k) ? 0 : PQgetvalue(res, i, k)[0]);
        PQclear(res);
        r.rows += n;
        if (n == 0)
            break;
    }
    r.seconds = t.nsecsElapsed() / 1e9;
    PQfinish(c);
    return r;
}

Result rawMysql(const QString& socket, const QString& user, const QString& db, const QString& table)
{
    MYSQL* m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m, nullptr, user.toUtf8().constData(), nullptr, db.toUtf8().constData(), 0,
                            socket.toUtf8().constData(), 0))
        return Result();
    QElapsedTimer t;
    t.start();
    Result r;
    const QByteArray q = ("SELECT id, a, b, c, d, e FROM " + table + " WHERE 1 = 1 ORDER BY id").toUtf8();
    mysql_real_query(m, q.constData(), q.size());
    MYSQL_RES* res = mysql_store_result(m);
    volatile qint64 sink = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* len = mysql_fetch_lengths(res);
        for (int k = 0; k < 6; ++k)
            sink += len[k] + (row[k] ? row[k][0] : 0);
        ++r.rows;
    }
    mysql_free_result(res);
    r.seconds = t.nsecsElapsed() / 1e9;
    mysql_close(m);
    return r;
}

void benchMysql(int rows)
{
    const QString socket = qEnvironmentVariable("CORVANE_TEST_MYSQL_SOCKET"),
                  user = qEnvironmentVariable("CORVANE_TEST_MYSQL_USER");
    if (socket.isEmpty() || user.isEmpty()) {
        std::printf("MariaDB skipped: set CORVANE_TEST_MYSQL_SOCKET and CORVANE_TEST_MYSQL_USER\n");
        return;
    }
    const QString db = QStringLiteral("corvane_bench_%1").arg(QDateTime::currentMSecsSinceEpoch());
    {
        XJConnection admin(QString(), socket, QString(), user, QString(), QStringLiteral("MySQL_INNODB (EN OBRAS)"));
        if (!admin.isOpen() || !admin.execute_query(QStringLiteral("CREATE DATABASE ") + db)) {
            std::printf("no MariaDB connection: %s\n", admin.lastError().toUtf8().constData());
            return;
        }
    }
    for (const char* alias : {"MySQL_MyISAM (EN OBRAS)", "MySQL_INNODB (EN OBRAS)"}) {
        XJConnection conn(db, socket, QString(), user, QString(), QString::fromLatin1(alias));
        const QString table = QString::fromLatin1(alias).contains(QLatin1String("MyISAM")) ? QStringLiteral("tm")
                                                                                         : QStringLiteral("ti");
        conn.execute_query(QStringLiteral("CREATE TABLE %1 (id INT4 PRIMARY KEY, a VARCHAR(30), b DOUBLE, c BOOLEAN, "
                                          "d DATE, e INT4) ENGINE=%2")
                               .arg(table, table == QLatin1String("tm") ? "MyISAM" : "InnoDB"));
        conn.execute_query(QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('nombre ', seq), seq * 1.5, seq %% 2, "
                                          "'2018-12-25', seq %% 97 FROM seq_1_to_%2")
                               .arg(table)
                               .arg(rows)
                               .replace(QStringLiteral("%%"), QStringLiteral("%")));
        const Result raw = rawMysql(socket, user, db, table);
        const Result drv = viaDriver(conn, table);
        report(conn.driverName().toUtf8().constData(), drv, raw);
    }
    XJConnection admin(QString(), socket, QString(), user, QString(), QStringLiteral("MySQL_INNODB (EN OBRAS)"));
    admin.execute_query(QStringLiteral("DROP DATABASE ") + db);
}

class AcceptAll : public XJUserPrompt {
public:
    bool isLocalDesktop() const override { return false; }
    bool askYesNo(const QString&, const QString&) override { return true; }
    bool askOkNo(const QString&, const QString&) override { return true; }
    void information(const QString&, const QString& text) override { std::printf("%s\n", text.toUtf8().constData()); }
    void hideSplash() override {}
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::printf("%d rows, 6 columns (integer, text, double, bool, date, integer)\n", rows);
    const QString fill = QStringLiteral(
        "INSERT INTO t SELECT g, 'nombre ' || g, g * 1.5, %1, '2018-12-25', g %% 97 FROM %2");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite3"));
    {
        XJConnection conn(path, QString(), QString(), QString(), QString(), QString());
        conn.execute_query(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a VARCHAR(30), b FLOAT, c BOOLEAN, "
                                          "d VARCHAR(20), e INTEGER)"));
        conn.execute_query(
            QStringLiteral("INSERT INTO t WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
                           "SELECT g, 'nombre ' || g, g * 1.5, g %% 2, '2018-12-25', g %% 97 FROM s")
                .arg(rows)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
        const Result raw = rawSqlite(path, QStringLiteral("t"));
        const Result drv = viaDriver(conn, QStringLiteral("t"));
        report("HXSQLITE", drv, raw);
    }
    benchMysql(rows);

    const QString host = qEnvironmentVariable("CORVANE_TEST_PGHOST"), port = qEnvironmentVariable("CORVANE_TEST_PGPORT"),
                  user = qEnvironmentVariable("CORVANE_TEST_PGUSER");
    if (host.isEmpty() || port.isEmpty() || user.isEmpty()) {
        std::printf("PostgreSQL skipped: set CORVANE_TEST_PGHOST, CORVANE_TEST_PGPORT and CORVANE_TEST_PGUSER\n");
        return 0;
    }
    AcceptAll prompt;
    XJUserPrompt::setInstance(&prompt);
    const QString db = QStringLiteral("corvane_bench_%1").arg(QDateTime::currentMSecsSinceEpoch());
    for (const char* alias : {"PostgreSQL (PSYCOPG2)", "PostgreSQL (PG8000)"}) {
        XJConnection conn(db, host, port, user, QString(), QString::fromLatin1(alias));
        if (!conn.isOpen()) {
            std::printf("no connection: %s\n", conn.lastError().toUtf8().constData());
            return 1;
        }
        if (!conn.existsTable(QStringLiteral("t"))) {
            conn.execute_query(QStringLiteral("CREATE TABLE t (id INT4 PRIMARY KEY, a VARCHAR(30), b FLOAT8, "
                                              "c BOOLEAN, d DATE, e INT4)"));
            conn.execute_query(QString(fill)
                                   .arg(QStringLiteral("g % 2 = 0"),
                                        QStringLiteral("generate_series(1, %1) g").arg(rows))
                                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
        }
        const Result raw = rawPg(host, port, user, db, QStringLiteral("t"));
        const Result drv = viaDriver(conn, QStringLiteral("t"));
        report(conn.driverName() == QLatin1String("HXQPSQL") ? "HXQPSQL (thread)" : "HXQPSQL2 (timer)", drv, raw);
    }
    XJUserPrompt::setInstance(nullptr);
    return 0;
}
