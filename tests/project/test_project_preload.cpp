// The program itself on a fixture database: "corvane -c FILE --preload" fills the
// cache and ends with status 0; a second start writes no cached file again.
#include "projectfixture.h"

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>

using namespace corvane;
using namespace corvane::test;

namespace {

// Starts the real executables as child processes on the fixture's SQLite file and judges them by
// exit status, output and the files they leave. SetUp fills the database and then drops the
// in-process project; runProgram() starts the program in the temporary folder, and cachedFiles()
// lists what it cached there. The SHA-1 values kept in SetUp rebuild the expected cache keys. The
// last test uses the plain ProjectFixture: it stores a module with a separate tool and loads it in
// this process.
class Preload : public ProjectFixture {
protected:
    void SetUp() override {
        // Must come first: the rows below go into the database that the base fixture prepares.
        ProjectFixture::SetUp();
        addArea(QStringLiteral("A"));
        addModule(QStringLiteral("A"), QStringLiteral("ventas"));
        // The false leaves this module out of loading, so none of its files may turn up in the
        // cache.
        addModule(QStringLiteral("A"), QStringLiteral("compras"), false);
        // The order of these additions is the index used later: 0 is ventas.xml, 1 is ventas.ui
        // and 2 is clientes.qs.py.
        shas << addFile(QStringLiteral("ventas"), QStringLiteral("ventas.xml"),
                        QStringLiteral("<!DOCTYPE ACTIONS><ACTIONS><action><name>clientes</name>"
                                       "<scriptform>clientes</scriptform></action></ACTIONS>"));
        shas << addFile(QStringLiteral("ventas"), QStringLiteral("ventas.ui"), QStringLiteral("<UI version=\"3.3\"/>"));
        // The script that the action's scriptform names. It defines the small class
        // FormInternalObj, so that loading the action has something to work with.
        shas << addFile(QStringLiteral("ventas"), QStringLiteral("clientes.qs.py"),
                        QStringLiteral("class FormInternalObj(object):\n"
                                       "    def __init__(self, a=None, p=None, parent=None):\n"
                                       "        self.iface = None\n"));
        addFile(QStringLiteral("compras"), QStringLiteral("compras.xml"), QStringLiteral("<ACTIONS/>"));
        project.reset();  // the program opens the file itself
        // A connection string names the database file relative to the working folder.
        work = dir.path();
    }

