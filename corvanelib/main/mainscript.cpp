/*
 * Carries the program from its argument list to the end of its event loop. mainScript registers
 * the subsystems and calls main, which parses the options, loads the display interface, builds the
 * project and picks a connection; init_project then loads the modules, shows the window and runs
 * the loop. A Run object on main's stack owns what is created on the way and tears it down in a
 * fixed order, on a return as on an exception. The project and the main form may be missing, so
 * later steps test them for null and the run ends early with status 0.
 */
#include "main/mainscript.h"

#include "dataaware/hxfielddb.h"
#include "dataaware/hxtabledb.h"

#include "project/projectapp.h"

#include "acl/hxaccesscontrollists.h"
#include "formloader/createui.h"
#include "forms/hxformdb.h"
#include "formloader/qt3values.h"
#include "translator/hxtranslator.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/systemexit.h"
#include "dgi/dgiregistry.h"
#include "dgi/remoteinterfaces.h"
#include "mainform/corvanestyle.h"
#include "dgi/mainformmodule.h"
#include "legacy/hxtexteditoutput.h"
#include "legacy/legacywidgets.h"
#include "legacy/numberlocale.h"
#include "mainform/talmirmainform.h"
#include "mainform/mobile.h"
#include "dgi/userprompt.h"
#include "main/connectiondialog.h"
#include "core/commandline.h"
#include "core/deploy.h"
#include "core/package.h"
#include "core/utils.h"
#include "main/pythonhooks.h"
#include "main/startapp.h"
#include "sql/xjconnection.h"
#include "script/scriptruntime.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSplashScreen>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvane.__main__")); }

