// The system module's administration scripts (share/corvane/scripts) in the
// embedded interpreter with the real namespace, on a SQLite database with the
// system tables, every question answered by a test prompt: module folders,
// packages, export and import, backups, the behaviour settings, the question
// with a remembered answer and the locks dialog.
#include "../application/fakeproject.h"
#include "../project/packagewriter.h"
#include "../script/runtimefixture.h"

#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "core/userprompt.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"
#include "formloader/createui.h"
#include "legacy/scriptwidgets.h"
#include "metadata/hxmetadatahooks.h"
#include "metadata/hxmanager.h"
#include "script/systype.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QUrl>
#include <deque>
#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Answers questions from a queue (Yes when it runs dry), files and folders from
// presets, and runs a hook on every dialog a script built.
class AnsweringPrompt : public UserPrompt {
public:
    std::deque<QMessageBox::StandardButton> answers;
    QStringList asked;
    std::optional<QString> file, folder;
    std::function<int(QDialog*)> onDialog = [](QDialog*) { return int(QDialog::Accepted); };

    void information(QWidget*, const QString& t, const QString& x) override { asked << "info:" + t + ":" + x; }
    void warning(QWidget*, const QString& t, const QString& x) override { asked << "warning:" + t + ":" + x; }
    void critical(QWidget*, const QString& t, const QString& x) override { asked << "critical:" + t + ":" + x; }
    QMessageBox::StandardButton question(QWidget*, const QString& t, const QString& x, QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton, QMessageBox::Icon) override {
        asked << "question:" + t + ":" + x;
        if (answers.empty()) return QMessageBox::Yes;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> getOpenFileName(QWidget*, const QString& c, const QString&, const QString& f, QString*) override {
        asked << "file:" + c + ":" + f;
        return file;
    }
    std::optional<QString> getExistingDirectory(QWidget*, const QString& c, const QString&) override {
        asked << "folder:" + c;
        return folder;
    }
    int execDialog(QDialog* d) override {
        asked << "dialog:" + d->windowTitle();
        return onDialog(d);
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    void aboutQt(QWidget*) override {}
    void progressStart(const QString& t, const QString&, int) override { asked << "progress:" + t; }
    void progressSet(int) override {}
    void progressEnd() override {}
    bool askedFor(const QString& part) const {
        for (const QString& a : asked)
            if (a.contains(part)) return true;
        return false;
    }
};

// The system tables' definitions from the source tree, as the module manager serves them.
class SysTables : public HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& fileName) override {
        QFile f(QStringLiteral(CORVANE_SHARE_DIR "/corvane/tables/") + fileName);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return QString::fromLatin1(f.readAll());
    }
};

// The forms of the system module are read from the source tree.
class SysProject : public FakeProject {
public:
    void setTempDir(const QString& dir) override { calls << "setTempDir:" + dir; }
    QWidget* createUI(const QString& n, QWidget* parent) override {
        return formloader::createUI(QStringLiteral(CORVANE_SHARE_DIR "/corvane/forms/") + n, parent);
    }
};

