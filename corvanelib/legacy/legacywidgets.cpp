/*
 * Fills the "dgi_qt" name table from one static list, so that a class name used in a script or
 * form leads to a Qt meta-object and to the dotted path of its Python object. The first part of
 * the list holds the classes of this namespace, bound in _corvane; the second maps further names
 * straight to PyQt5. registerLegacyClasses walks the list once per process and passes each row to
 * dgi_schema::registerObject, which is the only place the data goes.
 */
#include "legacy/legacywidgets.h"

#include "dgi/dgi_schema.h"
#include "legacy/dialog.h"
#include "legacy/hxcheckbox.h"
#include "legacy/hxdateedit.h"
#include "legacy/hxlineedit.h"
#include "legacy/hxpixmapview.h"
#include "legacy/hxspinbox.h"
#include "legacy/hxtexteditoutput.h"
#include "legacy/hxtimeedit.h"
#include "legacy/messagebox.h"
#include "legacy/process.h"
#include "legacy/qcombobox.h"
#include "legacy/qgroupbox.h"
#include "legacy/qlabel.h"
#include "legacy/qlineedit.h"
#include "legacy/qlistview.h"
#include "legacy/qpushbutton.h"
#include "legacy/qtable.h"
#include "legacy/qtabwidget.h"
#include "legacy/qtoolbar.h"
#include "legacy/qwidget.h"
#include "legacy/scriptwidgets.h"

#include <QActionGroup>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

