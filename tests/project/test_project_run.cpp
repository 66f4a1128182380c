// The run sequence on a real SQLite database: registries, the module file cache
// under SHA-1 keys, "project.txt", the clean-up of the temporary folder, encodings
// and the refusals of names that cannot be path components.
#include "projectfixture.h"

#include "cursor/hxsqlquery.h"
#include "project/hxmanagermodules.h"
#include "project/projectapp.h"
#include "project/xmlaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace corvane;
using namespace corvane::test;

namespace {

// Fills a SQLite database with areas, modules and files, runs a Project on it and checks the
// registries, the cache on disk and the log. Most tests follow one path: addArea(), addModule()
// and addFile() store the rows, run() registers the modules and caches their files, and load() on
// a module then reads its tables and actions. Later tests take single pieces without that path:
// reading cached text, the File keys, the query services and the table parser. Log capture starts
// before the step whose messages are checked.
const QString kActions = QStringLiteral(
    "<!DOCTYPE ACTIONS><ACTIONS><action><name>clientes</name><table>clientes</table>"
    "<form>master</form><scriptform>masterclientes</scriptform></action></ACTIONS>");
// Declares the table name clientes. Stored under another file name, it also serves to provoke the
// naming warning.
const QString kMtd = QStringLiteral("<!DOCTYPE TMD><TMD><name>clientes</name><field><name>id</name>"
                                    "<type>serial</type></field></TMD>");

// Adds a ready-made pair of modules to the fixture and keeps the SHA-1 values of the files that
// must be cached, so tests can build the expected keys from them.
class ProjectRun : public ProjectFixture {
protected:
    // Module "ventas" (loaded) and "compras" (bloqueo false), in area "A".
    void fillTwoModules() {
        addArea(QStringLiteral("A"));
        addModule(QStringLiteral("A"), QStringLiteral("ventas"));
        addModule(QStringLiteral("A"), QStringLiteral("compras"), false);
        shaXml = addFile(QStringLiteral("ventas"), QStringLiteral("ventas.xml"), kActions);
        shaUi = addFile(QStringLiteral("ventas"), QStringLiteral("ventas.ui"), QStringLiteral("<UI version=\"3.3\"/>"));
        shaMtd = addFile(QStringLiteral("ventas"), QStringLiteral("clientes.mtd"), kMtd);
        addFile(QStringLiteral("compras"), QStringLiteral("compras.xml"), kActions);
        // The last argument sets the checksum explicitly; the other files here get theirs from
        // addFile().
        addFile(QStringLiteral("ventas"), QStringLiteral("vacio.qs"), QStringLiteral("x"), QStringLiteral(""));
    }
    QString shaXml, shaUi, shaMtd;
};

TEST_F(ProjectRun, CachesEveryFileOfLoadedModulesUnderItsKeyAndListsTheKeys) {
    fillTwoModules();
    ASSERT_TRUE(project->run());
    EXPECT_TRUE(project->modules.contains(QStringLiteral("ventas")));
    // A module that is not loaded is left out of the registry altogether, and so are its files.
    EXPECT_FALSE(project->modules.contains(QStringLiteral("compras")));
    EXPECT_TRUE(project->modules.contains(QStringLiteral("sys")));
    EXPECT_EQ(project->areas.value(QStringLiteral("sys")).descripcion, QStringLiteral("Area de Sistema"));
    EXPECT_EQ(project->areas.value(QStringLiteral("A")).descripcion, QStringLiteral("A!"));
    EXPECT_FALSE(project->files.contains(QStringLiteral("compras.xml")));
    EXPECT_FALSE(project->files.contains(QStringLiteral("vacio.qs")));  // empty SHA-1: ignored

    // A key reads database, module, "file" plus extension, base name, then checksum plus
    // extension. New content gets a new checksum and therefore a new path.
    const QString key = QStringLiteral("fixture/ventas/file.ui/ventas/%1.ui").arg(shaUi);
    EXPECT_EQ(project->files.value(QStringLiteral("ventas.ui"))->filekey, key);
    EXPECT_EQ(readBytes(QDir(tmp).filePath(QStringLiteral("cache/") + key)), QByteArray("<UI version=\"3.3\"/>"));
    // Not even an empty folder is made for the module that is left out.
    EXPECT_FALSE(QDir(tmp).exists(QStringLiteral("cache/fixture/compras")));

    const QByteArray keys = readBytes(QDir(tmp).filePath(QStringLiteral("project.txt")));
    // One key per line, sorted by the key and not by insertion: ventas.xml was stored first but
    // its line comes last.
    EXPECT_EQ(keys, QStringLiteral("fixture/ventas/file.mtd/clientes/%1.mtd\nfixture/ventas/file.ui/ventas/%2.ui\n"
                                   "fixture/ventas/file.xml/ventas/%3.xml\n")
                        .arg(shaMtd, shaUi, shaXml)
                        .toUtf8());
}

TEST_F(ProjectRun, ASecondRunAgainstTheSameDatabaseRewritesNoCachedFile) {
    fillTwoModules();
    ASSERT_TRUE(project->run());
    QHash<QString, QDateTime> times;
    for (const QString& n : project->files.keys()) {
        const QString p = project->files.value(n)->path;
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // An old date makes a rewrite visible however quickly the second run follows.
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1000000), QFileDevice::FileModificationTime);
        // Read back from the disk instead of reusing the constant, so a file system that rounds
        // times does not fail the test.
        times.insert(p, QFileInfo(p).lastModified());
    }
    // A new project on the same database: it can know about the cached files only from the disk.
    makeProject();
    ASSERT_TRUE(project->run());
    for (auto it = times.begin(); it != times.end(); ++it) EXPECT_EQ(QFileInfo(it.key()).lastModified(), it.value());
}

