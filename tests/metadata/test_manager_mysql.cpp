// The manager on the test MariaDB: system and ordinary tables created through the
// MySQL drivers, quiet reads, and counters per table and field.
#include "core/logging.h"
#include "mdfixtures.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::MemoryFiles;

namespace {


// Runs one pass against a live MariaDB server: an admin connection creates a throwaway database,
// then a manager on a second connection creates a system table and an ordinary one, the latter
// from a definition held in memory, and serial values are drawn per field. The socket and user
// come from the environment, and without them the test skips. A log sink gathers warnings from
// start to finish, and the pass requires that none arrived. The module files provider, the sink
// and stderr logging outlive the connections, so they are put back at the end.
const char* const kInnoDB = "MySQL_INNODB (EN OBRAS)";

}  // namespace

TEST(ManagerOnMysql, TablesCountersAndQuietReads) {
    const QString socket = qEnvironmentVariable("CORVANE_TEST_MYSQL_SOCKET"),
                  user = qEnvironmentVariable("CORVANE_TEST_MYSQL_USER");
    if (socket.isEmpty() || user.isEmpty())
        GTEST_SKIP() << "no test MariaDB: set CORVANE_TEST_MYSQL_SOCKET and CORVANE_TEST_MYSQL_USER "
                        "(scripts/test starts one)";
    setStderrLogging(false);
    QStringList warnings;
    const int sink = addLogSink([&](const LogRecord& r) {
        if (r.level >= Level::Warning)
            warnings << r.message;
    });
    // Process id and clock keep the names of separate runs apart: at 1700000123456 ms the
    // remainder is 123456.
    const QString db = QStringLiteral("corvane_mgr_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    {
        // The database does not exist yet, so this connection names none.
        XJConnection admin(QString(), socket, QString(), user, QString(), kInnoDB);
        ASSERT_TRUE(admin.isOpen());
        ASSERT_TRUE(admin.execute_query("CREATE DATABASE " + db));
    }
    MemoryFiles files;
    files.texts.insert("pedidos.mtd",
                       "<!DOCTYPE TMD><TMD><name>pedidos</name><alias>Pedidos</alias>"
                       "<field><name>id</name><alias>Id</alias><null>false</null><pk>true</pk><type>serial</type></field>"
                       "<field><name>linea</name><alias>Linea</alias><null>false</null><pk>false</pk><type>serial</type></field>"
                       "<field><name>nota</name><alias>Nota</alias><null>true</null><pk>false</pk><type>string</type>"
                       "<length>40</length></field></TMD>");
    HXManager::registerFactory();
    HXManager::setModuleFilesProvider([&](XJConnection*) -> HXModuleFiles* { return &files; });
    HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
    {
        XJConnection conn(db, socket, QString(), user, QString(), kInnoDB);
        ASSERT_TRUE(conn.isOpen());
        auto* mgr = qobject_cast<HXManager*>(conn.manager());
        ASSERT_NE(mgr, nullptr);
        ASSERT_NE(mgr->createSystemTable("hxseqs"), nullptr);
        ASSERT_NE(mgr->metadata("pedidos"), nullptr);
        EXPECT_TRUE(mgr->existsTable("pedidos"));
        // The two fields count apart: id answers 2, linea also starts at 2, and the next draw on
        // id gives 3.
        EXPECT_EQ(conn.nextSerialVal("pedidos", "id"), QVariant(2LL));
        EXPECT_EQ(conn.nextSerialVal("pedidos", "linea"), QVariant(2LL));
        EXPECT_EQ(conn.nextSerialVal("pedidos", "id"), QVariant(3LL));
        // The value ends in one backslash, which MySQL by default reads as an escape; written out
        // unchanged it would swallow the closing quote.
        EXPECT_TRUE(conn.execute_query("INSERT INTO pedidos VALUES (3, 2, " + conn.formatValue("string", "a\\") + ")"));
        mgr->cleanupMetaData();
        ASSERT_NE(mgr->metadata("pedidos"), nullptr);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
        conn.execute_query("DROP DATABASE " + db);
    }
    // The provider's lambda refers to the local files, so it must be gone before the test returns.
    HXManager::setModuleFilesProvider(nullptr);
    removeLogSink(sink);
    setStderrLogging(true);
}
