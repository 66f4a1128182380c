// The main window "corvane": areas as vertical tabs on the left, each a tool box
// with one page of tool buttons per module (its tool-bar actions), the open
// forms as tabs in a dock on the right, a favourites dock, a console dock, and a
// menu of areas, modules and their actions. Its start operation is load; it
// keeps the open tabs and dock sizes under "application/mainForm/".
#pragma once

#include "dgi/mainformmodule.h"
#include "mainform/modulemainform.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QDockWidget;
class QMenu;
class QTabWidget;
class QToolBox;

namespace corvane {
class MainFormEnv;
}

namespace corvane::style_corvane {

class MainForm : public QMainWindow, public HXMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    static int debugLevel;  // setDebugLevel stores it here (default 100)

    // The start: reads the project's areas, modules and main-form records.
    void load();
    void load(const ProjectAreas& project, const QMap<QString, MainFormRecord>& records);

    // HXMainWindow: initScript is load (the Part's style has no initScript).
    void initScript() override { load(); }
    void show() override { QMainWindow::show(); }
    QWidget* w_() override { return this; }
    void clearInitializedMods() override {}

    // Where master forms come from (the program's environment by default).
    void setEnv(MainFormEnv* env) { env_ = env; }
    // A form action ("openDefaultForm()") opens its master form as a tab; any
    // other runs its slot on the live action.
    void runAction(const MainFormAction& action);

    // Closes an open tab of the action and adds the form as the current tab.
    void addFormTab(const MainFormAction& action, QWidget* form);
    void closeFormTab(int index);
    void closeFormTab(const QString& actionName);
    void showConsole();
    void saveState();

    QStringList areas;
    QList<QToolBox*> toolBoxs;
    int tab = 0;
    QMap<QString, QMenu*> mPAreas, mPModulos;
    QStringList openTabs;
    QTabWidget* areasTab = nullptr;
    QTabWidget* formTab = nullptr;
    QDockWidget* dockAreasTab = nullptr;
    QDockWidget* dockFavoritos = nullptr;
    QDockWidget* dockForm = nullptr;
    QDockWidget* dockConsole = nullptr;
    QMenu* menuCorvane = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    QToolBox* areaBox(const QString& id, const QString& title);
    void addModule(const ProjectAreas::Module& module, const MainFormRecord& record);
    void restoreSizes();
    QString statusText() const;
    QMap<QString, MainFormRecord> records_;
    MainFormEnv* env_ = nullptr;
};

// The style module "corvanelib.plugins.mainform.corvane.corvane".
void registerCorvaneStyle();

}  // namespace corvane::style_corvane
