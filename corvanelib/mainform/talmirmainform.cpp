/*
 * Builds the main window from the modules' forms and runs what the user picks in it. The forms
 * become one tree of QActions under ag_menu_; the menu, the docks, the tabs, the recent list and
 * the bookmarks are all made from that tree or looked up in it by object name, so names act as
 * keys. A picked action travels through the signal mapper as text to triggerAction, which opens a
 * tab, runs a script or initialises a module. State is written before the tabs go, on exit as on a
 * rebuild, and is read back once a tree exists, because the stored lists hold action names.
 */
#include "mainform/talmirmainform.h"

#include "mainform/mainformenv.h"
#include "mainform/talmirdocklistview.h"
#include "ui_talmirmainwindow.h"

#include "application/hxapplication.h"
#include "core/xmltree.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/userprompt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDomDocument>
#include <QMenu>
#include <QSignalMapper>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace corvane {

int TalmirMainForm::debugLevel = 0;

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.mainform.talmir")); }
// The script `debug` function: a warning behind "---> ".
void scriptDebug(const QString& text) { Logger::get(QStringLiteral("corvanelib.qsa")).warning(QStringLiteral("---> %s"), text); }

// Ends the name of the action that carries a group's text and icon. The dock's buildListView tests
// for the same text as a literal, so the two have to change together.
const QString kTitle = QStringLiteral("_actiongroup_name");

// Null as well when the first object of that name is not an action: the search stops at the first
// match and does not look further.
QAction* findAction(QObject* root, const QString& name) { return qobject_cast<QAction*>(findDescendant(root, name)); }

}  // namespace

TalmirMainForm::TalmirMainForm(MainFormEnv* env) : env_(env), ui(std::make_unique<Ui::TalmirMainWindow>()) {
    kzApp()->setMainWidgetRef(this);
}

TalmirMainForm::~TalmirMainForm() {
    // Another window may have been registered since, and its reference must stay.
    if (kzApp()->mainWidget() == this) kzApp()->setMainWidgetRef(nullptr);
}

// ------------------------------------------------------------------ start

void TalmirMainForm::initScript() {
    // The order matters: createUi makes the widgets init works on, init makes the signal mapper
    // and docks that updateMenuAndDocks fills, and readState comes last because it looks the
    // stored tabs, recents and bookmarks up in the finished tree.
    createUi();
    init();
    updateMenuAndDocks();
    initModule(QStringLiteral("sys"));
    show();
    readState();
}

void TalmirMainForm::show() {
    QMainWindow::show();
    activateWindow();
}

void TalmirMainForm::createUi() {
    ui->setupUi(this);
    w_ptr_ = this;
    // reinitSript rebuilds just a window with this object name.
    setObjectName(QStringLiteral("container"));
}

void TalmirMainForm::init() {
    ui->statusbar->hide();
    main_widgets_.clear();
    initialized_mods_.clear();
    // Has to exist before the action tree is built, since mapAction registers each mapped action
    // with it. Its string signal leads to triggerAction.
    act_sig_map_ = new QSignalMapper(this);
    act_sig_map_->setObjectName(QStringLiteral("corvaneActSignalMap"));
    connect(act_sig_map_, &QSignalMapper::mappedString, this, &TalmirMainForm::triggerAction);
    initTabWidget();
    initHelpMenu();
    initConfigMenu();
    initTextLabels();
    initDocks();
    initEventFilter();
}

void TalmirMainForm::initTabWidget() {
    tw_ = ui->tabWidget;
    tw_->setTabsClosable(true);
    connect(tw_, &QTabWidget::tabCloseRequested, this, [this](int index) { removeCurrentPage(index); });
    // removeTab takes the form's placeholder page out of the tabs without deleting it, so the page
    // is deleted here and its pointer cleared.
    tw_->removeTab(0);
    delete ui->tab;
    ui->tab = nullptr;
}

void TalmirMainForm::initHelpMenu() {
    ui->aboutQtAction->setIcon(iconSet16x16(iconFromMineSource(QStringLiteral("aboutqt.png"))));
    ui->aboutCorvaneAction->setIcon(iconSet16x16(iconFromMineSource(QStringLiteral("corvane-logo-32.png"))));
    ui->urlTalmirAction->setIcon(iconSet16x16(iconFromMineSource(QStringLiteral("corvane-logo-32.png"))));
    ui->helpIndexAction->setIcon(iconSet16x16(iconFromMineSource(QStringLiteral("help_index.png"))));
}