TEST_F(ProjectRun, SystemFolderFilesAreModuleSysAndReplaceADatabaseFileOfTheSameName) {
    writeBytes(sysdir + QStringLiteral("/forms/master.ui"), "<UI/>");
    // A second folder beside forms, whose file must not be registered.
    writeBytes(sysdir + QStringLiteral("/modulos/otro.ui"), "<UI/>");
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    // Has the same name as the file in the system folder, which must win.
    addFile(QStringLiteral("m1"), QStringLiteral("master.ui"), QStringLiteral("<UI/>"));
    ASSERT_TRUE(project->run());
    const FilePtr f = project->files.value(QStringLiteral("master.ui"));
    EXPECT_EQ(f->module, QStringLiteral("sys"));
    // Files from the system folder have their plain name as key, and their path points at the
    // original, not at a copy in the cache.
    EXPECT_EQ(f->filekey, QStringLiteral("master.ui"));
    // Canonical paths make the comparison independent of links or redundant parts in the temporary
    // folder's path.
    EXPECT_EQ(QFileInfo(f->path).canonicalFilePath(), QFileInfo(sysdir + "/forms/master.ui").canonicalFilePath());
    EXPECT_FALSE(project->files.contains(QStringLiteral("otro.ui")));
    EXPECT_EQ(_path(QStringLiteral("master.ui")), f->path);
}

// A text as it is stored in the database and the bytes its cached file must hold.
struct EncodingCase {
    const char* name;
    QString text;
    QByteArray cached;
};

