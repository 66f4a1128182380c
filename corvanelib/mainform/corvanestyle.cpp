/*
 * Builds and runs the main window in the "corvane" style from the project's areas, modules and
 * main-form records. load gathers the records, builds the layout, fills the area tabs and menus
 * through areaBox and addModule, then reopens saved tabs and restores sizes. Buttons and menu
 * entries both lead to runAction, which opens a master form as a tab or runs the action's slot.
 * areas and toolBoxs run parallel to the area tabs, and openTabs to the form tabs, so changes must
 * keep their indexes in step. closeEvent writes the state that the next load reads.
 */
#include "mainform/corvanestyle.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "cursor/hxutil.h"
#include "core/userprompt.h"
#include "legacy/hxtexteditoutput.h"
#include "mainform/mainformenv.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace corvane::style_corvane {

int MainForm::debugLevel = 100;

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.mainform.corvane.corvane")); }

const QString kKey = QStringLiteral("application/mainForm/");

// The menu owns the new action; the object name lets it be looked up later.
QAction* menuAction(QMenu* menu, const QString& name, const QString& text, bool checkable = false) {
    auto* a = menu->addAction(text);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}

// Owns the window through a QPointer, which turns null when the window deletes itself on closing,
// so the destructor does not delete it twice. After clearMainWindow the window is left alone and
// mainWindow gives null.
class Module : public HXMainFormModule {
public:
    ~Module() override { delete window_.data(); }
    HXMainWindow* mainWindow() override { return window_; }
    void clearMainWindow() override { window_.clear(); }
    void setDebugLevel(int level) override { MainForm::debugLevel = level; }

private:
    QPointer<MainForm> window_ = new MainForm;
};

}  // namespace

// Creates just the bare window: the docks, tabs and menus stay null until load calls buildLayout.
MainForm::MainForm(QWidget* parent) : QMainWindow(parent) { setObjectName(QStringLiteral("container")); }

MainForm::~MainForm() = default;

// Must run before areaBox, addModule and restoreSizes, which use the widgets made here without
// testing them for null.
void MainForm::buildLayout() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("menubar"));
    menuCorvane = bar->addMenu(QStringLiteral("Corvane"));
    menuCorvane->setObjectName(QStringLiteral("menuCorvane"));
    menuCorvane->addSeparator();
    QAction* salir = menuAction(menuCorvane, QStringLiteral("actionSalir"), QStringLiteral("Salir"), true);
    // The entry is checkable and toggled fires in both directions, so choosing it again after
    // answering No asks once more.
    connect(salir, &QAction::toggled, this, &QWidget::close);
    QMenu* config = bar->addMenu(QStringLiteral("Configuración"));
    config->setObjectName(QStringLiteral("configMenu"));
    QAction* font = menuAction(config, QStringLiteral("actionTipografia"), QStringLiteral("Tipografía"));
    QMenu* ventanas = bar->addMenu(QStringLiteral("Ventana"));
    ventanas->setObjectName(QStringLiteral("menuVentanas"));
    QMenu* vistas = ventanas->addMenu(QStringLiteral("Vistas"));
    vistas->setObjectName(QStringLiteral("menuVistas"));
    QAction* favoritos = menuAction(vistas, QStringLiteral("actionFavoritos"), QStringLiteral("Favoritos"), true);
    QAction* modulos = menuAction(vistas, QStringLiteral("actionModulos"), QStringLiteral("Módulos"), true);
    ventanas->addSeparator();
    menuAction(ventanas, QStringLiteral("actionAlinear"), QStringLiteral("Alinear"));
    QMenu* ayuda = bar->addMenu(QStringLiteral("Ayuda"));
    ayuda->setObjectName(QStringLiteral("menuAyuda"));
    QAction* about = menuAction(ayuda, QStringLiteral("actionAcercaCorvane"), QStringLiteral("Acerca de Corvane"));
    QAction* aboutQt = menuAction(ayuda, QStringLiteral("actionAcercaQt"), QStringLiteral("Acerca de Qt"));
    statusBar()->setObjectName(QStringLiteral("statusbar"));

    // Centred on the screen that holds the pointer.
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    areasTab = new QTabWidget;
    areasTab->setTabPosition(QTabWidget::West);
    formTab = new QTabWidget;
    formTab->setTabsClosable(true);
    // Goes through closeFormTab, not a plain removal, so that openTabs loses its entry too.
    // qOverload picks the version that takes an index.
    connect(formTab, &QTabWidget::tabCloseRequested, this, qOverload<int>(&MainForm::closeFormTab));
    dockAreasTab = new QDockWidget(QStringLiteral("Módulos"), this);
    dockAreasTab->setObjectName(QStringLiteral("dockAreasTab"));
    dockAreasTab->setMaximumWidth(400);
    dockAreasTab->setWidget(areasTab);
    dockFavoritos = new QDockWidget(QStringLiteral("Favoritos"), this);
    dockFavoritos->setObjectName(QStringLiteral("dockFavoritos"));
    dockFavoritos->setMaximumSize(400, 500);
    dockForm = new QDockWidget(this);
    dockForm->setObjectName(QStringLiteral("dockForm"));
    dockForm->setWidget(formTab);
    addDockWidget(Qt::RightDockWidgetArea, dockForm);
    addDockWidget(Qt::LeftDockWidgetArea, dockFavoritos);
    addDockWidget(Qt::LeftDockWidgetArea, dockAreasTab);
    // An accepted close deletes the window and, with it, its docks and menus.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/share/icons/corvane-logo-16.png")));
    setWindowTitle(QStringLiteral("Corvane"));

    connect(aboutQt, &QAction::triggered, this, [] { kzApp()->aboutQt(); });
    connect(about, &QAction::triggered, this, [] { kzApp()->aboutCorvane(); });
    connect(font, &QAction::triggered, this, [] { kzApp()->chooseFont(); });
    // Ties a menu entry to its dock in both directions. triggered comes from the user's choice and
    // not from setChecked, so the dock can update the check mark without calling back into the
    // first handler. The size stored under the key is applied just before the dock is shown.
    auto follow = [this](QAction* action, QDockWidget* dock, const QString& sizeKey) {
        connect(action, &QAction::triggered, dock, [dock, sizeKey](bool on) {
            if (on) {
                const QSize size = HXSettings().readEntry(kKey + sizeKey).toSize();
                if (size.isValid()) dock->resize(size);
            }
            dock->setVisible(on);
        });
        connect(dock, &QDockWidget::visibilityChanged, action, &QAction::setChecked);
    };
    follow(favoritos, dockFavoritos, QStringLiteral("FavoritesSize"));
    follow(modulos, dockAreasTab, QStringLiteral("AreasSize"));
    menuCorvane->addSeparator();
}

