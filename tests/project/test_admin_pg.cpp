// On PostgreSQL: the backup through the real pg_dump and the CSV fallback when the
// tool fails; a module load with a version like "2.4.1", all-or-nothing.
#include "projectfixture.h"
#include "project/hxdbdumper.h"
#include "project/hxmodulefolders.h"

#include <QCoreApplication>

namespace corvane::test {
namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }

class DbDumperPg : public ::testing::Test {
protected:
    void SetUp() override {
        if (env("CORVANE_TEST_PGHOST").isEmpty()) GTEST_SKIP() << "CORVANE_TEST_PGHOST is not set: no test PostgreSQL";
        ASSERT_TRUE(dir.isValid());
        dbName = QStringLiteral("dump_%1").arg(QCoreApplication::applicationPid());
        admin = std::make_unique<XJConnection>("postgres", env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                               env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
        ASSERT_TRUE(admin->isOpen());
        admin->execute_query("DROP DATABASE IF EXISTS " + dbName);
        ASSERT_TRUE(admin->execute_query("CREATE DATABASE " + dbName));
        conn = std::make_unique<XJConnection>(dbName, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                              env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
        ASSERT_TRUE(conn->isOpen());
        ASSERT_TRUE(conn->execute_query("CREATE TABLE clientes (id INTEGER PRIMARY KEY, nombre VARCHAR(40))"));
        ASSERT_TRUE(conn->execute_query("INSERT INTO clientes VALUES (1, 'Ana; \"la\"')"));
    }
    void TearDown() override {
        conn.reset();
        if (admin) admin->execute_query("DROP DATABASE IF EXISTS " + dbName);
    }
    QTemporaryDir dir;
    QString dbName;
    std::unique_ptr<XJConnection> admin, conn;
};

TEST_F(DbDumperPg, PgDumpWritesTheSchema) {
    HXDbDumper d(conn.get(), dir.path());
    ASSERT_TRUE(d.dumpDatabase()) << d.logLines().join('\n').toStdString();
    EXPECT_EQ(d.stateMsg(), "Copia de seguridad realizada con éxito en:\n" + d.fileName());
    EXPECT_TRUE(readBytes(d.fileName() + ".sql").contains("CREATE TABLE public.clientes"));
}

TEST_F(DbDumperPg, FailingToolFallsBackToCsv) {
    const QString bin = dir.filePath("bin");
    writeBytes(bin + "/pg_dump", "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(bin + "/pg_dump", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin + ":").toLocal8Bit() + path);
    HXDbDumper d(conn.get(), dir.path());
    EXPECT_FALSE(d.dumpDatabase());
    qputenv("PATH", path);
    EXPECT_EQ(d.stateMsg(), "No se ha podido realizar la copia de seguridad.");
    EXPECT_EQ(readBytes(d.fileName() + "/clientes.csv"), QString::fromUtf8("\"id\"¶\"nombre\"\r\n\"1\"¶\"Ana; \"\"la\"\"\"\r\n").toUtf8());
}

TEST_F(DbDumperPg, ModuleLoadIsAllOrNothing) {
    HXManager::registerFactory();
    HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
    XJConnection c(dbName, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"), env("CORVANE_TEST_PGUSER"), QString(),
                   "PostgreSQL (PG8000)");
    auto* mgr = qobject_cast<HXManager*>(c.manager());
    ASSERT_TRUE(mgr);
    for (const char* t : {"hxareas", "hxmodules", "hxfiles"}) ASSERT_TRUE(mgr->createSystemTable(t)) << t;
    const QString folder = dir.filePath("citas");
    writeBytes(folder + "/citas.mod",
               "<!DOCTYPE MODULE><MODULE><name>citas</name><alias>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"Citas\")</alias>"
               "<area>ofi</area><areaname>Oficina</areaname><version>2.4.1</version><icon>citas.xpm</icon></MODULE>");
    writeBytes(folder + "/scripts/citas.qs", "function init() { return 'it''s'; }\n");
    HXModuleFolders m(&c);
    ASSERT_TRUE(m.loadModule(folder + "/citas.mod")) << m.error().toStdString();
    auto cur = c.cursor();
    ASSERT_TRUE(cur->execute("SELECT version, descripcion FROM hxmodules WHERE idmodulo = 'citas'"));
    const XJRow row = cur->fetchOne();
    EXPECT_EQ(row.value(0).toString(), "2.4.1");
    EXPECT_EQ(row.value(1).toString(), "Citas");
    ASSERT_TRUE(cur->execute("SELECT contenido FROM hxfiles WHERE nombre = 'citas.qs'"));
    EXPECT_EQ(cur->fetchOne().value(0).toString(), "function init() { return 'it''s'; }\n");

    // A module id longer than its column fails on the server: nothing of it stays.
    writeBytes(folder + "/citas.mod",
               "<!DOCTYPE MODULE><MODULE><name>citas_con_un_nombre_largo</name><alias>x</alias><area>nueva</area>"
               "<areaname>Nueva</areaname><version>1.0</version></MODULE>");
    HXModuleFolders bad(&c);
    EXPECT_FALSE(bad.loadModule(folder + "/citas.mod"));
    EXPECT_EQ(c.transactionLevel(), 0);
    ASSERT_TRUE(cur->execute("SELECT COUNT(*) FROM hxareas WHERE idarea = 'nueva'"));
    EXPECT_EQ(cur->fetchOne().value(0).toInt(), 0);
}

}  // namespace
}  // namespace corvane::test
