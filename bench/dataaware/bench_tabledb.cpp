// The table widget over a 6-column table of 100,000 rows (offscreen): the time from
// a refresh to the first screen of rows painted, the time to scroll to the last
// row, and the resident memory the widget adds, on SQLite and (with
// CORVANE_TEST_PGHOST/PORT/USER) PostgreSQL. Goal: the first screen in under 100 ms.
//   QT_QPA_PLATFORM=offscreen bench_tabledb [rows]
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb.h"
#include "metadata/hxmanager.h"
#include "cursor/benchtable.h"

using namespace corvane;

namespace bench {
// Stands for the master form the widget binds to.
class HXFormDB : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* cursor READ cursorObject)
public:
    explicit HXFormDB(HXSqlCursor* c) : cursor_(c) {}
    QObject* cursorObject() const { return cursor_; }
    HXSqlCursor* cursor_;
};
}  // namespace bench

namespace {

using Files = bench::BenchFiles;

double residentMB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * sysconf(_SC_PAGESIZE) / 1048576.0 : 0;
}

double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void run(const char* what, XJConnection& conn) {
    HXSqlCursor::setDefaultConnection(&conn);
    const double before = residentMB();
    auto* cursor = new HXSqlCursor(QStringLiteral("bench"), true, &conn);
    bench::HXFormDB form(cursor);
    cursor->setParent(&form);
    form.resize(900, 600);
    auto* w = new HXTableDB(&form);
    w->resize(900, 600);
    QElapsedTimer t;
    t.start();
    form.show();  // loads the widget: binding, first refresh
    HXDataTable* grid = w->tableRecords();
    grid->viewport()->repaint();
    const double firstShow = ms(t);
    t.restart();
    w->refresh(false, true);
    grid->viewport()->repaint();
    const double refreshed = ms(t);
    t.restart();
    cursor->model()->refresh();
    const double modelAlone = ms(t);
    t.restart();
    XJCursorTableModel* model = cursor->model();
    model->fetchToEnd();
    while (model->canFetchMore()) {
        model->fetchMore(QModelIndex());
        QCoreApplication::processEvents();
    }
    grid->scrollToBottom();
    grid->viewport()->repaint();
    const double toLast = ms(t);
    const int reached = grid->rowAt(grid->viewport()->height() - 1) + 1;
    std::printf("%-22s first show %7.1f ms   refresh to first screen %7.1f ms   scroll to row %d %8.1f ms   "
                "resident +%.1f MB (the model's refresh alone %.1f ms)\n",
                what, firstShow, refreshed, reached, toLast, residentMB() - before, modelAlone);
    HXSqlCursor::setDefaultConnection(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setStderrLogging(qEnvironmentVariableIsSet("CORVANE_BENCH_LOG"));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::printf("%d rows, 6 columns (int key, text, double, bool, date, int)\n", rows);
    Files files;
    HXManager::registerFactory();
    HXManager::setModuleFilesProvider([&](XJConnection*) -> HXModuleFiles* { return &files; });
    const QString fill = QStringLiteral("INSERT INTO bench (id, a, b, c, d, e) SELECT g, 'nombre ' || g, g * 1.5, %1, "
                                        "%3, g % 97 FROM %2");
    QTemporaryDir dir;
    {
        XJConnection conn(dir.filePath(QStringLiteral("bench.sqlite3")), QString(), QString(), QString(), QString(),
                          QStringLiteral("SQLite3"));
        qobject_cast<HXManager*>(conn.manager())->createTable(QStringLiteral("bench"));
        conn.execute_query(fill.arg(QStringLiteral("g % 2"),
                                    QStringLiteral("(WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s "
                                                   "WHERE g < %1) SELECT g FROM s)").arg(rows),
                                    QStringLiteral("'2018-12-25'")));
        run("SQLite", conn);
    }
    const QString host = qEnvironmentVariable("CORVANE_TEST_PGHOST"), port = qEnvironmentVariable("CORVANE_TEST_PGPORT"),
                  user = qEnvironmentVariable("CORVANE_TEST_PGUSER");
    if (host.isEmpty()) {
        std::printf("PostgreSQL skipped: set CORVANE_TEST_PGHOST, CORVANE_TEST_PGPORT and CORVANE_TEST_PGUSER\n");
        return 0;
    }
    const QString db = QStringLiteral("corvane_bench_tabledb_%1").arg(QDateTime::currentMSecsSinceEpoch());
    XJConnection admin(QStringLiteral("postgres"), host, port, user, QString(), QStringLiteral("PostgreSQL (PSYCOPG2)"));
    admin.execute_query(QStringLiteral("CREATE DATABASE ") + db);
    for (const char* alias : {"PostgreSQL (PSYCOPG2)", "PostgreSQL (PG8000)"}) {
        XJConnection conn(db, host, port, user, QString(), QString::fromLatin1(alias));
        auto* mgr = qobject_cast<HXManager*>(conn.manager());
        if (!mgr->existsTable(QStringLiteral("bench"))) {
            mgr->createTable(QStringLiteral("bench"));
            conn.execute_query(fill.arg(QStringLiteral("g % 2 = 1"), QStringLiteral("generate_series(1, %1) g").arg(rows),
                                        QStringLiteral("DATE '2018-12-25'")));
        }
        run(alias, conn);
    }
    admin.execute_query(QStringLiteral("DROP DATABASE IF EXISTS ") + db);
    return 0;
}

#include "bench_tabledb.moc"
