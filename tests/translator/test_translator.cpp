// Module translators: catalogues from the module file cache and the system
// folder, read into the shared catalogue and answered through Qt's lookup.
#include "tests/project/projectfixture.h"

#include "script/pycall.h"
#include "tests/translator/translatorview.h"
#include "translator/hxtranslator.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>

namespace corvane {
namespace test {
namespace {

// Returns the whole file as text, or an empty text after a reported failure. The check is an
// EXPECT because ASSERT cannot be used in a function that returns a value.
QString fixture(const QString& name) {
    QFile f(QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) + QStringLiteral("/fixtures/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Asks through Qt's own lookup, so the installed translators answer; the source text comes back
// when none does.
QString tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// Runs a project of four modules under a French locale. agenda and otro have French catalogues,
// solo only a Spanish one, and roto a French one that cannot be parsed.
class Translations : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on with a half-made project.
        if (HasFatalFailure()) return;
        registerTranslations();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        addArea(QStringLiteral("a"));
        for (const char* m : {"agenda", "otro", "solo", "roto"}) addModule(QStringLiteral("a"), QString::fromLatin1(m));
        for (const char* f : {"agenda.fr.ts", "otro.fr.ts", "solo.es.ts", "agenda.multilang.ts"}) {
            const QString name = QString::fromLatin1(f);
            // The module is the part before the first dot: "agenda.multilang.ts" belongs to
            // agenda.
            addFile(name.section('.', 0, 0), name, fixture(name));
        }
        // Its elements are never closed, so the text is not valid XML.
        addFile(QStringLiteral("roto"), QStringLiteral("roto.fr.ts"), QStringLiteral("<TS><context>"));
        makeProject();
        view.project = &project;
        kzApp()->setProject(&view);
        ASSERT_TRUE(project->run()) << project->runError().toStdString();
    }
    void TearDown() override {
        dropTranslators();
        ProjectFixture::TearDown();
    }
    // Names in the order of the application's list, which is the loading order. The pointers are
    // not checked for null, so the listed translators must still be alive.
    QStringList installed() const {
        QStringList names;
        for (const QPointer<QTranslator>& t : kzApp()->translators()) names << t->objectName();
        return names;
    }
    ProjectView view;
};

// The same catalogues are asked in several ways: Qt's lookup, a real button, HXUtil and
// HXTranslate.
TEST_F(Translations, FrenchCataloguesAnswer) {
    // roto's catalogue does not parse and it has no Spanish one; sys has none here.
    EXPECT_EQ(installed(), (QStringList{"agenda_fr", "otro_fr", "solo_es"}));
    struct Case {
        const char *context, *source, *expected;
    };
    const Case cases[] = {
        {"agenda", "Contactos", "Contacts"},
        {"QMessageBox", "Cancel", "Annuler"},           // unfinished with text: used
        {"QMessageBox", "Aceptar", "Aceptar"},          // empty translation: the source
        {"agenda", "Borrado", "Supprimé"},              // obsolete with text: used
        {"agenda", "%n contactos", "%n contactos"},     // plural forms are not read: the source
        {"agenda", "Compartido", "Partagé (otro)"},     // the module loaded later wins
        {"solo", "Hola", "Hola (es)"},                  // no French catalogue: the Spanish one
        {"QPlatformTheme", "Cancel", "Annuler"},        // standard buttons ask in this context
        {"QGnomeTheme", "Cancel", "Cancel"},
        {"agenda", "Desconocido", "Desconocido"},
    };
    for (const Case& c : cases) EXPECT_EQ(tr(c.context, c.source), QString::fromUtf8(c.expected)) << c.source;
    // A widget needs a QApplication, which the test entry creates only when CORVANE_TEST_GUI is
    // defined.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Annuler");
    EXPECT_EQ(HXUtil().translate(QStringLiteral("agenda"), QStringLiteral("Contactos")), "Contacts");
    EXPECT_EQ(HXTranslate(QStringLiteral("agenda"), QStringLiteral("Contactos")), "Contacts");
    // With false as the third argument the source text comes back although a translation exists.
    EXPECT_EQ(HXTranslate(QStringLiteral("agenda"), QStringLiteral("Contactos"), false), "Contactos");
}

TEST_F(Translations, MissingCataloguesWarn) {
    // The capture starts after SetUp has already loaded the catalogues once, so they are loaded
    // again to produce the warnings under it.
    LogCapture log;
    kzApp()->loadTranslations();
    const QString sys = QDir(sysdir).filePath(QStringLiteral("translations/sys"));
    EXPECT_TRUE(log.has(QStringLiteral("For some reason, i cannot load '%1.fr.ts'").arg(sys))) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.has(QStringLiteral("For some reason, i cannot load '%1.es.ts'").arg(sys)));
    // The module file cache names a file by the SHA-1 of its contents, so this text has to be the
    // same as the one SetUp gives to roto.
    const QString roto = QStringLiteral("/roto/file.ts/roto.fr/") + HXUtil::sha1(QStringLiteral("<TS><context>")) + ".ts'";
    EXPECT_TRUE(log.has(roto));
}

TEST_F(Translations, SystemCatalogueFromTheSystemFolder) {
    // Written after the project ran, so the system catalogue is only found by the reload that
    // follows.
    writeBytes(QDir(sysdir).filePath(QStringLiteral("translations/sys.fr.ts")), fixture("sys.fr.ts").toUtf8());
    kzApp()->loadTranslations();
    EXPECT_TRUE(installed().contains("sys_fr"));
    EXPECT_EQ(kzApp()->tr(QStringLiteral("Salir ...")), "Quitter ...");
}

// A reload replaces the translators but does not empty the shared catalogue: it only adds and
// overwrites entries.
TEST_F(Translations, EntriesOfEarlierCataloguesStillAnswerAfterReload) {
    const QList<QPointer<QTranslator>> before = kzApp()->translators();
    project->modules.remove(QStringLiteral("otro"));
    kzApp()->loadTranslations();
    EXPECT_EQ(installed(), (QStringList{"agenda_fr", "solo_es"}));
    // Objects given to deleteLater are deleted by the event loop, which does not run here, so
    // their events are sent by hand. The QPointers then turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QTranslator>& t : before) EXPECT_FALSE(t) << "the removed translators are dropped";
    // The module is gone and its translator too, but its entries remain in the shared catalogue.
    EXPECT_EQ(tr("otro", "Sólo otro"), "Seulement l'autre");
    // otro's text had overwritten agenda's for this source. Now only agenda's is read again, so it
    // wins.
    EXPECT_EQ(tr("agenda", "Compartido"), "Partagé (agenda)");  // agenda's catalogue was read again
}

// A catalogue read into a catalogue of the caller's leaves the shared one as it was.
TEST(TranslationCatalogue, ReadIntoOwnCatalogueLeavesTheSharedOneAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("propio.fr.ts"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<TS><context><name>propio</name><message><source>Uno</source><translation>Un</translation></message>"
            "<message><source>Vacio</source><translation></translation></message></context></TS>");
    // Closing writes out the buffered text; read_ts opens the file by its path and could otherwise
    // find it incomplete.
    f.close();
    TsCatalogue own;
    ASSERT_TRUE(HXTranslator::read_ts(path, own));
    // Only Uno is stored: Vacio has an empty translation and gets no entry, so a lookup falls back
    // to the source.
    EXPECT_EQ(own.value(QStringLiteral("propio")), (QHash<QString, QString>{{"Uno", "Un"}}));
    EXPECT_TRUE(HXTranslator::lookup(QStringLiteral("propio"), QStringLiteral("Uno")).isNull());
    EXPECT_FALSE(HXTranslator::read_ts(dir.filePath(QStringLiteral("falta.ts")), own));
}

TEST_F(Translations, MultiLanguageTranslatorFindsItsCatalogue) {
    // "multilang" takes the place of the language code, which leads to agenda.multilang.ts.
    HXModTranslator* multi = kzApp()->createModTranslator(QStringLiteral("agenda"), QStringLiteral("multilang"));
    ASSERT_TRUE(multi);
    auto* t = qobject_cast<HXTranslator*>(multi);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->idM(), "agenda");
    EXPECT_EQ(t->lang(), "multilang");
    EXPECT_TRUE(t->mulTiLang());
    kzApp()->installTranslator(t);
    EXPECT_EQ(kzApp()->trMulti(QStringLiteral("Contactos"), QStringLiteral("fr")), "Contacts (multi)");
    // solo has no French catalogue, so the answer is null. With true as the third argument the
    // Spanish one is taken instead, and the caller owns the result.
    EXPECT_FALSE(kzApp()->createModTranslator(QStringLiteral("solo"), QStringLiteral("fr")));
    std::unique_ptr<HXModTranslator> es(kzApp()->createModTranslator(QStringLiteral("solo"), QStringLiteral("fr"), true));
    ASSERT_TRUE(es);
    EXPECT_EQ(es->objectName(), "solo_es");
}

TEST_F(Translations, TheBinaryCatalogueSettingReadsTheSameCatalogues) {
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/translations_from_qm"), true);
    kzApp()->loadTranslations();
    // Switched off before the first ASSERT, so a failure cannot leave the setting on for later
    // tests.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/translations_from_qm"), false);
    ASSERT_EQ(installed(), (QStringList{"agenda_fr", "otro_fr", "solo_es"}));
    // The translator keeps the value the setting had when it was created.
    EXPECT_TRUE(qobject_cast<HXTranslator*>(kzApp()->translators().first())->translationFromQm());
    EXPECT_EQ(tr("agenda", "Contactos"), "Contacts");
    EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Annuler");
    QDir cache(tmp);
    EXPECT_TRUE(cache.entryList({QStringLiteral("*.qm")}, QDir::Files).isEmpty());
}

TEST_F(Translations, ScriptsReachTheMembers) {
    // Declared first so that it is released last: the Python objects below, r included, need the
    // lock until they are let go.
    script::GilLock gil;
    PyObject* main = PyImport_AddModule("__main__");
    // One dictionary serves as globals and locals, so the script's variables can be read from it
    // afterwards. The references read from it are borrowed and must not be released.
    PyRef r = PyRef::steal(PyRun_String(
        "import _corvane\n"
        "app = _corvane.kzApp()\n"
        "t = app.createModTranslator('agenda', 'fr')\n"
        "kind = type(t).__name__\n"
        "app.removeTranslator(t)\n"
        "app.installTranslator(t)\n"
        "loaded = _corvane.HXTranslator.load_ts('/nonexistent.ts')\n"
        "none = app.createModTranslator('nada', 'fr')\n"
        "a = _corvane.HXTranslate('agenda', 'Contactos')\n"
        "b = _corvane.HXTranslate('agenda', 'Contactos', False)\n"
        "app.setMultiLang(True, 'de')\n"
        "c = app.createSysTranslator('fr', True)\n"
        "s = app.tr('Contactos')\n"
        "m = app.trMulti('Contactos', 'fr')\n",
        Py_file_input, PyModule_GetDict(main), PyModule_GetDict(main)));
    ASSERT_TRUE(r) << script::takeError().traceback.toStdString();
    PyObject* d = PyModule_GetDict(main);
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "kind")), "HXTranslator");
    // False and None are single objects in Python, so comparing the pointers is enough.
    EXPECT_EQ(PyDict_GetItemString(d, "loaded"), Py_False);
    EXPECT_EQ(PyDict_GetItemString(d, "none"), Py_None);
    EXPECT_EQ(PyDict_GetItemString(d, "c"), Py_None);
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "a")), "Contacts");
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "b")), "Contactos");
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "s")), "Contactos");  // no such entry in "system"
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "m")), "Contactos");
    EXPECT_TRUE(kzApp()->multi_lang_enabled_);
    // The script passed 'de'; the identifier is kept in upper case.
    EXPECT_EQ(kzApp()->multiLangId(), "DE");
    // One comes from SetUp's load and one from the script. Removing t before it was installed did
    // not take away the first, which has the same name but is another object.
    EXPECT_EQ(installed().count("agenda_fr"), 2);
}

}  // namespace
}  // namespace test
}  // namespace corvane
