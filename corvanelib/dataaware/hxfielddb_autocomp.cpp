// The field editor's autocompletion pop-up: a popup data grid over a cursor on
// the related table (or the field's own) listing the values that start with
// the editor's value, sorted; moving in it completes the editor inline.
#include "dataaware/hxfielddb.h"

#include "cursor/hxsqlcursor.h"
#include "dataaware/hxdatatable.h"
#include "legacy/hxlineedit.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Keys the grid keeps while it has the focus: moving and choosing.
bool gridKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool HXFieldDB::buildAutoCompletion() {
    const HXFieldMetaDataPtr field = fieldMD();
    QString table;
    if (const HXRelationMetaDataPtr m1 = field->relationM1()) {
        table = m1->foreignTable();
        autoComFieldName_ = m1->foreignField();
    } else if (!fieldRelation_.isEmpty() && !foreignField_.isEmpty()) {
        const HXFieldMetaDataPtr rel = tableMD()->field(fieldRelation_);
        if (!rel || !rel->relationM1()) return false;
        table = rel->relationM1()->foreignTable();
        autoComFieldName_ = foreignField_;
        autoComFieldRelation_ = rel->relationM1()->foreignField();
    } else {
        table = tableMD()->name();
        autoComFieldName_ = fieldName_;
    }
    autoComFrame_ = new QWidget(this, Qt::Popup);
    autoComFrame_->setWindowTitle(QStringLiteral("autoComFrame"));
    autoComFrame_->hide();
    autoComFrame_->installEventFilter(this);
    auto* lay = new QVBoxLayout(autoComFrame_);
    lay->setContentsMargins(0, 0, 0, 0);
    autoComCursor_ = new HXSqlCursor(table, false, cursor_->connectionName(), nullptr, nullptr, autoComFrame_);
    if (!autoComFieldRelation_.isEmpty() && topWidget_) {
        // The relation field's editor on the form restricts what is offered.
        for (HXFieldDB* other : topWidget_->findChildren<HXFieldDB*>()) {
            if (other->fieldName() != autoComFieldRelation_) continue;
            if (!other->filter().isEmpty()) autoComCursor_->setMainFilter(other->filter(), false);
            break;
        }
    }
    // Nothing is read before the first filter is set.
    autoComCursor_->setFilter(QStringLiteral("1 = 0"));
    autoComPopup_ = new HXDataTable(autoComFrame_, QStringLiteral("autoComPopup"), true);
    autoComPopup_->setHXSqlCursor(autoComCursor_);
    autoComPopup_->horizontalHeader()->hide();
    autoComPopup_->verticalHeader()->hide();
    autoComPopup_->installEventFilter(this);
    lay->addWidget(autoComPopup_);
    connect(autoComCursor_, &HXSqlCursor::newBuffer, this, &HXFieldDB::autoCompletionUpdateValue);
    connect(autoComPopup_, &HXDataTable::recordChoosed, this, &HXFieldDB::autoCompletionUpdateValue);
    return true;
}

void HXFieldDB::toggleAutoCompletion() {
    if (autoCompMode_ == QLatin1String("NeverAuto") || !cursor_) return;
    // A read-only editor (Browse mode, disabled) is never completed.
    auto* le = qobject_cast<QLineEdit*>(editor_);
    auto* te = qobject_cast<QTextEdit*>(editor_);
    if ((le && le->isReadOnly()) || (te && te->isReadOnly()) || (editor_ && !editor_->isEnabled())) return;
    const HXFieldMetaDataPtr field = fieldMD();
    HXManager* mgr = cursor_->manager();
    if (!field || !mgr) return;
    if (!autoComFrame_ && !buildAutoCompletion()) return;
    // Focus coming back from the list keeps the text cursor: no automatic selection.
    if (auto* hle = qobject_cast<legacy::HXLineEdit*>(editor_)) hle->autoSelect = false;
    HXTableMetaData* md = autoComCursor_->metadata();
    if (const HXFieldMetaDataPtr offered = md ? md->field(autoComFieldName_) : nullptr) {
        // The driver's LIKE literal: what is typed stays a value.
        autoComPopup_->setFilter(mgr->formatAssignValueLike(offered, value(), true));
        autoComPopup_->setSort(autoComFieldName_ + QStringLiteral(" ASC"));
        autoComRefreshing_ = true;
        autoComPopup_->refresh();
        autoComRefreshing_ = false;
    }
    const int rows = autoComCursor_->size();
    if (!autoComFrame_->isVisible() && rows > 1) {
        QWidget* anchor = showAlias_ && !textLabelDB->isHidden() ? static_cast<QWidget*>(textLabelDB)
                          : !pushButtonDB->isHidden()            ? static_cast<QWidget*>(pushButtonDB)
                                                                 : editor_;
        if (anchor) autoComFrame_->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
        autoComFrame_->resize(qMax(width(), qMax(autoComPopup_->width(), autoComFrame_->width())), 300);
        // Typing goes on in the editor (the list forgets it had the focus); Down moves into the list.
        autoComPopup_->clearFocus();
        autoComFrame_->show();
        if (editor_) editor_->grabKeyboard();
    } else if (autoComFrame_->isVisible() && rows == 1) {
        autoComFrame_->hide();
    }
    // The rows are new: the first one is a move even when the cursor stood there.
    autoComCursor_->move(-1);
    autoComCursor_->first();
}

