// Module folders: loads with their SHA-1 and backups, refused names, the
// all-or-nothing rule, exports and their encodings, batch loads.
#include "projectfixture.h"
#include "project/hxmodulefolders.h"

#include <QTextCodec>

namespace corvane::test {
namespace {

const QByteArray kMod =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE MODULE>\n<MODULE>\n<name>agenda</name>\n"
    "<alias>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"Agenda del a\xc3\xb1o \xe2\x82\xac\")</alias>\n<area>ofi</area>\n"
    "<areaname>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"Oficina\")</areaname>\n<version>2.4.1</version>\n"
    "<icon>agenda.xpm</icon>\n</MODULE>\n";

class ModuleFolders : public ProjectFixture {
protected:
    // A module folder with one file of each kind, and a file that is not stored.
    QString makeFolder(const QString& parent, const QString& id = QStringLiteral("agenda"), QByteArray mod = kMod) {
        const QString f = QDir(parent).filePath(id);
        mod.replace("<name>agenda</name>", "<name>" + id.toUtf8() + "</name>");
        writeBytes(f + "/" + id + ".mod", mod);
        writeBytes(f + "/agenda.xpm", "/* XPM */\nstatic char *agenda[]={\"1 1 1 1\",\". c None\",\".\"};\n");
        writeBytes(f + "/" + id + ".xml", "<ACTIONS><action><name>contactos</name></action></ACTIONS>\n");
        writeBytes(f + "/forms/contactos.ui", "<!DOCTYPE UI><UI version=\"3.3\"><class>contactos</class></UI>\n");
        writeBytes(f + "/forms/notas.ui", "texto libre\n");
        writeBytes(f + "/scripts/contactos.qs", "function init() { var s = \"a\xf1o\"; }\n");
        writeBytes(f + "/tables/contactos.mtd", "<!DOCTYPE TMD><TMD><name>contactos</name></TMD>\n");
        writeBytes(f + "/queries/lista.qry", "<!DOCTYPE QRY><QRY><name>lista</name></QRY>\n");
        writeBytes(f + "/reports/lista.kut", "<!DOCTYPE KugarTemplate><KugarTemplate>\xc3\xb1</KugarTemplate>\n");
        writeBytes(f + "/translations/agenda.es.ts", "<!DOCTYPE TS><TS><message>\xc3\xb1</message></TS>\n");
        return f;
    }
    int count(const QString& sql) {
        auto cur = project->conn->cursor();
        EXPECT_TRUE(cur->execute(sql)) << cur->lastError().toStdString();
        return cur->fetchOne().value(0).toInt();
    }
    QString value(const QString& sql) {
        auto cur = project->conn->cursor();
        EXPECT_TRUE(cur->execute(sql)) << cur->lastError().toStdString();
        return cur->fetchOne().value(0).toString();
    }
    QString snapshot() {
        auto cur = project->conn->cursor();
        EXPECT_TRUE(cur->execute("SELECT nombre, idmodulo, sha, contenido FROM hxfiles ORDER BY nombre"));
        QStringList rows;
        for (const XJRow& r : cur->fetchAll()) {
            QStringList values;
            for (const QVariant& v : r) values << v.toString();
            rows << values.join('|');
        }
        return rows.join('\n');
    }
};

TEST_F(ModuleFolders, LoadStoresEachFileOnceWithItsSha) {
    const QString folder = makeFolder(dir.filePath("src"));
    HXModuleFolders m(project->conn.get());
    ASSERT_TRUE(m.loadModule(folder + "/agenda.mod")) << m.error().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxfiles WHERE idmodulo = 'agenda'"), 9);
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxfiles WHERE nombre = 'notas.ui'"), 0);  // neither listed nor a definition
    EXPECT_EQ(value("SELECT sha FROM hxfiles WHERE nombre = 'contactos.qs'"),
              HXUtil::sha1(QString::fromUtf8("function init() { var s = \"año\"; }\n")));
    EXPECT_EQ(value("SELECT contenido FROM hxfiles WHERE nombre = 'agenda.es.ts'"), QString::fromUtf8("<!DOCTYPE TS><TS><message>ñ</message></TS>\n"));
    EXPECT_EQ(value("SELECT descripcion FROM hxmodules WHERE idmodulo = 'agenda'"), QString::fromUtf8("Agenda del año €"));
    EXPECT_TRUE(value("SELECT contenido FROM hxfiles WHERE nombre = 'agenda.mod'").contains(QChar(0x20AC)));
    EXPECT_EQ(value("SELECT version FROM hxmodules WHERE idmodulo = 'agenda'"), "2.4.1");
    EXPECT_EQ(value("SELECT descripcion FROM hxareas WHERE idarea = 'ofi'"), "Oficina");
    EXPECT_TRUE(m.log().contains("- Cargando :: contactos.qs"));
    EXPECT_EQ(m.log().last(), "* Carga finalizada.");

    const QString before = snapshot();
    HXModuleFolders again(project->conn.get());
    ASSERT_TRUE(again.loadModule(folder + "/agenda.mod"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(again.log(), QStringList{"* Carga finalizada."});

    writeBytes(folder + "/scripts/contactos.qs", "function init() { return 2; }\n");
    HXModuleFolders changed(project->conn.get());
    ASSERT_TRUE(changed.loadFolder("agenda", folder));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxfiles WHERE nombre LIKE 'contactos.qs2%'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxfiles"), 10);
    EXPECT_EQ(value("SELECT sha FROM hxfiles WHERE nombre = 'contactos.qs'"), HXUtil::sha1("function init() { return 2; }\n"));
    EXPECT_EQ(value("SELECT contenido FROM hxfiles WHERE nombre LIKE 'contactos.qs2%'"),
              QString::fromUtf8("function init() { var s = \"año\"; }\n"));
    EXPECT_EQ(changed.log().at(0), "- Actualizando :: contactos.qs");
    EXPECT_TRUE(changed.log().at(1).startsWith("- Backup :: contactos.qs20"));
}

TEST_F(ModuleFolders, RefusedNamesAndAllOrNothing) {
    struct Case {
        const char* what;
        QByteArray mod;
        QString extraFile;
    };
    QByteArray escape = kMod;
    escape.replace("<icon>agenda.xpm</icon>", "<icon>../secreto.xpm</icon>");
    QByteArray sys = kMod;
    sys.replace("<name>agenda</name>", "<name>sys</name>");
    const Case cases[] = {
        {"icon outside the folder", escape, QString()},
        {"module sys", sys, QString()},
        {"control character in a file name", kMod, QStringLiteral("scripts/mal\x01.qs")},
    };
    for (const Case& c : cases) {
        QTemporaryDir src;
        const QString folder = makeFolder(src.path());
        writeBytes(folder + "/agenda.mod", c.mod);
        if (!c.extraFile.isEmpty()) writeBytes(folder + "/" + c.extraFile, "function f() {}\n");
        const QString before = snapshot();
        HXModuleFolders m(project->conn.get());
        EXPECT_FALSE(m.loadModule(folder + "/agenda.mod")) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM hxmodules"), 0) << c.what;
        EXPECT_EQ(project->conn->transactionLevel(), 0) << c.what;
    }
    HXModuleFolders m(project->conn.get());
    EXPECT_FALSE(m.storeFile("../x.qs", "x", "agenda"));
    EXPECT_FALSE(m.storeFile(".oculto.qs", "x", "agenda"));
    EXPECT_TRUE(HXModuleFolders::isStoredFile("[Copia] año 1.qs", "x"));
}

TEST_F(ModuleFolders, ExportLoadsBackUnchangedWithItsEncodings) {
    const QString folder = makeFolder(dir.filePath("src"));
    HXModuleFolders m(project->conn.get());
    ASSERT_TRUE(m.loadModule(folder + "/agenda.mod"));
    addFile("agenda", "contactos.qs.py", QString::fromUtf8("# -*- coding: utf-8 -*-\ns = 'año →'\n"));
    const QString before = snapshot();
    const QString out = dir.filePath("out");
    HXModuleFolders e(project->conn.get());
    ASSERT_TRUE(e.exportFolder("agenda", out)) << e.log().join('\n').toStdString();
    EXPECT_EQ(e.log().last(), "* Exportación finalizada.");
    EXPECT_TRUE(e.log().contains("* Exportando contactos.qs."));
    struct Enc {
        const char* file;
        QByteArray bytes;
    };
    for (const Enc& c : {Enc{"scripts/contactos.qs", "function init() { var s = \"a\xf1o\"; }\n"},
                         Enc{"scripts/contactos.qs.py", "# -*- coding: utf-8 -*-\ns = 'a\xc3\xb1o \xe2\x86\x92'\n"},
                         Enc{"translations/agenda.es.ts", "<!DOCTYPE TS><TS><message>\xc3\xb1</message></TS>\n"},
                         Enc{"reports/lista.kut", "<!DOCTYPE KugarTemplate><KugarTemplate>\xc3\xb1</KugarTemplate>\n"},
                         Enc{"agenda.mod", kMod}})
        EXPECT_EQ(readBytes(out + "/agenda/" + c.file), c.bytes) << c.file;
    HXModuleFolders back(project->conn.get());
    ASSERT_TRUE(back.loadModule(out + "/agenda/agenda.mod"));
    EXPECT_EQ(snapshot(), before);

    // A character ISO-8859-15 cannot hold is reported, never written as "?".
    addFile("agenda", "flecha.qs", QString::fromUtf8("var f = \"→\";\n"));
    HXModuleFolders bad(project->conn.get());
    EXPECT_FALSE(bad.exportFolder("agenda", dir.filePath("out2")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out2/agenda/scripts/flecha.qs")));
    EXPECT_TRUE(bad.error().contains("flecha.qs"));
}

TEST_F(ModuleFolders, BatchLoadKeepsTheWorkingDirectory) {
    const QString tree = dir.filePath("tree");
    makeFolder(tree + "/a", "agenda");
    makeFolder(tree + "/b", "citas");
    const QString cwd = QDir::currentPath();
    HXModuleFolders m(project->conn.get());
    ASSERT_TRUE(m.loadModules(tree)) << m.error().toStdString();
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(count("SELECT COUNT(*) FROM hxmodules"), 2);
    EXPECT_EQ(HXModuleFolders::findModFiles(tree), (QStringList{tree + "/a/agenda/agenda.mod", tree + "/b/citas/citas.mod"}));
    // Relative paths of a listing are joined to the chosen folder.
    HXModuleFolders rel(project->conn.get());
    EXPECT_TRUE(rel.loadModules(tree, {"a/agenda/agenda.mod"}));
}

TEST_F(ModuleFolders, ScriptsConvertedWhileLoading) {
    const QString folder = makeFolder(dir.filePath("src"));
    setScriptConverter([](const QString& qs, QString*) -> std::optional<QString> { return "# convertido\n" + qs; });
    HXSettings().writeEntry("rucomportamiento/parseModulesOnLoad", true);
    HXModuleFolders m(project->conn.get());
    const bool ok = m.loadModule(folder + "/agenda.mod");
    HXSettings().writeEntry("rucomportamiento/parseModulesOnLoad", false);
    setScriptConverter(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(value("SELECT contenido FROM hxfiles WHERE nombre = 'contactos.qs.py'"),
              QString::fromUtf8("# convertido\nfunction init() { var s = \"año\"; }\n"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/scripts/contactos.qs.py"));
}

TEST_F(ModuleFolders, OlderLineDescription) {
    writeBytes(dir.filePath("old/old.mod"), "viejo\nViejo\nofi\nOficina\n1.0\nviejo.xpm\n\nagenda;citas\n");
    HXModuleFolders m(project->conn.get());
    const QVariantMap d = m.readModDescription(dir.filePath("old/old.mod"));
    EXPECT_EQ(d.value("name").toString(), "viejo");
    EXPECT_EQ(d.value("areaname").toString(), "Oficina");
    EXPECT_EQ(d.value("dependencies").toStringList(), (QStringList{"agenda", "citas"}));
    writeBytes(dir.filePath("old/x.mod"), "<?xml version=\"1.0\"?><OTRO/>");
    EXPECT_TRUE(m.readModDescription(dir.filePath("old/x.mod")).isEmpty());
    EXPECT_EQ(m.error(), "Error en la carga del fichero xml .mod");
}

}  // namespace
}  // namespace corvane::test