QString pyText(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString readSource(const QString& name) {
    QFile f(QStringLiteral(CORVANE_SHARE_DIR "/corvane/scripts/") + name + QStringLiteral(".qs.py.src"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A module folder: description, actions, a table, a script and its catalogue.
void writeModule(const QString& root, const QString& id, const QByteArray& script = "function init() {}\n") {
    const QByteArray i = id.toUtf8();
    writeText(root + "/" + id + "/" + id + ".mod",
              "<!DOCTYPE MODULE><MODULE><name>" + i + "</name>"
              "<alias>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"Citas " + i + "\")</alias><area>ofi</area>"
              "<areaname>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"Oficina\")</areaname><version>1.10</version>"
              "<icon>" + i + ".xpm</icon></MODULE>");
    writeText(root + "/" + id + "/" + id + ".xpm", "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"  c None\", \" \"};\n");
    writeText(root + "/" + id + "/" + id + ".xml", "<ACTIONS><action><name>" + i + "</name></action></ACTIONS>");
    writeText(root + "/" + id + "/tables/" + id + ".mtd", "<!DOCTYPE TMD><TMD><name>" + i + "</name></TMD>");
    writeText(root + "/" + id + "/scripts/" + id + ".qs", script);
    writeText(root + "/" + id + "/notas.txt", "no es un fichero del módulo\n");
    writeText(root + "/" + id + "/translations/" + id + ".es.ts",
              "<!DOCTYPE TS><TS><context><name>HXWidgetApplication</name>"
              "<message><source>Oficina</source><translation>Oficina central</translation></message>"
              "</context></TS>");
}

class SysAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        startRuntime();
        QLocale::setDefault(QLocale(QStringLiteral("es_ES")));
        ASSERT_TRUE(dir.isValid());
        HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SHARE_DIR "/corvane/tables"));
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &tables; });
        conn = project.openTemporaryDatabase();
        ASSERT_TRUE(conn && conn->isOpen());
        auto* mgr = qobject_cast<HXManager*>(conn->manager());
        ASSERT_TRUE(mgr);
        for (const char* t : {"hxareas", "hxmodules", "hxfiles", "hxsettings", "hxupdates", "hxvar", "hxserial"})
            ASSERT_TRUE(mgr->createSystemTable(QString::fromLatin1(t))) << t;
        SysType::setConnectionSource([this] { return conn; });
        HXSqlQuery::setConnectionProvider([this](const QString&) { return conn; });
        HXSqlCursor::setDefaultConnection(conn);
        kzApp()->setProject(&project);
        UserPrompt::install(&prompt);
        // A settings store of this test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        for (const char* name : {"sys", "hxloadmod", "hxreloadlast", "hxreloadbatch", "hxmodules", "hxfiles",
                                 "rucomportamiento"})
            ASSERT_TRUE(defineModule(QStringLiteral("adm_") + QLatin1String(name), readSource(QLatin1String(name))))
                << name;
        // The namespace's sys forwards to this system script.
        ASSERT_TRUE(exec(QStringLiteral("from corvanelib.qsa import *\n"
                                        "import adm_sys, adm_hxloadmod, adm_hxreloadlast, adm_hxreloadbatch, adm_hxmodules\n"
                                        "import adm_hxfiles, adm_rucomportamiento\n"
                                        "import corvanelib.qsa as _q\n"
                                        "import types\n"
                                        "_f = adm_sys.FormInternalObj()\n"
                                        "_q.formsys = types.SimpleNamespace(loaded_obj=_f, iface=_f.iface)\n"
                                        "_q.sys.__dict__['sys_widget'] = None\n")));
    }
    void TearDown() override {
        UserPrompt::install(nullptr);
        HXManager::setModuleFilesProvider(nullptr);
        kzApp()->setProject(nullptr);
        HXSqlCursor::setDefaultConnection(nullptr);
        SysType::setConnectionSource(nullptr);
        HXSqlQuery::setConnectionProvider(nullptr);
    }
    // The value of a Python expression as text (after running the statements).
    QString py(const QString& statements, const QString& expression) {
        if (!statements.isEmpty() && !exec(statements)) return QStringLiteral("<error>");
        PyRef r = eval(QStringLiteral("repr(%1)").arg(expression));
        return r ? QString::fromUtf8(PyUnicode_AsUTF8(r.get())) : QStringLiteral("<error>");
    }
    QVariantList column(const QString& sql) {
        QVariantList out;
        auto cur = conn->cursor();
        if (!cur->execute(sql)) return {QStringLiteral("<error %1>").arg(cur->lastError())};
        for (const XJRow& r : cur->fetchAll()) out << r.value(0);
        return out;
    }
    int count(const QString& sql) { return column(sql).value(0).toInt(); }

    QTemporaryDir dir;
    SysTables tables;
    SysProject project;
    XJConnection* conn = nullptr;
    AnsweringPrompt prompt;
};