void TalmirMainForm::initConfigMenu() {
    ui->fontAction->setIcon(iconSet16x16(iconFromMineSource(QStringLiteral("font.png"))));
    QWidget* before = kzApp()->mainWidget();
    // This window stands as the main widget while the styles are set up; whichever was registered
    // before is put back afterwards.
    kzApp()->setMainWidgetRef(this);
    kzApp()->initStyles();
    kzApp()->setMainWidgetRef(before);
    ui->style->setIcon(iconSet16x16(iconFromMineSource(QStringLiteral("estilo.png"))));
}

void TalmirMainForm::initTextLabels() {
    const QString vertical = env_->sharedSetting(QStringLiteral("verticalName"));
    if (!vertical.isEmpty()) ui->tLabel->setText(vertical);
    // Compared as exact text, so "true" or "1" leaves the label alone. User u1 on database shop
    // gives "u1@shop".
    if (env_->sharedSetting(QStringLiteral("PosInfo")) == QLatin1String("True")) {
        QString text = env_->nameUser() + QLatin1Char('@') + env_->nameBD();
        if (env_->osName() == QLatin1String("MACX")) text += QStringLiteral("     ");
        ui->tLabel2->setText(text);
    }
}

void TalmirMainForm::initDocks() {
    dck_mar_ = new DockListView(this, QStringLiteral("corvaneDockMarks"), trScripts(QStringLiteral("Marcadores")));
    addDockWidget(Qt::LeftDockWidgetArea, dck_mar_->w_);
    dck_rec_ = new DockListView(this, QStringLiteral("corvaneDockRecent"), trScripts(QStringLiteral("Recientes")));
    addDockWidget(Qt::LeftDockWidgetArea, dck_rec_->w_);
    dck_mod_ = new DockListView(this, QStringLiteral("corvaneDockModules"), trScripts(QStringLiteral("Módulos")));
    addDockWidget(Qt::LeftDockWidgetArea, dck_mod_->w_);

    QMenu* views = ui->windowMenu->addMenu(trScripts(QStringLiteral("&Vistas")));
    views->setObjectName(QStringLiteral("viewsMenu"));
    for (DockListView* dock : {dck_mar_, dck_rec_, dck_mod_}) {
        QAction* entry = views->addAction(dock->w_->windowTitle());
        entry->setObjectName(dock->w_->objectName() + QStringLiteral("View"));
        entry->setCheckable(true);
        // Checked before the connections below are made, so this first change does not reach the
        // dock.
        entry->setChecked(true);
        // Entry and dock follow each other. This does not run in circles, because setChecked sends
        // toggled only when the value changes.
        connect(dock, &DockListView::set_visible, entry, &QAction::setChecked);
        connect(entry, &QAction::toggled, dock, &DockListView::change_state);
    }
}

// The window filters its own events to catch its closing. Mouse-related events of a tree arrive at
// its viewport, so the filter sits there as well as on the dock.
void TalmirMainForm::initEventFilter() {
    installEventFilter(this);
    for (DockListView* dock : {dck_mar_, dck_rec_, dck_mod_}) {
        dock->w_->installEventFilter(this);
        dock->lw_->viewport()->installEventFilter(this);
    }
}

// ------------------------------------------------------------------ action tree

QActionGroup* TalmirMainForm::newGroup(QObject* parent, const QString& name) {
    auto* g = new QActionGroup(parent);
    g->setObjectName(name);
    // Action groups are exclusive by default, which would let just one checkable action of a group
    // stay checked.
    g->setExclusive(false);
    return g;
}

QAction* TalmirMainForm::titleAction(QActionGroup* group, const QString& text, const QIcon& icon) {
    auto* a = new QAction(icon, text, group);
    a->setObjectName(group->objectName() + kTitle);
    return a;
}

// The text names signal, slot and action, such as "triggered():openDefaultForm():orders", and
// triggerAction splits it at the colons. It is fixed at this moment, so the action needs its
// object name before this call.
void TalmirMainForm::mapAction(QAction* action, const QString& slot) {
    const QString signature = QStringLiteral("triggered():%1:%2").arg(slot, action->objectName());
    act_sig_map_->setMapping(action, signature);
    connect(action, &QAction::triggered, act_sig_map_, qOverload<>(&QSignalMapper::map));
}

