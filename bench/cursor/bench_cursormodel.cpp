// The cursor's table model: 100,000 rows of a 6-column table through refresh and
// fetchMore to the end, against the raw client library reading the same values,
// on SQLite and (with CORVANE_TEST_PGHOST/PORT/USER) PostgreSQL, in one run.
// Prints rows/s, the ratio, and the heap the model holds for the rows (in use,
// arena and mapped blocks alike) beside the size of the same values as plain
// typed data. Times are the best of five interleaved rounds.
//   bench_cursor_model [rows]
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxmanager.h"
#include "benchtable.h"

using namespace corvane;

namespace {


// The same values as plain typed data.
struct PlainRow {
    long long id;
    std::string a;
    double b;
    bool c;
    // Julian day number, as QDate::toJulianDay gives it: 2018-12-25 becomes 2458478.
    int d;  // days
    long long e;
};

struct Result {
    long long rows = 0;
    // Zero also means that no round has been kept yet (see keep in run), and it makes rate return
    // 0 instead of dividing by zero.
    double seconds = 0;
    double rate() const { return seconds > 0 ? rows / seconds : 0; }
};

// Large blocks (the model's column arrays) are mapped apart from the arena: both count.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t plainSize(const std::vector<PlainRow>& rows) {
    // Capacity rather than size, since the vector's spare slots are memory it holds too. sizeof
    // already includes the string object and its inline buffer.
    size_t n = rows.capacity() * sizeof(PlainRow);
    // libstdc++ stores up to 15 characters inside the string object; a larger capacity means a
    // separate block of capacity plus one byte for the terminator. "nombre 100000" has 13
    // characters, so with the default row count the strings add nothing here.
    for (const PlainRow& r : rows)
        if (r.a.capacity() > 15) n += r.a.capacity() + 1;
    return n;
}

// The clock starts after the open and stops before the close, so it covers preparing, stepping and
// converting to typed values, but not the connection.
Result rawSqlite(const QString& path, std::vector<PlainRow>* out) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QElapsedTimer t;
    t.start();
    Result r;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, a, b, c, d, e FROM bench WHERE 1 = 1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        PlainRow p;
        p.id = sqlite3_column_int64(st, 0);
        // The pointer belongs to the statement and may be invalid after the next step, so the text
        // is copied into the row at once.
        p.a = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        p.b = sqlite3_column_double(st, 2);
        p.c = sqlite3_column_int(st, 3) != 0;
        // The column is read as ISO text such as 2018-12-25. Parsing it counts as raw cost,
        // because the raw side has to end with typed data too.
        p.d = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4))),
                                Qt::ISODate).toJulianDay();
        p.e = sqlite3_column_int64(st, 5);
        out->push_back(std::move(p));
        ++r.rows;
    }
    sqlite3_finalize(st);
    r.seconds = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return r;
}

Result rawPg(const QString& host, const QString& port, const QString& user, const QString& db,
             std::vector<PlainRow>* out) {
    // Named byte arrays keep the UTF-8 text alive while vals points into it; temporaries would be
    // gone before PQconnectdbParams reads them.
    const QByteArray h = host.toUtf8(), p = port.toUtf8(), u = user.toUtf8(), d = db.toUtf8();
    // keys and vals run in parallel, and the null keyword ends the list.
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* vals[] = {h.constData(), p.constData(), u.constData(), d.constData(), nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 0);
    QElapsedTimer t;
    t.start();
    Result r;
    // Each PQexec outside a transaction block is a transaction of its own, and PostgreSQL rejects
    // a plain cursor there. WITH HOLD lets the cursor survive until the FETCH calls that follow.
    PQclear(PQexec(c, "DECLARE raw_cur NO SCROLL CURSOR WITH HOLD FOR SELECT id, a, b, c, d, e FROM bench WHERE 1 = 1"));
    for (;;) {
        PGresult* res = PQexec(c, "FETCH 2000 FROM raw_cur");
        const int n = PQntuples(res);
        for (int i = 0; i < n; ++i) {
            PlainRow row;
            row.id = std::atoll(PQgetvalue(res, i, 0));
            row.a = PQgetvalue(res, i, 1);
            row.b = std::atof(PQgetvalue(res, i, 2));
            // The text format of libpq gives a boolean as t or f.
            row.c = PQgetvalue(res, i, 3)[0] == 't';
            row.d = QDate::fromString(QString::fromLatin1(PQgetvalue(res, i, 4)), Qt::ISODate).toJulianDay();
            row.e = std::atoll(PQgetvalue(res, i, 5));
            out->push_back(std::move(row));
        }
        PQclear(res);
        r.rows += n;
        // The end is known by a block without rows, so 100,000 rows take 51 fetches: 50 full ones
        // and an empty one.
        if (n == 0) break;
    }
    r.seconds = t.nsecsElapsed() / 1e9;
    // Ending the session drops the held cursor as well, so the next round can declare the same
    // name on its own connection.
    PQfinish(c);
    return r;
}