// Gives the tool box of an area, adding a tab for an unknown id. The id, the box and the tab are
// appended together and so share one index: with areas "A" and "B", asking for "B" returns
// toolBoxs[1]. For a known id the title is ignored.
QToolBox* MainForm::areaBox(const QString& id, const QString& title) {
    const int at = areas.indexOf(id);
    if (at >= 0) return toolBoxs[at];
    auto* box = new QToolBox;
    box->setObjectName(id);
    areasTab->addTab(box, title);
    areas << id;
    toolBoxs << box;
    // Holds the number of areas after the addition, not the index of the new tab.
    tab = areas.size();
    return box;
}

// Tries the master form first, if an environment was set or the project knows the action. When no
// form comes back, or the slot is a different one, the action runs on the project; without a
// project nothing happens.
void MainForm::runAction(const MainFormAction& action) {
    IProject* project = kzApp()->project();
    if (action.slot == QLatin1String("openDefaultForm()") && (env_ || (project && project->hasAction(action.name)))) {
        MainFormEnv* env = env_ ? env_ : projectMainFormEnv();
        // The new form is created before addFormTab closes an older tab of the same action, so a
        // failed creation leaves the old tab open.
        if (QWidget* form = env->createMasterForm(action.name, formTab)) {
            addFormTab(action, form);
            form->show();
            return;
        }
    }
    if (project) action.run(*project);
}

