// The script language's dialog: widgets stacked in a vertical layout, optional
// tab pages, and an "&Aceptar"/"&Cancelar" button box added when it runs.
#pragma once

#include <QVariant>

#include "legacy/qtextedit.h"

class QDialogButtonBox;
class QVBoxLayout;

namespace corvane {
namespace legacy {

class QPushButton;
class QTabWidget;

class Dialog : public QDialog {
    Q_OBJECT
public:
    // The title, when given, becomes the window title; the two further
    // arguments scripts pass are ignored.
    Q_INVOKABLE explicit Dialog(const QString& title = QString(), ::QWidget* parent = nullptr);

    void add(::QWidget* widget);
    // Shows the tab widget and adds an empty page titled name.
    void newTab(const QString& name);
    // Button texts from okButtonText/cancelButtonText when set; 1 accepted, 0 rejected.
    int execDialog();

    QVariant okButtonText;
    QVariant cancelButtonText;

    QTabWidget* tabWidget() const { return tabs_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QVBoxLayout* layout_;
    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace legacy
}  // namespace corvane
