// Record operations of the utility object, counters, session variables, large
// values and the metadata upkeep.
#include "cursorfixture.h"

#include <QDir>
#include <QFileInfo>

#include "core/package.h"
#include "cursor/hxutil.h"
#include "project/hxvar.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Adds nothing to the database fixture; it gives these tests a suite name of their own.
class UtilTest : public CursorDb {};

TEST_F(UtilTest, UpdateAndDeleteSeeEveryRowOfALargeTable) {
    // The ids run from 0 to 2999, as the later counts show: "id < 10" meets 10 rows and deleting
    // from 1500 up leaves 1500.
    fillNumeros(3000);
    HXUtil util;
    ASSERT_TRUE(util.sqlUpdate("numeros", "texto", "z", "1 = 1"));
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros WHERE texto = 'z'").toInt(), 3000);
    // Fields and values are paired by position: texto gets "w" and valor gets 5.
    ASSERT_TRUE(util.sqlUpdate("numeros", QStringList{"texto", "valor"}, QVariantList{"w", 5}, "id < 10"));
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros WHERE valor = 5 AND texto = 'w'").toInt(), 10);
    ASSERT_TRUE(util.sqlDelete("numeros", "id >= 1500"));
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros").toInt(), 1500);
}

TEST_F(UtilTest, InsertSplitsFieldsAndValues) {
    HXUtil util;
    // Both texts are split at the commas and paired by position, so this stores id 1, texto uno
    // and valor 1.
    EXPECT_EQ(util.sqlInsert("numeros", "id,texto,valor", "1,uno,1"), QVariant(true));
    EXPECT_EQ(scalar("SELECT texto FROM numeros WHERE id = 1"), QVariant("uno"));
    // The values split into three parts for two fields, so nothing can be paired and the insert is
    // refused.
    EXPECT_EQ(util.sqlInsert("numeros", "id,texto", "2,a,b"), QVariant(false));
    EXPECT_EQ(util.sqlInsert("numeros", "id,texto", "1,otra"), QVariant(false));  // the key exists
}

TEST_F(UtilTest, CountersSkipValuesThatAreNotNumbers) {
    HXSqlCursor cur("series");
    HXUtil util;
    // With no rows the counter starts at 1, padded with zeros to the four characters of numero.
    EXPECT_EQ(util.nextCounter("numero", &cur), QVariant("0001"));
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (1, 'A', 1, 'A009')");
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (2, 'A', 2, '9999')");
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (3, 'A', 3, '0012')");
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (4, 'A', 4, 'ZZZZ')");
    // 'A009' and 'ZZZZ' are no numbers, and the number after '9999' would need five digits. The
    // result follows from '0012'.
    EXPECT_EQ(util.nextCounter("numero", &cur), QVariant("0013"));
    // With a series, the number is what comes after the prefix: 'A009' gives 9, the next is 10,
    // and three characters are left for it. Series B has no rows and starts at 001.
    EXPECT_EQ(util.nextCounter("A", "numero", &cur), QVariant("010"));
    EXPECT_EQ(util.nextCounter("B", "numero", &cur), QVariant("001"));
    EXPECT_FALSE(util.nextCounter("activa", &cur).isValid());
    EXPECT_FALSE(util.nextCounter("numero", nullptr).isValid());
}

TEST_F(UtilTest, SessionVariablesKeepOneRowPerName) {
    HXVar var;
    HXVar::setSession("2026-12-26T10:00:00");
    // A variable that was not set reads as false, not as an invalid value.
    EXPECT_EQ(var.get("mrproper"), QVariant(false));
    EXPECT_EQ(var.set("mrproper", "dirty"), QVariant(true));
    // Setting the name again replaces the value in its row, and the number 12 is read back as
    // text.
    EXPECT_EQ(var.set("mrproper", 12), QVariant(true));
    EXPECT_EQ(var.get("mrproper"), QVariant("12"));
    EXPECT_EQ(scalar("SELECT count(*) FROM hxvar").toInt(), 1);
    EXPECT_EQ(var.set("a,b", "x"), QVariant(false));
    HXVar::setSession("2026-12-27T10:00:00");
    EXPECT_EQ(var.get("mrproper"), QVariant(false));  // another run, another session
    EXPECT_TRUE(var.set("otra", "1").toBool());
    // Two rows exist here, one for each session. clean removes that of the current session, so the
    // count falls to 1.
    EXPECT_TRUE(var.clean());
    EXPECT_EQ(scalar("SELECT count(*) FROM hxvar").toInt(), 1);
    // The remaining row belongs to the first session, so that session must be current again before
    // del_ can reach it.
    HXVar::setSession("2026-12-26T10:00:00");
    EXPECT_TRUE(var.del_("mrproper"));
    EXPECT_EQ(scalar("SELECT count(*) FROM hxvar").toInt(), 0);
}

