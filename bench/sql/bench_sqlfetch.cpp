// Fetch throughput: 200,000 rows of a 6-column table, three ways per engine in the
// same run: the raw client reading only pointers and lengths, the raw client
// decoding every cell into native typed values (64-bit integer, double, bool,
// UTF-8 text into QString, date) kept for every row, and the driver's fetch protocol;
// for SQLite also the raw typed decode kept in the driver interface's row vectors.
// Each figure is the best of seven interleaved rounds.
//   bench_sql_fetch [rows]   (PostgreSQL when CORVANE_TEST_PGHOST/PORT/USER are set,
//   MariaDB when CORVANE_TEST_MYSQL_SOCKET/USER are set; the benchmark databases are
//   dropped at the end)
#include "core/logging.h"
#include "sql/xjconnection.h"
#include "sql/xjuserprompt.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace corvane;

namespace {

struct Result {
    // Rows read in one run, not a total over the rounds.
    qint64 rows = 0;
    double seconds = 0;
    int handoffs = 0;  // blocks fetched on a worker thread
    // A run without a measured time gives 0 instead of a division by zero.
    double rate() const { return seconds > 0 ? rows / seconds : 0; }
};

// Each way's best of seven rounds, the three ways taking turns within a round, so
// no way pays alone for a cold cache, a growing heap or a busy machine.
struct Ways {
    // The names fit the usual three ways, but bestOf only fills the slots in argument order; the
    // second SQLite comparison in main puts other loops into the first two.
    Result pointers, typed, driver;
};

Ways bestOf(const std::function<Result()>& pointers, const std::function<Result()>& typed,
            const std::function<Result()>& driver)
{
    Ways b;
    // Zero seconds marks an empty slot, so the first run is taken as it is. After that only a
    // shorter time replaces it: 0.30, 0.25 and 0.28 s leave 0.25. The whole Result is copied, so
    // rows and hand-offs belong to the run that was kept.
    auto keep = [](Result& best, const Result& r) {
        if (best.seconds == 0 || r.seconds < best.seconds)
            best = r;
    };
    for (int round = 0; round < 7; ++round) {
        keep(b.pointers, pointers());
        keep(b.typed, typed());
        keep(b.driver, driver());
    }
    return b;
}

// One row decoded into native values.
struct TypedRow {
    qint64 id = 0;
    QString a;
    double b = 0;
    bool c = false;
    QDate d;
    qint64 e = 0;
};

// The last figure divides times, not rates, so above 1 is slower than the baseline: 0.30 s against
// 0.20 s prints 1.50x. The baseline is whatever is passed as typed, and a baseline of zero seconds
// prints 0.00x.
void report(const char* engine, const char* way, const Result& r, const Result& typed)
{
    std::printf("%-18s %-26s %10.0f rows/s (%lld rows, %.3f s)   %.2fx the typed decode\n", engine, way, r.rate(),
                static_cast<long long>(r.rows), r.seconds, typed.seconds > 0 ? r.seconds / typed.seconds : 0.0);
}

// The time the driver's worker hand-offs take alone: as many empty workers started and waited for.
double handoffSeconds(int count)
{
    double best = 0;
    // Best of seven, as for the fetch figures, so that the two can be subtracted from each other.
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        // Each worker is waited for before the next starts, just as viaDriver does it. The async
        // policy forces a separate thread; the default policy could run the empty function on the
        // calling one and measure nothing.
        for (int i = 0; i < count; ++i)
            std::async(std::launch::async, [] {}).wait();
        const double s = t.nsecsElapsed() / 1e9;
        if (round == 0 || s < best)
            best = s;
    }
    return best;
}

// Prints the three ways against the typed decode. Drivers that fetched on workers get one more
// line with the thread cost taken out, which shows how much of the gap is decoding and how much is
// starting threads.
void reportAll(const char* engine, const Result& pointers, const Result& typed, const Result& driver)
{
    report(engine, "raw client, pointers", pointers, typed);
    report(engine, "raw client, typed decode", typed, typed);
    report(engine, "driver", driver, typed);
    if (driver.handoffs > 0) {
        // With 0.50 s for the driver, 0.02 s of hand-offs and 0.40 s for the typed decode, the
        // line shows 0.48 / 0.40 = 1.20x.
        const double h = handoffSeconds(driver.handoffs);
        std::printf("%-18s %-26s %d worker hand-offs take %.3f s alone; the driver without them %.2fx the typed "
                    "decode\n",
                    engine, "", driver.handoffs, h, typed.seconds > 0 ? (driver.seconds - h) / typed.seconds : 0.0);
    }
}

