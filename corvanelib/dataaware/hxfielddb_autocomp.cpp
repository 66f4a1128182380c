// The field editor's autocompletion pop-up: the values of the related table
// (or of the field's own) that start with the editor's value, sorted.
#include "dataaware/hxfielddb.h"

#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

void HXFieldDB::toggleAutoCompletion() {
    if (autoCompMode_ == QLatin1String("NeverAuto") || !cursor_) return;
    const HXFieldMetaDataPtr field = fieldMD();
    HXManager* mgr = qobject_cast<HXManager*>(cursor_->db() ? cursor_->db()->manager() : nullptr);
    if (!field || !mgr) return;
    if (!autoComFrame_) {
        QString table;
        if (const HXRelationMetaDataPtr m1 = field->relationM1()) {
            table = m1->foreignTable();
            autoComFieldName_ = m1->foreignField();
        } else if (!fieldRelation_.isEmpty() && !foreignField_.isEmpty()) {
            const HXFieldMetaDataPtr rel = tableMD()->field(fieldRelation_);
            if (!rel || !rel->relationM1()) return;
            table = rel->relationM1()->foreignTable();
            autoComFieldName_ = foreignField_;
            autoComFieldRelation_ = rel->relationM1()->foreignField();
        } else {
            table = tableMD()->name();
            autoComFieldName_ = fieldName_;
        }
        autoComFrame_ = new QWidget(this, Qt::Popup);
        autoComFrame_->setWindowTitle(QStringLiteral("autoComFrame"));
        auto* lay = new QVBoxLayout(autoComFrame_);
        lay->setContentsMargins(0, 0, 0, 0);
        autoComCursor_ = new HXSqlCursor(table, false, cursor_->connectionName(), nullptr, nullptr, autoComFrame_);
        auto* grid = new QTableView(autoComFrame_);
        grid->setObjectName(QStringLiteral("autoComPopup"));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setModel(autoComCursor_->model());
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        connect(grid, &QTableView::activated, this, [this](const QModelIndex& index) {
            autoComCursor_->move(index.row());
            autoCompletionUpdateValue();
        });
        lay->addWidget(grid);
        autoComPopup_ = grid;
    }
    HXTableMetaData* md = autoComCursor_->metadata();
    const HXFieldMetaDataPtr offered = md ? md->field(autoComFieldName_) : nullptr;
    if (offered) {
        // The driver's LIKE literal: what is typed stays a value.
        autoComCursor_->select(mgr->formatAssignValueLike(offered, value(), true),
                               autoComFieldName_ + QStringLiteral(" ASC"));
    }
    const int rows = autoComCursor_->size();
    if (!autoComFrame_->isVisible() && rows > 1) {
        QWidget* anchor = showAlias_ && !textLabelDB->isHidden() ? static_cast<QWidget*>(textLabelDB)
                          : !pushButtonDB->isHidden()            ? static_cast<QWidget*>(pushButtonDB)
                                                                 : editor_;
        if (anchor) autoComFrame_->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
        autoComFrame_->resize(qMax(width(), autoComPopup_->width()), 300);
        autoComFrame_->show();
        autoComPopup_->setFocus();
    } else if (autoComFrame_->isVisible() && rows == 1) {
        autoComFrame_->hide();
    }
    autoComCursor_->first();
}

void HXFieldDB::autoCompletionUpdateValue() {
    if (!autoComCursor_ || !autoComCursor_->isValid()) return;
    const QVariant v = autoComCursor_->valueBuffer(autoComFieldName_);
    const QVariant copied = autoComFieldRelation_.isEmpty() ? QVariant() : autoComCursor_->valueBuffer(autoComFieldRelation_);
    autoComFrame_->hide();
    setValue(v);
    if (!autoComFieldRelation_.isEmpty() && cursor_) cursor_->setValueBuffer(fieldRelation_, copied);
}

bool HXFieldDB::hideAutoCompletion() {
    if (!autoComFrame_ || !autoComFrame_->isVisible()) return false;
    autoComFrame_->hide();
    return true;
}

bool HXFieldDB::autoCompletionKey(int key) {
    auto restart = [this](int msec, void (HXFieldDB::*run)()) {
        if (!timerAutoComp_) {
            timerAutoComp_ = new QTimer(this);
            timerAutoComp_->setSingleShot(true);
        }
        timerAutoComp_->stop();
        timerAutoComp_->disconnect();
        connect(timerAutoComp_, &QTimer::timeout, this, run);
        timerAutoComp_->start(msec);
    };
    if (autoComFrame_ && autoComFrame_->isVisible()) {
        if (key == Qt::Key_Down) {
            autoComPopup_->setFocus();
            return true;
        }
        autoComFrame_->hide();
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            restart(0, &HXFieldDB::autoCompletionUpdateValue);
            return true;
        }
        restart(500, &HXFieldDB::toggleAutoCompletion);
        return false;
    }
    if (autoCompMode_ == QLatin1String("AlwaysAuto") &&
        (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space || key == 0xFF))
        restart(500, &HXFieldDB::toggleAutoCompletion);
    return false;
}

}  // namespace corvane