// Flushes after each line, because stdout may be fully buffered when it is redirected and the text
// would then appear late or out of step with the log.
void printLine(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void startup_check_dependencies() {
    // The scanner and parser generator are part of the program; the Qt binding
    // is the one outside component the scripts need.
    const DependencyCheck check = checkDependencies(
        {Dependency{QStringLiteral("PyQt5.QtCore"), QStringLiteral("python3-pyqt5"), probeQtBinding, QStringLiteral("5.11")}});
    // An empty exitStatus means the check passed. Otherwise the start ends here, before main has
    // created anything.
    if (check.exitStatus) throw SystemExit{*check.exitStatus};
}

void monkey_patch_connect() {
    log().warning(QStringLiteral("--trace-signals es experimental. Tiene problemas de memoria y falla en llamadas con "
                                 "un argumento (False)"));
    log().warning(QStringLiteral("... se desaconseja su uso excepto para depurar. Puede cambiar el comportamiento del "
                                 "programa."));
    // Nothing in the start sequence switches tracing off again, so it lasts beyond the run that
    // asked for it.
    script::setSignalTracing(true);
}

// The map is what an interface with its own main line receives in alternativeMain. Only the values
// listed here reach it, so a new option needs its own entry.
QVariantMap toVariantMap(const CorvaneOptions& o) {
    return {{QStringLiteral("project"), o.project},
            {QStringLiteral("connection"), o.connection},
            {QStringLiteral("verbose"), o.verbose},
            {QStringLiteral("quiet"), o.quiet},
            {QStringLiteral("trace_debug"), o.trace_debug},
            {QStringLiteral("log_time"), o.log_time},
            {QStringLiteral("trace_signals"), o.trace_signals},
            {QStringLiteral("action"), o.action},
            {QStringLiteral("no_python_cache"), o.no_python_cache},
            {QStringLiteral("preload"), o.preload},
            {QStringLiteral("forceload"), o.forceload},
            {QStringLiteral("dgi"), o.dgi},
            {QStringLiteral("dgi_parameter"), o.dgi_parameter},
            {QStringLiteral("test"), o.test},
            {QStringLiteral("loglevel"), o.loglevel},
            {QStringLiteral("debug_level"), o.debug_level}};
}

// The exit status of a display interface's own main line: nothing gives 0.
int alternativeStatus(const QVariant& result) {
    if (!result.isValid() || result.isNull()) return 0;
    // A whole number such as 3 becomes the status itself. Any other type, a text or even a bool,
    // is thrown inside SystemExit as it is, for whoever catches it to interpret.
    if (result.userType() == QMetaType::Int || result.userType() == QMetaType::LongLong) return result.toInt();
    throw SystemExit{result};
}

// Tries the sources in order: project file, connection string, dialog, and the fixed SQLite
// database on a mobile platform. The first branch that applies is final, so a missing project file
// gives a warning and does not fall back to the dialog. An interface that is not a local desktop
// and got neither option leaves the project without connection parameters.
void choose_connection(const CorvaneOptions& options, dgi_schema& dgi, IProject* project, QApplication* app) {
    if (!options.project.isNull()) {
        QString name = options.project;
        // Both "demo" and "demo.xml" lead to demo.xml.
        if (!name.endsWith(QLatin1String(".xml"))) name += QStringLiteral(".xml");
        const QString file = filedir(QStringLiteral("../projects"), name);
        // No project file reader exists: an existing file is refused like a missing one.
        if (!QFileInfo(file).isFile() || !project || !project->loadProjectFile(file))
            log().warning(QStringLiteral("el proyecto %s no existe."), name);
    } else if (!options.connection.isNull()) {
        // Translated before the project is tested, so a malformed string throws StartError even
        // when there is no project to use it.
        const ConnectionParameters c = translate_connstring(options.connection);
        if (project) project->load_db(c.dbname, c.host, c.port, c.user, c.password, c.driver_alias);
    } else if (dgi.localDesktop() && !dgi.mobilePlatform()) {
        // Off screen nobody could fill the dialog in: no connection parameters.
        if (project && app && UserPrompt::get().localDesktop()) show_connection_dialog(*project, *app, dgi);
    } else if (dgi.localDesktop()) {
        if (project)
            project->load_db(QStringLiteral("corvane.sqlite3"), QString(), QString(), QString(), QString(),
                             QStringLiteral("SQLite3"));
    }
}

// What the run owns. Everything holding widgets goes before the application object.
struct Run {
    std::unique_ptr<dgi_schema> dgi;
    std::unique_ptr<QApplication> ownApp;
    std::unique_ptr<IProject> project;
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<QtUserPrompt> prompt;
    QPointer<HXApplication> app;  // the application object, once given the run's collaborators
    // The body fixes the order by hand, since destroying the members in reverse would delete the
    // application object before the project and the interface. It also runs when SystemExit or
    // StartError unwinds main, so each member may still be null here.
    ~Run() {
        // The prompt is uninstalled only if it is this run's own; one that was installed
        // beforehand stays in place.
        if (prompt && &UserPrompt::get() == prompt.get()) UserPrompt::install(nullptr);
        splash.reset();
        // HXApplication is not owned by the run and can outlive it, so it must let go of the
        // project and the interface before they are deleted. The QPointer is null if the object
        // has already gone.
        if (app) {
            app->setProject(nullptr);
            app->setDgi(nullptr);
        }
        project.reset();
        unloadMainFormModules();
        // Cleared only while it still points at this run's interface, and before the reset below
        // would leave it dangling.
        if (package().dgi == dgi.get()) {
            package().dgi = nullptr;
        }
        dgi.reset();  // an interface may own widgets (a remote main form)
        // Last, because widgets must not outlive the QApplication. It is null when the application
        // object existed before the run.
        ownApp.reset();
    }
};

}  // namespace

// Called by main before load_dgi, so the interfaces are registered by the time one is asked for by
// name. It runs again with each call of main in the same process.
void registerStartComponents() {
    registerDgiInterfaces();
    registerRemoteInterfaces();
    style_corvane::registerCorvaneStyle();
    legacy::registerLegacyClasses();
    registerDataAwareTables();
    registerHXFieldDB();
    registerTalmirMainForm();
    registerMobileMainForm();
}

int mainScript() {
    // The program's own project; tests of the sequence install theirs.
    registerProjectSubsystem();
    registerTranslations();
    registerAccessControl();
    formloader::registerFormLoader();
    registerForms();
    return mainScript(startArguments());
}

int mainScript(const QStringList& argv) {
    // Restores the default action, so Ctrl+C ends the process at once, even inside the event loop,
    // and without running any destructor.
    std::signal(SIGINT, SIG_DFL);
    startup_check_dependencies();
    installPlainExceptHook();
    const int status = main(argv);
    // By now main has returned and its Run is destroyed. A SystemExit or StartError skips this
    // step and the closing line.
    collectGarbage();
    printLine(QStringLiteral("Closing Corvane..."));
    return status;
}

