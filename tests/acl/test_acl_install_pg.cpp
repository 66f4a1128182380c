// installACL, the stored "acl.xml" and the rules applied, on the test PostgreSQL
// (CORVANE_TEST_PGHOST, CORVANE_TEST_PGPORT, CORVANE_TEST_PGUSER): the access
// rows come with real booleans and integers.
#include "tests/project/projectfixture.h"

#include "acl/hxaccesscontrollists.h"
#include "metadata/hxfieldmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "project/hxmanagermodules.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace corvane {
namespace test {
namespace {

// An unset variable gives an empty string, which SetUp takes as the sign to skip.
QString env(const char* name) { return qEnvironmentVariable(name); }

// The text goes into a quoted SQL literal in SetUp, so it must not contain a single quote.
const char* kClientes =
    "<!DOCTYPE TMD><TMD><name>clientes</name>"
    "<field><name>codigo</name><pk>true</pk><type>string</type><length>6</length></field>"
    "<field><name>precio</name><pk>false</pk><type>double</type></field></TMD>";

// Each test gets a database of its own, created through a separate admin connection and dropped at
// the end.
class AclInstallPg : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp at once, but TearDown still runs, which is why admin may be null
        // there.
        if (env("CORVANE_TEST_PGHOST").isEmpty()) GTEST_SKIP() << "CORVANE_TEST_PGHOST is not set: no test PostgreSQL";
        ensurePython();
        ASSERT_TRUE(dir.isValid());
        HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
        HXSettings().writeEntry(QStringLiteral("rucomportamiento/kugar_temp_dir"), dir.filePath(QStringLiteral("tmp")));
        static QAtomicInt counter;
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests of one process apart: acl_4242_0, then acl_4242_1.
        dbName = QStringLiteral("acl_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
        // This connection goes to the "postgres" database because PostgreSQL cannot drop the
        // database a session is connected to.
        admin = std::make_unique<XJConnection>(QStringLiteral("postgres"), env("CORVANE_TEST_PGHOST"),
                                               env("CORVANE_TEST_PGPORT"), env("CORVANE_TEST_PGUSER"), QString(),
                                               QStringLiteral("PostgreSQL (PG8000)"));
        ASSERT_TRUE(admin->isOpen());
        ASSERT_TRUE(admin->execute_query("CREATE DATABASE " + dbName));
        registerAccessControl();
        // The first run has to come before the inserts: they fill hxareas, hxmodules, hxfiles and
        // hxusers, which are not created here, unlike hxacs and hxacos.
        run();
        const QString user = env("CORVANE_TEST_PGUSER");
        // The statements run in order and stop at the first failure. The connecting user gets two
        // competing rules, an own one "--" with prioridad 2 and a group one "rw" with prioridad 1.
        // idac is given explicitly so that the hxacos row can refer to rule 2.
        for (const QString& sql : {
                 QStringLiteral("INSERT INTO hxareas (idarea, descripcion, bloqueo) VALUES ('a', 'A', true)"),
                 QStringLiteral("INSERT INTO hxmodules (idarea, idmodulo, descripcion, version, icono, bloqueo) "
                                "VALUES ('a', 'ventas', 'Ventas', '0.1', '', true)"),
                 QStringLiteral("INSERT INTO hxfiles (idmodulo, nombre, sha, contenido, bloqueo) VALUES "
                                "('ventas', 'clientes.mtd', '%1', '%2', true)")
                     .arg(HXUtil::sha1(QString::fromLatin1(kClientes)), QString::fromLatin1(kClientes)),
                 QStringLiteral("CREATE TABLE hxacs (idac SERIAL PRIMARY KEY, idacl VARCHAR(15), tipo VARCHAR(30), "
                                "nombre VARCHAR(50), iduser VARCHAR(30), idgroup VARCHAR(30), degroup BOOLEAN, "
                                "permiso VARCHAR(50), prioridad INTEGER)"),
                 QStringLiteral("CREATE TABLE hxacos (idaco SERIAL PRIMARY KEY, idac INTEGER, nombre VARCHAR(100), "
                                "permiso VARCHAR(50))"),
                 QStringLiteral("INSERT INTO hxusers (iduser, idgroup, descripcion) VALUES ('%1', 'ventas', ''), "
                                "('luis', 'ventas', '')").arg(user),
                 QStringLiteral("INSERT INTO hxacs (idac, idacl, tipo, nombre, iduser, idgroup, degroup, permiso, prioridad) "
                                "VALUES (1, 'o''demo', 'table', 'clientes', '%1', '', false, '--', 2), "
                                "(2, 'o''demo', 'table', 'clientes', '', 'ventas', true, 'rw', 1)").arg(user),
                 QStringLiteral("INSERT INTO hxacos (idac, nombre, permiso) VALUES (2, 'precio', 'r-')"),
             })
            ASSERT_TRUE(project->conn->execute_query(sql)) << sql.toStdString();
    }
    void TearDown() override {
        // The project goes first because PostgreSQL refuses to drop a database that still has
        // connections. IF EXISTS covers a SetUp that ended before the database was created.
        project.reset();
        if (admin) admin->execute_query("DROP DATABASE IF EXISTS " + dbName);
    }
    // Starts the project again on the same database, as a restart of the program would. Pointers
    // taken from the old project, such as its manager, are invalid afterwards and must be fetched
    // again.
    void run() {
        project.reset();
        project = std::make_unique<Project>();
        project->setSystemDir(dir.filePath(QStringLiteral("share/corvane")));
        project->load_db(dbName, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"), env("CORVANE_TEST_PGUSER"),
                         QString(), QStringLiteral("PostgreSQL (PG8000)"));
        ASSERT_TRUE(project->run()) << project->runError().toStdString();
    }
    QString stored() {
        auto* mm = qobject_cast<HXManagerModules*>(project->conn->managerModules());
        // A missing file gives "none", so it can be told from a file whose text is empty.
        return mm->content(QStringLiteral("acl.xml")).value_or(QStringLiteral("none"));
    }
    // Members are destroyed in reverse order, so the directory outlives the project whose system
    // directory lies inside it.
    QTemporaryDir dir;
    QString dbName;
    std::unique_ptr<XJConnection> admin;
    std::unique_ptr<Project> project;
};

TEST_F(AclInstallPg, InstallsStoresAndApplies) {
    HXAccessControlLists acl;
    ASSERT_TRUE(acl.installACL(QStringLiteral("o'demo")));
    const QString text = stored();
    // Two rows give three rules: one from the user's own row and two from the group row, for the
    // connecting user and for luis. The blank after "<table" limits the count to opening tags with
    // attributes.
    EXPECT_EQ(text.count(QStringLiteral("<table ")), 3) << text.toStdString();
    auto cur = project->conn->cursor();
    ASSERT_TRUE(cur->execute(QStringLiteral("SELECT idmodulo, sha FROM hxfiles WHERE nombre = 'acl.xml'")));
    const XJRows rows = cur->fetchAll();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), "sys");
    EXPECT_EQ(rows[0].value(1).toString(), HXUtil::sha1(text));

    run();  // the next run loads the list: the group's rule (lowest prioridad) holds
    auto* mgr = qobject_cast<HXManager*>(project->conn->manager());
    HXTableMetaDataPtr md = mgr->metadata(QStringLiteral("clientes"));
    ASSERT_TRUE(md);
    // If the user's own "--" had won, codigo would be read-only and precio hidden. The group rule
    // leaves codigo editable and only takes editing from precio.
    EXPECT_TRUE(md->field(QStringLiteral("codigo"))->editable());
    EXPECT_FALSE(md->field(QStringLiteral("precio"))->editable());
    EXPECT_TRUE(md->field(QStringLiteral("precio"))->visible());

    // A failing query leaves the stored document as it was.
    ASSERT_TRUE(project->conn->execute_query(QStringLiteral("DROP TABLE hxacos")));
    EXPECT_FALSE(HXAccessControlLists().installACL(QStringLiteral("o'demo")));
    EXPECT_EQ(stored(), text);
}

}  // namespace
}  // namespace test
}  // namespace corvane