TEST_F(SysAdmin, LoadModAsksCreatesTheAreaAndStoresTheFolder) {
    writeModule(dir.path(), QStringLiteral("citas"));
    const QString mod = dir.filePath(QStringLiteral("citas/citas.mod"));
    // No at the first warning: nothing is asked further, nothing stored.
    prompt.answers = {QMessageBox::No};
    EXPECT_EQ(py("", "adm_hxloadmod.FormInternalObj().main()"), "False");
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked.value(0).contains(QStringLiteral("¿Desea continuar?")));
    EXPECT_EQ(count("SELECT count(*) FROM hxfiles"), 0);

    prompt.asked.clear();
    prompt.file = mod;
    prompt.answers = {QMessageBox::Yes, QMessageBox::Yes};
    prompt.onDialog = [](QDialog* d) {
        // The area's description, as the dialog proposes it, edited by the user.
        auto* edit = d->findChild<QLineEdit*>();
        if (edit) edit->setText(edit->text() + QStringLiteral(" (editada)"));
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(py("", "adm_hxloadmod.FormInternalObj().main()"), "True");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("file:Elegir Fichero:modfiles(*.mod)")));
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("El área con el identificador ofi no existe. ¿Desea crearla?")));
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("dialog:Crear área ofi:")));
    EXPECT_EQ(column("SELECT descripcion FROM hxareas WHERE idarea = 'ofi'"),
              QVariantList{QStringLiteral("Oficina central (editada)")});
    EXPECT_EQ(column("SELECT descripcion FROM hxmodules WHERE idmodulo = 'citas'"), QVariantList{QStringLiteral("Citas citas")});
    // Definition files and listed kinds are stored with their SHA-1; the note is not.
    EXPECT_EQ(column("SELECT nombre FROM hxfiles ORDER BY nombre"),
              (QVariantList{"citas.es.ts", "citas.mod", "citas.mtd", "citas.qs", "citas.xml", "citas.xpm"}));
    EXPECT_EQ(column("SELECT sha FROM hxfiles WHERE nombre = 'citas.qs'"),
              QVariantList{HXUtil::sha1(QStringLiteral("function init() {}\n"))});
    EXPECT_EQ(HXSettings().readEntry(QStringLiteral("scripts/sys/modLastModule_") + conn->DBName()).toString(), mod);

    // Again: the module exists, the user reloads it, nothing changes.
    prompt.asked.clear();
    prompt.answers = {QMessageBox::Yes, QMessageBox::Yes};
    EXPECT_EQ(py("", "adm_hxloadmod.FormInternalObj().main()"), "True");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("El módulo citas ya existe. ¿Desea recargarlo?")));
    EXPECT_FALSE(prompt.askedFor(QStringLiteral("no existe. ¿Desea crearla?")));
    EXPECT_EQ(count("SELECT count(*) FROM hxfiles"), 6);
}

TEST_F(SysAdmin, LoadModRefusesABadDescriptionAndAsksForMissingDependencies) {
    writeText(dir.filePath("roto/roto.mod"), "<NOMODULE/>");
    prompt.file = dir.filePath("roto/roto.mod");
    EXPECT_EQ(py("", "adm_hxloadmod.FormInternalObj().main()"), "False");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("Error en la carga del fichero xml .mod")));

    writeModule(dir.path(), QStringLiteral("dep"));
    QFile f(dir.filePath("dep/dep.mod"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<MODULE><name>dep</name><alias>Dep</alias><area>ofi</area><areaname>Oficina</areaname>"
            "<version>1.0</version><icon>dep.xpm</icon><dependencies><dependency>facturacion</dependency>"
            "</dependencies></MODULE>");
    f.close();
    prompt.asked.clear();
    prompt.file = dir.filePath("dep/dep.mod");
    prompt.answers = {QMessageBox::Yes, QMessageBox::No};
    EXPECT_EQ(py("", "adm_hxloadmod.FormInternalObj().main()"), "False");
    EXPECT_TRUE(prompt.askedFor(
        QStringLiteral("Este módulo depende del módulo facturacion, que no está instalado.\nBrenvik puede fallar por esta causa.")));
    EXPECT_EQ(count("SELECT count(*) FROM hxmodules"), 0);
}

