// The real program on the demo database: it reaches the main window with the
// system module's files in place (no missing "sys.xml"/"sys.ui", no missing
// system-script function), and --test runs the self-test plug-ins.
#include "demorun.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>
#include <sqlite3.h>

namespace {

using namespace corvane::test;

TEST(MainFormProgram, DemoReachesTheMainWindow) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    // In the C locale the system module's source texts serve: no catalogue "sys.C.ts" is looked for.
    QProcessEnvironment env = baseEnv(demo.work.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    LiveRun run(demo.work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-vvvv")}, env,
                kShown);
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    expectCleanStart(run.err);
    EXPECT_FALSE(run.err.contains(QLatin1String("sys.C.ts"))) << run.err.toStdString();
    // The tree holds the demo area with its module, and the system area.
    EXPECT_TRUE(run.err.contains(QStringLiteral("updateActionGroup: área D (Demostracion): módulos agenda")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("updateActionGroup: área sys (Sistema): módulos sys")));
    // The system module's files were copied beside the program, its scripts without ".src".
    EXPECT_TRUE(QFileInfo::exists(demo.work.filePath(QStringLiteral("share/corvane/scripts/sys.qs.py"))));
    EXPECT_TRUE(QFileInfo::exists(demo.work.filePath(QStringLiteral("share/corvane/forms/sys.ui"))));
}

TEST(MainFormProgram, SelfTestPrintsPointsOverMaximum) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    const Outcome r = runCorvane(demo.work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"),
                                                    QStringLiteral("--test")},
                                 {{QStringLiteral("XDG_CONFIG_HOME"), demo.work.filePath(QStringLiteral("config"))}});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << r.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("test HXSqlCursor_test"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^result HXSqlCursor_test \\d+ / 50$")).match(lines.at(1)).hasMatch())
        << r.out.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+/50$")).match(lines.at(2)).hasMatch()) << r.out.toStdString();
    EXPECT_EQ(lines.at(3), QStringLiteral("Closing Corvane..."));
}

// The action "hxreloadlast" (-a runs a script action's main) loads the module
// folder named by the setting into the database; after the re-initialisation
// the window shows the new area.
TEST(MainFormProgram, ReloadLastActionLoadsAModuleFolder) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    const QString mods = demo.work.filePath(QStringLiteral("mods/notas"));
    ASSERT_TRUE(writeFile(mods + "/notas.mod",
                          "<!DOCTYPE MODULE><MODULE><name>notas</name><alias>Notas</alias><area>N</area>"
                          "<areaname>Notas y avisos</areaname><version>1.0</version><icon>notas.xpm</icon></MODULE>"));
    ASSERT_TRUE(writeFile(mods + "/notas.xpm", "/* XPM */\nstatic char * n[] = {\"1 1 1 1\", \"  c None\", \" \"};\n"));
    ASSERT_TRUE(writeFile(mods + "/notas.xml", "<ACTIONS></ACTIONS>"));
    ASSERT_TRUE(writeFile(mods + "/scripts/notas.qs", "function init() {}\n"));
    ASSERT_TRUE(writeFile(mods + "/forms/notas.ui",
                          "<!DOCTYPE UI><UI version=\"3.3\" stdsetdef=\"1\"><class>notas</class><widget class=\"QMainWindow\">"
                          "<property name=\"name\"><cstring>notas</cstring></property></widget></UI>"));
    ASSERT_TRUE(writeFile(mods + "/leeme.txt", "no se guarda\n"));
    {
        QSettings s(demo.work.filePath(QStringLiteral("config/Talmir/Corvane.conf")), QSettings::IniFormat);
        s.setValue(QStringLiteral("scripts/sys/modLastModule_demo"), mods + "/notas.mod");
    }
    LiveRun run(demo.work.path(),
                {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-a"), QStringLiteral("hxreloadlast"),
                 QStringLiteral("-vvvv")},
                baseEnv(demo.work.path()), QStringLiteral("área N (Notas y avisos): módulos notas"));
    EXPECT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    expectCleanStart(run.err);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demo.work.filePath(QStringLiteral("demo.sqlite3")).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    auto rows = [db](const char* sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return QStringList{QStringLiteral("<error>")};
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            out << values.join(QLatin1Char(':'));
        }
        sqlite3_finalize(st);
        return out;
    };
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash("function init() {}\n", QCryptographicHash::Sha1).toHex().toUpper());
    // The listed files with their SHA-1; the note is not stored.
    EXPECT_EQ(rows("SELECT nombre FROM hxfiles WHERE idmodulo = 'notas' ORDER BY nombre"),
              (QStringList{"notas.mod", "notas.qs", "notas.ui", "notas.xml", "notas.xpm"}));
    EXPECT_EQ(rows("SELECT sha FROM hxfiles WHERE nombre = 'notas.qs'"), QStringList{sha});
    EXPECT_EQ(rows("SELECT descripcion FROM hxareas WHERE idarea = 'N'"), QStringList{QStringLiteral("Notas y avisos")});
    sqlite3_close(db);
}

}  // namespace
