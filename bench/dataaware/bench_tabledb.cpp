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
    bench::onEveryEngine(rows, "corvane_bench_tabledb",
                         [](const char* what, XJConnection& conn, const bench::BenchPlace&) { run(what, conn); });
    return 0;
}

#include "bench_tabledb.moc"
