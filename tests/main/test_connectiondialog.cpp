// Connection profiles (files, modes, sealed passwords) and the connection dialog
// answered by a fake prompt.
#include "../dgi/fakeprompt.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "main/connectiondialog.h"
#include "project/connectionprofiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace corvane::test {
namespace {

// Keeps the nine permission bits, so a result compares directly with 0600 or 0700. A path that
// cannot be read gives -1, which matches no mode.
int modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A file that cannot be opened reads as empty, so a check that some text is absent proves
// something only where the file is known to exist.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ConnectionProfile profile(const QString& name) {
    ConnectionProfile p;
    p.name = name;
    p.driverAlias = "SQLite3";
    p.host = "localhost";
    p.port = "0";
    p.username = "ana";
    p.database = "empresa";
    return p;
}

// One profile has a profile password and the other has none, so both ways to the sealed database
// password are covered.
TEST(ConnectionProfiles, SaveListOpenDeleteWithSealedPasswords) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("perfiles");
    ConnectionProfiles store(folder);
    EXPECT_TRUE(store.list().isEmpty());
    std::vector<int> levels;
    QStringList lines;
    setStderrLogging(false);
    Logger::root().setLevel(Level::Trace);
    // The sink fills a local list by reference, so it has to be removed before the test ends. The
    // root level is at Trace so that the low-level messages of save() are searched too.
    const int sink = addLogSink([&](const LogRecord& r) { lines << r.message; });
    QString error;
    ASSERT_TRUE(store.save(profile("Empresa S.A"), "clave-bd", "clave-perfil", &error)) << error.toStdString();
    ASSERT_TRUE(store.save(profile("Auto"), "otra-bd", QString(), &error));
    removeLogSink(sink);
    // The list is sorted by name: "Auto" was saved second but comes first.
    EXPECT_EQ(store.list(), (QStringList{"Auto", "Empresa S.A"}));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(store.pathOf("Empresa S.A")), 0600);
    EXPECT_EQ(modeOf(ConnectionProfiles::keyFilePath()), 0600);
    const QByteArray file = bytesOf(store.pathOf("Empresa S.A"));
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile>\n  <name>Empresa S.A</name>"));
    // Base64 is searched for as well as plain text, because files in the older format hold
    // passwords in just that form.
    for (const QByteArray& secret : {QByteArray("clave-bd"), QByteArray("clave-perfil"), QByteArray("otra-bd")}) {
        EXPECT_FALSE(file.contains(secret));
        EXPECT_FALSE(file.contains(secret.toBase64()));
        EXPECT_FALSE(bytesOf(store.pathOf("Auto")).contains(secret.toBase64()));
        for (const QString& l : lines) EXPECT_FALSE(l.contains(QString::fromLatin1(secret)));
    }

    const auto p = store.read("Empresa S.A");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->hasProfilePassword);
    EXPECT_EQ(p->database, "empresa");
    EXPECT_TRUE(store.checkProfilePassword("Empresa S.A", "clave-perfil"));
    EXPECT_FALSE(store.checkProfilePassword("Empresa S.A", "otra"));
    EXPECT_EQ(store.databasePassword("Empresa S.A", "clave-perfil"), QString("clave-bd"));
    // A wrong profile password gives no value at all, which differs from an empty database
    // password.
    EXPECT_EQ(store.databasePassword("Empresa S.A", "otra"), std::nullopt);
    EXPECT_FALSE(store.read("Auto")->hasProfilePassword);
    // A profile saved without a profile password accepts any text.
    EXPECT_TRUE(store.checkProfilePassword("Auto", "cualquiera"));
    EXPECT_EQ(store.databasePassword("Auto", ""), QString("otra-bd"));

    // The name becomes the file name, so separators, a leading dot and an empty name are refused.
    for (const char* bad : {"a/b", "a\\b", ".oculto", ""}) EXPECT_FALSE(store.save(profile(bad), "", "", &error)) << bad;
    EXPECT_TRUE(store.remove("Empresa S.A"));
    EXPECT_EQ(store.list(), QStringList{"Auto"});
}