void TalmirMainForm::updateActionGroup() {
    // The old tree is detached at once, so searches from this window no longer meet it, but
    // deleted later from the event loop: an action of it that is still sending its signal is not
    // destroyed under it.
    if (ag_menu_) {
        for (QAction* a : ag_menu_->actions()) ag_menu_->removeAction(a);
        ag_menu_->deleteLater();
        ag_menu_->setParent(nullptr);
    }
    ag_menu_ = newGroup(this, QStringLiteral("corvaneActionGroup"));
    // A title is an ordinary child action, told apart by its name; updateMenu and the docks use it
    // to label the group rather than as an entry.
    titleAction(ag_menu_, trScripts(QStringLiteral("Menú")), QIcon());

    for (const QString& idA : env_->listIdAreas()) {
        log().debug(QStringLiteral("updateActionGroup: área %s (%s): módulos %s"), idA, env_->idAreaToDescription(idA),
                    env_->listIdModules(idA).join(QLatin1Char(',')));
        QActionGroup* area = newGroup(ag_menu_, idA);
        titleAction(area, env_->idAreaToDescription(idA), iconFromMineSource(QStringLiteral("folder.png")));
        for (const QString& idM : env_->listIdModules(idA)) {
            // A user build leaves the system module out of the tree, and with it the two debugger
            // entries below.
            if (idM == QLatin1String("sys") && env_->isUserBuild()) continue;
            QActionGroup* mod = newGroup(area, idM);
            // A module whose form yields actions is a group holding its title. Otherwise the empty
            // group is deleted and a plain action of the same name takes its place, with the title
            // as its child; updateMenu and the dock both look for the title there.
            QObject* holder = mod;
            if (!widgetActions(idM + QStringLiteral(".ui"), mod)) {
                delete mod;
                auto* plain = new QAction(area);
                plain->setObjectName(idM);
                holder = plain;
            }
            auto* title = new QAction(iconSet16x16(QIcon(env_->iconModule(idM))), env_->idModuleToDescription(idM), holder);
            title->setObjectName(idM + kTitle);
            // Picking a module's title initialises the module; the name ends in the title suffix,
            // which triggerAction cuts off again.
            mapAction(title, QStringLiteral("initModule()"));
            if (idM == QLatin1String("sys") && idA == QLatin1String("sys") && env_->isDebuggerMode()) {
                auto* sl = new QAction(iconFromMineSource(QStringLiteral("folder_update.png")),
                                       trScripts(QStringLiteral("Configurar carga estática")), area);
                sl->setObjectName(QStringLiteral("staticLoaderSetupAction"));
                mapAction(sl, QStringLiteral("staticLoaderSetup()"));
                auto* re = new QAction(iconFromMineSource(QStringLiteral("reload.png")),
                                       trScripts(QStringLiteral("Recargar scripts")), area);
                re->setObjectName(QStringLiteral("reinitAction"));
                mapAction(re, QStringLiteral("reinit()"));
            }
        }
    }
    // Menu and dock follow the order in which children were created, so console and exit, made
    // after the areas, come at the end.
    auto* console = new QAction(iconFromMineSource(QStringLiteral("consola.png")),
                                trScripts(QStringLiteral("Mostrar Consola de mensajes")), ag_menu_);
    console->setObjectName(QStringLiteral("shConsoleAction"));
    mapAction(console, QStringLiteral("shConsole()"));
    auto* exitAct = new QAction(iconFromMineSource(QStringLiteral("exit.png")), trScripts(QStringLiteral("&Salir")), ag_menu_);
    exitAct->setObjectName(QStringLiteral("exitAction"));
    mapAction(exitAct, QStringLiteral("exit()"));
}