// Parses exactly len characters, with no terminator needed and no regard to the locale. The value
// starts at zero and from_chars leaves it alone when nothing matches, so an empty cell reads as 0.
template <typename T>
T number(const char* p, int len)
{
    T v{};
    std::from_chars(p, p + len, v);
    return v;
}

// "yyyy-MM-dd"
QDate isoDate(const char* p, int len)
{
    // Too short a text, such as an empty cell, gives a null date and is not read past its end.
    if (len < 10)
        return QDate();
    // Year, month and day sit at offsets 0, 5 and 8: "2018-12-25" gives 2018, 12 and 25. The
    // separators are not checked, and text after the tenth character is ignored.
    return QDate(number<int>(p, 4), number<int>(p + 5, 2), number<int>(p + 8, 2));
}

// The table model's side of the protocol: refreshQuery, refreshFetch 1000, then
// fetchAll, with refreshFetch 2000 between calls (on a thread for thread drivers).
Result viaDriver(XJConnection& conn, const QString& table)
{
    XJSqlDriver* d = conn.driver();
    // The cursor is obtained before the clock starts, so only the query and its blocks are
    // measured.
    auto st = conn.cursor();
    const QString cur = QStringLiteral("cur_%1_00000001").arg(table);
    const QString fields = QStringLiteral("id, a, b, c, d, e");
    QElapsedTimer t;
    t.start();
    Result r;
    std::vector<XJRows> kept;  // the blocks as handed out: no row copied again
    // The calls alternate from here: refreshQuery opens the query under the cursor name,
    // refreshFetch asks for a block and fetchAll hands it out. Each later refreshFetch prepares
    // the block that the next turn of the loop takes.
    d->refreshQuery(cur, fields, table, QStringLiteral("1 = 1 ORDER BY id"), st.get(), conn.db());
    d->refreshFetch(1000, cur, table, st.get(), fields, QStringLiteral("1 = 1"));
    // An empty block is the only way out of the loop.
    for (;;) {
        XJRows rows = d->fetchAll(st.get(), table, QStringLiteral("1 = 1"), fields, cur);
        if (rows.isEmpty())
            break;
        // Counted before the move below, which leaves rows without its content.
        r.rows += rows.size();
        kept.push_back(std::move(rows));  // every row kept, as the typed loops keep theirs
        // The wait means the worker and this thread never use the cursor at the same time, and
        // that the locals captured by reference outlive the worker. Nothing is gained in parallel
        // here; the cost of the hand-off is part of the figure.
        if (d->useThreads()) {
            // On a worker started per block, as the table model's background fetch runs.
            std::async(std::launch::async, [&] {
                d->refreshFetch(2000, cur, table, st.get(), fields, QStringLiteral("1 = 1"));
            }).wait();
            ++r.handoffs;
        } else {
            d->refreshFetch(2000, cur, table, st.get(), fields, QStringLiteral("1 = 1"));
        }
    }
    // The clock is read while the kept blocks are still alive, so freeing them is not counted. The
    // raw loops do the same with their rows.
    r.seconds = t.nsecsElapsed() / 1e9;
    return r;
}

// The raw loops address columns by position, 0 to 5, so this order must match their decoding.
// SQLite and PostgreSQL share the text; rawMysql builds its own because its table name varies.
const char* const kSelect = "SELECT id, a, b, c, d, e FROM t WHERE 1 = 1 ORDER BY id";

// How the raw SQLite loop keeps what it reads: pointers and lengths only, typed
// values, or typed values in the driver interface's row vectors (one per row: the
// cost of that row form alone).
enum class Raw { Pointers, Typed, IntoRows };