TEST(ConnectionProfiles, UserFolderKeepsItsModeAndOlderFilesStillRead) {
    QTemporaryDir dir;
    // QTemporaryDir makes its folder 0700, the mode save() gives a folder it creates itself.
    // Setting 0750 first is what lets the check below notice a change.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    ConnectionProfiles store(dir.path());
    QString error;
    ASSERT_TRUE(store.save(profile("x"), "", "", &error));
    EXPECT_EQ(modeOf(dir.path()), 0750);
    QFile old(dir.filePath("viejo.xml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The older format stores both passwords as bare base64: "bd" stands in the file as "YmQ=" and
    // "pp" as "cHA=".
    old.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Profile><name>viejo</name><database-server><type>SQLite3</type>"
              "<host>h</host><port>1</port></database-server><database-credentials><username>u</username>"
              "<password>" + QByteArray("bd").toBase64() + "</password></database-credentials><database-name>d</database-name>"
              "<profile-data><password>" + QByteArray("pp").toBase64() + "</password></profile-data></Profile>");
    old.close();
    EXPECT_TRUE(store.checkProfilePassword("viejo", "pp"));
    // "p" is the start of the right password and must still fail.
    EXPECT_FALSE(store.checkProfilePassword("viejo", "p"));
    EXPECT_EQ(store.databasePassword("viejo", "pp"), QString("bd"));
}

// Members are destroyed in reverse order: the dialog goes first, then the guard, and the prompt it
// was given after that.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The last profile is a stored setting, so one left by an earlier test could otherwise be
        // selected.
        HXSettings().writeEntry("DBA/last_profile", QString());
        dlg = std::make_unique<DlgConnect>();
        dlg->setProfileDir(dir.filePath("perfiles"));
        dlg->load();
    }
    // Types into the option fields and saves. Host, port and user keep what the dialog already
    // shows, and the database name follows the description.
    void fill(const QString& description, const QString& pw1, const QString& pw2, const QString& profilePw, bool autoLogin) {
        dlg->leDescription->setText(description);
        dlg->cbDBType->setCurrentText("SQLite3");
        dlg->leDBPassword->setText(pw1);
        dlg->leDBPassword2->setText(pw2);
        dlg->cbAutoLogin->setChecked(autoLogin);
        dlg->leProfilePassword->setText(profilePw);
        dlg->saveProfile();
    }
    QTemporaryDir dir;
    FakePrompt prompt;
    Installed guard{&prompt};
    std::unique_ptr<DlgConnect> dlg;
};

TEST_F(Dialog, SaveSelectAndOpenProfiles) {
    EXPECT_FALSE(dlg->optionsShowed());
    EXPECT_EQ(dlg->size(), QSize(350, 140));
    dlg->leDescription->setText("Empresa S.A");
    EXPECT_EQ(dlg->leDBName->text(), "Empresa S.A");
    EXPECT_EQ(dlg->lePassword->echoMode(), QLineEdit::Password);
    dlg->showOptions();
    EXPECT_EQ(dlg->size(), QSize(350, 495));

    // The prompt records each message as kind, title and text; last() is the newest one.
    fill("", "", "", "", false);
    EXPECT_EQ(prompt.asked.last(), "info:Corvane:La descripción no se puede dejar en blanco");
    fill("Empresa S.A", "a", "b", "", false);
    EXPECT_EQ(prompt.asked.last(), "info:Corvane:La contraseña de la BD no coincide");
    EXPECT_TRUE(dlg->leDBPassword->text().isEmpty());
    fill("Empresa S.A", "bd", "bd", "perfil", false);
    EXPECT_EQ(dlg->cbProfiles->count(), 1);
    // The same input as the save before it, now refused because the name is taken.
    fill("Empresa S.A", "bd", "bd", "perfil", false);
    EXPECT_EQ(prompt.asked.last(), "info:Corvane:El perfil ya existe");
    dlg->cbAutoLogin->setChecked(true);
    EXPECT_FALSE(dlg->leProfilePassword->isEnabled());
    fill("Auto", "", "", "", true);

    dlg->cbProfiles->setCurrentText("Empresa S.A");
    EXPECT_TRUE(dlg->lePassword->isEnabled());
    dlg->lePassword->setText("mala");
    // An empty database() is how the caller sees that nothing was chosen.
    dlg->open();
    EXPECT_EQ(prompt.asked.last(), "info:Corvane:Contraseña Incorrecta");
    EXPECT_TRUE(dlg->database().isEmpty());
    dlg->lePassword->setText("perfil");
    dlg->open();
    // The name copied from the description, "Empresa S.A", comes back with ".sqlite3" added.
    EXPECT_EQ(dlg->database(), "Empresa S.A.sqlite3");
    // This is the database password unsealed with "perfil", not the text typed by the user.
    EXPECT_EQ(dlg->password(), "bd");
    EXPECT_EQ(dlg->driveralias(), "SQLite3");
    EXPECT_EQ(HXSettings().readEntry("DBA/last_profile").toString(), "Empresa S.A");

    dlg->cbProfiles->setCurrentText("Auto");
    EXPECT_FALSE(dlg->lePassword->isEnabled());
    prompt.answer = QMessageBox::Ok;
    dlg->deleteProfile();
    EXPECT_EQ(prompt.asked.last(), "question:Corvane:¿Desea borrar el perfil Auto?");
    EXPECT_EQ(dlg->cbProfiles->count(), 1);
    EXPECT_EQ(dlg->cbProfiles->currentText(), "Empresa S.A");  // the last profile is selected again
}

TEST(ConnectionDialogHook, TheStartSequenceGetsTheDialog) {
    std::unique_ptr<IConnectionDialog> d = createConnectionDialog(nullptr);
    EXPECT_TRUE(dynamic_cast<DlgConnect*>(d.get()));
}

TEST_F(Dialog, ProfileThatDoesNotParseIsReported) {
    QDir().mkpath(dir.filePath("perfiles"));
    QFile bad(dir.filePath("perfiles/roto.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<Profile><name>");
    bad.close();
    // SetUp loaded the dialog before this file existed, so the folder has to be read again.
    dlg->loadProfiles();
    EXPECT_EQ(prompt.asked.last(), "warning:Corvane:El perfil roto no parece válido");
    dlg->open();
    EXPECT_TRUE(dlg->database().isEmpty());
}

}  // namespace
}  // namespace corvane::test
