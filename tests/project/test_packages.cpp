// The package reader on hostile files, package loads with their log, and the
// local changes since the last package.
#include "fakeprompt.h"
#include "packagewriter.h"
#include "projectfixture.h"
#include "project/hxpackageloader.h"
#include "project/kzunpacker.h"

#include <QRegularExpression>

namespace corvane::test {
namespace {

// Builds package files record by record with PackageWriter, saves them in a temporary folder and
// reads them back. The KZUnpacker tests look at single records, while the Packages fixture runs
// whole loads through HXPackageLoader against the fixture's database. There package() turns a list
// of PkgFile into a complete package, loader() supplies a loader that asks no questions, and
// count() and value() read what the load left in the tables. Record order matters: the definitions
// come before the contents, and a file's compiled record follows its text.
QString tmpFile(QTemporaryDir& dir, const QString& name, const PackageWriter& w) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(w.save(path));
    return path;
}

TEST(KZUnpacker, RecordsAndHostileLengths) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void(PackageWriter&)> body;
        bool ok;
        QString text;
    };
    // An empty record and a broken one both give an empty text, so the ok flag is what tells them
    // apart. In the fourth case 0xF1 and 0xA4 do not form valid UTF-8, and the bytes are read as
    // ISO-8859-15. qCompress stores the inflated size in its first four bytes, big-endian; the
    // seventh case overwrites them to announce almost 4 GiB for one byte of data. The bad zlib
    // record passes its length, 11, because it begins with NUL bytes.
    const Case cases[] = {
        {"length 0", [](PackageWriter& w) { w.raw(QByteArray()); }, true, QString()},
        {"0xFFFFFFFF", [](PackageWriter& w) { w.empty(); }, true, QString()},
        {"utf-8", [](PackageWriter& w) { w.text(QStringLiteral("año €")); }, true, QStringLiteral("año €")},
        {"latin-9 bytes", [](PackageWriter& w) { w.raw(qCompress(QByteArray("a\xf1o \xa4"))); }, true, QStringLiteral("año €")},
        {"0xFFFFFFFE", [](PackageWriter& w) { w.length(0xFFFFFFFEu); w.bytes += "abc"; }, false, QString()},
        {"short record", [](PackageWriter& w) { w.length(10); w.bytes += "abc"; }, false, QString()},
        {"huge inflated size", [](PackageWriter& w) { QByteArray z = qCompress(QByteArray("x")); qToBigEndian(0xFFFFFF00u, reinterpret_cast<uchar*>(z.data())); w.raw(z); }, false, QString()},
        {"bad zlib", [](PackageWriter& w) { w.raw(QByteArray("\x00\x00\x00\x05garbage", 11)); }, false, QString()},
        {"past the end", [](PackageWriter&) {}, false, QString()},
    };
    for (const Case& c : cases) {
        PackageWriter w;
        // The version goes first, so the record under test is the second one. The "past the end"
        // case adds nothing after it, and getText has no record left to read.
        w.raw("1.0");
        c.body(w);
        KZUnpacker r(tmpFile(dir, QStringLiteral("p.talmirpkg"), w));
        EXPECT_EQ(r.getVersion(), QStringLiteral("1.0")) << c.what;
        EXPECT_EQ(r.getText(), c.text) << c.what;
        EXPECT_EQ(r.lastOk(), c.ok) << c.what;
        // Messages and lastOk must agree: a good read leaves the list empty, a failed one leaves
        // at least one message.
        EXPECT_EQ(r.errorMessages().isEmpty(), c.ok) << c.what;
    }
}

TEST(KZUnpacker, ErrorsBelongToTheirReader) {
    QTemporaryDir dir;
    // The folder "none" does not exist, so the open fails. The message must show the cleaned path:
    // "none//x/../y" becomes "none/y".
    KZUnpacker missing(dir.filePath(QStringLiteral("none//x/../y.talmirpkg")));
    ASSERT_EQ(missing.errorMessages().size(), 1);
    EXPECT_EQ(missing.errorMessages().first(), QStringLiteral("Error opening file %1").arg(dir.filePath("none/y.talmirpkg")));
    PackageWriter w;
    w.raw("2");
    w.binary("bytes");
    KZUnpacker good(tmpFile(dir, QStringLiteral("g.talmirpkg"), w));
    // A message list shared between readers would still hold the error of the first one here.
    EXPECT_TRUE(good.errorMessages().isEmpty());
    // The binary is the second record and getVersion was not called, so reading the contents does
    // not depend on asking for the version first.
    EXPECT_EQ(good.getBinary(), QByteArray("bytes"));
}

