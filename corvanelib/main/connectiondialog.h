// What the start sequence asks of the connection dialog; the dialog's subsystem
// registers its factory. Without one no dialog is shown.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace corvane {

class dgi_schema;

class IConnectionDialog {
public:
    virtual ~IConnectionDialog() = default;
    virtual void load() = 0;
    virtual void show() = 0;
    virtual bool close() = 0;
    // The choice after a successful run; database() is empty without one.
    virtual QString database() const = 0;
    virtual QString hostname() const = 0;
    virtual QString portnumber() const = 0;
    virtual QString username() const = 0;
    virtual QString password() const = 0;
    virtual QString driveralias() const = 0;
};

using ConnectionDialogFactory = std::function<std::unique_ptr<IConnectionDialog>(dgi_schema* dgi)>;
void setConnectionDialogFactory(ConnectionDialogFactory factory);
std::unique_ptr<IConnectionDialog> createConnectionDialog(dgi_schema* dgi);

}  // namespace corvane

// The connection dialog ("Acceso"): pick a saved profile, type its password and
// connect, or create and delete profiles. Every message goes through the user
// prompt; the folder chooser is offered only on a local desktop.
#include "project/connectionprofiles.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTabWidget;

namespace corvane {

class XJSqlDrivers;

class DlgConnect : public QDialog, public IConnectionDialog {
    Q_OBJECT
public:
    explicit DlgConnect(dgi_schema* dgi = nullptr, QWidget* parent = nullptr);
    ~DlgConnect() override;

    void load() override;
    void show() override { QDialog::show(); }
    bool close() override { return QDialog::close(); }
    QString database() const override { return database_; }
    QString hostname() const override { return hostname_; }
    QString portnumber() const override { return portnumber_; }
    QString username() const override { return username_; }
    QString password() const override { return password_; }
    QString driveralias() const override { return driveralias_; }

    const QString& profileDir() const { return profile_dir_; }
    void setProfileDir(const QString& dir);
    bool optionsShowed() const { return optionsShowed_; }

public slots:
    void cleanProfileForm();
    void loadProfiles();
    void showOptions();
    void open() override;
    void saveProfile();
    void deleteProfile();
    void updatePort();
    void enablePassword();
    void updateDBName(const QString& text);
    void enableProfilePassword();
    void change_profile_dir();

private:
    void inform(const QString& text);
    void build();

    dgi_schema* dgi_;
    std::unique_ptr<XJSqlDrivers> xJSqlDrivers_;
    QString profile_dir_;
    bool optionsShowed_ = true;
    QString database_, hostname_, portnumber_, username_, password_, driveralias_;

public:
    // The form's widgets, by the names of the form.
    QComboBox* cbProfiles = nullptr;
    QToolButton* tbDeleteProfile = nullptr;
    QLineEdit* lePassword = nullptr;
    QPushButton* pbLogin = nullptr;
    QToolButton* tbOptions = nullptr;
    QFrame* frmOptions = nullptr;
    QLineEdit *leDescription = nullptr, *leDBName = nullptr, *leURL = nullptr, *lePort = nullptr;
    QComboBox* cbDBType = nullptr;
    QLineEdit *leDBUser = nullptr, *leDBPassword = nullptr, *leDBPassword2 = nullptr, *leProfilePassword = nullptr;
    QCheckBox* cbAutoLogin = nullptr;
    QPushButton* pbSaveConnection = nullptr;
    QLineEdit* le_profiles = nullptr;
    QToolButton* tb_profiles = nullptr;
};

}  // namespace corvane