TEST_F(ProjectRun, CachedFilesKeepTheirEncoding) {
    // Three characters chosen for ISO-8859-15: the euro sign is 0xA4 there, the ñ is 0xF1, and the
    // check mark does not exist.
    const QString euro = QString::fromUtf8("€ñ✓");
    const std::vector<EncodingCase> cases = {
        {"f.ui", euro, QByteArray("\xA4\xF1?")},            // ISO-8859-15, "?" for what it lacks
        {"f.qs", euro, QByteArray("\xA4\xF1?")},
        {"f.kut", euro, euro.toUtf8()},
        {"f.ts", euro, euro.toUtf8()},
        {"f.qs.py", euro, euro.toUtf8()},                   // ready modules stay UTF-8
        {"g.py", euro, euro.toUtf8()},
        {"h.qs", QString::fromUtf8("a\U0001F600b"), QByteArray("a?b")},  // one "?" for a pair of surrogates
        // A script's comment naming a coding is no declaration: the script is read as ISO-8859-15.
        {"c.qs", "// coding: utf-8\n" + euro, QByteArray("// coding: utf-8\n\xA4\xF1?")},
        // A form that declares UTF-8 (version 4) is cached as it declares, whatever its name.
        {"v4.ui", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui>" + euro + "</ui>",
         ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui>" + euro + "</ui>").toUtf8()},
    };
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    // All cases go into one module, so a single run caches them together; the names must differ
    // for that reason.
    for (const EncodingCase& c : cases) addFile(QStringLiteral("m1"), QString::fromLatin1(c.name), c.text);
    ASSERT_TRUE(project->run());
    for (const EncodingCase& c : cases)
        EXPECT_EQ(readBytes(project->files.value(QString::fromLatin1(c.name))->path), c.cached) << c.name;
}

// A cached file is read back as it was written: by its name, by a UTF-8
// declaration, and a file cached in ISO-8859-15 before it declared UTF-8 still reads.
TEST(CachedFileText, ReadByNameOrDeclaration) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"utf-8\"?><ui>Código €</ui>");
    // In older.ui the ó is the byte 0xF3, which in UTF-8 opens a four-byte sequence; the "d" after
    // it cannot continue one, so the declared encoding fails and ISO-8859-15 applies. In plain.ui
    // the literal is split after \xF3 because the "d" of "digo" would otherwise be read as another
    // hexadecimal digit.
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"declared.ui", text.toUtf8(), text},
        {"older.ui", QTextCodec::codecForName("ISO-8859-15")->fromUnicode(text), text},
        {"plain.ui", QByteArray("<UI>C\xF3" "digo \xA4</UI>"), QString::fromUtf8("<UI>Código €</UI>")},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the bytes, which contentFS() then reads through the path.
        f.close();
        // A read that gives no value becomes "none", which differs from each expected text and
        // shows up clearly in the failure.
        EXPECT_EQ(HXManagerModules::contentFS(path).value_or(QStringLiteral("none")), c.expected) << c.name;
    }
}

TEST_F(ProjectRun, ARowWithShaAndNoContentIsCachedEmptyWithAWarning) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    // A null content with an explicit checksum: the row has a valid key but nothing to write.
    addFile(QStringLiteral("m1"), QStringLiteral("nada.qry"), QString(), QStringLiteral("ABC"));
    LogCapture logs;
    ASSERT_TRUE(project->run());
    const QString p = project->files.value(QStringLiteral("nada.qry"))->path;
    EXPECT_TRUE(QFileInfo(p).isFile());
    // The file must exist and be empty, so a later lookup by path finds it.
    EXPECT_EQ(QFileInfo(p).size(), 0);
    EXPECT_TRUE(logs.has(QStringLiteral("no tiene contenido")));
}

TEST_F(ProjectRun, NamesThatWouldLeaveTheCacheFolderAreRefused) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    // The module id is a folder name in the key, so ".." would climb out of the database's cache
    // folder.
    addModule(QStringLiteral("A"), QStringLiteral(".."));
    addFile(QStringLiteral("m1"), QStringLiteral("../../fuera.ui"), QStringLiteral("x"));
    // Here the name is fine and the checksum is not. The checksum is also part of the path, so it
    // has to pass the same test.
    addFile(QStringLiteral("m1"), QStringLiteral("bien.ui"), QStringLiteral("x"), QStringLiteral("../x"));
    addFile(QStringLiteral(".."), QStringLiteral("m.ui"), QStringLiteral("x"));
    LogCapture logs;
    // Refused rows are skipped with a log line; they do not make the run fail.
    ASSERT_TRUE(project->run());
    EXPECT_FALSE(project->modules.contains(QStringLiteral("..")));
    EXPECT_FALSE(project->files.contains(QStringLiteral("../../fuera.ui")));
    EXPECT_FALSE(project->files.contains(QStringLiteral("bien.ui")));
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("fuera.ui"))));
    // One line each for the module "..", the file ../../fuera.ui and the file bien.ui with its bad
    // checksum.
    EXPECT_GE(logs.count(QStringLiteral("no tiene un nombre válido")), 3);
}

