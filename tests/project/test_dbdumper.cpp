// Backups on SQLite (quoted CSV files and a real copy of the database) and the
// exact argument lists and password paths of the dump tools, with fake tools.
#include "fakeprompt.h"
#include "projectfixture.h"
#include "project/hxdbdumper.h"

#include <QDateTime>
#include <sqlite3.h>

namespace corvane::test {
namespace {

class DbDumper : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        exec("CREATE TABLE notas (id INTEGER PRIMARY KEY, texto VARCHAR(50), nada VARCHAR(5))");
        exec("INSERT INTO notas (id, texto, nada) VALUES (1, ?1, NULL)", {QString::fromUtf8("a\u00B6b \"c\"\nd")});
        exec("INSERT INTO notas (id, texto, nada) VALUES (2, '', 'x')");
    }
    // A tool on PATH that records its arguments, its PGPASSWORD and its option file.
    QString fakeTool(const char* name, int status) {
        const QString bin = dir.filePath("bin");
        QDir().mkpath(bin);
        const QString path = bin + "/" + name;
        writeBytes(path, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$FAKE_OUT.args\"\n"
                                    "printf '%s' \"$PGPASSWORD\" > \"$FAKE_OUT.env\"\n"
                                    "case \"$1\" in --defaults-extra-file=*) f=${1#--defaults-extra-file=}; "
                                    "cat \"$f\" > \"$FAKE_OUT.cnf\"; stat -c %a \"$f\" > \"$FAKE_OUT.mode\";; esac\n"
                                    "echo 'volcando tablas' >&2\nexit ") + QByteArray::number(status) + "\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
        qputenv("FAKE_OUT", dir.filePath("fake").toLocal8Bit());
        return path;
    }
};

TEST_F(DbDumper, SQLiteWritesQuotedCsvAndADatabaseCopy) {
    LogCapture logs;
    HXDbDumper d(project->conn.get(), dir.filePath("copias"));
    QDir().mkpath(dir.filePath("copias"));
    EXPECT_TRUE(d.fileName().startsWith(dir.filePath("copias/dump_fixture_")));
    EXPECT_FALSE(d.dumpDatabase());
    EXPECT_EQ(d.stateMsg(), "Este tipo de base de datos no soporta el volcado a disco.");
    const QByteArray csv = readBytes(d.fileName() + "/notas.csv");
    EXPECT_EQ(csv, QString::fromUtf8("\"id\"¶\"texto\"¶\"nada\"\r\n\"1\"¶\"a¶b \"\"c\"\"\nd\"¶\r\n\"2\"¶\"\"¶\"x\"\r\n").toUtf8());
    for (const QString& t : project->conn->tables())
        EXPECT_TRUE(QFileInfo::exists(d.fileName() + "/" + t + ".csv")) << t.toStdString();

    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(d.fileName() + ".sqlite3").constData(), &copy, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(copy, "SELECT COUNT(*) FROM notas", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    sqlite3_close_v2(copy);
    EXPECT_TRUE(logs.has("Copia de la base de datos en "));

    // Two backups in the same second share the name.
    HXDbDumper a(project->conn.get(), dir.path()), b(project->conn.get(), dir.path());
    const QString first = a.genFileName();
    const QString second = b.genFileName();
    if (first != second) {
        EXPECT_EQ(HXDbDumper(project->conn.get(), dir.path()).genFileName(), second);  // the second changed between them
    } else {
        EXPECT_EQ(first, second);
    }
}

TEST_F(DbDumper, ToolsGetExactArgumentsAndNeverThePassword) {
    XJConnection conn(dbfile, "db.example", "5433", "ana", "s3cr\"et", "SQLite3");
    ASSERT_TRUE(conn.isOpen());
    LogCapture logs;
    Logger::root().setLevel(Level::Trace);
    fakeTool("pg_dump", 0);
    HXDbDumper d(&conn, dir.path());
    ASSERT_TRUE(d.dumpPostgreSQL());
    EXPECT_EQ(QString::fromUtf8(readBytes(dir.filePath("fake.args"))).split('\n', Qt::SkipEmptyParts),
              (QStringList{"-v", "-f", d.fileName() + ".sql", "-h", "db.example", "-p", "5433", "-U", "ana", conn.DBName()}));
    EXPECT_EQ(readBytes(dir.filePath("fake.env")), QByteArray("s3cr\"et"));
    EXPECT_TRUE(d.logLines().contains("volcando tablas"));

    fakeTool("mysqldump", 0);
    ASSERT_TRUE(d.dumpMySQL());
    const QStringList args = QString::fromUtf8(readBytes(dir.filePath("fake.args"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 7);
    EXPECT_TRUE(args[0].startsWith("--defaults-extra-file="));
    EXPECT_EQ(args.mid(1), (QStringList{"-v", "--result-file=" + d.fileName() + ".sql", "--host=db.example", "--port=5433",
                                        "--user=ana", conn.DBName()}));
    EXPECT_EQ(readBytes(dir.filePath("fake.cnf")), QByteArray("[client]\npassword=\"s3cr\\\"et\"\n"));
    EXPECT_EQ(readBytes(dir.filePath("fake.mode")).trimmed(), QByteArray("600"));
    EXPECT_FALSE(QFileInfo::exists(args[0].mid(22)));  // removed after the run
    EXPECT_TRUE(readBytes(dir.filePath("fake.env")).isEmpty());
    for (const QString& l : logs.lines) EXPECT_FALSE(l.contains("s3cr")) << l.toStdString();

    fakeTool("pg_dump", 3);
    EXPECT_FALSE(d.dumpPostgreSQL());
    EXPECT_EQ(d.stateMsg(), "No se ha podido volcar la base de datos a disco.\nEs posible que no tenga instalada la herramienta pg_dump");
}

}  // namespace
}  // namespace corvane::test