int main(const QStringList& argv) {
    registerStartComponents();
    // "/opt/bin/corvane" is shown as "corvane" in usage and error texts; an empty list falls back
    // to the same name.
    const QString prog = argv.isEmpty() ? QStringLiteral("corvane") : QFileInfo(argv.first()).fileName();
    const CommandLineResult parsed = parse_options(argv.mid(1), prog);
    exitIfRequested(parsed);
    const CorvaneOptions& options = parsed.options;

    // Declared before anything it will own is created, so every way out of main from here on
    // passes through its destructor.
    Run run;
    run.dgi = load_dgi(options.dgi);
    dgi_schema& dgi = *run.dgi;
    // The interface's dialogs, unless a prompt is installed already (a test's).
    if (!UserPrompt::installed()) {
        run.prompt = std::make_unique<QtUserPrompt>(&dgi);
        // UserPrompt is handed a plain pointer; ownership stays with the run, which uninstalls it
        // at the end.
        UserPrompt::install(run.prompt.get());
    }
    if (dgi.isDeployed()) download_files(true, QDir::currentPath());
    package().no_python_cache = options.no_python_cache;
    if (options.trace_debug) installTraceit();
    if (options.trace_signals) monkey_patch_connect();
    if (!options.dgi_parameter.isNull()) dgi.setParameter(options.dgi_parameter);
    // Such an interface takes over here, after its parameter is set but before a project or an
    // application object is created by this function.
    if (!dgi.useMLDefault()) return alternativeStatus(dgi.alternativeMain(toVariantMap(options)));

    run.project = createProject(&dgi);
    IProject* project = run.project.get();
    if (!project) log().warning(QStringLiteral("The project subsystem is not available in this build"));
    run.app = kzApp();
    run.app->setDgi(&dgi);
    run.app->setProject(project);
    // The widget set formats numbers as the application does and supplies its console.
    legacy::setNumberLocaleSource([] {
        // Asked for on each call rather than captured, as this source stays installed after the
        // run has ended.
        const HXApplication* a = kzApp();
        return legacy::NumberLocale{a->localeSystem(), a->commaSeparator()};
    });
    run.app->setConsoleFactory([](QWidget* parent) { return new legacy::HXTextEditOutput(parent); });

    QApplication* app = nullptr;
    HXMainFormModule* mainForm = nullptr;
    if (dgi.useDesktop()) {
        // Must be read before create_app, after which an instance exists either way. The run takes
        // ownership only of an application it made itself.
        const bool made = QCoreApplication::instance() == nullptr;
        app = create_app(dgi, argv);
        if (made) run.ownApp.reset(app);
        if (project) {
            const QString style = project->main_form_name();
            // The style name fills both places: "abc" gives corvanelib.plugins.mainform.abc.abc.
            // An interface that is not a local desktop supplies its own main form instead.
            mainForm = dgi.localDesktop()
                           ? mainFormModule(QStringLiteral("corvanelib.plugins.mainform.%1.%1").arg(style))
                           : dgi.mainForm();
            if (!mainForm) log().warning(QStringLiteral("The main-window style %s is not available in this build"), style);
            project->setMainForm(mainForm);
        }
    }
    if (project) {
        project->createSqlDriversManager();
        project->setDebugLevel(options.debug_level);
        formloader::setDebugLevel(options.debug_level);
    }
    if (mainForm) mainForm->setDebugLevel(options.debug_level);

    choose_connection(options, dgi, project, app);

    // Created after choose_connection, so the splash screen never covers the connection dialog.
    // The prompt and the project get plain pointers to it, while the run keeps ownership.
    if (dgi.useDesktop() && dgi.localDesktop() && app) run.splash.reset(show_splashscreen(dgi, project));
    if (run.prompt) run.prompt->setSplash(run.splash.get());
    if (project) {
        project->setSplash(run.splash.get());
        project->run();
    }
    // Ending without an open connection counts as a normal end with status 0; only the warning
    // tells it apart.
    if (!project || !project->conn() || !project->conn()->isOpen()) {
        log().warning(QStringLiteral("No connection was provided. Aborting Corvane load."));
        return 0;
    }
    return init_project(dgi, run.splash.get(), options, *project, mainForm, app);
}