Result rawSqlite(const QString& path, Raw way)
{
    sqlite3* db = nullptr;
    // A separate read-only connection, so the driver's own connection is not involved. NOMUTEX
    // drops SQLite's per-connection locking, which suits a handle used by a single thread. Opening
    // comes before the clock, preparing the statement after it.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    QElapsedTimer t;
    t.start();
    Result r;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    // Being volatile, the sum has to be written, which keeps the compiler from dropping the reads
    // when nothing else uses the values.
    volatile qint64 sink = 0;
    std::vector<TypedRow> rows;
    XJRows kept;
    auto text = [st](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    // SQLite has no date type and the table declares d as VARCHAR, so the date is parsed from
    // text, as the other raw clients do.
    auto date = [st](int i) {
        return isoDate(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (way == Raw::Typed) {
            TypedRow row;
            row.id = sqlite3_column_int64(st, 0);
            row.a = text(1);
            row.b = sqlite3_column_double(st, 2);
            row.c = sqlite3_column_int(st, 3) != 0;
            row.d = date(4);
            row.e = sqlite3_column_int64(st, 5);
            rows.push_back(std::move(row));
        } else if (way == Raw::IntoRows) {
            // Sized for the six columns up front, so the cells are assigned in place and the row
            // does not grow while it is filled.
            XJRow row(6);
            QVariant* out = row.data();
            // GCC takes the vector for its shared empty header here and warns of writes past it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
            out[0] = sqlite3_column_int64(st, 0);
            out[1] = text(1);
            out[2] = sqlite3_column_double(st, 2);
            out[3] = sqlite3_column_int(st, 3) != 0;
            out[4] = date(4);
            out[5] = sqlite3_column_int64(st, 5);
#pragma GCC diagnostic pop
            // The finished row goes into kept, so this way holds the whole table in memory just as
            // the typed way does.
            takeRow(kept, row);
        } else {
            sink += sqlite3_column_int64(st, 0);
            // Text is only located: its length is added, and the pointer is tested but not
            // followed, so no characters are copied or converted.
            sink += sqlite3_column_bytes(st, 1) + (sqlite3_column_text(st, 1) ? 1 : 0);
            sink += static_cast<qint64>(sqlite3_column_double(st, 2));
            sink += sqlite3_column_int(st, 3);
            sink += sqlite3_column_bytes(st, 4) + (sqlite3_column_text(st, 4) ? 1 : 0);
            sink += sqlite3_column_int64(st, 5);
        }
        ++r.rows;
    }
    // Finalizing counts as part of the query and is timed; closing is not. The order is fixed,
    // since sqlite3_close refuses a connection that still has an open statement.
    sqlite3_finalize(st);
    r.seconds = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return r;
}

PGconn* rawConnection(const QString& host, const QString& port, const QString& user, const QString& db)
{
    // The byte arrays are named locals because vals keeps bare pointers into them until the
    // connect call returns.
    const QByteArray h = host.toUtf8(), p = port.toUtf8(), u = user.toUtf8(), d = db.toUtf8();
    // Names and values are parallel lists, each ended by a null pointer. The caller gets the
    // connection and ends it with PQfinish.
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* vals[] = {h.constData(), p.constData(), u.constData(), d.constData(), nullptr};
    return PQconnectdbParams(keys, vals, 0);
}

Result rawPg(PGconn* c, bool typed)
{
    QElapsedTimer t;
    t.start();
    Result r;
    // WITH HOLD lets the cursor outlive the statement that declares it. Without an explicit
    // transaction each PQexec is one of its own, and a plain cursor would not be there for the
    // first FETCH.
    PQclear(PQexec(c, (QByteArray("DECLARE raw_cur NO SCROLL CURSOR WITH HOLD FOR ") + kSelect).constData()));
    volatile qint64 sink = 0;
    std::vector<TypedRow> rows;
    for (;;) {
        // Blocks of 2000, the size viaDriver asks for after its first block. 200,000 rows take 100
        // full fetches and one empty one that ends the loop.
        PGresult* res = PQexec(c, "FETCH 2000 FROM raw_cur");
        const int n = PQntuples(res);
        for (int i = 0; i < n; ++i) {
            if (typed) {
                TypedRow row;
                row.id = number<qint64>(PQgetvalue(res, i, 0), PQgetlength(res, i, 0));
                row.a = QString::fromUtf8(PQgetvalue(res, i, 1), PQgetlength(res, i, 1));
                row.b = number<double>(PQgetvalue(res, i, 2), PQgetlength(res, i, 2));
                // Results come in text format, where a boolean is the letter t or f.
                row.c = PQgetvalue(res, i, 3)[0] == 't';
                row.d = isoDate(PQgetvalue(res, i, 4), PQgetlength(res, i, 4));
                row.e = number<qint64>(PQgetvalue(res, i, 5), PQgetlength(res, i, 5));
                rows.push_back(std::move(row));
            } else {
                // A null cell adds only its length, which is 0; for the others the first byte is
                // read as well, so the value is really touched.
                for (int k = 0; k < 6; ++k)
                    sink += PQgetlength(res, i, k) + (PQgetisnull(res, i, k) ? 0 : PQgetvalue(res, i, k)[0]);
            }
        }
        // The cell pointers belong to the result, so it is cleared only after its rows are
        // decoded, and before the loop may end, so the last, empty one is freed too.
        PQclear(res);
        r.rows += n;
        if (n == 0)
            break;
    }
    // The cursor name is the same in every round on the same connection, so it must be closed
    // before the next round can declare it again.
    PQclear(PQexec(c, "CLOSE raw_cur"));
    r.seconds = t.nsecsElapsed() / 1e9;
    return r;
}

// Answers yes to each question and prints messages to the console, so a run never waits for a
// person. It is installed for the PostgreSQL part only.
class AcceptAll : public XJUserPrompt {
public:
    bool isLocalDesktop() const override { return false; }
    bool askYesNo(const QString&, const QString&) override { return true; }
    bool askOkNo(const QString&, const QString&) override { return true; }
    void information(const QString&, const QString& text) override { std::printf("%s\n", text.toUtf8().constData()); }
    void hideSplash() override {}
};

// The raw MariaDB client: every row of the table, pointers only or typed.
Result rawMysql(const QString& socket, const QString& user, const QString& db, const QString& table, bool typed)
{
    MYSQL* m = mysql_init(nullptr);
    // Set before connecting, since the character set is agreed on then; the text must arrive as
    // UTF-8 for fromUtf8 below.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // No host and port 0: the server is reached through the socket. A failed connection gives an
    // empty Result with zero rows and zero seconds.
    if (!mysql_real_connect(m, nullptr, user.toUtf8().constData(), nullptr, db.toUtf8().constData(), 0,
                            socket.toUtf8().constData(), 0)) {
        mysql_close(m);
        return Result();
    }
    QElapsedTimer t;
    t.start();
    Result r;
    const QByteArray q = ("SELECT id, a, b, c, d, e FROM " + table + " WHERE 1 = 1 ORDER BY id").toUtf8();
    mysql_real_query(m, q.constData(), q.size());
    // The whole result is brought into client memory here, so the loop below walks local rows and
    // does not wait for the server, unlike the PostgreSQL loop with its blocks.
    MYSQL_RES* res = mysql_store_result(m);
    volatile qint64 sink = 0;
    std::vector<TypedRow> kept;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        // The lengths hold for the current row only and are asked for again after each fetch. A
        // null cell has a null pointer and length 0.
        const unsigned long* len = mysql_fetch_lengths(res);
        if (typed) {
            TypedRow tr;
            tr.id = number<qint64>(row[0], int(len[0]));
            tr.a = QString::fromUtf8(row[1], int(len[1]));
            tr.b = number<double>(row[2], int(len[2]));
            // The length is tested first, so a null cell counts as false without its pointer being
            // followed. BOOLEAN is a small integer here and arrives as the text 0 or 1.
            tr.c = len[3] && row[3][0] == '1';
            tr.d = isoDate(row[4], int(len[4]));
            tr.e = number<qint64>(row[5], int(len[5]));
            kept.push_back(std::move(tr));
        } else {
            for (int k = 0; k < 6; ++k)
                sink += len[k] + (row[k] ? row[k][0] : 0);
        }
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
    // Unset variables skip only this part; main goes on to PostgreSQL.
    if (socket.isEmpty() || user.isEmpty()) {
        std::printf("MariaDB skipped: set CORVANE_TEST_MYSQL_SOCKET and CORVANE_TEST_MYSQL_USER\n");
        return;
    }
    // The time in milliseconds makes the name new for each run, so the final DROP removes a
    // database made here.
    const QString db = QStringLiteral("corvane_bench_%1").arg(QDateTime::currentMSecsSinceEpoch());
    {
        // The block closes this connection once the database exists; the loop then opens one per
        // engine on the new database. The socket goes where the PostgreSQL part passes its host.
        XJConnection admin(QString(), socket, QString(), user, QString(), QStringLiteral("MySQL_INNODB (EN OBRAS)"));
        if (!admin.isOpen() || !admin.execute_query(QStringLiteral("CREATE DATABASE ") + db)) {
            std::printf("no MariaDB connection: %s\n", admin.lastError().toUtf8().constData());
            return;
        }
    }
    for (const char* alias : {"MySQL_MyISAM (EN OBRAS)", "MySQL_INNODB (EN OBRAS)"}) {
        XJConnection conn(db, socket, QString(), user, QString(), QString::fromLatin1(alias));
        // Both engines fill tables in the same database, so each needs its own table name.
        const QString table = QString::fromLatin1(alias).contains(QLatin1String("MyISAM")) ? QStringLiteral("tm")
                                                                                         : QStringLiteral("ti");
        conn.execute_query(QStringLiteral("CREATE TABLE %1 (id INT4 PRIMARY KEY, a VARCHAR(30), b DOUBLE, c BOOLEAN, "
                                          "d DATE, e INT4) ENGINE=%2")
                               .arg(table, table == QLatin1String("tm") ? "MyISAM" : "InnoDB"));
        // seq_1_to_N is a virtual table of MariaDB's Sequence engine, which saves inserting row by
        // row. Row 100 holds 'nombre 100', 150, 0 and 3, as 100 % 97 is 3. The percent signs are
        // doubled while arg fills the numbered places and made single afterwards.
        conn.execute_query(QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('nombre ', seq), seq * 1.5, seq %% 2, "
                                          "'2018-12-25', seq %% 97 FROM seq_1_to_%2")
                               .arg(table)
                               .arg(rows)
                               .replace(QStringLiteral("%%"), QStringLiteral("%")));
        // The raw runs open their own connection each time, before their clock starts; the driver
        // runs all use conn.
        const Ways w = bestOf([&] { return rawMysql(socket, user, db, table, false); },
                              [&] { return rawMysql(socket, user, db, table, true); },
                              [&] { return viaDriver(conn, table); });
        reportAll(conn.driverName().toUtf8().constData(), w.pointers, w.typed, w.driver);
    }
    XJConnection admin(QString(), socket, QString(), user, QString(), QStringLiteral("MySQL_INNODB (EN OBRAS)"));
    admin.execute_query(QStringLiteral("DROP DATABASE ") + db);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::printf("%d rows, 6 columns (integer, text, double, bool, date, integer)\n", rows);
    // Used for PostgreSQL only. The first place takes the boolean expression and the second the
    // source of g; doubled percent signs are made single once both are filled.
    const QString fill = QStringLiteral(
        "INSERT INTO t SELECT g, 'nombre ' || g, g * 1.5, %1, '2018-12-25', g %% 97 FROM %2");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite3"));
    {
        // The block ends the connection before the temporary directory, which is declared outside
        // it, removes the file.
        XJConnection conn(path, QString(), QString(), QString(), QString(), QString());
        conn.execute_query(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a VARCHAR(30), b FLOAT, c BOOLEAN, "
                                          "d VARCHAR(20), e INTEGER)"));
        // The recursive part counts from 1 up to the requested number. The 1 comes out before the
        // limit is tested, so even a request for 0 rows stores one.
        conn.execute_query(
            QStringLiteral("INSERT INTO t WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
                           "SELECT g, 'nombre ' || g, g * 1.5, g %% 2, '2018-12-25', g %% 97 FROM s")
                .arg(rows)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
        const Ways w = bestOf([&] { return rawSqlite(path, Raw::Pointers); }, [&] { return rawSqlite(path, Raw::Typed); },
                              [&] { return viaDriver(conn, QStringLiteral("t")); });
        reportAll("HXSQLITE", w.pointers, w.typed, w.driver);
        // The typed decode again, against the same decode kept in row vectors.
        const Ways v = bestOf([&] { return rawSqlite(path, Raw::Typed); },
                              [&] { return rawSqlite(path, Raw::IntoRows); },
                              [&] { return viaDriver(conn, QStringLiteral("t")); });
        report("HXSQLITE", "raw client, into rows", v.typed, v.pointers);
        report("HXSQLITE", "driver", v.driver, v.pointers);
    }
    // Runs before the PostgreSQL settings are read, because main returns early when those are not
    // set.
    benchMysql(rows);

    const QString host = qEnvironmentVariable("CORVANE_TEST_PGHOST"), port = qEnvironmentVariable("CORVANE_TEST_PGPORT"),
                  user = qEnvironmentVariable("CORVANE_TEST_PGUSER");
    if (host.isEmpty() || port.isEmpty() || user.isEmpty()) {
        std::printf("PostgreSQL skipped: set CORVANE_TEST_PGHOST, CORVANE_TEST_PGPORT and CORVANE_TEST_PGUSER\n");
        return 0;
    }
    AcceptAll prompt;
    // Installed before the first PostgreSQL connection is opened, so questions raised while
    // connecting are already answered.
    XJUserPrompt::setInstance(&prompt);
    const QString db = QStringLiteral("corvane_bench_%1").arg(QDateTime::currentMSecsSinceEpoch());
    for (const char* alias : {"PostgreSQL (PSYCOPG2)", "PostgreSQL (PG8000)"}) {
        XJConnection conn(db, host, port, user, QString(), QString::fromLatin1(alias));
        if (!conn.isOpen()) {
            std::printf("no connection: %s\n", conn.lastError().toUtf8().constData());
            return 1;
        }
        // Both aliases use the same database, so the table is made and filled in the first turn
        // and found ready in the second.
        if (!conn.existsTable(QStringLiteral("t"))) {
            conn.execute_query(QStringLiteral("CREATE TABLE t (id INT4 PRIMARY KEY, a VARCHAR(30), b FLOAT8, "
                                              "c BOOLEAN, d DATE, e INT4)"));
            // The boolean column needs a real boolean here, so g % 2 = 0 is stored: even ids are
            // true, whereas the SQLite and MariaDB tables store the remainder and have true for
            // odd ones.
            conn.execute_query(QString(fill)
                                   .arg(QStringLiteral("g % 2 = 0"),
                                        QStringLiteral("generate_series(1, %1) g").arg(rows))
                                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
        }
        // One raw connection serves all fourteen raw runs of this turn, and the time to connect is
        // not in any of them.
        PGconn* raw = rawConnection(host, port, user, db);
        const Ways w = bestOf([&] { return rawPg(raw, false); }, [&] { return rawPg(raw, true); },
                              [&] { return viaDriver(conn, QStringLiteral("t")); });
        PQfinish(raw);
        reportAll(conn.driverName() == QLatin1String("HXQPSQL") ? "HXQPSQL (thread)" : "HXQPSQL2 (timer)", w.pointers,
                  w.typed, w.driver);
    }
    // The benchmark leaves no database behind.
    {
        // A database cannot be dropped from a connection to itself, so this one goes to postgres.
        // FORCE ends sessions that are still open on the benchmark database.
        XJConnection admin(QStringLiteral("postgres"), host, port, user, QString(), QStringLiteral("PostgreSQL (PG8000)"));
        if (!admin.execute_query(QStringLiteral("DROP DATABASE IF EXISTS ") + db + QStringLiteral(" WITH (FORCE)")))
            std::printf("could not drop %s\n", db.toUtf8().constData());
    }
    // The prompt is a local of main, so the registered pointer is withdrawn before the object goes
    // away.
    XJUserPrompt::setInstance(nullptr);
    return 0;
}