// Adds one page with the module's tool buttons and mirrors them in the menu. An empty record still
// gives a page, without buttons.
void MainForm::addModule(const ProjectAreas::Module& module, const MainFormRecord& record) {
    // load has already made boxes with proper titles for the listed areas; the id serves as title
    // just for a module whose area is not among them.
    QToolBox* box = areaBox(module.area, module.area);
    auto* page = new QWidget;
    page->setObjectName(module.id);
    auto* layout = new QVBoxLayout(page);
    // value() gives null for an unknown key, so the menu is made at the area's first module and
    // shared by the later ones.
    QMenu* areaMenu = mPAreas.value(module.area);
    if (!areaMenu) {
        const int at = areas.indexOf(module.area);
        areaMenu = menuCorvane->addMenu(QIcon(QStringLiteral(":/share/icons/gtk-open.png")), areasTab->tabText(at));
        mPAreas.insert(module.area, areaMenu);
    }
    QMenu* moduleMenu = mPModulos.value(module.id);
    if (!moduleMenu) {
        moduleMenu = areaMenu->addMenu(QIcon(module.icon), module.description);
        mPModulos.insert(module.id, moduleMenu);
    }
    for (const QString& name : record.toolbar) {
        auto it = record.actions.constFind(name);
        // A tool-bar name without a matching action is skipped.
        if (it == record.actions.constEnd()) continue;
        const MainFormAction action = *it;
        auto* button = new QToolButton(page);
        button->setObjectName(name);
        button->setText(action.text);
        button->setIcon(QIcon(action.icon));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // The action is captured by value, because the record it comes from may be gone by the
        // time of the click.
        connect(button, &QToolButton::clicked, this, [this, action] { runAction(action); });
        layout->addWidget(button);
        QAction* entry = moduleMenu->addAction(QIcon(action.icon), action.text);
        entry->setObjectName(name);
        connect(entry, &QAction::triggered, this, [this, action] { runAction(action); });
    }
    // Takes up the spare height, so the buttons stay together at the top.
    layout->addStretch();
    if (module.icon.isNull())
        box->addItem(page, module.description);
    else
        box->addItem(page, QIcon(module.icon), module.description);
}

// Reads the project and passes on the modules that both load and yield a record; the others are
// logged and left out. Their areas remain, possibly as empty tabs. Without a project the window is
// still built, with no modules.
void MainForm::load() {
    IProject* project = kzApp()->project();
    if (!project) return load(ProjectAreas(), {});
    const ProjectAreas found = ProjectAreas::read(*project);
    QMap<QString, MainFormRecord> records;
    for (const ProjectAreas::Module& m : found.modules) {
        if (!project->loadModule(m.id)) {
            log().warning(QStringLiteral("moduleLoad: Ignorando modulo %s por fallo al cargar"), m.id);
            continue;
        }
        if (std::optional<MainFormRecord> r = MainFormRecord::load(*project, m.id)) records.insert(m.id, *r);
        else log().error(QStringLiteral("ERROR al procesar modulo %s"), m.id);
    }
    ProjectAreas loaded = found;
    // erase returns the following entry, so the loop must not advance again: with a, b and c,
    // dropping b continues at c.
    for (auto it = loaded.modules.begin(); it != loaded.modules.end();)
        it = records.contains(it.key()) ? std::next(it) : loaded.modules.erase(it);
    load(loaded, records);
}

// The order matters: records_ serves the reopening of tabs, the layout must exist before it is
// filled, and the areas come before the modules so that their tabs get real titles.
void MainForm::load(const ProjectAreas& project, const QMap<QString, MainFormRecord>& records) {
    records_ = records;
    buildLayout();
    log().info(QStringLiteral("Módulos y pestañas ..."));
    // QMap keeps ids sorted.
    for (auto it = project.areas.cbegin(); it != project.areas.cend(); ++it) areaBox(it.key(), it.value());
    for (const ProjectAreas::Module& m : project.modules) addModule(m, records.value(m.id));
    if (HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"), false)) {
        // Comes after the project's areas, so a new development tab stands last; an area already
        // called "dvl" would be reused.
        QToolBox* box = areaBox(QStringLiteral("dvl"), QStringLiteral("Desarrollo"));
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* console = new QToolButton(page);
        console->setText(QStringLiteral("Consola"));
        console->setIcon(QIcon(QStringLiteral(":/share/icons/terminal.png")));
        console->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(console, &QToolButton::clicked, this, &MainForm::showConsole);
        layout->addWidget(console);
        layout->addStretch();
        box->addItem(page, QStringLiteral("Consola"));
    }
    // Reopens the saved tabs in their old order. The first record that has the action is used, in
    // order of module id, and the break prevents a second opening when several modules share the
    // name. Names found in no record are skipped.
    for (const QString& name : HXSettings().readListEntry(kKey + QStringLiteral("tabsOpened")))
        for (const MainFormRecord& r : records_)
            if (r.actions.contains(name)) {
                runAction(r.actions.value(name));
                break;
            }
    restoreSizes();
    statusBar()->showMessage(statusText());
}