// The driver's fetch protocol alone, as the model drives it (for the breakdown).
Result viaDriver(XJConnection& conn) {
    XJSqlDriver* d = conn.driver();
    auto st = conn.cursor();
    const QString cur = QStringLiteral("cur_bench_driver"), fields = QStringLiteral("id, a, b, c, d, e"),
                  where = QStringLiteral("1 = 1");
    QElapsedTimer t;
    t.start();
    Result r;
    d->refreshQuery(cur, fields, QStringLiteral("bench"), where, st.get(), conn.db());
    // The protocol needs a refreshFetch ahead of each fetchAll. The first asks for 1000 rows and
    // those in the loop for 2000; an empty result ends the loop.
    d->refreshFetch(1000, cur, QStringLiteral("bench"), st.get(), fields, where);
    for (;;) {
        const XJRows rows = d->fetchAll(st.get(), QStringLiteral("bench"), where, fields, cur);
        if (rows.isEmpty()) break;
        r.rows += rows.size();
        d->refreshFetch(2000, cur, QStringLiteral("bench"), st.get(), fields, where);
    }
    r.seconds = t.nsecsElapsed() / 1e9;
    return r;
}

// Each round times the raw read and then the model, so a slow spell of the machine tends to touch
// both sides. The driver protocol is timed once, after the rounds.
void run(const char* what, XJConnection& conn, const std::function<Result(std::vector<PlainRow>*)>& raw) {
    Result r, m;
    size_t plainBytes = 0, held = 0, indexed = 0;
    // Keeps the faster result together with its row count; a best of zero seconds is the untouched
    // start value and is replaced by the first round.
    auto keep = [](Result& best, const Result& x) {
        if (best.seconds == 0 || x.seconds < best.seconds) best = x;
    };
    for (int round = 0; round < 5; ++round) {
        {
            // The inner block frees the raw rows before the baseline is read; otherwise their
            // bytes would be counted in before and lower the model's figure.
            std::vector<PlainRow> plain;
            keep(r, raw(&plain));
            plainBytes = plainSize(plain);
        }
        malloc_trim(0);
        const size_t before = heapInUse();
        // Created after the baseline, so whatever the cursor itself allocates counts in held along
        // with the rows.
        HXSqlCursor cur(QStringLiteral("bench"), true, &conn);
        QElapsedTimer t;
        t.start();
        cur.select(QString());
        cur.model()->fetchToEnd();
        Result x;
        x.seconds = t.nsecsElapsed() / 1e9;
        x.rows = cur.model()->rowCount();
        keep(m, x);
        held = heapInUse() - before;
        // The key index is built on the first lookup; its size is shown apart.
        cur.model()->findPKRow({x.rows});
        // Taken from the same baseline, so it includes held; the index alone is indexed - held.
        // Unlike the times, the sizes printed are those of the last round.
        indexed = heapInUse() - before;
        if (round == 0 && qEnvironmentVariableIsSet("CORVANE_BENCH_LOG"))
            for (const char* f : {"id", "a", "b", "c", "d", "e"})
                std::printf("%s: %s\n", f, cur.model()->value(0, QString::fromLatin1(f)).typeName());
    }
    // Ratios are model over raw: 0.30 s against 0.10 s prints 3.00, meaning the model took three
    // times as long.
    std::printf("%-18s model %9.0f rows/s (%lld rows, %.3f s)  raw %9.0f rows/s (%.3f s)  time ratio %.2f\n", what,
                m.rate(), m.rows, m.seconds, r.rate(), r.seconds, r.seconds > 0 ? m.seconds / r.seconds : 0.0);
    const Result drv = viaDriver(conn);
    std::printf("%-18s driver protocol alone %.3f s (%.2f of raw)\n", what, drv.seconds,
                r.seconds > 0 ? drv.seconds / r.seconds : 0.0);
    std::printf("%-18s model holds %.1f MB for the rows; plain typed data %.1f MB; memory ratio %.2f\n", what,
                held / 1048576.0, plainBytes / 1048576.0, plainBytes ? double(held) / plainBytes : 0.0);
    std::printf("%-18s with its key index (after a lookup) %.1f MB; ratio %.2f\n", what, indexed / 1048576.0,
                plainBytes ? double(indexed) / plainBytes : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setStderrLogging(qEnvironmentVariableIsSet("CORVANE_BENCH_LOG"));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // An empty database name marks the SQLite run. Both raw readers open a connection of their own
    // from the place's fields instead of sharing conn.
    bench::onEveryEngine(rows, "corvane_bench_cursor", [](const char* what, XJConnection& conn, const bench::BenchPlace& at) {
        if (at.database.isEmpty())
            run(what, conn, [&](std::vector<PlainRow>* out) { return rawSqlite(at.sqlitePath, out); });
        else
            run(what, conn, [&](std::vector<PlainRow>* out) { return rawPg(at.host, at.port, at.user, at.database, out); });
    });
    return 0;
}