// A row whose name, SHA-1 or module holds a control character, or whose name
// is longer than a file name can be, is refused with a line naming the module
// and the file; the other files are cached and the run goes on.
TEST_F(ProjectRun, RowsWithControlCharactersOrOverlongNamesAreRefusedAndTheRunGoesOn) {
    // The label identifies the case in a failure, since the names themselves contain characters
    // that do not print.
    struct Case {
        const char* label;
        QString module, name, sha;
    };
    // Built from a character code because a NUL inside a plain string literal would end the text
    // there.
    const QString nul = QString(QChar(0));
    // Each case breaks one part and keeps the others valid. The long name has 303 characters with
    // its extension, while common file systems allow 255 bytes for a name.
    const std::vector<Case> cases = {
        {"NUL in the name", "m1", "a" + nul + "b.ui", "S1"},
        {"newline in the name", "m1", "a\nb.ui", "S2"},
        {"tab in the name", "m1", "a\tb.qs", "S3"},
        {"DEL in the name", "m1", QStringLiteral("a\x7f.ui"), "S4"},
        {"newline in the SHA-1", "m1", "c.ui", "S\n5"},
        {"name past the file system's limit", "m1", QString(300, QLatin1Char('n')) + ".ui", "S6"},
        {"newline in the module", "m\n2", "d.ui", "S7"},
    };
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    // The module row has to exist, otherwise its file would be left out for lack of a module and
    // not because of the newline.
    addModule(QStringLiteral("A"), QStringLiteral("m\n2"));
    addFile(QStringLiteral("m1"), QStringLiteral("bien.ui"), QStringLiteral("<UI/>"));
    for (const Case& c : cases) addFile(c.module, c.name, QStringLiteral("x"), c.sha);
    LogCapture logs;
    ASSERT_TRUE(project->run());
    EXPECT_TRUE(project->files.contains(QStringLiteral("bien.ui")));
    EXPECT_TRUE(QFileInfo(project->files.value(QStringLiteral("bien.ui"))->path).isFile());
    for (const Case& c : cases) {
        EXPECT_FALSE(project->files.contains(c.name)) << c.label;
        // For the file in the refused module only its absence is checked here; the module has its
        // own log line, checked after the loop.
        if (c.module == QLatin1String("m1")) {
            EXPECT_TRUE(logs.has(QStringLiteral("run: el fichero %1 del módulo m1 no tiene un nombre válido; se ignora")
                                     .arg(c.name)))
                << c.label;
        }
    }
    EXPECT_FALSE(project->modules.contains(QStringLiteral("m\n2")));
    EXPECT_TRUE(logs.has(QStringLiteral("run: el módulo m\n2 no tiene un nombre válido; se ignora")));
}

// Bytes stored for a file are cached whole, a NUL inside them included.
TEST_F(ProjectRun, BinaryContentWithANulIsCachedWhole) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    // The length is given because the constructor would otherwise stop at the NUL: 3 + 1 + 3
    // bytes.
    const QByteArray bytes("uno\0dos", 7);
    // A direct insert binds the content as a byte array, whereas the addFile() calls pass text.
    exec(QStringLiteral("INSERT INTO hxfiles (idmodulo, nombre, sha, contenido, bloqueo) VALUES (?1, ?2, ?3, ?4, 1)"),
         {QStringLiteral("m1"), QStringLiteral("datos.kut"), QStringLiteral("S1"), bytes});
    ASSERT_TRUE(project->run());
    EXPECT_EQ(readBytes(project->files.value(QStringLiteral("datos.kut"))->path), bytes);
}