TEST_F(SysAdmin, ReloadLastStoresOneBackupOfAChangedScript) {
    writeModule(dir.path(), QStringLiteral("citas"));
    HXSettings().writeEntry(QStringLiteral("scripts/sys/modLastModule_") + conn->DBName(), dir.filePath("citas/citas.mod"));
    EXPECT_EQ(py("", "adm_hxreloadlast.FormInternalObj().main()"), "True");
    EXPECT_EQ(prompt.asked, QStringList());  // no questions
    EXPECT_EQ(count("SELECT count(*) FROM hxfiles"), 6);
    // The re-initialisation runs on the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(project.calls.contains(QStringLiteral("clearProject"))) << project.calls.join(' ').toStdString();

    writeText(dir.filePath("citas/scripts/citas.qs"), "function init() { return 1; }\n");
    EXPECT_EQ(py("", "adm_hxreloadlast.FormInternalObj().main()"), "True");
    EXPECT_EQ(count("SELECT count(*) FROM hxfiles WHERE nombre LIKE 'citas.qs2%'"), 1);
    EXPECT_EQ(column("SELECT sha FROM hxfiles WHERE nombre = 'citas.qs'"),
              QVariantList{HXUtil::sha1(QStringLiteral("function init() { return 1; }\n"))});

    // A module needing a later base version asks first.
    QFile f(dir.filePath("citas/citas.mod"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<MODULE><name>citas</name><alias>Citas</alias><area>ofi</area><areaname>Oficina</areaname>"
            "<version>1.0</version><icon>citas.xpm</icon><hxversion>999.0</hxversion></MODULE>");
    f.close();
    prompt.answers = {QMessageBox::No};
    EXPECT_EQ(py("", "adm_hxreloadlast.FormInternalObj().main()"), "False");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("Este módulo necesita la versión 999.0 o superior de la aplicación base")));
}

TEST_F(SysAdmin, ReloadBatchLoadsTheChosenModulesWithoutChangingTheWorkingFolder) {
    writeModule(dir.filePath("mods"), QStringLiteral("uno"));
    writeModule(dir.filePath("mods"), QStringLiteral("dos"));
    const QString cwd = QDir::currentPath();
    prompt.folder = dir.filePath("mods");
    QStringList offered;
    prompt.onDialog = [&offered](QDialog* d) {
        for (legacy::CheckBox* b : d->findChildren<legacy::CheckBox*>()) {
            offered << QFileInfo(b->text()).fileName() + (b->checked() ? "+" : "-");
            if (b->text().endsWith(QLatin1String("dos.mod"))) b->setChecked(false);
        }
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(py("", "adm_hxreloadbatch.FormInternalObj().main()"), "True");
    EXPECT_EQ(offered, (QStringList{"dos.mod+", "uno.mod+"}));
    EXPECT_EQ(column("SELECT idmodulo FROM hxmodules ORDER BY idmodulo"), QVariantList{QStringLiteral("uno")});
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(HXSettings().readEntry(QStringLiteral("scripts/sys/modLastDirModules_") + conn->DBName()).toString(),
              dir.filePath("mods"));
    // Cancelling the choice loads nothing.
    prompt.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    EXPECT_EQ(py("", "adm_hxreloadbatch.FormInternalObj().main()"), "False");
}

TEST_F(SysAdmin, ExportAndImportOfAllModules) {
    writeModule(dir.path(), QStringLiteral("citas"));
    HXSettings().writeEntry(QStringLiteral("scripts/sys/modLastModule_") + conn->DBName(), dir.filePath("citas/citas.mod"));
    ASSERT_EQ(py("", "adm_hxreloadlast.FormInternalObj().main()"), "True");
    ASSERT_TRUE(exec("from corvanelib.qsa import util\nutil.sqlInsert('hxsettings', ['hxkey', 'valor'], ['projectname', 'agenda'])"));
    // A picture report the folder load does not know, exported by the export of all modules.
    ASSERT_TRUE(conn->cursor()->execute(QStringLiteral(
        "INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES ('logo.svg', 'citas', 'X', '<svg/>', 1)")));
    QDir().mkpath(dir.filePath("out"));
    prompt.folder = dir.filePath("out");
    EXPECT_EQ(py("", "adm_sys.FormInternalObj().exportModules()"), "True");
    const QString target = dir.filePath("out/modulos_exportados_") + conn->DBName().section(QLatin1Char('/'), -1);
    EXPECT_TRUE(QFileInfo::exists(target + "/citas/scripts/citas.qs"));
    EXPECT_TRUE(QFileInfo::exists(target + "/citas/translations/citas.es.ts"));
    EXPECT_TRUE(QFileInfo::exists(target + "/citas/reports/logo.svg"));
    QFile mv(target + "/mvproject.xml");
    ASSERT_TRUE(mv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mv.readAll().contains("<mvproject name=\"agenda\"/>"));
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("Módulos exportados en:\n") + target));
    // A second export into the same folder stops with the warning.
    EXPECT_EQ(py("", "adm_sys.FormInternalObj().exportModules()"), "False");
    EXPECT_TRUE(prompt.askedFor(target + QStringLiteral(" ya existe,\ndebe borrarlo antes de continuar")));

    // The export imported back changes nothing: no backup row; an untranslated catalogue is left out.
    writeText(target + "/citas/translations/citas.untranslated.ts", "<!DOCTYPE TS><TS></TS>");
    const int before = count("SELECT count(*) FROM hxfiles");
    prompt.folder = target;
    EXPECT_EQ(py("", "adm_sys.FormInternalObj().importModules()"), "True");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("datos mientras se realiza la importación.")));
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("Importación de módulos finalizada.")));
    EXPECT_EQ(count("SELECT count(*) FROM hxfiles"), before);
}

