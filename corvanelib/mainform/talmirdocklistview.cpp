/*
 * Shows a tree of QActionGroup and QAction objects as rows in a dock and sends a double click back
 * to the action behind the row. update rebuilds all rows from the group and keeps a guarded
 * pointer to it; the action name in the hidden column is the one link from a row to its action,
 * looked up again on activation. Visibility is reported through set_visible, which a menu entry
 * can follow, and is stored with the geometry under the dock's object name.
 */
#include "mainform/talmirdocklistview.h"

#include "core/hxsettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace corvane {

QObject* findDescendant(QObject* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    // Depth first in child order, so with equal names the object nearest the front of the tree
    // hides the later ones.
    for (QObject* c : root->children())
        if (QObject* f = findDescendant(c, name)) return f;
    return nullptr;
}

DockListView::DockListView(QMainWindow* parent, const QString& name, const QString& title) : QObject(parent) {
    w_ = new QDockWidget(title, parent);
    w_->setObjectName(name + QStringLiteral("ListView"));
    lw_ = new QTreeWidget(w_);
    lw_->setObjectName(name + QStringLiteral("Tree"));
    lw_->setColumnCount(2);
    lw_->header()->hide();
    lw_->hideColumn(1);
    w_->setWidget(lw_);
    connect(lw_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { activateAction(item); });
    // The signal's own flag is also false while the dock is merely covered by another tab;
    // isHidden tells whether it was really closed.
    connect(w_, &QDockWidget::visibilityChanged, this, [this](bool) { emit set_visible(!w_->isHidden()); });
}

void DockListView::update(QActionGroup* group, bool reverse) {
    // Without a group the rows shown so far stay; they are cleared just when there is a new tree
    // to show.
    if (!group) return;
    ag_ = group;
    lw_->clear();
    buildListView(nullptr, group, group, reverse);
}

void DockListView::buildListView(QTreeWidgetItem* parentRow, QObject* element, QActionGroup* group, bool reverse) {
    // A copy of the child list, so reversing it leaves the group's own order alone. The recent
    // dock uses this to put its newest action on top.
    QObjectList children = element->children();
    if (reverse) std::reverse(children.begin(), children.end());
    for (QObject* o : children) {
        const QString name = o->objectName();
        if (name.isEmpty() || name == QLatin1String("separator")) continue;
        auto* sub = qobject_cast<QActionGroup*>(o);
        auto* act = qobject_cast<QAction*>(o);
        if (!sub && !act) continue;
        if (sub && !sub->isVisible()) continue;
        if (act && !act->isVisible()) continue;
        QTreeWidgetItem* row = parentRow;
        if (sub) {
            // Decides whether a group gets a row or lends its children to the parent row. "sales"
            // and "salesActionsMoreActions" get one; "salesActions" does not, so its actions stand
            // directly under "sales".
            const bool own = name.endsWith(QLatin1String("MoreActions")) ||
                             (name != QLatin1String("corvaneActionGroup") && !name.endsWith(QLatin1String("Actions")) &&
                              !name.startsWith(QLatin1String("corvaneAg")));
            if (own) {
                row = parentRow ? new QTreeWidgetItem(parentRow) : new QTreeWidgetItem(lw_);
                row->setText(0, name);
            }
            buildListView(row, sub, group, reverse);
            continue;
        }
        if (name == QLatin1String("corvaneActionGroup_actiongroup_name")) continue;
        auto* found = qobject_cast<QAction*>(findDescendant(group, name));
        if (!found) continue;
        if (name.endsWith(QLatin1String("_actiongroup_name"))) {
            if (parentRow) {
                parentRow->setIcon(0, found->icon());
                parentRow->setText(0, act->text().remove(QLatin1Char('&')));
                if (!act->isEnabled()) parentRow->setDisabled(true);
            }
        } else {
            row = parentRow ? new QTreeWidgetItem(parentRow) : new QTreeWidgetItem(lw_);
            row->setIcon(0, found->icon());
            row->setText(0, act->text().remove(QLatin1Char('&')));
            row->setText(1, name);
            if (!act->isEnabled()) row->setDisabled(true);
        }
        // An action can have children too: a module without actions is a plain action whose title
        // child dresses the row just made.
        buildListView(row, act, group, reverse);
    }
}

void DockListView::activateAction(QTreeWidgetItem* item) {
    if (!item || !ag_) return;
    const QString name = item->text(1);
    if (name.isEmpty()) return;
    // Sends the signal without the enabled check of trigger(); for actions of the main tree,
    // triggerAction makes that check.
    if (auto* a = qobject_cast<QAction*>(findDescendant(ag_, name))) emit a->triggered();
}

void DockListView::change_state(bool visible) {
    if (visible)
        w_->show();
    else
        w_->close();
}

QString DockListView::key(const char* leaf) const {
    return QStringLiteral("MainWindow/%1/%2").arg(w_->objectName(), QLatin1String(leaf));
}

void DockListView::writeState() {
    HXSettings s;
    s.writeEntry(key("visible"), !w_->isHidden());
    s.writeEntry(key("x"), w_->x());
    s.writeEntry(key("y"), w_->y());
    s.writeEntry(key("width"), w_->width());
    s.writeEntry(key("height"), w_->height());
}

void DockListView::readState() {
    HXSettings s;
    const int width = s.readNumEntry(key("width"), lw_->width());
    const int height = s.readNumEntry(key("height"), lw_->height());
    lw_->resize(width, height);
    if (s.boolValue(key("visible"), true))
        w_->show();
    else
        w_->hide();
    // Sent even if the dock was already in that state, so that the menu entry agrees with the
    // stored value.
    emit set_visible(!w_->isHidden());
}

QStringList DockListView::actionNames() const {
    QStringList out;
    // Rows of groups add empty strings, so the list has one entry for each row and matches
    // rowCount.
    for (QTreeWidgetItemIterator it(lw_); *it; ++it) out << (*it)->text(1);
    return out;
}

int DockListView::rowCount() const {
    int n = 0;
    for (QTreeWidgetItemIterator it(lw_); *it; ++it) ++n;
    return n;
}

}  // namespace corvane
