/*
 * Asks for a connection profile and its password, and leaves the details of the chosen connection
 * in the dialog's members. load builds the widgets if needed, connects them, resets the
 * new-profile form and lists the profiles; open is the login step and closes the dialog once its
 * checks pass. Each operation on profiles makes its own ConnectionProfiles over profile_dir_, so a
 * change of folder needs just a new list. The handlers use the widgets directly and rely on load
 * having run. A registered factory can supply another dialog in place of this one.
 */
#include "main/connectiondialog.h"

#include "core/hxsettings.h"
#include "core/userprompt.h"
#include "sql/xjsqldrivers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDesktopWidget>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
// A function-local static is built on first use, so a factory can be registered even while other
// files' globals are still being initialised.
ConnectionDialogFactory& factory() {
    static ConnectionDialogFactory f;
    return f;
}
const QString kTitle = QStringLiteral("Corvane");
}  // namespace

// Replaces an earlier factory; passing an empty one brings DlgConnect back.
void setConnectionDialogFactory(ConnectionDialogFactory f) { factory() = std::move(f); }

std::unique_ptr<IConnectionDialog> createConnectionDialog(dgi_schema* dgi) {
    if (!factory()) return std::make_unique<DlgConnect>(dgi);
    return factory()(dgi);
}

// Creates no widgets yet, so setProfileDir can still change the folder before load fills the list.
DlgConnect::DlgConnect(dgi_schema* dgi, QWidget* parent)
    : QDialog(parent), dgi_(dgi), xJSqlDrivers_(std::make_unique<XJSqlDrivers>()),
      profile_dir_(ConnectionProfiles::configuredFolder()) {
    setObjectName(QStringLiteral("DlgConnect"));
}

// Defaulted here, where the driver header is included, because the unique_ptr member needs the
// complete type to delete it.
DlgConnect::~DlgConnect() = default;

void DlgConnect::inform(const QString& text) { UserPrompt::get().information(this, kTitle, text); }