int init_project(dgi_schema& dgi, QSplashScreen* splash, const CorvaneOptions& options, IProject& project,
                 HXMainFormModule* mainForm, QApplication* app) {
    auto banner = [&](const QString& text) {
        if (splash) splash->showMessage(text, Qt::AlignLeft, Qt::white);
        log().info(text);
    };
    banner(QStringLiteral("Iniciando proyecto ..."));
    project.loadIdAreas();
    project.loadAllIdModules();
    for (const QString& id : project.moduleIds()) project.loadModule(id);
    // Tested once the modules are loaded and before the window is set up, so an unknown name stops
    // the start here instead of at openActionMasterForm.
    if (!options.action.isNull() && !project.hasAction(options.action))
        throw StartError{QStringLiteral("ValueError"), pyformat(QStringLiteral("Action name %s not found"), {options.action})};

    banner(QStringLiteral("Creando interfaz ..."));
    HXMainWindow* window = mainForm ? mainForm->mainWindow() : nullptr;
    if (window) window->initScript();
    // Does not return: preload_actions ends in SystemExit, so with this option no window is shown
    // and the loop is not entered.
    if (options.preload) preload_actions(project, options.forceload);
    if (options.test) {
        printLine(project.test());
        return 0;
    }
    if (!window) {
        // Without a window the event loop would wait for nothing.
        log().warning(QStringLiteral("No main window is available in this build: the modules are loaded, Corvane "
                                     "ends here."));
        return 0;
    }

    banner(QStringLiteral("Abriendo interfaz ..."));
    window->show();
    project.call(QStringLiteral("sys.iface.init()"), {}, nullptr, true);
    if (splash) {
        splash->showMessage(QStringLiteral("Listo ..."), Qt::AlignLeft, Qt::white);
        // The splash is the timer's context object, so the call is dropped if the splash is
        // deleted within that second. It is hidden, not deleted, because the run owns it.
        QTimer::singleShot(1000, splash, &QSplashScreen::hide);
    }
    if (!options.action.isNull()) project.openActionMasterForm(options.action);

    int status = 0;
    if (dgi.localDesktop()) {
        status = app ? app->exec() : 0;
    } else if (std::optional<int> loop = dgi.exec_()) {
        status = *loop;
    } else {
        log().warning(QStringLiteral("The display interface %s has no event loop of its own"), dgi.alias());
    }
    // mainForm cannot be null here, since the window came from it. The window is released while
    // the application object still exists.
    mainForm->clearMainWindow();
    return status;
}

void preload_actions(IProject& project, const QString& forceload) {
    log().info(QStringLiteral("Precarga ..."));
    for (const QString& name : project.actionNames()) {
        // A substring test on the whole text: "ventas,compras" selects the actions ventas and
        // compras, and also one named venta. An empty text selects all.
        if (!forceload.isEmpty() && !forceload.contains(name)) continue;
        log().info(QStringLiteral("* * * Cargando acción %s . . . "), name);
        QString error;
        if (!project.loadAction(name, &error)) {
            printLine(error);
            // A failed action must not leave its transaction open for the next one; the loop
            // carries on after printing the error.
            project.rollbackOpenTransaction();
        }
    }
    throw SystemExit{0};
}

// Runs a first, separate event loop for the dialog alone, before the main window is shown. A
// choice is passed to the project; leaving without one ends the program through SystemExit, while
// a missing dialog only returns to main, which then finds no connection.
void show_connection_dialog(IProject& project, QApplication& app, dgi_schema& dgi) {
    std::unique_ptr<IConnectionDialog> dialog = createConnectionDialog(&dgi);
    if (!dialog) {
        log().warning(QStringLiteral("No connection dialog is available in this build"));
        return;
    }
    dialog->load();
    dialog->show();
    const int status = app.exec();
    // close() comes first, so it is called whatever was chosen. The dialog object lives on after
    // it, which lets its values be read below.
    if (dialog->close() && !dialog->database().isEmpty()) {
        log().info(QStringLiteral("Cargando credenciales"));
        HXSettings settings;
        // Both settings are handed over before load_db, so they are in place when the connection
        // is set up.
        project.setDeleteCache(settings.boolValue(QStringLiteral("rucomportamiento/deleteCache"), false));
        project.setParseProject(settings.boolValue(QStringLiteral("rucomportamiento/parseProject"), false));
        project.load_db(dialog->database(), dialog->hostname(), dialog->portnumber(), dialog->username(),
                        dialog->password(), dialog->driveralias());
        return;
    }
    throw SystemExit{status};
}

}  // namespace corvane