// One file of a test package. It feeds two places in package(): its entry in the definitions and,
// unless skip is set, its content records.
struct PkgFile {
    PkgFile(QString m, QString n, QString t, QString sb = QString(), bool s = false)
        : module(std::move(m)), name(std::move(n)), text(std::move(t)), shabinary(std::move(sb)), skip(s) {}
    QString module, name, text;
    // Empty means no compiled form: the definition then names no .qso file and no binary record is
    // written.
    QString shabinary;
    bool skip = false;
};

class Packages : public ProjectFixture {
protected:
    // With interaction off, a project name mismatch is answered with false instead of a question.
    // The loader borrows the project's connection, so it must not be used after the project is
    // reset.
    std::unique_ptr<HXPackageLoader> loader() {
        auto l = std::make_unique<HXPackageLoader>(project->conn.get());
        l->setInteractive(false);
        return l;
    }
    // Version, three skipped records, the definitions, then the records of the files.
    PackageWriter package(const QList<PkgFile>& files, const QString& projectname = QString(), int truncateAt = -1) {
        PackageWriter w;
        w.raw("1.0");
        for (int i = 0; i < 3; ++i) w.text(QStringLiteral("skipped"));
        // The attribute is left out when no name is given, so such a package declares no project
        // at all.
        QString mods = projectname.isEmpty() ? QStringLiteral("<modules>") : QStringLiteral("<modules projectname=\"%1\">").arg(projectname);
        mods += QStringLiteral("<module><name>ventas</name><alias>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"Ventas\")</alias>"
                               "<area>fac</area><areaname>Facturación</areaname><version>1.10</version></module></modules>");
        w.text(mods);
        QString defs = QStringLiteral("<files>");
        for (const PkgFile& f : files) {
            // The text checksum is computed from the same text that is written later, so the two
            // match. The compiled checksum is a free label such as "BINSHA" and is not derived
            // from the "compiled" bytes.
            defs += QStringLiteral("<file><name>%1</name><module>%2</module><skip>%3</skip><text>%4</text><shatext>%5</shatext>"
                                   "<binary>%6</binary><shabinary>%7</shabinary></file>")
                        .arg(f.name.toHtmlEscaped(), f.module, f.skip ? "true" : "false", f.name.toHtmlEscaped(),
                             packSha(f.text), f.shabinary.isEmpty() ? QString() : f.name + ".qso", f.shabinary);
        }
        w.text(defs + QStringLiteral("</files>"));
        // Counts the files that get records, not their place in the list: skipped files do not
        // advance it.
        int n = 0;
        for (const PkgFile& f : files) {
            if (f.skip) continue;
            // The default of -1 matches no file. With threeFiles() and 2, ventas.xml (0) and
            // clientes.qs (1) are written whole and clientes.ui is cut: its length announces the
            // full size but half of the bytes follow, and the package ends there.
            if (n++ == truncateAt) {
                QByteArray z = qCompress(f.text.toUtf8());
                w.length(quint32(z.size()));
                w.bytes += z.left(z.size() / 2);
                return w;
            }
            w.text(f.text);
            // The compiled record sits between this file's text and the next file's text; a reader
            // that missed it would take it for the next text.
            if (!f.shabinary.isEmpty()) w.binary("compiled");
        }
        return w;
    }
    // Three files with content and a fourth that is declared but skipped. Tests rely on the
    // positions: index 0 is ventas.xml and index 2 is clientes.ui.
    QList<PkgFile> threeFiles() {
        return {{"ventas", "ventas.xml", "<!DOCTYPE ACTIONS><ACTIONS/>"},
                {"ventas", "clientes.qs", "function init() { return 1; }", "BINSHA"},
                {"ventas", "clientes.ui", "<!DOCTYPE UI><UI version=\"3.3\"/>"},
                {"ventas", "ignorado.mtd", "", QString(), true}};
    }
    int count(const QString& sql) {
        auto cur = project->conn->cursor();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed query is
        // recorded here and the function goes on.
        EXPECT_TRUE(cur->execute(sql)) << cur->lastError().toStdString();
        return cur->fetchOne().value(0).toInt();
    }
    QString value(const QString& sql) {
        auto cur = project->conn->cursor();
        EXPECT_TRUE(cur->execute(sql)) << cur->lastError().toStdString();
        return cur->fetchOne().value(0).toString();
    }
};