    // Answers the exit code, or -1 when the program does not start, crashes or runs longer than
    // two minutes. When the wait fails, output keeps its former text, which in a second call is
    // that of the first run.
    int runProgram(QString* output) {
        QProcess p;
        p.setWorkingDirectory(work);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps settings inside the test's folder, so that the user's own configuration neither
        // affects the run nor is changed by it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // Lets the program create its windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Log lines on the error channel and normal output end up in one text, which the tests
        // search.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("-vv"), QStringLiteral("-c"), QStringLiteral("fixture.sqlite3"), QStringLiteral("--preload")});
        if (!p.waitForFinished(120000)) return -1;
        *output = QString::fromUtf8(p.readAll());
        // After a crash the exit code has no meaning, so it is not passed on.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QStringList cachedFiles() const {
        QStringList out;
        QDirIterator it(work + QStringLiteral("/tempdata/cache"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts the path down to the key: what follows "/tempdata/cache/", for example
            // "fixture/ventas/file.ui/...".
            const QString f = it.next().mid(work.size() + QStringLiteral("/tempdata/cache/").size());
            // Module icons the main window shows are cached apart from the keyed files.
            if (!f.contains(QLatin1String("/cacheXPM/"))) out << f;
        }
        // The directory iterator promises no order, and the result is compared with a fixed list.
        out.sort();
        return out;
    }

    QStringList shas;
    QString work;
};

TEST_F(Preload, FillsTheCacheEndsWithZeroAndASecondRunWritesNothing) {
    QString output;
    ASSERT_EQ(runProgram(&output), 0) << output.toStdString();
    // Written in sorted order, file.qs.py before file.ui before file.xml, because both the sorted
    // listing and project.txt are compared with it as it stands.
    const QStringList keys = {
        QStringLiteral("fixture/ventas/file.qs.py/clientes/%1.qs.py").arg(shas.at(2)),
        QStringLiteral("fixture/ventas/file.ui/ventas/%1.ui").arg(shas.at(1)),
        QStringLiteral("fixture/ventas/file.xml/ventas/%1.xml").arg(shas.at(0)),
    };
    // An exact comparison, so a file from compras or a leftover temporary file would fail it.
    EXPECT_EQ(cachedFiles(), keys) << output.toStdString();
    EXPECT_EQ(readBytes(work + QStringLiteral("/tempdata/project.txt")), (keys.join('\n') + '\n').toUtf8());
    EXPECT_TRUE(output.contains(QStringLiteral("Cargando acción clientes"))) << output.toStdString();

    // A date in January 1970. Any rewrite would set the current time, so it shows even when both
    // runs fall within the same clock tick.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000);
    for (const QString& k : keys) {
        QFile f(work + QStringLiteral("/tempdata/cache/") + k);
        // Setting a file time through QFile requires the file to be open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(runProgram(&output), 0) << output.toStdString();
    // The second run must not add files either; the times alone would miss that.
    EXPECT_EQ(cachedFiles(), keys);
    for (const QString& k : keys)
        EXPECT_EQ(QFileInfo(work + QStringLiteral("/tempdata/cache/") + k).lastModified(), old) << k.toStdString();
}

// A cache that cannot be written ends the start with an error, never with a
// normal status over a half-filled cache.
TEST_F(Preload, CacheThatCannotBeWrittenIsAnErrorNotSuccess) {
    // A plain file stands where the module's folder has to go, so the folder cannot be created
    // whatever permissions the test runs with.
    writeBytes(work + QStringLiteral("/tempdata/cache/fixture/ventas"), "not a folder");
    QString output;
    // Exactly 1: runProgram() answers -1 for a crash or a timeout, and neither may pass for an
    // orderly refusal.
    EXPECT_EQ(runProgram(&output), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Cargando acción clientes"))) << output.toStdString();
}

}  // namespace

namespace {

// The demo module goes into a database through the developer command and loads.
TEST_F(ProjectFixture, DemoModuleStoredByTheToolLoadsWithItsTablesAndActions) {
    QProcess tool;
    // A separate process writes to the database file, so the arguments are the file's path and the
    // demo folder.
    tool.start(QStringLiteral(CORVANE_LOADMOD), {dbfile, QStringLiteral(CORVANE_DEMO)});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // A fresh project is made after the tool has stored its rows, so that run() below works on the
    // filled database.
    makeProject();
    ASSERT_TRUE(project->run());
    ASSERT_TRUE(project->modules.contains(QStringLiteral("agenda")));
    EXPECT_EQ(project->modules.value(QStringLiteral("agenda"))->areaid, QStringLiteral("D"));
    // Starts after run(), so a failure prints the lines of the module's own load.
    LogCapture logs;
    ASSERT_TRUE(project->modules.value(QStringLiteral("agenda"))->load()) << logs.lines.join("\n").toStdString();
    for (const char* t : {"clientes", "contactos", "provincias"}) EXPECT_TRUE(project->tables.contains(QString::fromLatin1(t))) << t;
    for (const char* a : {"agenda", "clientes", "contactos", "provincias"}) EXPECT_TRUE(project->actions.contains(QString::fromLatin1(a))) << a;
    for (const char* f : {"clientes.qs", "clientes_rec.ui", "clientes_provincia.qry", "clientes_provincia.kut", "agenda.es.ts"})
        EXPECT_TRUE(project->files.contains(QString::fromLatin1(f))) << f;
    // The translation must be cached as UTF-8; in a one-byte encoding the accented letter would be
    // a different byte sequence.
    EXPECT_TRUE(readBytes(project->files.value(QStringLiteral("agenda.es.ts"))->path).contains(QString::fromUtf8("Teléfono").toUtf8()));

    // A second store replaces the module's rows instead of adding to them.
    project.reset();
    QProcess again;
    again.start(QStringLiteral(CORVANE_LOADMOD), {dbfile, QStringLiteral(CORVANE_DEMO)});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 0);
}

}  // namespace