// Empty without a project or database. With "PosInfo" set to "True", three tabs and user@database
// follow the name.
QString MainForm::statusText() const {
    if (!kzApp()->project() || !kzApp()->db()) return QString();
    HXUtil util;
    QString text = util.readDBSettingEntry(QStringLiteral("verticalName")).toString();
    if (util.readDBSettingEntry(QStringLiteral("PosInfo")).toString() == QLatin1String("True"))
        text += QStringLiteral("\t\t\t%1@%2").arg(kzApp()->call(QStringLiteral("sys.nameUser")).toString(),
                                                   kzApp()->project()->dbname());
    return text;
}

void MainForm::restoreSizes() {
    HXSettings settings;
    const QSize favourites = settings.readEntry(kKey + QStringLiteral("FavoritesSize")).toSize();
    const QSize areasSize = settings.readEntry(kKey + QStringLiteral("AreasSize")).toSize();
    const QSize window = settings.readEntry(kKey + QStringLiteral("mainFormSize")).toSize();
    if (favourites.isValid()) dockFavoritos->resize(favourites);
    if (areasSize.isValid()) dockAreasTab->resize(areasSize);
    // Without a stored size, as on a first start, the window is shown maximized here; otherwise it
    // is just resized.
    if (window.isValid())
        resize(window);
    else
        showMaximized();
}

void MainForm::addFormTab(const MainFormAction& action, QWidget* form) {
    // Closing first leaves at most one tab per action. It must come before addTab, because it
    // shifts the indexes of later tabs.
    closeFormTab(action.name);
    if (action.icon.isNull())
        log().warning(QStringLiteral("addFormTab: No pude localizar icono para %s: %s"), action.name, action.iconName);
    const int index = formTab->addTab(form, QIcon(action.icon), form->windowTitle());
    formTab->setCurrentIndex(index);
    // The tab and the name are both added at the end, which keeps openTabs[i] the action of form
    // tab i.
    openTabs << action.name;
}

// An index out of range is ignored. removeTab takes the page out without deleting it, so the page
// is closed and deleted separately.
void MainForm::closeFormTab(int index) {
    if (index < 0 || index >= formTab->count()) return;
    QWidget* page = formTab->widget(index);
    formTab->removeTab(index);
    if (index < openTabs.size()) openTabs.removeAt(index);
    if (page) {
        page->close();
        // Deferred, since the call may come from a signal of the page itself.
        page->deleteLater();
    }
}

void MainForm::closeFormTab(const QString& actionName) {
    const int index = openTabs.indexOf(actionName);
    if (index >= 0) closeFormTab(index);
}

// Builds the console on first use; later calls show the same dock again with its text, since
// closing a dock merely hides it.
void MainForm::showConsole() {
    if (!dockConsole) {
        dockConsole = new QDockWidget(QStringLiteral("Consola"), this);
        dockConsole->setObjectName(QStringLiteral("dockConsole"));
        dockConsole->setWidget(new legacy::HXTextEditOutput(dockConsole));
        addDockWidget(Qt::BottomDockWidgetArea, dockConsole);
    }
    dockConsole->show();
}

// The dock entries are guarded because the docks are null before load. openTabs is written in tab
// order, which is the order load opens them in.
void MainForm::saveState() {
    HXSettings settings;
    settings.writeEntryList(kKey + QStringLiteral("tabsOpened"), openTabs);
    settings.writeEntry(kKey + QStringLiteral("viewFavorites"), dockFavoritos && dockFavoritos->isVisible());
    if (dockFavoritos) settings.writeEntry(kKey + QStringLiteral("FavoritesSize"), dockFavoritos->size());
    settings.writeEntry(kKey + QStringLiteral("viewAreas"), dockAreasTab && dockAreasTab->isVisible());
    if (dockAreasTab) settings.writeEntry(kKey + QStringLiteral("AreasSize"), dockAreasTab->size());
    settings.writeEntry(kKey + QStringLiteral("mainFormSize"), size());
}

void MainForm::closeEvent(QCloseEvent* event) {
    const auto answer = UserPrompt::get().question(this, QStringLiteral("Salir de Corvane"),
                                                   QStringLiteral("¿ Desea salir ?"),
                                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Saved for either answer, and before the close goes ahead, while the docks still report their
    // real visibility.
    saveState();
    if (answer == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}

// Stores a factory: a window is made when the factory is called, not at registration.
void registerCorvaneStyle() {
    registerMainFormModule(QStringLiteral("corvanelib.plugins.mainform.corvane.corvane"),
                           [] { return new Module; });
}

}  // namespace corvane::style_corvane