namespace corvane {
namespace legacy {

namespace {

// One row of the table: the name looked up, the C++ meta-object and the Python path. The strings
// are literals and the meta-objects are static, so the pointers stay valid for the whole run.
// Value classes such as QPixmap, and the row that names the module PyQt5.QtWidgets, have no
// meta-object and carry null.
struct Entry {
    const char* name;
    const QMetaObject* meta;  // null: not a QObject class
    const char* binding;
};

}  // namespace

// Enters the whole table on the first call and does nothing on later ones. The flag is set before
// the loop, so a call made while the rows are being registered returns at once as well.
void registerLegacyClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    // The "::" decides which class a row means: inside this namespace QListView is the legacy
    // class and ::QListView is Qt's, and both compile, so dropping the prefix would silently
    // register another class. The meta-object and the Python path of a row must describe the same
    // class; nothing here checks that. A class can stand under several names: Process and QProcess
    // share one row content, and QLayoutWidget is Qt's plain QWidget. A new QObject class needs
    // Q_OBJECT, or its staticMetaObject is the one inherited from its base.
    static const Entry entries[] = {
        // Our classes, bound in _corvane (Legacy* where PyQt5 has the name).
        {"QWidget", &QWidget::staticMetaObject, "_corvane.LegacyQWidget"},
        {"QMainWindow", &QMainWindow::staticMetaObject, "_corvane.LegacyQMainWindow"},
        {"QToolBar", &QToolBar::staticMetaObject, "_corvane.LegacyQToolBar"},
        {"QSignalMapper", &QSignalMapper::staticMetaObject, "_corvane.LegacyQSignalMapper"},
        {"QAction", &QAction::staticMetaObject, "_corvane.LegacyQAction"},
        {"QPushButton", &QPushButton::staticMetaObject, "_corvane.LegacyQPushButton"},
        {"QToolButton", &QToolButton::staticMetaObject, "_corvane.LegacyQToolButton"},
        {"QLabel", &QLabel::staticMetaObject, "_corvane.LegacyQLabel"},
        {"QGroupBox", &QGroupBox::staticMetaObject, "_corvane.LegacyQGroupBox"},
        {"QButtonGroup", &QButtonGroup::staticMetaObject, "_corvane.LegacyQButtonGroup"},
        {"QListView", &QListView::staticMetaObject, "_corvane.LegacyQListView"},
        {"QTabWidget", &QTabWidget::staticMetaObject, "_corvane.LegacyQTabWidget"},
        {"QTable", &QTable::staticMetaObject, "_corvane.QTable"},
        {"HXTable", &HXTable::staticMetaObject, "_corvane.HXTable"},
        {"QDataView", &QDataView::staticMetaObject, "_corvane.QDataView"},
        {"QComboBox", &QComboBox::staticMetaObject, "_corvane.LegacyQComboBox"},
        {"QLineEdit", &QLineEdit::staticMetaObject, "_corvane.LegacyQLineEdit"},
        {"QTextEdit", &QTextEdit::staticMetaObject, "_corvane.LegacyQTextEdit"},
        {"QCheckBox", &QCheckBox::staticMetaObject, "_corvane.LegacyQCheckBox"},
        {"QDateEdit", &QDateEdit::staticMetaObject, "_corvane.LegacyQDateEdit"},
        {"QDialog", &QDialog::staticMetaObject, "_corvane.LegacyQDialog"},
        {"HXTextEditOutput", &HXTextEditOutput::staticMetaObject, "_corvane.HXTextEditOutput"},
        {"QByteArray", nullptr, "_corvane.LegacyQByteArray"},
        {"CheckBox", &CheckBox::staticMetaObject, "_corvane.CheckBox"},
        {"LineEdit", &LineEdit::staticMetaObject, "_corvane.LineEdit"},
        {"RadioButton", &RadioButton::staticMetaObject, "_corvane.RadioButton"},
        {"GroupBox", &GroupBox::staticMetaObject, "_corvane.GroupBox"},
        {"Dialog", &Dialog::staticMetaObject, "_corvane.Dialog"},
        {"MessageBox", &MessageBox::staticMetaObject, "_corvane.MessageBox"},
        {"FileDialog", &FileDialog::staticMetaObject, "_corvane.FileDialog"},
        {"Process", &Process::staticMetaObject, "_corvane.Process"},
        {"QProcess", &Process::staticMetaObject, "_corvane.Process"},
        {"HXLineEdit", &HXLineEdit::staticMetaObject, "_corvane.HXLineEdit"},
        {"HXDateEdit", &HXDateEdit::staticMetaObject, "_corvane.HXDateEdit"},
        {"HXTimeEdit", &HXTimeEdit::staticMetaObject, "_corvane.HXTimeEdit"},
        {"HXSpinBox", &HXSpinBox::staticMetaObject, "_corvane.HXSpinBox"},
        {"HXCheckBox", &HXCheckBox::staticMetaObject, "_corvane.HXCheckBox"},
        {"HXPixmapView", &HXPixmapView::staticMetaObject, "_corvane.HXPixmapView"},
        // Qt's own classes under their names (and a few further names).
        {"QLayoutWidget", &::QWidget::staticMetaObject, "PyQt5.QtWidgets.QWidget"},
        {"QFrame", &::QFrame::staticMetaObject, "PyQt5.QtWidgets.QFrame"},
        {"QVBoxLayout", &::QVBoxLayout::staticMetaObject, "PyQt5.QtWidgets.QVBoxLayout"},
        {"QHBoxLayout", &::QHBoxLayout::staticMetaObject, "PyQt5.QtWidgets.QHBoxLayout"},
        {"QMenu", &::QMenu::staticMetaObject, "PyQt5.QtWidgets.QMenu"},
        {"QTreeWidget", &::QTreeWidget::staticMetaObject, "PyQt5.QtWidgets.QTreeWidget"},
        {"QTreeWidgetItem", nullptr, "PyQt5.QtWidgets.QTreeWidgetItem"},
        {"QTreeWidgetItemIterator", nullptr, "PyQt5.QtWidgets.QTreeWidgetItemIterator"},
        {"QListWidgetItem", nullptr, "PyQt5.QtWidgets.QListWidgetItem"},
        {"QListViewWidget", &::QListWidget::staticMetaObject, "PyQt5.QtWidgets.QListWidget"},
        {"QDoubleValidator", &::QDoubleValidator::staticMetaObject, "PyQt5.QtGui.QDoubleValidator"},
        {"QActionGroup", &::QActionGroup::staticMetaObject, "PyQt5.QtWidgets.QActionGroup"},
        {"QDomDocument", nullptr, "PyQt5.QtXml.QDomDocument"},
        {"QDomElement", nullptr, "PyQt5.QtXml.QDomElement"},
        {"QDomNode", nullptr, "PyQt5.QtXml.QDomNode"},
        {"HXDomDocument", nullptr, "PyQt5.QtXml.QDomDocument"},
        {"HXDomElement", nullptr, "PyQt5.QtXml.QDomElement"},
        {"HXDomNode", nullptr, "PyQt5.QtXml.QDomNode"},
        {"QPixmap", nullptr, "PyQt5.QtGui.QPixmap"},
        {"QImage", nullptr, "PyQt5.QtGui.QImage"},
        {"QIcon", nullptr, "PyQt5.QtGui.QIcon"},
        {"QColor", nullptr, "PyQt5.QtGui.QColor"},
        {"QMessageBox", &::QMessageBox::staticMetaObject, "PyQt5.QtWidgets.QMessageBox"},
        {"HXListViewItem", &::QListView::staticMetaObject, "PyQt5.QtWidgets.QListView"},
        {"QtWidgets", nullptr, "PyQt5.QtWidgets"},
    };
    // The row for "QProcess", for example, is registered under "dgi_qt" with the meta-object of
    // Process and the path "_corvane.Process". The names and paths are plain ASCII, so reading
    // them as Latin-1 changes nothing.
    for (const Entry& e : entries)
        dgi_schema::registerObject(QStringLiteral("dgi_qt"), QString::fromLatin1(e.name), e.meta,
                                   QString::fromLatin1(e.binding));
}

}  // namespace legacy
}  // namespace corvane