// Loading the same package again must replace modules and files but add to the log.
TEST_F(Packages, SamePackageTwiceLogsTwoRowsOnlyLastCurrent) {
    const QString path = tmpFile(dir, "v.talmirpkg", package(threeFiles()));
    auto l = loader();
    ASSERT_TRUE(l->loadPackage(path)) << l->error().toStdString();
    ASSERT_TRUE(l->loadPackage(path)) << l->error().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxupdates"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxupdates WHERE actual = " + project->conn->formatValue("bool", true)), 1);
    // The current row has to be the newest one, not just a single one.
    EXPECT_EQ(count("SELECT MAX(id) FROM hxupdates"), count("SELECT id FROM hxupdates WHERE actual = " + project->conn->formatValue("bool", true)));
    // Three, not six: the second load did not duplicate rows. Nor is it four, as the skipped file
    // is not stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxfiles WHERE idmodulo = 'ventas'"), 3);
    EXPECT_EQ(value("SELECT contenido FROM hxfiles WHERE nombre = 'clientes.qs'"), "function init() { return 1; }");
    // The version is kept as text; as a number, 1.10 would come back as 1.1.
    EXPECT_EQ(value("SELECT version FROM hxmodules WHERE idmodulo = 'ventas'"), "1.10");
    EXPECT_EQ(value("SELECT descripcion FROM hxareas WHERE idarea = 'fac'"), "Facturación");
    EXPECT_EQ(value("SELECT shaglobal FROM hxupdates WHERE actual = " + project->conn->formatValue("bool", true)), l->calculateShaGlobal());
}

TEST_F(Packages, ProjectNameMismatchWithoutDisplayAnswersFalse) {
    auto l = loader();
    ASSERT_TRUE(l->checkProjectName("rama1"));  // stored over an empty one
    EXPECT_TRUE(l->checkProjectName("rama1"));
    EXPECT_FALSE(l->checkProjectName("rama2"));
    EXPECT_TRUE(l->error().startsWith("¡¡ CUIDADO !! POSIBLE INCOHERENCIA EN LOS MÓDULOS\n\n"));
    EXPECT_TRUE(l->error().contains("- Nombre del proyecto instalado: rama1\n- Nombre del proyecto a cargar: rama2\n\n"));
    const QString path = tmpFile(dir, "r.talmirpkg", package(threeFiles(), "rama2"));
    // The mismatch stops the load before the module is registered, which the next line confirms.
    EXPECT_FALSE(l->loadPackage(path));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxmodules WHERE idmodulo = 'ventas'"), 0);
    // Asked on a desktop: the answer decides.
    FakePrompt prompt;
    // Declared after the prompt, so it is destroyed before the object it points to.
    Installed guard(&prompt);
    prompt.answer = QMessageBox::Yes;
    l->setInteractive(true);
    EXPECT_TRUE(l->checkProjectName("rama2"));
    EXPECT_TRUE(prompt.asked.last().startsWith("question:Velmik:"));
    EXPECT_TRUE(prompt.asked.last().endsWith("¿Desea continuar?"));
}

TEST_F(Packages, TruncatedOrHostilePackageLeavesTheDatabase) {
    auto first = loader();
    ASSERT_TRUE(first->loadPackage(tmpFile(dir, "a.talmirpkg", package(threeFiles()))));
    QList<PkgFile> changed = threeFiles();
    // The first and last stored files change. ventas.xml is read completely before the cut in
    // clientes.ui, so its old content survives only if the whole load is undone.
    changed[0].text = "<!DOCTYPE ACTIONS><ACTIONS><action/></ACTIONS>";
    changed[2].text = "<!DOCTYPE UI><UI version=\"3.3\"><widget/></UI>";
    auto l = loader();
    EXPECT_FALSE(l->loadPackage(tmpFile(dir, "t.talmirpkg", package(changed, QString(), 2))));
    EXPECT_TRUE(l->error().contains("Error registrando el fichero clientes.ui")) << l->error().toStdString();
    EXPECT_TRUE(l->error().contains("Registro truncado")) << l->error().toStdString();
    EXPECT_EQ(value("SELECT contenido FROM hxfiles WHERE nombre = 'ventas.xml'"), "<!DOCTYPE ACTIONS><ACTIONS/>");
    // The failed load must not leave a log row either; the single row is from the first load.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxupdates"), 1);

    PackageWriter huge;
    huge.raw("1.0");
    huge.length(0xFFFFFFFEu);
    auto h = loader();
    EXPECT_FALSE(h->loadPackage(tmpFile(dir, "h.talmirpkg", huge)));
    EXPECT_TRUE(h->error().startsWith("Hubo los siguientes errores al intentar cargar los módulos:\n"));

    // A name that would leave the cache folder, and the system module, are refused.
    for (const PkgFile& bad : {PkgFile{"ventas", "../fuera.qs", "x"}, PkgFile{"sys", "sys.qs", "x"}}) {
        auto b = loader();
        EXPECT_FALSE(b->loadPackage(tmpFile(dir, "b.talmirpkg", package({bad})))) << bad.name.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM hxfiles WHERE nombre LIKE '%fuera%' OR idmodulo = 'sys'"), 0);
    }
    // The failed readers did not refuse a later load.
    EXPECT_TRUE(loader()->loadPackage(tmpFile(dir, "c.talmirpkg", package(changed))));
}