TEST_F(ProjectRun, CleanUpDeletesDottedFilesOnlyInOurOwnTemporaryFolder) {
    // Three probes: a file with a dot, which must go, and a file without one and a folder with
    // one, which must both stay.
    writeBytes(QDir(tmp).filePath(QStringLiteral("informe.pdf")), "x");
    writeBytes(QDir(tmp).filePath(QStringLiteral("sinpunto")), "x");
    QDir().mkpath(QDir(tmp).filePath(QStringLiteral("carpeta.d")));
    ASSERT_TRUE(project->run());
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("informe.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("sinpunto"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("carpeta.d"))));
    // This name has a dot too, yet the key list must be there once the run has ended.
    EXPECT_TRUE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("project.txt"))));

    // A folder the user pointed at, holding files of their own, is left alone.
    const QString home = dir.filePath(QStringLiteral("home"));
    writeBytes(home + QStringLiteral("/carta.odt"), "mine");
    // The setting is changed before the next makeProject(), so the new project starts with the
    // user's folder as its temporary one.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/kugar_temp_dir"), home);
    makeProject();
    ASSERT_TRUE(project->run());
    // The name has a dot, so the rule for our own folder would have deleted it.
    EXPECT_EQ(readBytes(home + QStringLiteral("/carta.odt")), QByteArray("mine"));
}

TEST_F(ProjectRun, ACacheFileThatCannotBeWrittenFailsTheRunAndLeavesNoPartialFile) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("m1"));
    addFile(QStringLiteral("m1"), QStringLiteral("a.ui"), QStringLiteral("<UI/>"));
    // A plain file takes the place of the module's cache folder, so a.ui has nowhere to go.
    writeBytes(project->cacheDir() + QStringLiteral("/m1"), "not a folder");
    // Clears any list already there, so that its absence below shows that the failed run wrote
    // none.
    QFile::remove(QDir(tmp).filePath(QStringLiteral("project.txt")));
    LogCapture logs;
    EXPECT_FALSE(project->run());
    EXPECT_TRUE(logs.has(QStringLiteral("run: no se puede escribir")));
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("project.txt"))));
    // The blocking file is the one file left at this level; a temporary file from the failed write
    // would appear beside it.
    EXPECT_EQ(QDir(project->cacheDir()).entryList(QDir::Files), QStringList{"m1"});
}

TEST_F(ProjectRun, DeleteCacheEmptiesTheDatabaseCacheAndKeepsOtherFiles) {
    writeBytes(project->cacheDir() + QStringLiteral("/viejo/x.ui"), "x");
    writeBytes(QDir(tmp).filePath(QStringLiteral("informe.pdf")), "x");
    // Has to be set before run(), which does the emptying.
    project->deleteCache = true;
    ASSERT_TRUE(project->run());
    EXPECT_FALSE(QFileInfo::exists(project->cacheDir() + QStringLiteral("/viejo")));
    // The folder itself must be present afterwards, ready for new files.
    EXPECT_TRUE(QDir(project->cacheDir()).exists());
    // The same file name is deleted by the ordinary clean-up of our own temporary folder; with
    // deleteCache set it stays.
    EXPECT_TRUE(QFileInfo::exists(QDir(tmp).filePath(QStringLiteral("informe.pdf"))));
}

TEST_F(ProjectRun, ConnectionThatDoesNotOpenMakesRunFalse) {
    project = std::make_unique<Project>();
    // SQLite can create a missing file but not the missing folders above it, so this connection
    // cannot open.
    project->load_db(dir.filePath(QStringLiteral("no/such/folder/x.sqlite3")), QString(), QString(), QString(),
                     QString(), QStringLiteral("SQLite3"));
    LogCapture quiet;
    EXPECT_FALSE(project->run());
}

