// The configuration dialog of static loading ("HXStaticLoaderUI.ui"): the folders
// of one database with their active flags, and the switch.
//
// Contract:
// - The form's widgets are reached by name: lblBdTop, chkEnabled, pixOn, pixOff,
//   pbAddDir, pbModDir, pbDelDir, tblDirs (columns "Ruta" and "Activo"), pbOk, pbNo.
// - Changes are kept in the settings object and written only when the dialog is
//   accepted; a cancelled dialog writes nothing.
// - Folder choosers, the delete question and the dialog itself go through the
//   user prompt.
#pragma once

#include <QObject>

class QDialog;
class QTableWidget;
class QWidget;

namespace corvane {

class KZStaticBdInfo;

class HXStaticLoaderDialog : public QObject {
    Q_OBJECT
public:
    // form: the built "HXStaticLoaderUI.ui" (a dialog, owned by the caller).
    HXStaticLoaderDialog(KZStaticBdInfo& info, QDialog* form);

    // Runs the dialog; on accept the settings are written. True when accepted.
    bool exec();

    void load();
    void addDir();
    void modDir();
    void delDir();
    void setEnabled(bool on);
    void setChecked(bool on);

private:
    void addRow(const QString& path, bool active);
    QString currentPath() const;

    KZStaticBdInfo& info_;
    QDialog* form_;
    QTableWidget* table_ = nullptr;
};

}  // namespace corvane
