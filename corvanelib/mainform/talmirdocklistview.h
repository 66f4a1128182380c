// One dock of the main window "talmir": a two-column tree (column 0 icon and
// text, column 1 the action name, hidden) showing an action group's tree, whose
// double-clicked row triggers the action of that name. Its state lives under
// "MainWindow/<dock object name>/".
#pragma once

#include <QObject>
#include <QPointer>

class QActionGroup;
class QDockWidget;
class QMainWindow;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

class DockListView : public QObject {
    Q_OBJECT
public:
    DockListView(QMainWindow* parent, const QString& name, const QString& title);

    void update(QActionGroup* group, bool reverse = false);
    void activateAction(QTreeWidgetItem* item);
    void change_state(bool visible);
    void writeState();
    void readState();

    QDockWidget* w_ = nullptr;
    QTreeWidget* lw_ = nullptr;
    QPointer<QActionGroup> ag_;

    // Column-1 names of the rows, top to bottom (every level).
    QStringList actionNames() const;
    int rowCount() const;  // rows at every level

signals:
    void set_visible(bool visible);

private:
    void buildListView(QTreeWidgetItem* parentRow, QObject* element, QActionGroup* group, bool reverse);
    QString key(const char* leaf) const;
};

// The first descendant of root (root included) with that object name.
QObject* findDescendant(QObject* root, const QString& name);

}  // namespace corvane