TEST_F(SysAdmin, PackageLoadThroughTheSystemScript) {
    PackageWriter w;
    w.raw("1.0");
    for (int i = 0; i < 3; ++i) w.text(QStringLiteral("skipped"));
    w.text(QStringLiteral("<modules><module><name>ventas</name><alias>Ventas</alias><area>fac</area>"
                          "<areaname>Facturación</areaname><version>1.10</version></module></modules>"));
    w.text(QStringLiteral("<files><file><name>ventas.qs</name><module>ventas</module><text>ventas.qs</text>"
                          "<shatext>%1</shatext></file></files>")
               .arg(packSha(QStringLiteral("function init() {}\n"))));
    w.text(QStringLiteral("function init() {}\n"));
    ASSERT_TRUE(w.save(dir.filePath("p.talmirpkg")));
    // No package chosen: nothing happens.
    EXPECT_EQ(py("", "adm_sys.FormInternalObj().loadModules()"), "False");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("file:Talmir/Velmik Packages:*.talmirpkg")));
    prompt.file = dir.filePath("p.talmirpkg");
    EXPECT_EQ(py("", "adm_sys.FormInternalObj().loadModules()"), "True");
    EXPECT_EQ(column("SELECT nombre FROM hxfiles"), QVariantList{QStringLiteral("ventas.qs")});
    EXPECT_EQ(count("SELECT count(*) FROM hxupdates"), 1);
    EXPECT_EQ(py("", "HXVar().get('mrproper')"), "'dirty'");
}