// Creates and lays out the widgets but connects nothing, so filling them has no side effects until
// load makes the connections. It must run once, as a widget accepts a single top-level layout.
void DlgConnect::build() {
    setWindowTitle(QStringLiteral("Acceso"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    cbProfiles = new QComboBox(this);
    cbProfiles->setObjectName(QStringLiteral("cbProfiles"));
    tbDeleteProfile = new QToolButton(this);
    tbDeleteProfile->setObjectName(QStringLiteral("tbDeleteProfile"));
    tbDeleteProfile->setText(QStringLiteral("-"));
    tbDeleteProfile->setToolTip(QStringLiteral("Borra el perfil seleccionado"));
    row->addWidget(new QLabel(QStringLiteral("Perfil:"), this));
    row->addWidget(cbProfiles, 1);
    row->addWidget(tbDeleteProfile);
    top->addLayout(row);
    auto* row2 = new QHBoxLayout;
    lePassword = new QLineEdit(this);
    lePassword->setObjectName(QStringLiteral("lePassword"));
    lePassword->setEchoMode(QLineEdit::Password);
    pbLogin = new QPushButton(QStringLiteral("Entrar"), this);
    pbLogin->setObjectName(QStringLiteral("pbLogin"));
    // As the default button it also answers Enter typed in the password field.
    pbLogin->setDefault(true);
    tbOptions = new QToolButton(this);
    tbOptions->setObjectName(QStringLiteral("tbOptions"));
    tbOptions->setText(QStringLiteral("..."));
    row2->addWidget(new QLabel(QStringLiteral("Contraseña:"), this));
    row2->addWidget(lePassword, 1);
    row2->addWidget(pbLogin);
    row2->addWidget(tbOptions);
    top->addLayout(row2);

    frmOptions = new QFrame(this);
    frmOptions->setObjectName(QStringLiteral("frmOptions"));
    auto* frameLayout = new QVBoxLayout(frmOptions);
    auto* tabs = new QTabWidget(frmOptions);
    frameLayout->addWidget(tabs);

    // Made without a parent, like the other two pages, because addTab adopts each page.
    auto* group = new QGroupBox(QStringLiteral("Nuevo Perfil"));
    auto* form = new QFormLayout(group);
    auto line = [group](const char* name, bool secret = false) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        if (secret) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    leDescription = line("leDescription");
    leDBName = line("leDBName");
    cbDBType = new QComboBox(group);
    cbDBType->setObjectName(QStringLiteral("cbDBType"));
    leURL = line("leURL");
    lePort = line("lePort");
    leDBUser = line("leDBUser");
    leDBPassword = line("leDBPassword", true);
    leDBPassword2 = line("leDBPassword2", true);
    leProfilePassword = line("leProfilePassword", true);
    cbAutoLogin = new QCheckBox(QStringLiteral("Acceso sin contraseña"), group);
    cbAutoLogin->setObjectName(QStringLiteral("cbAutoLogin"));
    pbSaveConnection = new QPushButton(QStringLiteral("Guardar"), group);
    pbSaveConnection->setObjectName(QStringLiteral("pbSaveConnection"));
    form->addRow(QStringLiteral("Descripción:"), leDescription);
    form->addRow(QStringLiteral("Base de datos:"), leDBName);
    form->addRow(QStringLiteral("Tipo:"), cbDBType);
    form->addRow(QStringLiteral("Servidor:"), leURL);
    form->addRow(QStringLiteral("Puerto:"), lePort);
    form->addRow(QStringLiteral("Usuario:"), leDBUser);
    form->addRow(QStringLiteral("Contraseña:"), leDBPassword);
    form->addRow(QStringLiteral("Repita contraseña:"), leDBPassword2);
    form->addRow(QStringLiteral("Contraseña del perfil:"), leProfilePassword);
    form->addRow(cbAutoLogin);
    form->addRow(pbSaveConnection);
    tabs->addTab(group, QStringLiteral("Nuevo Perfil"));

    auto* about = new QLabel(QStringLiteral("Corvane: entorno de ejecución de aplicaciones de gestión."));
    about->setWordWrap(true);
    tabs->addTab(about, QStringLiteral("Acerca de"));

    auto* folderTab = new QWidget;
    auto* folderRow = new QHBoxLayout(folderTab);
    le_profiles = new QLineEdit(folderTab);
    le_profiles->setObjectName(QStringLiteral("le_profiles"));
    // Typing is barred because a new folder has to go through change_profile_dir, which also
    // stores it and reloads the list.
    le_profiles->setReadOnly(true);
    tb_profiles = new QToolButton(folderTab);
    tb_profiles->setObjectName(QStringLiteral("tb_profiles"));
    tb_profiles->setText(QStringLiteral("..."));
    folderRow->addWidget(le_profiles, 1);
    folderRow->addWidget(tb_profiles);
    tabs->addTab(folderTab, QStringLiteral("Perfiles"));
    top->addWidget(frmOptions, 1);
}

void DlgConnect::load() {
    // A null cbProfiles stands for "not built yet"; setProfileDir relies on the same test.
    if (!cbProfiles) build();
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        // The offset is half of the collapsed 350 x 140 size, which centres the dialog on the
        // pointer's screen. For a 1920 x 1080 area at the origin the centre is (959, 539), so the
        // top left corner goes to (784, 469).
        move(area.center() - QPoint(175, 70));
    }
    // Connections add up, so load must run once per dialog: after a second call each click would
    // run its slot twice.
    connect(pbLogin, &QPushButton::clicked, this, &DlgConnect::open);
    connect(tbOptions, &QToolButton::clicked, this, &DlgConnect::showOptions);
    connect(pbSaveConnection, &QPushButton::clicked, this, &DlgConnect::saveProfile);
    connect(tbDeleteProfile, &QToolButton::clicked, this, &DlgConnect::deleteProfile);
    connect(cbDBType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgConnect::updatePort);
    connect(cbProfiles, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgConnect::enablePassword);
    connect(cbAutoLogin, &QCheckBox::toggled, this, &DlgConnect::enableProfilePassword);
    connect(tb_profiles, &QToolButton::clicked, this, &DlgConnect::change_profile_dir);
    connect(leDescription, &QLineEdit::textChanged, this, &DlgConnect::updateDBName);
    cleanProfileForm();
    le_profiles->setText(profile_dir_);
    // This flips optionsShowed_ instead of setting it, so the dialog opens in the state opposite
    // to the flag's initial value.
    showOptions();
    loadProfiles();
}

void DlgConnect::setProfileDir(const QString& dir) {
    profile_dir_ = dir;
    if (le_profiles) le_profiles->setText(dir);
    if (cbProfiles) loadProfiles();
}

void DlgConnect::cleanProfileForm() {
    // The server and port fields are left out because they get fresh values below.
    for (QLineEdit* e : {leDescription, leDBName, leDBUser, leDBPassword, leDBPassword2, leProfilePassword}) e->clear();
    // Emptying and refilling the combo would otherwise run updatePort on passing selections; the
    // direct call at the end sets the port once.
    const QSignalBlocker block(cbDBType);
    cbDBType->clear();
    cbDBType->addItems(xJSqlDrivers_->aliasList());
    // The default is a driver name while the combo lists aliases, hence the conversion. If the
    // alias isn't found, the first entry stays selected.
    const int def = cbDBType->findText(xJSqlDrivers_->nameToAlias(xJSqlDrivers_->defaultDriverName()));
    if (def >= 0) cbDBType->setCurrentIndex(def);
    leURL->setText(QStringLiteral("localhost"));
    cbAutoLogin->setChecked(false);
    updatePort();
}

void DlgConnect::loadProfiles() {
    // Without the block, clearing and refilling would run enablePassword for passing selections,
    // reading those profiles and perhaps warning about them. The call at the end does it once for
    // the final choice.
    const QSignalBlocker block(cbProfiles);
    cbProfiles->clear();
    cbProfiles->addItems(ConnectionProfiles(profile_dir_).list());
    const QString last = HXSettings().readEntry(QStringLiteral("DBA/last_profile")).toString();
    if (!last.isEmpty()) {
        const int i = cbProfiles->findText(last);
        // A remembered profile that has been deleted, or belongs to another folder, isn't found,
        // and the first entry stays selected.
        if (i >= 0) cbProfiles->setCurrentIndex(i);
    }
    enablePassword();
}

void DlgConnect::showOptions() {
    optionsShowed_ = !optionsShowed_;
    frmOptions->setVisible(optionsShowed_);
    tbDeleteProfile->setVisible(optionsShowed_);
    // The size is fixed, so the layout can't grow the window: more options may need a larger
    // height here, and a new collapsed size needs a new centring offset in load.
    setFixedSize(optionsShowed_ ? QSize(350, 495) : QSize(350, 140));
}

// Checks in order that the profile can be read, its password matches, its driver is offered and
// the database password can be obtained. The connection members are assigned after the last check,
// so a failed attempt leaves them as they were and the dialog open.
void DlgConnect::open() {
    const QString name = cbProfiles->currentText();
    const ConnectionProfiles store(profile_dir_);
    QString error;
    const std::optional<ConnectionProfile> p = store.read(name, &error);
    if (!p) {
        UserPrompt::get().warning(this, kTitle, QStringLiteral("El perfil %1 no parece válido").arg(name));
        return;
    }
    // Stored before the password check, so a mistyped password still leaves this profile
    // preselected next time.
    if (!name.isEmpty()) HXSettings().writeEntry(QStringLiteral("DBA/last_profile"), name);
    const QString typed = lePassword->text();
    if (!store.checkProfilePassword(name, typed)) {
        inform(QStringLiteral("Contraseña Incorrecta"));
        return;
    }
    if (!xJSqlDrivers_->aliasList().contains(p->driverAlias)) {
        inform(QStringLiteral("Esta versión de corvane no soporta este tipo de BD"));
        return;
    }
    const std::optional<QString> dbPassword = store.databasePassword(name, typed);
    // Only a missing value is a failure; an empty database password is a valid result and passes.
    if (!dbPassword) {
        UserPrompt::get().warning(this, kTitle, QStringLiteral("No se puede leer la contraseña de la BD del perfil %1").arg(name));
        return;
    }
    database_ = p->database;
    hostname_ = p->host;
    portnumber_ = p->port;
    driveralias_ = p->driverAlias;
    username_ = p->username;
    password_ = *dbPassword;
    // For a driver that isDesktopFile accepts, a database "shop" becomes "shop.sqlite3". The
    // suffix goes on the fresh copy from the profile, so repeated logins don't pile it up.
    if (xJSqlDrivers_->isDesktopFile(driveralias_).toBool()) database_ += QStringLiteral(".sqlite3");
    // Qt's close goes through reject, not accept, so the result code doesn't tell a login from a
    // cancel.
    QDialog::close();
}

void DlgConnect::saveProfile() {
    const QString description = leDescription->text();
    if (description.isEmpty()) {
        inform(QStringLiteral("La descripción no se puede dejar en blanco"));
        leDescription->setFocus();
        return;
    }
    ConnectionProfiles store(profile_dir_);
    // The description becomes the profile's name in the store, so it must pass the name rules
    // before the store is asked about it.
    if (!ConnectionProfiles::validName(description)) {
        inform(QStringLiteral("La descripción no puede empezar por \".\" ni contener \"/\" o \"\\\""));
        leDescription->setFocus();
        return;
    }
    // An existing profile is not overwritten; it has to be deleted first.
    if (store.exists(description)) {
        inform(QStringLiteral("El perfil ya existe"));
        return;
    }
    if (leDBPassword->text() != leDBPassword2->text()) {
        inform(QStringLiteral("La contraseña de la BD no coincide"));
        // Both fields hide their text, so the user can't see which one is wrong and has to type
        // both again.
        leDBPassword->clear();
        leDBPassword2->clear();
        return;
    }
    ConnectionProfile p;
    p.name = description;
    p.driverAlias = cbDBType->currentText();
    p.host = leURL->text();
    p.port = lePort->text();
    p.username = leDBUser->text();
    p.database = leDBName->text();
    QString error;
    // With automatic login an empty profile password is saved, even if text remains in the
    // disabled field.
    if (!store.save(p, leDBPassword->text(), cbAutoLogin->isChecked() ? QString() : leProfilePassword->text(), &error)) {
        UserPrompt::get().warning(this, kTitle, error);
        return;
    }
    // The new profile joins the list, but the selection returns to the one last used to log in, if
    // it is there.
    loadProfiles();
}

void DlgConnect::deleteProfile() {
    if (cbProfiles->count() == 0) return;
    const QString name = cbProfiles->currentText();
    // No is the default button, and an answer other than Ok keeps the profile.
    if (UserPrompt::get().question(this, kTitle, QStringLiteral("¿Desea borrar el perfil %1?").arg(name),
                                   QMessageBox::Ok | QMessageBox::No, QMessageBox::No) != QMessageBox::Ok)
        return;
    QString error;
    if (!ConnectionProfiles(profile_dir_).remove(name, &error)) UserPrompt::get().warning(this, kTitle, error);
    // Reloaded after a failure too, so the list shows what the folder really holds.
    loadProfiles();
}

// Replaces the port with the selected driver's own, so a port typed by hand is lost when the type
// changes.
void DlgConnect::updatePort() { lePort->setText(xJSqlDrivers_->port(cbDBType->currentText())); }

// With an empty list or an unreadable profile the password field keeps its previous state.
void DlgConnect::enablePassword() {
    if (cbProfiles->count() == 0) return;
    const QString name = cbProfiles->currentText();
    const std::optional<ConnectionProfile> p = ConnectionProfiles(profile_dir_).read(name);
    if (!p) {
        UserPrompt::get().warning(this, kTitle, QStringLiteral("El perfil %1 no parece válido").arg(name));
        return;
    }
    lePassword->setEnabled(p->hasProfilePassword);
}

// Each edit of the description overwrites the database name, so a different name must be typed
// afterwards.
void DlgConnect::updateDBName(const QString& text) { leDBName->setText(text); }

void DlgConnect::enableProfilePassword() { leProfilePassword->setEnabled(!cbAutoLogin->isChecked()); }

void DlgConnect::change_profile_dir() {
    // The folder chooser opens on the local desktop; without one the click does nothing.
    if (!UserPrompt::get().localDesktop()) return;
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Carpeta profiles"), QDir::currentPath(),
                                                          QFileDialog::ShowDirsOnly);
    // An empty path means the user cancelled, and the folder stays as it was.
    if (dir.isEmpty()) return;
    // setProfileDir changes this dialog alone, so the choice is stored separately to outlast it.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/profiles_folder"), dir);
    setProfileDir(dir);
}

}  // namespace corvane
