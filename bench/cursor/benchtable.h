// The six-column table the cursor benchmarks fill: its definition, served to the
// metadata manager as the module file "bench.mtd".
#pragma once

#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <optional>

namespace bench {

// A column changed here has to change in the INSERT of onEveryEngine and in the benchmarks' SELECT
// lists too, since those name the columns literally.
inline const char* const kBenchTable = R"(<!DOCTYPE TMD><TMD><name>bench</name><alias>Bench</alias>
<field><name>id</name><alias>Id</alias><null>false</null><pk>true</pk><type>uint</type></field>
<field><name>a</name><alias>A</alias><pk>false</pk><type>string</type><length>30</length></field>
<field><name>b</name><alias>B</alias><pk>false</pk><type>double</type><partD>2</partD></field>
<field><name>c</name><alias>C</alias><pk>false</pk><type>bool</type></field>
<field><name>d</name><alias>D</alias><pk>false</pk><type>date</type></field>
<field><name>e</name><alias>E</alias><pk>false</pk><type>uint</type></field>
</TMD>)";

// Answers from memory: bench.mtd gets the text above, and another name gets an empty optional.
class BenchFiles : public corvane::HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (name == QLatin1String("bench.mtd")) return QString::fromUtf8(kBenchTable);
        return std::nullopt;
    }
};

// Where a run's table lives: the SQLite file, or the PostgreSQL server and database.
struct BenchPlace {
    // The server fields and database are still empty during the SQLite run, so a callback can tell
    // the engines apart by database.isEmpty().
    QString sqlitePath, host, port, user, database;
};

// Serves the table's definition to the metadata manager, fills the table with rows
// on SQLite and, when CORVANE_TEST_PGHOST, _PGPORT and _PGUSER name a server, on a
// database of its own there (dropped at the end), and calls run for SQLite and for
// each PostgreSQL driver ("PostgreSQL thread"/"timer").
inline void onEveryEngine(int rows, const char* dbPrefix,
                          const std::function<void(const char*, corvane::XJConnection&, const BenchPlace&)>& run) {
    using corvane::HXManager;
    using corvane::XJConnection;
    std::printf("%d rows, 6 columns (int key, text, double, bool, date, int)\n", rows);
    // Static because the provider hands out its address and may be called after this function
    // returns. It also lets the lambda use it without a capture.
    static BenchFiles files;
    HXManager::registerFactory();
    HXManager::setModuleFilesProvider([](XJConnection*) -> corvane::HXModuleFiles* { return &files; });
    // %1 takes the boolean expression, %2 the row source and %3 the date literal, as the engines
    // write these differently. The % in "g % 97" is followed by a space, so arg does not take it
    // for a marker. Row g = 100 gets 'nombre 100', b = 150 and e = 3.
    const QString fill = QStringLiteral("INSERT INTO bench (id, a, b, c, d, e) SELECT g, 'nombre ' || g, g * 1.5, %1, "
                                        "%3, g % 97 FROM %2");
    QTemporaryDir dir;
    BenchPlace place;
    place.sqlitePath = dir.filePath(QStringLiteral("bench.sqlite3"));
    {
        XJConnection conn(place.sqlitePath, QString(), QString(), QString(), QString(), QStringLiteral("SQLite3"));
        qobject_cast<HXManager*>(conn.manager())->createTable(QStringLiteral("bench"));
        // The recursive query counts from 1 to rows without needing a series function. With rows =
        // 3, 1 is the seed, 2 and 3 follow, and 3 < 3 ends it. The inner arg fills its own %1
        // before the text goes into fill.
        conn.execute_query(fill.arg(QStringLiteral("g % 2"),
                                    QStringLiteral("(WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s "
                                                   "WHERE g < %1) SELECT g FROM s)").arg(rows),
                                    QStringLiteral("'2018-12-25'")));
        run("SQLite", conn, place);
    }
    place.host = qEnvironmentVariable("CORVANE_TEST_PGHOST");
    place.port = qEnvironmentVariable("CORVANE_TEST_PGPORT");
    place.user = qEnvironmentVariable("CORVANE_TEST_PGUSER");
    if (place.host.isEmpty()) {
        std::printf("PostgreSQL skipped: set CORVANE_TEST_PGHOST, CORVANE_TEST_PGPORT and CORVANE_TEST_PGUSER\n");
        return;
    }
    // The time in the name keeps runs apart. The name goes unquoted into CREATE and DROP DATABASE,
    // so dbPrefix must be a plain lower-case identifier.
    place.database = QStringLiteral("%1_%2").arg(QString::fromLatin1(dbPrefix)).arg(QDateTime::currentMSecsSinceEpoch());
    {
        XJConnection admin(QStringLiteral("postgres"), place.host, place.port, place.user, QString(),
                           QStringLiteral("PostgreSQL (PSYCOPG2)"));
        admin.execute_query(QStringLiteral("CREATE DATABASE ") + place.database);
    }
    for (const char* alias : {"PostgreSQL (PSYCOPG2)", "PostgreSQL (PG8000)"}) {
        XJConnection conn(place.database, place.host, place.port, place.user, QString(), QString::fromLatin1(alias));
        auto* mgr = qobject_cast<HXManager*>(conn.manager());
        // Both aliases connect to the same database, so the second pass finds the table and reuses
        // the rows the first one filled.
        if (!mgr->existsTable(QStringLiteral("bench"))) {
            mgr->createTable(QStringLiteral("bench"));
            // PostgreSQL wants a real boolean and a date here, where SQLite takes the integer g %
            // 2 and plain text.
            if (!conn.execute_query(fill.arg(QStringLiteral("g % 2 = 0"), QStringLiteral("generate_series(1, %1) g").arg(rows),
                                             QStringLiteral("DATE '2018-12-25'"))))
                std::printf("fill failed: %s\n", conn.lastError().toUtf8().constData());
        }
        // The label follows the driver name the connection reports, not the alias it was opened
        // with.
        run(conn.driverName() == QLatin1String("HXQPSQL") ? "PostgreSQL thread" : "PostgreSQL timer", conn, place);
    }
    // PostgreSQL refuses to drop a database that has sessions open, so this waits until the loop's
    // connections have gone out of scope, and it connects to the postgres database instead.
    XJConnection admin(QStringLiteral("postgres"), place.host, place.port, place.user, QString(),
                       QStringLiteral("PostgreSQL (PSYCOPG2)"));
    admin.execute_query(QStringLiteral("DROP DATABASE IF EXISTS ") + place.database);
}

}  // namespace bench