// Reads the form text twice over: as XML for the layout of tool bars, menus and connections, and
// as a built hidden window for the actions' texts, icons and states. The result is a group of
// copies inside the given group. Null means the text was unreadable or the form is not a main
// window, and the caller then falls back to a plain entry.
QActionGroup* TalmirMainForm::widgetActions(const QString& formFile, QActionGroup* group) {
    const std::optional<QString> text = env_->contentCached(formFile);
    QDomDocument doc;
    if (!text || text->isEmpty() || !setDomContent(doc, *text)) {
        reportUnreadableForm(formFile);
        return nullptr;
    }
    QWidget* built = env_->createUI(formFile, *text);
    auto* window = qobject_cast<QMainWindow*>(built);
    if (!window) {
        if (built) {
            // A form that is some other widget is kept hidden under its object name; initModule
            // shows it when the module of that name is activated.
            main_widgets_.insert(built->objectName(), built);
            built->hide();
        }
        return nullptr;
    }
    window->setObjectName(group->objectName());
    window->hide();
    env_->processAccessRules(window);  // hidden actions give hidden copies, left out of the docks
    // With the reduced menu the tool-bar actions and the "Más" level are left out, and the
    // menu-bar items go straight into the module's actions.
    const bool reduced = HXSettings().boolValue(QStringLiteral("rucomportamiento/ActionsMenuRed"), false);
    const QDomElement root = doc.documentElement();
    QActionGroup* actions = newGroup(group, group->objectName() + QStringLiteral("Actions"));
    if (!reduced) addActions(root.firstChildElement(QStringLiteral("toolbars")), actions, window);

    const QDomElement menubar = root.firstChildElement(QStringLiteral("menubar"));
    // Finds items at all depths, which is why nested ones are sorted out in the loop.
    const QDomNodeList items = menubar.elementsByTagName(QStringLiteral("item"));
    if (!items.isEmpty()) {
        QActionGroup* more = actions;
        if (!reduced) {
            auto* sep = new QAction(actions);
            sep->setSeparator(true);
            sep->setObjectName(QStringLiteral("separator"));
            more = newGroup(actions, actions->objectName() + QStringLiteral("More"));
            titleAction(more, trScripts(QStringLiteral("Más")), iconFromMineSource(QStringLiteral("plus.png")));
        }
        for (int i = 0; i < items.size(); ++i) {
            const QDomElement item = items.at(i).toElement();
            // An item inside another is skipped because addActions on the outer item already
            // collects the actions of all levels below it.
            if (item.parentNode().nodeName() == QLatin1String("item")) continue;
            // The name steers how the group is shown. For module "sales" the full form gives
            // "salesActionsMoreActions", which gets its own row and submenu; the reduced form
            // gives "salesActions", whose entries merge into the level above.
            QActionGroup* menu = newGroup(more, reduced ? actions->objectName() : more->objectName() + QStringLiteral("Actions"));
            titleAction(menu, item.attribute(QStringLiteral("text")), QIcon());
            addActions(item, menu, window);
        }
    }

    // Runs after the copies exist, since the sender is looked up among them. A sender that was not
    // copied, or a signal other than "activated()", is passed over.
    const QDomNodeList connections = root.firstChildElement(QStringLiteral("connections")).elementsByTagName(QStringLiteral("connection"));
    for (int i = 0; i < connections.size(); ++i) {
        const QDomElement c = connections.at(i).toElement();
        const QString sender = c.firstChildElement(QStringLiteral("sender")).text();
        QAction* a = findAction(actions, sender);
        if (!a || c.firstChildElement(QStringLiteral("signal")).text() != QLatin1String("activated()")) continue;
        mapAction(a, c.firstChildElement(QStringLiteral("slot")).text());
    }
    // The copies forward to the window's actions, which go with it.
    delete window;
    return actions;
}