TEST_F(SysAdmin, BackupDialogDumpsThroughItsStartButton) {
    QDir().mkpath(dir.filePath("copias"));
    prompt.folder = dir.filePath("copias");
    QStringList labels;
    prompt.onDialog = [&labels](QDialog* d) {
        if (d->windowTitle() != QLatin1String("Copias de seguridad")) return int(QDialog::Rejected);
        for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
        d->findChild<QPushButton*>(QStringLiteral("pbChangeDir"))->click();
        d->findChild<QPushButton*>(QStringLiteral("pbInitDump"))->click();
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(py("", "sys.dumpDatabase()"),
              "{'ok': False, 'msg': 'Este tipo de base de datos no soporta el volcado a disco.'}");
    EXPECT_TRUE(labels.contains(QStringLiteral("Driver: SQLite3"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Directorio Destino: ") + QDir::homePath()));
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("Este tipo de base de datos no soporta el volcado a disco.")));
    // The CSV files went into the chosen folder.
    const QStringList made = QDir(dir.filePath("copias")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("copias/") + made.first() + "/hxmodules.csv"));
}

TEST_F(SysAdmin, BehaviourSettingsStoreOnSaveAndNothingOnCancel) {
    EXPECT_EQ(py("ru = adm_rucomportamiento.FormInternalObj()\nshown = ru.main()", "shown"), "True");
    EXPECT_EQ(py("", "(ru.w_.windowTitle(), ru._control('cbAutoComp').currentText(), ru._texto(ru._control('leColorObligatorio')),"
                     " ru._control('cbKugarParser').currentText(), ru._texto(ru._control('leKugarTempDir')))"),
              "('Opciones', 'Bajo Demanda (F4)', '#FFE9AD', 'kut2fpdf', '/tmp/corvane-fake')");
    // The folder button uses the chosen temporary folder at once; Cancel still stores nothing.
    prompt.folder = dir.filePath(QStringLiteral("temporal"));
    EXPECT_EQ(py("ru._control('pbKugarTempDir').click()", "ru._texto(ru._control('leKugarTempDir'))"),
              "'" + dir.filePath(QStringLiteral("temporal")) + "'");
    EXPECT_TRUE(project.calls.contains("setTempDir:" + dir.filePath(QStringLiteral("temporal"))));
    // Cancel stores nothing.
    EXPECT_EQ(py("ru._control('cbHXTableShortCut').setChecked(True)\nru._control('pbCancelar').click()", "ru.w_.isVisible()"),
              "False");
    EXPECT_FALSE(HXSettings().readEntry(QStringLiteral("rucomportamiento/HXTableShortCut")).isValid());
    EXPECT_EQ(count("SELECT count(*) FROM hxsettings"), 0);
    EXPECT_FALSE(HXSettings().readEntry(QStringLiteral("rucomportamiento/kugar_temp_dir")).isValid());

    EXPECT_EQ(py("ru = adm_rucomportamiento.FormInternalObj()\nru.main()\n"
                 "ru._control('cbHXTableShortCut').setChecked(True)\n"
                 "ru._control('cbIsDebuggerMode').setChecked(True)\n"
                 "ru._control('cbPosInfo').setChecked(True)\n"
                 "ru._control('leVerticalName').setText('<b>Empresa</b>')\n"
                 "ru._control('cbAutoComp').setCurrentIndex(2)\n"
                 "ru._control('pbGuardar').click()",
                 "ru.w_.isVisible()"),
              "False");
    HXSettings s;
    EXPECT_TRUE(s.boolValue(QStringLiteral("rucomportamiento/HXTableShortCut"), false));
    EXPECT_FALSE(s.boolValue(QStringLiteral("rucomportamiento/HXTableDoubleClick"), true));
    EXPECT_TRUE(s.boolValue(QStringLiteral("application/isDebuggerMode"), false));
    EXPECT_EQ(s.readEntry(QStringLiteral("rucomportamiento/autoComp")).toString(), QStringLiteral("AlwaysAuto"));
    EXPECT_EQ(s.readEntry(QStringLiteral("rucomportamiento/kugarParser")).toString(), QStringLiteral("kut2fpdf"));
    EXPECT_EQ(column("SELECT valor FROM hxsettings WHERE hxkey = 'PosInfo'"), QVariantList{QStringLiteral("True")});
    EXPECT_EQ(column("SELECT valor FROM hxsettings WHERE hxkey = 'HXLargeMode'"), QVariantList{QStringLiteral("False")});
    EXPECT_EQ(column("SELECT valor FROM hxsettings WHERE hxkey = 'verticalName'"), QVariantList{QStringLiteral("<b>Empresa</b>")});
    // Opening again shows what was stored; saving again updates the rows.
    EXPECT_EQ(py("ru = adm_rucomportamiento.FormInternalObj()\nru.main()",
                 "(ru._control('cbPosInfo').isChecked(), ru._control('cbAutoComp').currentText())"),
              "(True, 'Siempre')");
    EXPECT_EQ(py("ru._control('cbPosInfo').setChecked(False)\nru._control('pbGuardar').click()", "1"), "1");
    EXPECT_EQ(column("SELECT valor FROM hxsettings WHERE hxkey = 'PosInfo'"), QVariantList{QStringLiteral("False")});
    EXPECT_EQ(count("SELECT count(*) FROM hxsettings"), 3);
    // Toggling the large-value mode asks; No keeps the mode, Yes changes it.
    prompt.asked.clear();
    prompt.answers = {QMessageBox::No};
    py("ru = adm_rucomportamiento.FormInternalObj()\nru.main()\nru._control('cbHXLargeMode').setChecked(True)\n"
       "ru._control('pbGuardar').click()", "1");
    EXPECT_TRUE(prompt.askedFor(QStringLiteral("¿Desea cambiarlo?")));
    EXPECT_EQ(column("SELECT valor FROM hxsettings WHERE hxkey = 'HXLargeMode'"), QVariantList{QStringLiteral("False")});
    prompt.answers = {QMessageBox::Yes};
    py("ru = adm_rucomportamiento.FormInternalObj()\nru.main()\nru._control('cbHXLargeMode').setChecked(True)\n"
       "ru._control('pbGuardar').click()", "1");
    EXPECT_EQ(column("SELECT valor FROM hxsettings WHERE hxkey = 'HXLargeMode'"), QVariantList{QStringLiteral("True")});
}

TEST_F(SysAdmin, QuestionRemembersTheAnswerAndLocksShowTheirTable) {
    prompt.onDialog = [](QDialog* d) {
        if (auto* remember = d->findChild<QCheckBox*>(QStringLiteral("chkRemember"))) remember->setChecked(true);
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(py("f = adm_sys.FormInternalObj()", "f.questionMsgBox('¿Borrar?', 'borrar', 'No volver a preguntar') == MessageBox.Yes"),
              "True");
    EXPECT_EQ(prompt.asked, QStringList{"dialog:Talmir"});
    EXPECT_TRUE(HXSettings().boolValue(QStringLiteral("QuestionMsgBox/borrar"), false));
    EXPECT_EQ(py("", "f.questionMsgBox('¿Borrar?', 'borrar', 'No volver a preguntar') == MessageBox.Yes"), "True");
    EXPECT_EQ(prompt.asked.size(), 1);  // remembered: not asked again
    // Rejected gives no.
    prompt.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    EXPECT_EQ(py("", "f.questionMsgBox('¿Seguir?', None, None, False, 'Aviso', 'Seguir', 'Parar') == MessageBox.No"), "True");
    EXPECT_EQ(prompt.asked.last(), QStringLiteral("dialog:Aviso"));

    QString html;
    prompt.onDialog = [&html](QDialog* d) {
        if (auto* view = d->findChild<QTextBrowser*>()) html = view->toPlainText();
        return int(QDialog::Accepted);
    };
    py("f.statusDbLocksDialog(['tabla@pid', 'clientes@42', '##clientes: 7'])", "1");
    EXPECT_EQ(prompt.asked.last(), QStringLiteral("dialog:Bloqueos de la base de datos"));
    EXPECT_TRUE(html.contains(QStringLiteral("Registro bloqueado"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("42")));
}

}  // namespace

namespace {

// The record forms' scripts with a stand-in cursor and the forms' children.
TEST_F(SysAdmin, ModuleAndFileRecordFormsLoadExportAndEdit) {
    writeModule(dir.path(), QStringLiteral("citas"));
    ASSERT_TRUE(exec(QStringLiteral(
        "from PyQt5 import QtWidgets\n"
        "class Cur(object):\n"
        "    Browse = 3\n"
        "    Edit = 1\n"
        "    def __init__(self, values, mode=1):\n"
        "        self.values = values\n"
        "        self.mode = mode\n"
        "    def modeAccess(self): return self.mode\n"
        "    def commitBuffer(self): return True\n"
        "    def checkIntegrity(self): return True\n"
        "    def valueBuffer(self, n): return self.values.get(n)\n"
        "    def setValueBuffer(self, n, v): self.values[n] = v\n"
        "class Lineas(object):\n"
        "    refreshed = 0\n"
        "    def refresh(self): Lineas.refreshed += 1\n"
        "def record(module, cursor, names):\n"
        "    f = module.FormInternalObj()\n"
        "    kids = {n: QtWidgets.QPushButton() for n in names}\n"
        "    kids['log'] = TextEdit()\n"
        "    kids['contenido'] = TextEdit()\n"
        "    kids['lineas'] = Lineas()\n"
        "    f.cursor = lambda: cursor\n"
        "    f.child = lambda n: kids.get(n)\n"
        "    return f, kids\n")));
    // Browse mode: both buttons off.
    EXPECT_EQ(py("f, kids = record(adm_hxmodules, Cur({'idmodulo': 'citas'}, Cur.Browse), ['botonCargar', 'botonExportar', 'idMod'])\n"
                 "f.iface.init()",
                 "(kids['botonCargar'].isEnabled(), kids['botonExportar'].isEnabled())"),
              "(False, False)");
    // Loading the folder into the edited module, then exporting it.
    ASSERT_TRUE(exec(QStringLiteral("from corvanelib.qsa import util\n"
                                    "util.sqlInsert('hxareas', ['idarea', 'descripcion', 'bloqueo'], ['ofi', 'Oficina', True])\n"
                                    "util.sqlInsert('hxmodules', ['idmodulo', 'idarea', 'descripcion', 'version', 'bloqueo'],"
                                    " ['citas', 'ofi', 'Citas', '1.0', True])\n")));
    EXPECT_EQ(py(QStringLiteral("f, kids = record(adm_hxmodules, Cur({'idmodulo': 'citas'}), ['botonCargar', 'botonExportar', 'idMod'])\n"
                                "loaded = f.cargarDeDisco(%1)")
                     .arg(pyText(dir.filePath("citas"))),
                 "(loaded, kids['log'].toPlainText().split('\\n')[-1], Lineas.refreshed)"),
              "(True, '* Carga finalizada.', 1)");
    EXPECT_EQ(count("SELECT count(*) FROM hxfiles WHERE idmodulo = 'citas'"), 6);
    EXPECT_EQ(py("", "f.cargarDeDisco('')"), "False");
    QDir().mkpath(dir.filePath("fuera"));
    EXPECT_EQ(py(QStringLiteral("exported = f.exportarADisco(%1)").arg(pyText(dir.filePath("fuera"))),
                 "(exported, kids['log'].toPlainText().split('\\n')[-1])"),
              "(True, '* Exportación finalizada.')");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("fuera/citas/scripts/citas.qs")));

    // The file record form: the text in the editor, sha computed from it, kept on accept.
    EXPECT_EQ(py("g, gk = record(adm_hxfiles, Cur({'nombre': 'citas.qs', 'contenido': 'uno'}), ['botonEditar', 'pbXMLEditor', 'nombre'])\n"
                 "g.iface.init()\n"
                 "gk['contenido'].setText('dos')\n"
                 "sha = g.iface.calculateField('sha')\n"
                 "g.iface.acceptedForm()",
                 "(gk['pbXMLEditor'].isEnabled(), sha == util.sha1('dos'), g.cursor().valueBuffer('contenido'))"),
              "(False, True, 'dos')");
    // Editing through the plain-text dialog takes the edited text back.
    prompt.onDialog = [](QDialog* d) {
        if (auto* e = d->findChild<QPlainTextEdit*>(QStringLiteral("editor"))) e->setPlainText(QStringLiteral("tres"));
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(py("g.editarFichero()", "gk['contenido'].toPlainText()"), "'tres'");
}

}  // namespace

namespace {

// The update downloader fetches a file (a local URL here: no network peer in the
// tests) with its progress, and reports a failed fetch without writing anything.
TEST_F(SysAdmin, UpdaterFetchesAFileAndReportsAFailure) {
    writeText(dir.filePath("origen/paquete.talmirpkg"), "contenido del paquete");
    EXPECT_EQ(py(QStringLiteral("u = adm_sys.VelmikUpdater(%1, %2)\nok = u.download()")
                     .arg(pyText(QUrl::fromLocalFile(dir.filePath("origen/paquete.talmirpkg")).toString()),
                          pyText(dir.filePath("bajado.talmirpkg"))),
                 "(ok, u.error())"),
              "(True, '')");
    QFile f(dir.filePath("bajado.talmirpkg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("contenido del paquete"));
    EXPECT_EQ(py(QStringLiteral("u = adm_sys.VelmikUpdater(%1, %2)\nok = u.download()")
                     .arg(pyText(QUrl::fromLocalFile(dir.filePath("no-existe")).toString()), pyText(dir.filePath("nada"))),
                 "(ok, u.error().startswith('No se ha podido descargar'))"),
              "(False, True)");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nada")));
}

}  // namespace