TEST_F(ProjectRun, ModuleLoadNeedsActionAndMainFormAndRegistersTables) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("ventas"));
    // Gets an action file but no form of its own name, which is what makes its load fail.
    addModule(QStringLiteral("A"), QStringLiteral("sinui"));
    addFile(QStringLiteral("ventas"), QStringLiteral("ventas.xml"), kActions);
    addFile(QStringLiteral("ventas"), QStringLiteral("ventas.ui"), QStringLiteral("<UI/>"));
    addFile(QStringLiteral("ventas"), QStringLiteral("clientes.mtd"), kMtd);
    addFile(QStringLiteral("ventas"), QStringLiteral("otro.mtd"), kMtd);          // declared name differs
    addFile(QStringLiteral("ventas"), QStringLiteral("roto.mtd"), QStringLiteral("<TMD><name>"));
    addFile(QStringLiteral("sinui"), QStringLiteral("sinui.xml"), kActions);
    ASSERT_TRUE(project->run());
    // Capture starts after run(), so the messages checked below come from the loads.
    LogCapture logs;
    EXPECT_FALSE(project->modules.value(QStringLiteral("sinui"))->load());
    EXPECT_TRUE(logs.has(QStringLiteral("módulo sinui: fichero UI no existe")));
    ASSERT_TRUE(project->modules.value(QStringLiteral("ventas"))->load());
    EXPECT_TRUE(project->tables.contains(QStringLiteral("clientes")));
    // On a mismatch the file's name wins: the table is registered as otro although its XML says
    // clientes.
    ASSERT_TRUE(project->tables.contains(QStringLiteral("otro")));
    EXPECT_EQ(project->tables.value(QStringLiteral("otro"))->name, QStringLiteral("otro"));
    EXPECT_TRUE(logs.has(QStringLiteral("WARN: Nombre de tabla otro no coincide con el nombre declarado en el XML clientes")));
    // A definition that cannot be parsed loses that table alone; the module still loads.
    EXPECT_FALSE(project->tables.contains(QStringLiteral("roto")));
    EXPECT_TRUE(logs.has(QStringLiteral("No se pudo procesar. Se ignora tabla ventas/roto ")));
    EXPECT_TRUE(project->actions.contains(QStringLiteral("clientes")));
    // No action of this name is in the XML. It carries the module's own name and comes from
    // loading the module.
    EXPECT_TRUE(project->actions.contains(QStringLiteral("ventas")));
    EXPECT_TRUE(project->modules.value(QStringLiteral("ventas"))->loaded);
}

// This test program has no widget application: a form object that is a widget
// cannot be made, which is an error logged for the action, never a fatal one.
TEST_F(ProjectRun, WithoutAWidgetApplicationTheFormObjectIsRefusedWithALogLine) {
    addArea(QStringLiteral("A"));
    addModule(QStringLiteral("A"), QStringLiteral("ventas"));
    addFile(QStringLiteral("ventas"), QStringLiteral("ventas.xml"), kActions);
    addFile(QStringLiteral("ventas"), QStringLiteral("ventas.ui"), QStringLiteral("<UI/>"));
    ASSERT_TRUE(project->run());
    LogCapture logs;
    ASSERT_TRUE(project->modules.value(QStringLiteral("ventas"))->load());
    PyRef form = project->actions.value(QStringLiteral("clientes"))->load();
    // Stops here on a null form, because the next line passes its pointer to the Python API.
    ASSERT_TRUE(form);
    // PyObject_GetAttrString returns a new reference, so it is taken over without another
    // increment and released with the variable.
    PyRef widget = PyRef::steal(PyObject_GetAttrString(form.get(), "widget"));
    EXPECT_EQ(widget.get(), Py_None);
    EXPECT_TRUE(logs.has(QStringLiteral("No se puede crear el formulario corvanelib.emptyscript sin una aplicación gráfica")))
        << logs.lines.join("\n").toStdString();
    // The failure must be fully handled: an exception left pending would surface in some later,
    // unrelated Python call.
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(ProjectRun, SingleLargeValueTableUnlessTheSharedSettingSaysTrue) {
    // The table must exist before the setting can be inserted below.
    qobject_cast<HXManager*>(project->conn->manager())->createSystemTable(QStringLiteral("hxsettings"));
    // With no row for the setting, the single table is the default.
    EXPECT_TRUE(project->singleHXLarge());
    exec(QStringLiteral("INSERT INTO hxsettings (hxkey, valor) VALUES ('HXLargeMode', 'True')"));
    EXPECT_FALSE(project->singleHXLarge());
}

TEST(ProjectFiles, FileSplitsExtensionsAndKeys) {
    ensurePython();
    Project p;
    // No database is opened in this test; the name is set by hand because it becomes the first
    // part of the keys.
    p.dbname_ = QStringLiteral("D");
    // The double extension counts as one, so the base name is clientes and not clientes.qs.
    File a(p, QStringLiteral("M"), QStringLiteral("clientes.qs.py"), QStringLiteral("S"));
    EXPECT_EQ(a.ext, QStringLiteral(".qs.py"));
    EXPECT_EQ(a.name, QStringLiteral("clientes"));
    EXPECT_EQ(a.filekey, QStringLiteral("D/M/file.qs.py/clientes/S.qs.py"));
    // Without an extension and a checksum, the key is just the name.
    File b(p, QStringLiteral("M"), QStringLiteral("LEEME"));
    EXPECT_EQ(b.ext, QString());
    EXPECT_EQ(b.filekey, QStringLiteral("LEEME"));
    // The last argument is a base folder, and the path is that folder followed by the file name,
    // with no cache layout in between.
    File c(p, QStringLiteral("sys"), QStringLiteral("sys.xml"), QString(), QStringLiteral("/x/share"));
    EXPECT_EQ(c.path, QStringLiteral("/x/share/sys.xml"));
}

}  // namespace