void TalmirMainForm::addActions(const QDomNode& node, QActionGroup* group, QWidget* window) {
    // Searches all levels below the node. A form without that element passes a null node, which
    // gives an empty list and so adds nothing.
    const QDomNodeList list = node.toElement().elementsByTagName(QStringLiteral("action"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        QAction* source = window->findChild<QAction*>(e.attribute(QStringLiteral("name")));
        // The layout may name an action the built window does not have; there is nothing to copy
        // then.
        if (!source) continue;
        // The separator is carried over just when it stands directly before an action that is
        // copied.
        if (e.previousSiblingElement().tagName() == QLatin1String("separator")) {
            auto* sep = new QAction(group);
            sep->setSeparator(true);
            sep->setObjectName(QStringLiteral("separator"));
        }
        cloneAction(source, group);
    }
}

// Takes a snapshot: later changes to the source's text, icon, enabled or visible state do not
// reach the copy. Triggering goes the other way, from copy to source, for as long as the source
// lives. This is why widgetActions applies the access rules before copying.
QAction* TalmirMainForm::cloneAction(QAction* action, QObject* parent) {
    auto* copy = new QAction(parent);
    copy->setObjectName(action->objectName());
    copy->setText(action->text());
    copy->setStatusTip(action->statusTip());
    copy->setToolTip(action->toolTip());
    copy->setWhatsThis(action->whatsThis());
    copy->setEnabled(action->isEnabled());
    copy->setVisible(action->isVisible());
    copy->setShortcut(action->shortcut());
    if (!action->icon().isNull()) copy->setIcon(iconSet16x16(action->icon()));
    connect(copy, &QAction::triggered, action, &QAction::trigger);
    connect(copy, &QAction::toggled, action, &QAction::toggle);
    return copy;
}

QIcon TalmirMainForm::iconSet16x16(const QIcon& icon) {
    if (icon.isNull()) return icon;
    // An icon's pixmap can be smaller than asked for, so it is scaled as well: 8x4 becomes 16x8,
    // with the proportions kept.
    return QIcon(icon.pixmap(16, 16).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Walks the tree in child order and mirrors it as menus. Groups become submenus or merge into the
// current menu, titles are used up by their group, and the remaining actions become entries that
// trigger the tree's action.
void TalmirMainForm::updateMenu(QActionGroup* group, QMenu* menu) {
    for (QObject* o : group->children()) {
        const QString name = o->objectName();
        if (auto* g = qobject_cast<QActionGroup*>(o)) {
            QMenu* target = menu;
            QAction* title = findAction(g, name + kTitle);
            // The same naming rule as in the docks: "salesActions" merges into the menu of
            // "sales", while a name ending in "MoreActions" opens a submenu.
            if (title && (!name.endsWith(QLatin1String("Actions")) || name.endsWith(QLatin1String("MoreActions")))) {
                target = menu->addMenu(title->icon(), title->text());
                target->setObjectName(name);
                // Choosing an entry in the submenu also triggers the group's title. For a module
                // the title is mapped to initModule(), so using one of its entries activates the
                // module.
                connect(target, &QMenu::triggered, title, [title](QAction*) { title->trigger(); });
            }
            updateMenu(g, target);
            continue;
        }
        if (name.endsWith(kTitle)) continue;
        auto* a = qobject_cast<QAction*>(o);
        if (!a) continue;
        if (name == QLatin1String("separator")) {
            menu->addSeparator();
            continue;
        }
        // A module without actions: its entry carries the module's title.
        QAction* shown = a;
        // The plain action of such a module has no text of its own; both the label and the target
        // of the click come from its title child.
        if (a->text().isEmpty())
            if (QAction* t = findAction(a, name + kTitle)) shown = t;
        QAction* entry = menu->addAction(shown->icon(), shown->text());
        entry->setObjectName(name);
        entry->setShortcut(a->shortcut());
        // State is copied once, so a change in the tree shows in the menu after the next rebuild.
        entry->setEnabled(a->isEnabled());
        entry->setVisible(a->isVisible());
        connect(entry, &QAction::triggered, shown, &QAction::trigger);
    }
}

void TalmirMainForm::updateMenuAndDocks() {
    // The tree comes first, since menu and docks are drawn from it. Recents and bookmarks have
    // groups of their own; while one of these is null, update leaves its dock untouched.
    updateActionGroup();
    ui->menuCorvane->clear();
    updateMenu(ag_menu_, ui->menuCorvane);
    kzApp()->setMainWidgetRef(this);
    dck_mod_->update(ag_menu_);
    dck_rec_->update(ag_rec_, true);
    dck_mar_->update(ag_mar_);
    // These actions belong to the window's form and survive a rebuild. Connecting them again would
    // make one click open its dialog twice.
    if (helpConnected_) return;
    helpConnected_ = true;
    HXApplication* app = kzApp();
    connect(ui->aboutQtAction, &QAction::triggered, app, &HXApplication::aboutQt);
    connect(ui->aboutCorvaneAction, &QAction::triggered, app, &HXApplication::aboutCorvane);
    connect(ui->fontAction, &QAction::triggered, app, &HXApplication::chooseFont);
    connect(ui->helpIndexAction, &QAction::triggered, app, &HXApplication::helpIndex);
    connect(ui->urlTalmirAction, &QAction::triggered, app, &HXApplication::urlCorvane);
}

// ------------------------------------------------------------------ dispatch

void TalmirMainForm::triggerAction(const QString& signature) {
    const QStringList parts = signature.split(QLatin1Char(':'));
    // Looked up by name in the present tree, so a signature with fewer than three parts or with a
    // name the tree lacks ends in the debug line.
    QAction* action = parts.size() > 2 ? findAction(ag_menu_, parts.at(2)) : nullptr;
    if (!action) {
        scriptDebug(QStringLiteral("triggerAction: Action not Found: %1").arg(signature));
        return;
    }
    if (parts.at(0) != QLatin1String("triggered()")) {
        scriptDebug(QStringLiteral("triggerAction: Unhandled signal: %1").arg(signature));
        return;
    }
    // A dock row sends its action's signal directly, past Qt's own enabled check, so the check is
    // made here.
    if (!action->isVisible() || !action->isEnabled()) return;
    const QString slot = parts.at(1);
    static const QStringList sysSlots = {QStringLiteral("loadModules()"), QStringLiteral("exportModules()"),
                                         QStringLiteral("importModules()"), QStringLiteral("updateCorvane()"),
                                         QStringLiteral("dumpDatabase()")};
    if (slot == QLatin1String("initModule()")) {
        QString id = action->objectName();
        // "sales_actiongroup_name" becomes the module id "sales".
        id.chop(kTitle.size());
        initModule(id);
    } else if (slot == QLatin1String("openDefaultForm()")) {
        addForm(action->objectName(), iconSet16x16(action->icon()));
        // Recorded after addForm even when no form could be made.
        addRecent(action);
    } else if (slot == QLatin1String("execDefaultScript()")) {
        env_->execMainScript(action->objectName());
        addRecent(action);
    } else if (sysSlots.contains(slot)) {
        // Cuts the two parentheses: "loadModules()" is called as "loadModules".
        env_->callSys(slot.left(slot.size() - 2));
    } else if (slot == QLatin1String("staticLoaderSetup()")) {
        kzApp()->staticLoaderSetup();
    } else if (slot == QLatin1String("reinit()")) {
        env_->callSys(QStringLiteral("reinit"));
    } else if (slot == QLatin1String("mrProper()")) {
        env_->callSys(QStringLiteral("Mr_Proper"));
    } else if (slot == QLatin1String("shConsole()")) {
        kzApp()->showConsole();
    } else if (slot == QLatin1String("exit()")) {
        // Goes through the close event, which eventFilter turns into exit() with its question, so
        // this entry and the window's close button behave alike.
        close();
    } else {
        scriptDebug(QStringLiteral("tiggerAction: Unhandled slot : %1").arg(signature));
    }
}

void TalmirMainForm::reportUnreadableForm(const QString& formFile) {
    log().warning(QStringLiteral("No se ha podido cargar %s"), formFile);
}

// A hook called from readState for each dock; the mobile window overrides it to start with the
// docks closed.
void TalmirMainForm::readDockState(DockListView* dock) { dock->readState(); }

void TalmirMainForm::runModuleInit(const QString& function) { env_->callSilent(function); }

void TalmirMainForm::initModule(const QString& idModule) {
    // A widget kept by widgetActions is shown at each activation, while the init script below runs
    // once.
    if (QWidget* w = main_widgets_.value(idModule)) w->show();
    if (!initialized_mods_.contains(idModule)) {
        // Noted before the script runs, so a script that activates its own module again does not
        // start itself a second time. A rebuild keeps the list; init clears it.
        initialized_mods_.append(idModule);
        runModuleInit(idModule + QStringLiteral(".iface.init"));
    }
    env_->setActiveIdModule(idModule);
}

// ------------------------------------------------------------------ tabs

void TalmirMainForm::addForm(const QString& actionName, const QIcon& icon) {
    // An open tab of the same action is closed and replaced by a fresh form. The loop runs
    // backwards because removing a tab shifts the indexes after it.
    for (int i = tw_->count() - 1; i >= 0; --i) {
        QWidget* page = tw_->widget(i);
        if (page && page->property("idMDI").toString() == actionName) {
            tw_->removeTab(i);
            page->close();
            page->deleteLater();
        }
    }
    QWidget* form = env_->createMasterForm(actionName, tw_);
    // The earlier tab is already gone at this point, so a form that cannot be made leaves the
    // action without a tab.
    if (!form) return;
    // writeState stores this name to reopen the tab next time; the flag below is what allows
    // removeCurrentPage to close the page.
    form->setProperty("idMDI", actionName);
    form->setProperty("corvaneMasterForm", true);
    QAction* treeAction = findAction(ag_menu_, actionName);
    const int index = tw_->addTab(form, treeAction ? treeAction->icon() : icon, form->windowTitle());
    form->show();
    tw_->setCurrentIndex(index);
    form->installEventFilter(this);
}

void TalmirMainForm::removeCurrentPage(int index) {
    // A negative index means the current tab. With no tabs that is -1 again, for which there is no
    // page, and the method returns.
    if (index < 0) index = tw_->currentIndex();
    QWidget* page = tw_->widget(index);
    if (!page || !page->property("corvaneMasterForm").toBool()) return;
    tw_->removeTab(index);
    // Taking a tab out does not delete its page. It gets its close event first and is deleted
    // later, once the events in progress are done.
    page->close();
    page->deleteLater();
}

void TalmirMainForm::removeAllPages() {
    // Takes the first tab until none is left, without asking for the master-form flag that
    // removeCurrentPage requires.
    while (tw_->count() > 0) {
        QWidget* page = tw_->widget(0);
        tw_->removeTab(0);
        page->close();
        page->deleteLater();
    }
}

// ------------------------------------------------------------------ recent and bookmarks

void TalmirMainForm::addRecent(QAction* action) {
    // Builds a new group with the earlier actions in order and this one last, so it counts as
    // newest. With A, B, C recorded, using A gives B, C, A, which the reversed dock shows as A, C,
    // B. The action must not belong to the old recent group, which is deleted before the copy is
    // made; callers pass actions of the main tree.
    if (!action) return;
    QActionGroup* group = newGroup(this, QStringLiteral("corvaneAgRec"));
    bool known = false;
    if (ag_rec_) {
        for (QObject* o : ag_rec_->children()) {
            auto* a = qobject_cast<QAction*>(o);
            if (!a) continue;
            if (a->objectName() == action->objectName()) {
                known = true;
                continue;
            }
            // Copies forward to the tree's action, which outlives this group.
            QAction* source = findAction(ag_menu_, a->objectName());
            cloneAction(source ? source : a, group);
        }
        delete ag_rec_;
    }
    cloneAction(action, group);
    ag_rec_ = group;
    // The dock still shows the list from before this call, so its count tells whether one more
    // fits. Its bottom row is the oldest, and the action of that name is dropped. A known action
    // merely moves and needs no room.
    if (!known && dck_rec_->rowCount() >= MAX_RECENT) {
        const QStringList rows = dck_rec_->actionNames();
        if (QAction* oldest = findAction(ag_rec_, rows.last())) delete oldest;
    }
    dck_rec_->update(ag_rec_, true);
}

void TalmirMainForm::addMark(QAction* action) {
    if (!action) return;
    if (!ag_mar_) ag_mar_ = newGroup(this, QStringLiteral("corvaneAgMar"));
    // An action is bookmarked once; a second request changes nothing.
    if (findAction(ag_mar_, action->objectName())) return;
    cloneAction(action, ag_mar_);
    dck_mar_->update(ag_mar_);
}

bool TalmirMainForm::addMarkFromItem(DockListView* dock) {
    QTreeWidgetItem* row = dock ? dock->lw_->currentItem() : nullptr;
    // The row gives just the name. The action is taken from the main tree, so a bookmark made from
    // the recent dock does not depend on the recent group, which is replaced on each use.
    QAction* a = row ? findAction(ag_menu_, row->text(1)) : nullptr;
    if (!a) return false;
    addMark(a);
    return true;
}

bool TalmirMainForm::removeMarkFromItem() {
    QTreeWidgetItem* row = dck_mar_->lw_->currentItem();
    if (!row || !ag_mar_) return false;
    QAction* a = findAction(ag_mar_, row->text(1));
    if (!a) return false;
    // Deleting the action also takes it out of its group, so the update that follows drops the
    // row.
    delete a;
    dck_mar_->update(ag_mar_);
    return true;
}

void TalmirMainForm::popupMark(DockListView* dock, QContextMenuEvent* event) {
    QMenu popup(this);
    if (dock == dck_mar_) {
        // Without a selected bookmark there is nothing to remove and no menu appears.
        if (!ag_mar_ || !dck_mar_->lw_->currentItem()) return;
        QAction* remove = popup.addAction(trScripts(QStringLiteral("Eliminar Marcador")));
        // exec waits for the choice and gives null when the menu is dismissed, which matches no
        // entry.
        if (popup.exec(event->globalPos()) == remove) removeMarkFromItem();
        return;
    }
    QAction* add = popup.addAction(trScripts(QStringLiteral("Añadir Marcadores")));
    if (popup.exec(event->globalPos()) == add) addMarkFromItem(dock);
}

// ------------------------------------------------------------------ state

QString TalmirMainForm::dbKey(const char* leaf) const {
    // Keeps the lists apart by database: for "shop" the tabs are under
    // "MainWindow/shop/openActions". The window's size and place have no database in their keys
    // and are shared.
    return QStringLiteral("MainWindow/%1/%2").arg(env_->databaseName(), QLatin1String(leaf));
}

void TalmirMainForm::writeState() {
    for (DockListView* d : {dck_mod_, dck_rec_, dck_mar_}) d->writeState();
    HXSettings s;
    s.writeEntry(QStringLiteral("MainWindow/maximized"), isMaximized());
    s.writeEntry(QStringLiteral("MainWindow/x"), x());
    s.writeEntry(QStringLiteral("MainWindow/y"), y());
    s.writeEntry(QStringLiteral("MainWindow/width"), width());
    s.writeEntry(QStringLiteral("MainWindow/height"), height());
    QStringList open;
    // Stores the action names set by addForm, in tab order, so this has to run while the tabs are
    // still open.
    for (int i = 0; i < tw_->count(); ++i) open << tw_->widget(i)->property("idMDI").toString();
    s.writeEntryList(dbKey("openActions"), open);
    s.writeEntry(dbKey("currentPageIndex"), tw_->currentIndex());
    // Taken from the dock's rows, so the newest stands first; loadTabs reads the list backwards
    // for that reason.
    s.writeEntryList(dbKey("recentActions"), dck_rec_->actionNames());
    s.writeEntryList(dbKey("markActions"), dck_mar_->actionNames());
}

void TalmirMainForm::readState() {
    for (DockListView* d : {dck_mod_, dck_rec_, dck_mar_}) readDockState(d);
    HXSettings s;
    if (s.boolValue(QStringLiteral("MainWindow/maximized"), false)) {
        showMaximized();
    } else {
        int y = s.readNumEntry(QStringLiteral("MainWindow/y"), 0);
        // Keeps the title bar below the system's menu bar: a stored 5 becomes 20.
        if (env_->osName() == QLatin1String("MACX") && y < 20) y = 20;
        move(s.readNumEntry(QStringLiteral("MainWindow/x"), 0), y);
        resize(s.readNumEntry(QStringLiteral("MainWindow/width"), width()),
               s.readNumEntry(QStringLiteral("MainWindow/height"), height()));
    }
    // Comes after the geometry and needs the action tree.
    loadTabs();
}

void TalmirMainForm::loadTabs() {
    if (!ag_menu_) return;
    removeAllPages();
    // The stored lists refresh the copies, so none forwards to a rebuilt tree's old action.
    delete ag_rec_;
    delete ag_mar_;
    HXSettings s;
    for (const QString& name : s.readListEntry(dbKey("openActions"))) {
        // A stored name the tree no longer has, for example after its module was removed, is
        // skipped without a message.
        QAction* a = findAction(ag_menu_, name);
        if (!a) continue;
        // The module that owns the form file is activated first, so its init has been run before
        // the form opens.
        if (std::optional<QString> mod = env_->idModuleOfFile(name + QStringLiteral(".ui")); mod && !mod->isEmpty())
            initModule(*mod);
        addForm(name, a->icon());
    }
    const int current = s.readNumEntry(dbKey("currentPageIndex"), 0);
    // Fewer tabs may have come back than were stored; with two tabs open, a stored index of 3 is
    // ignored.
    if (current > 0 && current < tw_->count()) tw_->setCurrentIndex(current);
    const QStringList recent = s.readListEntry(dbKey("recentActions"));
    // From oldest to newest, since addRecent puts each one on top: a stored C, B, A is added as A,
    // B, C and shows C first again.
    for (int i = recent.size() - 1; i >= 0; --i)
        if (QAction* a = findAction(ag_menu_, recent.at(i))) addRecent(a);
    for (const QString& name : s.readListEntry(dbKey("markActions")))
        if (QAction* a = findAction(ag_menu_, name)) addMark(a);
}

// ------------------------------------------------------------------ events, exit, rebuild

bool TalmirMainForm::exit() {
    // The window takes no input while the question is open and is enabled again if the answer is
    // not yes.
    setDisabled(true);
    const auto answer = UserPrompt::get().question(this, QStringLiteral("Corvane"),
                                                   QStringLiteral("¿ Quiere salir de la aplicación ?"),
                                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        setDisabled(false);
        return false;
    }
    // Has to come before removeAllPages, or the list of open tabs would be stored empty.
    writeState();
    // From here on a close event of this window is no longer caught, so the question is not asked
    // a second time.
    removeEventFilter(this);
    kzApp()->generalExit(false);
    removeAllPages();
    return true;
}

bool TalmirMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == this) {
        exit();
        // The close event is refused whatever the answer; leaving the program is up to exit() and
        // the generalExit it calls.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        // A dock and its tree's viewport both lead to the dock's own bookmark menu.
        for (DockListView* d : {dck_mod_, dck_rec_, dck_mar_}) {
            if (d && (watched == d->w_ || watched == d->lw_->viewport())) {
                popupMark(d, ce);
                return true;
            }
        }
        return true;  // the window's and its forms' own menus are swallowed
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TalmirMainForm::reinitSript() {
    QWidget* w = w_ptr_ ? w_ptr_.data() : kzApp()->mainWidget();
    // A registered main widget that createUi did not name is left alone, and the caller gets
    // false.
    if (!w || w->objectName() != QLatin1String("container")) return false;
    // Saves first, then closes the tabs, rebuilds the tree and restores from what was saved, so
    // tabs, recents and bookmarks end up tied to the new tree's actions.
    writeState();
    removeAllPages();
    updateMenuAndDocks();
    initModule(QStringLiteral("sys"));
    readState();
    return true;
}

}  // namespace corvane