// A project with just what the cache path is made of: the temporary directory and the database
// name, which gives cache/demo below it.
class Files : public IProjectFiles {
public:
    explicit Files(const QString& dir) : dir_(dir) {}
    std::optional<QString> filePath(const QString&) const override { return std::nullopt; }
    QString tmpdir() const override { return dir_; }
    QString dbname() const override { return QStringLiteral("demo"); }
    QString dir_;
};

TEST_F(UtilTest, LargeValuesRoundTripBySha1) {
    QTemporaryDir tmp;
    Files project(tmp.path());
    package().project = &project;
    const QString xpm = QStringLiteral("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};");
    auto md = mgr()->metadata("tipos");
    const QVariant ref = mgr()->storeLargeValue(md, xpm);
    // The reference is built from the table name and the hash of the content. Storing the same
    // text twice therefore gives the same reference and one row.
    EXPECT_EQ(ref.toString(), "RK@tipos@" + HXUtil::sha1(xpm));
    EXPECT_EQ(mgr()->storeLargeValue(md, xpm), ref);
    EXPECT_EQ(scalar("SELECT count(*) FROM hxlarge").toInt(), 1);
    // A text that is already a reference is not stored as a value, so references do not nest.
    EXPECT_FALSE(mgr()->storeLargeValue(md, ref.toString()).isValid());
    // Fetching answers with the path of a file holding the content, not with the content itself.
    const QString path = mgr()->fetchLargeValue(ref.toString()).toString();
    EXPECT_TRUE(path.startsWith(QDir(tmp.path()).filePath("cache/demo/cacheXPM/"))) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), xpm);
    EXPECT_FALSE(mgr()->fetchLargeValue("RK@tipos@0000").isValid());
    EXPECT_FALSE(mgr()->fetchLargeValue("texto").isValid());

    // Through the cursor: the row keeps the reference, reading gives the cached file.
    HXSqlCursor cur("tipos");
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("p", xpm);
    // The two reads differ on purpose: the buffer holds the reference that goes into the row, and
    // valueBuffer resolves it to the cached file.
    EXPECT_EQ(cur.buffer()->value("p"), ref);
    EXPECT_EQ(cur.valueBuffer("p"), QVariant(path));

    // Per-table mode makes hxlarge_<table>.
    exec("INSERT INTO hxsettings (hxkey, valor) VALUES ('HXLargeMode', 'True')");
    // A value stored before the toggle is still found, in the shared table.
    EXPECT_EQ(mgr()->fetchLargeValue(ref.toString()).toString(), path);
    // A reference naming no plain table is never read.
    EXPECT_FALSE(mgr()->fetchLargeValue("RK@x' OR '1@" + HXUtil::sha1(xpm)).isValid());
    // The same content is stored anew in this mode, and that is what creates the table of its own
    // for tipos.
    ASSERT_TRUE(mgr()->storeLargeValue(md, xpm).isValid());
    EXPECT_TRUE(mgr()->existsTable("hxlarge_tipos"));
    EXPECT_TRUE(mgr()->fetchLargeValue(ref.toString()).isValid());
    package().project = nullptr;
}

TEST_F(UtilTest, CleanupRecordsTheDefinitionShas) {
    exec("INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES ('paises.mtd', 'm', 'ABC', '', true)");
    exec("INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES ('numeros.mtd', 'm', 'DEF', '', true)");
    // paises has a metadata row and numeros has none. The cleanup replaces 'old' with the sha ABC
    // and adds no row for numeros, whose sha DEF is still found in the dictionary.
    exec("INSERT INTO hxmetadata (tabla, xml, seq) VALUES ('paises', 'old', 0)");
    int reloads = 0;
    // The callback refers to a local counter, so it is taken away again right after the cleanup.
    HXManager::setModulesReloader([&](XJConnection*) { ++reloads; });
    mgr()->cleanupMetaData();
    HXManager::setModulesReloader(nullptr);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(scalar("SELECT xml FROM hxmetadata WHERE tabla = 'paises'"), QVariant("ABC"));
    EXPECT_EQ(scalar("SELECT count(*) FROM hxmetadata").toInt(), 1);
    EXPECT_EQ(mgr()->dictKeyMetaData().value("numeros"), "DEF");
}

}  // namespace