namespace {

// Stands in for the module files of a project: it holds a single query definition and reports no
// content for other names.
class OneQueryFile : public corvane::HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (name != QLatin1String("uno.qry")) return std::nullopt;
        return QStringLiteral("<QRY><select>hxareas.idarea</select><from>hxareas</from><tables>hxareas</tables></QRY>");
    }
};

}  // namespace

TEST(ProjectServices, ManagerQueriesAreFreeQueriesOnceTheProjectIsRegistered) {
    using namespace corvane;
    // Comes before the manager is asked for a query, since the test is about what that query is
    // once the project has registered itself.
    registerProjectSubsystem();
    QTemporaryDir dir;
    XJConnection db(dir.filePath("q.sqlite3"), QString(), QString(), QString(), QString(), "SQLite3");
    ASSERT_TRUE(db.isOpen());
    OneQueryFile files;
    // The provider is a static hook and hands out the address of a local object, so it must be
    // cleared before that object goes out of scope.
    HXManager::setModuleFilesProvider([&files](XJConnection*) -> HXModuleFiles* { return &files; });
    auto* mgr = qobject_cast<HXManager*>(db.manager());
    ASSERT_NE(mgr, nullptr);
    // The name "uno" is looked up as the file uno.qry. The unique_ptr takes ownership of the query
    // and deletes it.
    std::unique_ptr<QObject> q(mgr->query("uno"));
    auto* query = qobject_cast<HXSqlQuery*>(q.get());
    ASSERT_NE(query, nullptr);
    // The field list comes from the select in the XML, so this also shows that the definition was
    // read through the provider.
    EXPECT_EQ(query->fieldList(), QStringList{"hxareas.idarea"});
    // Both hooks outlive this test; clearing them keeps later tests in the same program from using
    // them.
    HXManager::setModuleFilesProvider(nullptr);
    HXManager::setQueryFactory(nullptr);
}

// The file's name comes first in the naming warnings, the name the XML declares second.
TEST(ParseTable, NamingWarningsNameTheFileThenTheDeclaredName) {
    // In the first case the declared table name differs from the file's. In the second the name
    // agrees and the query differs, which gives the other warning.
    struct Case {
        const char* file;
        const char* xml;
        const char* warning;
    } cases[] = {
        {"otro", "<TMD><name>clientes</name></TMD>",
         "WARN: Nombre de tabla otro no coincide con el nombre declarado en el XML clientes (se prioriza el nombre de "
         "tabla)"},
        {"vista", "<TMD><name>vista</name><query>consulta</query></TMD>",
         "WARN: Nombre de query vista no coincide con el nombre declarado en el XML consulta (se prioriza el nombre de "
         "query)"},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        ParsedTablePtr t = parseTableText(QString::fromLatin1(c.file), QString::fromLatin1(c.xml));
        // A mismatch is a warning and not a refusal: the parsed table is still returned.
        ASSERT_TRUE(t) << c.file;
        // The order is what counts. For the first case it must read otro, then clientes; swapped
        // names would still make a plausible sentence.
        EXPECT_TRUE(logs.has(QString::fromLatin1(c.warning))) << logs.lines.join("\n").toStdString();
    }
}
