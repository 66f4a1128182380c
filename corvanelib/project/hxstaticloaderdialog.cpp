/*
 * Binds a ready-made form to the static loading settings of one database. Widgets are found by
 * object name, and those the form lacks are skipped. load fills the form from info_, and after
 * that each edit changes the table and info_.dirs_ together, with the folder path as the link
 * between a row and its entry. Nothing reaches the stored settings until exec sees the form
 * accepted.
 */
#include "project/hxstaticloaderdialog.h"

#include "core/userprompt.h"
#include "project/hxstaticloader.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace corvane {

namespace {

// Gives null when the form has no child of that name and type, which is why callers test the
// result before use.
template <typename T>
T* child(QObject* form, const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

// The form is also the QObject parent, so it deletes this object when it is destroyed and must
// outlive any use of it.
HXStaticLoaderDialog::HXStaticLoaderDialog(KZStaticBdInfo& info, QDialog* form) : QObject(form), info_(info), form_(form) {
    form_->setWindowTitle(QStringLiteral("Configuración de carga estática de ficheros"));
    table_ = child<QTableWidget>(form_, "tblDirs");
    if (table_) {
        table_->setColumnCount(2);
        table_->setHorizontalHeaderLabels({QStringLiteral("Ruta"), QStringLiteral("Activo")});
        table_->verticalHeader()->hide();
        table_->horizontalHeader()->setSectionsClickable(false);
        table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Going through the button keeps one path for editing, and a disabled button blocks the
        // double click as well.
        connect(table_, &QTableWidget::cellDoubleClicked, this, [this] {
            if (auto* b = child<QAbstractButton>(form_, "pbModDir")) b->click();
        });
    }
    if (auto* pix = child<QWidget>(form_, "pixOn")) pix->hide();
    if (auto* sw = child<QAbstractButton>(form_, "chkEnabled")) {
        connect(sw, &QAbstractButton::toggled, this, [this](bool on) {
            setEnabled(on);
            if (auto* p = child<QWidget>(form_, "pixOn")) p->setVisible(on);
            if (auto* p = child<QWidget>(form_, "pixOff")) p->setVisible(!on);
            if (auto* l = child<QWidget>(form_, "lblBdTop")) l->setEnabled(on);
        });
    }
    auto click = [this](const char* name, void (HXStaticLoaderDialog::*slot)()) {
        if (auto* b = child<QAbstractButton>(form_, name)) connect(b, &QAbstractButton::clicked, this, slot);
    };
    click("pbAddDir", &HXStaticLoaderDialog::addDir);
    click("pbModDir", &HXStaticLoaderDialog::modDir);
    click("pbDelDir", &HXStaticLoaderDialog::delDir);
    if (auto* b = child<QAbstractButton>(form_, "pbOk")) connect(b, &QAbstractButton::clicked, form_, &QDialog::accept);
    if (auto* b = child<QAbstractButton>(form_, "pbNo")) connect(b, &QAbstractButton::clicked, form_, &QDialog::reject);
    // Comes last because load needs table_ and its columns to be set up.
    load();
}

void HXStaticLoaderDialog::load() {
    info_.readSettings();
    if (auto* l = child<QLabel>(form_, "lblBdTop")) l->setText(info_.db_);
    if (auto* sw = child<QAbstractButton>(form_, "chkEnabled")) {
        sw->setChecked(info_.enabled_);
        // Set by hand because toggled fires only on a change: if the switch already has the stored
        // value, the handler from the constructor doesn't run.
        if (auto* p = child<QWidget>(form_, "pixOn")) p->setVisible(info_.enabled_);
        if (auto* p = child<QWidget>(form_, "pixOff")) p->setVisible(!info_.enabled_);
        if (auto* l = child<QWidget>(form_, "lblBdTop")) l->setEnabled(info_.enabled_);
    }
    if (!table_ || info_.dirs_.isEmpty()) return;
    table_->setRowCount(0);
    for (const KZStaticDirInfo& d : info_.dirs_) addRow(d.path_, d.active_);
    // Selects the last row so that modDir and delDir have a target at once.
    table_->setCurrentCell(table_->rowCount() - 1, 0);
}

void HXStaticLoaderDialog::addRow(const QString& path, bool active) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem(path));
    auto* box = new QCheckBox(table_);
    box->setChecked(active);
    // Connected after the initial setChecked, so filling a row doesn't call the slot. In addDir
    // the entry is not yet in dirs_ at that point.
    connect(box, &QCheckBox::toggled, this, &HXStaticLoaderDialog::setChecked);
    table_->setCellWidget(row, 1, box);
}

// A null string means that no row is current; modDir and delDir stop on it, while addDir passes it
// on as the start folder.
QString HXStaticLoaderDialog::currentPath() const {
    const int row = table_ ? table_->currentRow() : -1;
    if (row < 0 || !table_->item(row, 0)) return QString();
    return table_->item(row, 0)->text();
}

void HXStaticLoaderDialog::addDir() {
    if (!table_) return;
    const std::optional<QString> dir =
        UserPrompt::get().getExistingDirectory(form_, QStringLiteral("Selecciones el directorio a insertar"), currentPath());
    if (!dir || dir->isEmpty()) return;
    addRow(*dir, true);
    info_.dirs_.append({true, *dir});
    table_->setCurrentCell(table_->rowCount() - 1, 0);
}

void HXStaticLoaderDialog::modDir() {
    const QString old = currentPath();
    if (old.isNull()) return;
    const std::optional<QString> dir =
        UserPrompt::get().getExistingDirectory(form_, QStringLiteral("Selecciones el directorio a modificar"), old);
    if (!dir || dir->isEmpty()) return;
    table_->item(table_->currentRow(), 0)->setText(*dir);
    // The entry still carries the old path, so the search uses the copy taken before the cell was
    // changed. Changing /a to /b finds /a and renames it, and its active flag stays as it was.
    if (KZStaticDirInfo* d = info_.findPath(old)) d->path_ = *dir;
}

void HXStaticLoaderDialog::delDir() {
    const QString path = currentPath();
    if (path.isNull()) return;
    // No is the default button, so pressing Enter by habit keeps the folder.
    if (UserPrompt::get().question(form_, QStringLiteral("Borrar registro"),
                                   QStringLiteral("El registro activo será borrado. ¿ Está seguro ?"),
                                   QMessageBox::Ok | QMessageBox::No, QMessageBox::No,
                                   QMessageBox::Warning) != QMessageBox::Ok)
        return;
    for (int i = 0; i < info_.dirs_.size(); ++i)
        if (info_.dirs_.at(i).path_ == path) {
            // The loop ends right after the removal, since later entries move down by one index.
            info_.dirs_.removeAt(i);
            break;
        }
    table_->removeRow(table_->currentRow());
}

void HXStaticLoaderDialog::setEnabled(bool on) { info_.enabled_ = on; }

// Works only as a slot, because sender() tells which box was toggled. The row is searched for each
// time since numbers shift: after row 0 is deleted, the box made for row 1 sits in row 0.
void HXStaticLoaderDialog::setChecked(bool on) {
    for (int row = 0; table_ && row < table_->rowCount(); ++row)
        if (table_->cellWidget(row, 1) == sender()) {
            if (KZStaticDirInfo* d = info_.findPath(table_->item(row, 0)->text())) d->active_ = on;
            return;
        }
}

// On rejection the edits stay in info_ but are not stored, and the next readSettings replaces them
// with the saved values.
bool HXStaticLoaderDialog::exec() {
    if (UserPrompt::get().execDialog(form_) != QDialog::Accepted) return false;
    info_.writeSettings();
    return true;
}

}  // namespace corvane
