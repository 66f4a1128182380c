// The main window "talmir": three docks on the left (bookmarked actions, recent
// actions, the tree of areas, modules and actions), the master forms of opened
// actions as closable tabs, the menu "Corvane" repeating the tree, configuration,
// window and help menus, two labels at the bottom.
//
// Every command is a text signature "signal:slot:action" (signal always
// "triggered()") that one dispatcher, triggerAction, runs by its slot. The
// action tree is a tree of QActionGroup objects (object names in the module
// table below) rebuilt by updateActionGroup; the recent and bookmark groups
// survive rebuilds. State is kept per user under "MainWindow/", the open tabs,
// recents and bookmarks per database under "MainWindow/<database>/".
#pragma once

#include "dgi/mainformmodule.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <memory>

class QAction;
class QActionGroup;
class QDomNode;
class QIcon;
class QMenu;
class QSignalMapper;
class QTabWidget;

namespace Ui {
class TalmirMainWindow;
}

namespace corvane {

class DockListView;
class MainFormEnv;

class TalmirMainForm : public QMainWindow, public HXMainWindow {
    Q_OBJECT
public:
    static constexpr int MAX_RECENT = 10;

    explicit TalmirMainForm(MainFormEnv* env);
    ~TalmirMainForm() override;

    static void setDebugLevel(int level) { debugLevel = level; }
    static int debugLevel;

    // HXMainWindow
    void initScript() override;
    void show() override;
    bool reinitSript() override;
    QWidget* w_() override { return w_ptr_; }
    void clearInitializedMods() override { initialized_mods_.clear(); }

    virtual void init();
    void createUi();
    void updateActionGroup();
    QActionGroup* widgetActions(const QString& formFile, QActionGroup* group);
    void addActions(const QDomNode& node, QActionGroup* group, QWidget* window);
    QAction* cloneAction(QAction* action, QObject* parent);
    static QIcon iconSet16x16(const QIcon& icon);
    void updateMenu(QActionGroup* group, QMenu* menu);
    void updateMenuAndDocks();
    void initModule(const QString& idModule);
    void addForm(const QString& actionName, const QIcon& icon);
    void removeCurrentPage(int index = -1);
    void removeAllPages();
    void addRecent(QAction* action);
    void addMark(QAction* action);
    bool addMarkFromItem(DockListView* dock);  // the dock's current row
    bool removeMarkFromItem();
    void writeState();
    void readState();
    void loadTabs();
    bool exit();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Hooks of the styles derived from this one (the mobile window).
    // A module window form that cannot be read: a warning in the log.
    virtual void reportUnreadableForm(const QString& formFile);
    // One dock's part of readState.
    virtual void readDockState(DockListView* dock);
    // Runs a module's "iface.init" the first time the module is activated: silently.
    virtual void runModuleInit(const QString& function);

    QActionGroup* ag_menu_ = nullptr;
    QPointer<QActionGroup> ag_rec_, ag_mar_;
    DockListView* dck_mod_ = nullptr;
    DockListView* dck_rec_ = nullptr;
    DockListView* dck_mar_ = nullptr;
    QTabWidget* tw_ = nullptr;
    QSignalMapper* act_sig_map_ = nullptr;
    QStringList initialized_mods_;
    QMap<QString, QPointer<QWidget>> main_widgets_;
    QWidget* ui_ = nullptr;  // always none in this style

public slots:
    void triggerAction(const QString& signature);

private:
    void initTabWidget();
    void initHelpMenu();
    void initConfigMenu();
    void initTextLabels();
    void initDocks();
    void initEventFilter();
    void mapAction(QAction* action, const QString& slot);
    QAction* titleAction(QActionGroup* group, const QString& text, const QIcon& icon);
    QActionGroup* newGroup(QObject* parent, const QString& name);
    QString dbKey(const char* leaf) const;
    void popupMark(DockListView* dock, QContextMenuEvent* event);

    MainFormEnv* env_;
    std::unique_ptr<Ui::TalmirMainWindow> ui;
    QPointer<QWidget> w_ptr_;
    bool helpConnected_ = false;
};

// Registers the style module "corvanelib.plugins.mainform.talmir.talmir".
void registerTalmirMainForm();

}  // namespace corvane