void HXFieldDB::autoCompletionUpdateValue() {
    if (!autoComPopup_ || autoComRefreshing_ || !autoComCursor_->isValid()) return;
    const QVariant v = autoComCursor_->valueBuffer(autoComFieldName_);
    if (sender() == autoComPopup_) {
        setValue(v);
        hideAutoCompletion();
    } else if (qobject_cast<QTextEdit*>(editor_)) {
        setValue(v);
    } else if (auto* le = qobject_cast<QLineEdit*>(editor_)) {
        if (!autoComFrame_->isVisible()) completeInline(le, v.toString());
        else if (!le->hasFocus() && autoComPopup_->hasFocus()) setValue(v);
        else if (!le->hasFocus()) completeInline(le, v.toString());
    }
    if (!autoComFieldRelation_.isEmpty() && !autoComFrame_->isVisible() && cursor_)
        cursor_->setValueBuffer(fieldRelation_, autoComCursor_->valueBuffer(autoComFieldRelation_));
}

void HXFieldDB::completeInline(QLineEdit* le, const QString& text) {
    // What was typed: the text before a completion still selected up to its end.
    QString typed = le->text();
    if (le->hasSelectedText() && le->selectionStart() + le->selectedText().size() == typed.size())
        typed.truncate(le->selectionStart());
    le->setText(text);
    le->setFocus();
    le->setCursorPosition(text.size());
    if (text.size() > typed.size()) le->cursorBackward(true, text.size() - typed.size());
}

bool HXFieldDB::hideAutoCompletion() {
    if (!autoComFrame_ || !autoComFrame_->isVisible()) return false;
    autoComFrame_->hide();
    return true;
}

void HXFieldDB::autoCompletionHidden() {
    if (editor_) editor_->releaseKeyboard();
    if (autoComPopup_) autoComPopup_->releaseKeyboard();
    if (!editor_) return;
    // The editor's window gets the keyboard back, also where no window manager gives it.
    if (!editor_->isActiveWindow()) editor_->activateWindow();
    editor_->setFocus();
}

bool HXFieldDB::autoComPopupVisible() const { return autoComFrame_ && autoComFrame_->isVisible(); }

void HXFieldDB::restartAutoCompletionTimer(int msec, void (HXFieldDB::*run)()) {
    if (!timerAutoComp_) {
        timerAutoComp_ = new QTimer(this);
        timerAutoComp_->setSingleShot(true);
    }
    timerAutoComp_->stop();
    timerAutoComp_->disconnect();
    connect(timerAutoComp_, &QTimer::timeout, this, run);
    timerAutoComp_->start(msec);
}

bool HXFieldDB::autoCompletionKey(QKeyEvent* event) {
    const int key = event->key();
    if (autoComPopupVisible()) {
        if (key == Qt::Key_Down) {
            editor_->releaseKeyboard();
            autoComPopup_->setQuickFocus();
            autoComPopup_->grabKeyboard();
            return true;
        }
        autoComFrame_->hide();
        if (key == Qt::Key_Escape) {
            if (timerAutoComp_) timerAutoComp_->stop();
            return true;
        }
        // Backspace over an inline completion takes the completed part too.
        if (auto* le = qobject_cast<QLineEdit*>(editor_); le && key == Qt::Key_Backspace && le->hasSelectedText())
            le->backspace();
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            restartAutoCompletionTimer(0, &HXFieldDB::autoCompletionUpdateValue);
            return true;
        }
        restartAutoCompletionTimer(500, &HXFieldDB::toggleAutoCompletion);
        return false;
    }
    // Every printable key (Space to 0xFF), Backspace and Delete edit the text.
    if (autoCompMode_ == QLatin1String("AlwaysAuto") &&
        (key == Qt::Key_Backspace || key == Qt::Key_Delete || (key >= Qt::Key_Space && key <= 0xFF)))
        restartAutoCompletionTimer(500, &HXFieldDB::toggleAutoCompletion);
    return false;
}

bool HXFieldDB::autoCompletionGridKey(QKeyEvent* event) {
    if (gridKey(event->key()) || !editor_) return false;
    // Typing while the list has the focus goes on in the editor.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QApplication::sendEvent(editor_, &copy);
    editor_->setFocus();
    return true;
}

}  // namespace corvane