TEST_F(Packages, LocalChanges) {
    auto l = loader();
    EXPECT_EQ(l->localChanges().value("size").toInt(), 0);  // no log
    ASSERT_TRUE(l->loadPackage(tmpFile(dir, "a.talmirpkg", package(threeFiles()))));
    // The package carries no icon entry: the module's icon is only in the database.
    QVariantMap c = l->localChanges();
    // The two are ventas.xpm and ignorado.mtd, checked below.
    EXPECT_EQ(c.value("size").toInt(), 2) << HXPackageLoader::reportChanges(c).toStdString();
    // Field 1 of an entry is its state, seen from the package: "del" is in the database but not in
    // the package, "new" is the reverse.
    EXPECT_EQ(c.value("ventas.xpm").toString().section('@', 1, 1), "del");
    EXPECT_EQ(c.value("ignorado.mtd").toString().section('@', 1, 1), "new");  // listed, though skipped
    EXPECT_FALSE(c.contains("clientes.qs"));  // the binary checksum exists only in the package

    addFile("ventas", "nuevo.qry", "<!DOCTYPE QRY><QRY/>");
    exec("DELETE FROM hxfiles WHERE nombre = 'clientes.ui'");
    // The stored checksum column is left as it was, so the "mod" below shows that the comparison
    // works on the content itself.
    exec("UPDATE hxfiles SET contenido = 'function init() { return 2; }' WHERE nombre = 'clientes.qs'");
    c = l->localChanges();
    // The two earlier entries plus nuevo.qry, clientes.ui and clientes.qs.
    EXPECT_EQ(c.value("size").toInt(), 5);
    // After name and state come the old text checksum, an empty field here, and the new text
    // checksum. The old side is the database, so a "del" entry fills the first and a "new" entry
    // the other.
    EXPECT_EQ(c.value("nuevo.qry").toString(), "nuevo.qry@del@" + packSha("<!DOCTYPE QRY><QRY/>") + "@@@");
    EXPECT_EQ(c.value("clientes.ui").toString(), "clientes.ui@new@@@" + packSha("<!DOCTYPE UI><UI version=\"3.3\"/>") + "@");
    EXPECT_EQ(c.value("clientes.qs").toString().section('@', 1, 1), "mod");
    const QVariantMap one{{"a.qs", "a.qs@mod@S1@@S2@B2"}, {"size", 1}};
    // The "size" entry gets no block of its own, and the last field, B2, is not reported.
    EXPECT_EQ(HXPackageLoader::reportChanges(one),
              "Nombre: a.qs \nEstado: mod \nShaOldTxt: S1 \nShaNewTxt: S2 \n" + QString(43, '#') + "\n");

    FakePrompt prompt;
    Installed guard(&prompt);
    prompt.answer = QMessageBox::Cancel;
    // The question is put even though loader() turned interaction off.
    EXPECT_FALSE(l->warnLocalChanges(one));
    EXPECT_TRUE(prompt.asked.last().startsWith("question:Detectados cambios locales:¡¡ CUIDADO !! DETECTADOS CAMBIOS LOCALES\n\n"));
    // The prompt would still answer Cancel, so true here means that an empty set of changes passes
    // without it.
    EXPECT_TRUE(l->warnLocalChanges(QVariantMap{{"size", 0}}));
}

TEST_F(Packages, GlobalChecksumChainsInNameOrder) {
    auto l = loader();
    // Stored in the order b, a, so that insertion order and name order give different results.
    const QString shaB = addFile("m", "b.qs", "b");
    const QString shaA = addFile("m", "a.qs", "a");
    // Each step hashes the previous result followed by the next file's checksum: first a.qs, then
    // b.qs.
    EXPECT_EQ(l->calculateShaGlobal(), HXUtil::sha1(HXUtil::sha1(shaA) + shaB));
}

}  // namespace
}  // namespace corvane::test
