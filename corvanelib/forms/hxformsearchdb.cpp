/*
 * Blocks its caller in a nested event loop while the user picks a row, then hands back a field of
 * that row. setup has to run before execSearch, because it builds the controls and creates the
 * event loop. accept and reject record the outcome and hide the form; hide stops the loop, and
 * execSearch then reads accepted_ to choose its answer. Closing detaches the cursor, so the value
 * is read before any close.
 */
#include "forms/hxformsearchdb.h"

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "metadata/hxmanager.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("HXFormSearchDB")); }

// A given cursor wins over the name. Without one, the result is null for an empty name or when the
// project, connection or expected manager type is absent.
HXActionPtr actionOf(const QString& name, HXSqlCursor* cursor) {
    if (cursor) return cursor->action();
    Project* p = Project::instance();
    auto* mgr = p && p->conn ? qobject_cast<HXManager*>(p->conn->manager()) : nullptr;
    return mgr && !name.isEmpty() ? mgr->action(name) : nullptr;
}

}  // namespace

HXFormSearchDB::HXFormSearchDB(const QString& name, HXSqlCursor* cursor, QWidget* parent)
    : HXFormDB(parent, actionOf(name, cursor)) {
    if (!_action) {
        log().warning("Se ha llamado a HXFormSearchDB sin name_or_cursor");
        return;
    }
    // An action without a table gets no cursor, and execSearch then returns an invalid value
    // without showing the form.
    if (!cursor && !_action->table().isEmpty())
        cursor = new HXSqlCursor(_action->table(), true, QStringLiteral("default"), nullptr, nullptr, this);
    cursor_ = cursor;
}

void HXFormSearchDB::setup(bool) {
    if (!_action) return;
    setupModal();
    accepted_ = false;
    load();
    initForm();
    setFocusPolicy(Qt::NoFocus);
    eventloop = new QEventLoop(this);
}

void HXFormSearchDB::loadControls() {
    buildBar(16, 64);
    auto mk = [this](QToolButton*& b, const char* name, const char* icon, const QString& text) {
        b = barButton(QString::fromLatin1(name), QString::fromLatin1(icon), QString(), text);
        b->show();
    };
    mk(pushButtonAccept, "pushButtonAccept", "gtk-save.png",
       QStringLiteral("Seleccionar registro actual y cerrar formulario (F10)"));
    connect(pushButtonAccept, &QToolButton::clicked, this, &HXFormSearchDB::accept);
    pushButtonAccept->setFocus();
    mk(pushButtonCancel, "pushButtonCancel", "gtk-stop.png",
       QStringLiteral("Cerrar formulario sin seleccionar registro (Esc)"));
    connect(pushButtonCancel, &QToolButton::clicked, this, &HXFormSearchDB::reject);
    if (cursor_) {
        cursor_->setEdition(false);
        cursor_->setBrowse(false);
        connect(cursor_, &HXSqlCursor::recordChoosed, this, &HXFormSearchDB::accept, Qt::UniqueConnection);
    }
}

QVariant HXFormSearchDB::execSearch(const QString& field) {
    if (!cursor_) return QVariant();
    // loop is true during the wait and inExec_ until the run is settled, so a call arriving
    // between the two is refused as well.
    if (loop || inExec_) {
        std::fputs("HXFormSearchDB::exec(): Se ha detectado una llamada recursiva\n", stdout);
        std::fflush(stdout);
        QDialog::show();
        if (initFocusWidget_) initFocusWidget_->setFocus();
        return QVariant();
    }
    inExec_ = true;
    acceptingRejecting_ = false;
    showed = true;  // the master form's first-show init does not run here
    // Armed before the show: an answer given while showing ends the run at once.
    accepted_ = false;
    loop = true;
    HXFormDB::showForm();
    // A grid bound at this show switched the cursor's edition on: a chosen row only chooses.
    if (cursor_) {
        cursor_->setEdition(false);
        cursor_->setBrowse(false);
    }
    if (initFocusWidget_) initFocusWidget_->setFocus();
    if (!isClosing_) QTimer::singleShot(0, this, [this] { emitNotification(true); });
    if (iface_) QTimer::singleShot(300, this, [this] { callHook("init"); });
    // Handlers run by the nested loop can delete the form, so self is tested before any member is
    // touched again.
    QPointer<HXFormSearchDB> self(this);
    // An answer during the show has already cleared loop; exec must then be skipped, since an exit
    // requested before exec starts would not stop it.
    if (loop) eventloop->exec();
    if (!self) return false;
    if (accepted_ && !field.isEmpty()) {
        inExec_ = false;
        return cursor_ ? cursor_->valueBuffer(field) : QVariant(false);
    }
    inExec_ = false;
    close();
    return false;
}

void HXFormSearchDB::accept() {
    if (acceptingRejecting_) return;
    if (cursor_) disconnect(cursor_, &HXSqlCursor::recordChoosed, this, &HXFormSearchDB::accept);
    // From here a further accept or reject is ignored until the next execSearch resets the flag,
    // so one run has one outcome.
    acceptingRejecting_ = true;
    accepted_ = true;
    saveGeometry();
    hide();
}

void HXFormSearchDB::reject() {
    if (acceptingRejecting_) return;
    if (cursor_) disconnect(cursor_, &HXSqlCursor::recordChoosed, this, &HXFormSearchDB::accept);
    acceptingRejecting_ = true;
    hide();
}

void HXFormSearchDB::hide() {
    if (isHidden()) return;
    QDialog::hide();
    if (loop) {
        loop = false;
        if (eventloop) eventloop->exit();
    }
}

// Narrows the cursor's main filter: "a=1" with condition "b=2" becomes "a=1 AND b=2". Applying
// "b=2" again changes nothing, because the filter already contains that text.
void HXFormSearchDB::setFilter(const QString& condition) {
    if (!cursor_) return;
    const QString mf = cursor_->mainFilter();
    QString next;
    if (mf.isEmpty())
        next = condition;
    else if (condition.isNull() || mf.contains(condition))
        return;
    else
        next = mf + QStringLiteral(" AND ") + condition;
    cursor_->setMainFilter(next);
}

void HXFormSearchDB::setMainWidget(QWidget* w) {
    if (!cursor_ || !w) return;
    w->hide();
    mainWidget_ = w;
}

QObject* HXFormSearchDB::childByName(const QString& name) const { return findChild<QObject*>(name); }

// On a visible form the event is ignored and reject ends the wait; execSearch then closes the
// hidden form, and that second pass reaches closeSteps.
void HXFormSearchDB::closeEvent(QCloseEvent* e) {
    if (cursor_ && pushButtonCancel && !pushButtonCancel->isEnabled()) return;
    const bool wasClosing = isClosing_;
    isClosing_ = true;
    if (cursor_) setCursor(nullptr);
    if (isHidden()) {
        closeSteps(e);
    } else {
        // The user closed the window: end the run; exec_ closes the hidden form.
        e->ignore();
        isClosing_ = wasClosing;
        reject();
    }
}

}  // namespace corvane
