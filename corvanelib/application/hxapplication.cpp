/*
 * Stands between callers and the loaded project: many members check through needsProject that a
 * project is set, then forward to it, and return an empty value with a logged warning when it is
 * not. Style, font and language settings are kept through HXSettings, and dialogs go through
 * UserPrompt. Re-initialisation and exit each run in two stages, saving state at once and leaving
 * the rest to a zero timer. The flags initializing_ and destroying_ keep a re-initialisation from
 * starting during another one or during exit. Translators are tracked in translator_, in step with
 * those installed in Qt.
 */
#include "application/hxapplication.h"

#include "core/systemexit.h"

#include "application/iproject.h"
#include "core/decorators.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "dgi/dgi_schema.h"
#include "dgi/mainformmodule.h"
#include "dgi/userprompt.h"
#include "sql/xjconnection.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSignalMapper>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWhatsThis>
#include <exception>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("HXApplication")); }

bool widgetApp() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

HXApplication::HXApplication(const QLocale& systemLocale, QObject* parent)
    : QObject(parent), time_user_(QDateTime::currentDateTime()), locale_system_(systemLocale) {
    // The first two letters of the locale name in capitals: "es_ES" gives "ES".
    multi_lang_id_ = locale_system_.name().left(2).toUpper();
    // The separator is read off a formatted number: 1.1 becomes "1,1" in a Spanish locale, and its
    // second character is the comma.
    const QString oneDotOne = locale_system_.toString(1.1, 'f', 1);
    comma_separator = oneDotOne.size() > 1 ? oneDotOne.mid(1, 1) : QStringLiteral(".");
    style_mapper = new QSignalMapper(this);
    connect(style_mapper, &QSignalMapper::mappedString, this, &HXApplication::setStyle);
}

HXApplication::~HXApplication() { destroying_ = true; }

// Logs a marker with the object, the arguments and the result, then hands the result back. Members
// that do real work also call it, so a marker in the log does not mean that nothing happened.
QVariant HXApplication::notYetImpl(const char* name, const QVariantList& args, const QVariant& result) {
    QStringList texts{clean_repr(markerRepr(static_cast<const QObject*>(this)))};
    for (const QVariant& a : args) texts << clean_repr(markerRepr(a));
    markerReport(Marker::NotImplementedWarn, QString::fromLatin1(name), texts, markerRepr(result));
    return result;
}

// The member name serves only the warning. Members that must stay quiet without a project test
// project_ themselves.
bool HXApplication::needsProject(const char* member) const {
    if (project_) return true;
    log().warning(QStringLiteral("kzApp.%s: not available, no project is loaded"), QString::fromLatin1(member));
    return false;
}

QString HXApplication::tr_(const QString& text) const { return tr(text); }

bool HXApplication::eventFilter(QObject* watched, QEvent* event) {
    notYetImpl("eventFilter", {QVariant::fromValue(watched)});
    return QObject::eventFilter(watched, event);
}

QDateTime HXApplication::timeUser() {
    notYetImpl("timeUser", {}, time_user_);
    return time_user_;
}

XJConnection* HXApplication::db() { return needsProject("db") ? project_->conn() : nullptr; }

QVariantMap HXApplication::modules() { return needsProject("modules") ? project_->modules() : QVariantMap(); }

QString HXApplication::tmp_dir() { return needsProject("tmp_dir") ? project_->tempDir() : QString(); }

void HXApplication::setTmpDir(const QString& dir) {
    if (needsProject("setTmpDir")) project_->setTempDir(dir);
}

QVariant HXApplication::call(const QString& function, const QVariantList& args, QObject* context, bool showErrors) {
    if (!needsProject("call")) return QVariant();
    return project_->call(function, args, context, showErrors);
}

void HXApplication::execMainScript(const QString& actionName) {
    // An action the project does not know is ignored without a message.
    if (needsProject("execMainScript") && project_->hasAction(actionName)) project_->execMainScript(actionName);
}

void HXApplication::loadScriptsFromModule(const QString& idModule) {
    if (needsProject("loadScriptsFromModule")) project_->loadModule(idModule);
}

void HXApplication::loadScripts() {
    if (!needsProject("loadScripts")) return;
    // Kept in a variable so that setting and restoring match; Qt stacks override cursors, and each
    // one set needs its own restore.
    const bool cursor = widgetApp();
    if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& id : project_->listAllIdModules()) loadScriptsFromModule(id);
    if (cursor) QApplication::restoreOverrideCursor();
}

void HXApplication::setMainWidget(QWidget*) {
    // Module main widgets live in a container window, which this system never creates.
}

void HXApplication::chooseFont() {
    if (!widgetApp()) return;
    std::optional<QFont> font = UserPrompt::get().chooseFont(main_widget_, QApplication::font());
    // No font chosen: neither the running font nor the setting changes.
    if (!font) return;
    QApplication::setFont(*font);
    // Stored as four texts in this order: family, point size, weight, italic.
    HXSettings().writeEntryList(QStringLiteral("application/font"),
                                {font->family(), QString::number(font->pointSize()), QString::number(font->weight()),
                                 font->italic() ? QStringLiteral("true") : QStringLiteral("false")});
}

void HXApplication::setStyle(const QString& styleName) {
    if (styleName.isEmpty()) return;
    // Saved before it is applied, so the choice is kept even when no widget application is
    // running.
    HXSettings().writeEntry(QStringLiteral("application/style"), styleName);
    if (widgetApp() && !QApplication::setStyle(styleName))
        log().warning(QStringLiteral("Unknown widget style %s"), styleName);
}

void HXApplication::initStyles() {
    // The menu is looked up by the object name "style" below the main widget, so the main widget
    // must be set and its menus built first.
    if (!main_widget_ || !widgetApp()) return;
    const QString current = HXSettings().readEntry(QStringLiteral("application/style"), QStringLiteral("Fusion")).toString();
    QMenu* menu = main_widget_->findChild<QMenu*>(QStringLiteral("style"));
    if (!menu) return;
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const QString& name : QStyleFactory::keys()) {
        QAction* action = menu->addAction(name);
        action->setObjectName(QStringLiteral("style_") + name);
        action->setCheckable(true);
        // Compared without regard to case, so a stored "fusion" still ticks the key "Fusion".
        action->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(action);
        // All actions share one mapper: it finds the sender's style name and passes it to setStyle
        // through the connection made in the constructor.
        connect(action, &QAction::triggered, style_mapper, qOverload<>(&QSignalMapper::map));
        style_mapper->setMapping(action, name);
    }
}

void HXApplication::showStyles() {
    if (!style.isValid()) initStyles();
}

void HXApplication::aboutQt() { UserPrompt::get().aboutQt(main_widget_); }

void HXApplication::aboutCorvane() {
    UserPrompt::get().information(main_widget_, QStringLiteral("Corvane"), QStringLiteral("Texto Acerca de Corvane"));
}

void HXApplication::setCaptionMainWidget(const QString& text) {
    if (!main_widget_ || !needsProject("setCaptionMainWidget")) return;
    // Both values go into one arg() call, so a "%1" inside the caller's text is shown as it is and
    // not replaced.
    main_widget_->setWindowTitle(QStringLiteral("Corvane v%1 - %2").arg(project_->version(), text));
}

void HXApplication::setNotExit(bool on) {
    // Read by queryExit, which refuses to leave while it is set.
    not_exit_ = on;
    notYetImpl("setNotExit", {on});
}

void HXApplication::callScriptEntryFunction() {
    if (script_entry_function_.isEmpty()) return;
    const QString function = script_entry_function_;
    call(function, {}, this, true);
    // Dropped after one call, so a later evaluateProject or re-initialisation does not repeat it.
    // It is dropped as well when call() finds no project.
    script_entry_function_.clear();
}

void HXApplication::evaluateProject() {
    // The zero timer runs the function once control is back in the event loop, after the caller
    // has finished its own work.
    QTimer::singleShot(0, this, &HXApplication::callScriptEntryFunction);
}

void HXApplication::popupWarn(const QString& message, const QVariantMap&) {
    if (!dgi_ || !dgi_->localDesktop() || !widgetApp()) return;
    // The popup is placed relative to the main widget, so a hidden or missing one means no popup.
    if (!main_widget_ || main_widget_->isHidden()) return;
    // The top right corner in screen coordinates: for a widget 800 wide, the local point (800, 0).
    const QPoint at = main_widget_->mapToGlobal(QPoint(main_widget_->width(), 0));
    QWhatsThis::showText(at, message, main_widget_);
    // hideText closes whichever help text is showing after four seconds, so a second popup within
    // that time can vanish early.
    QTimer::singleShot(4000, this, [] { QWhatsThis::hideText(); });
    // Lets the text be drawn now, even if the calling script keeps the event loop waiting.
    QCoreApplication::processEvents();
}

void HXApplication::staticLoaderSetup() {
    if (needsProject("staticLoaderSetup")) project_->staticLoaderSetup();
}

QWidget* HXApplication::createUI(const QString& n, QWidget* parent) {
    return needsProject("createUI") ? project_->createUI(n, parent) : nullptr;
}

void HXApplication::mrProper() {
    if (XJConnection* conn = db()) conn->Mr_Proper();
}

void HXApplication::closeConsole() {
    if (console_dock_) {
        console_dock_->close();
        // Deletion waits for the event loop, so both pointers are cleared below at once and
        // consoleShown() no longer sees the old output.
        console_dock_->deleteLater();
    }
    console_dock_ = nullptr;
    ted_output_ = nullptr;
}

void HXApplication::showConsole() {
    auto* window = qobject_cast<QMainWindow*>(main_widget_.data());
    if (!window) return;
    if (!console_factory_) {
        log().warning(QStringLiteral("kzApp.showConsole: the console output is not available in this build"));
        return;
    }
    // One console at a time: an earlier dock is closed before a new one is built.
    closeConsole();
    auto* dock = new QDockWidget(QStringLiteral("tedOutputDock"), window);
    // The factory receives the dock as parent, and setWidget makes the dock the owner of the
    // output, so closeConsole need only delete the dock.
    ted_output_ = console_factory_(dock);
    dock->setWidget(ted_output_);
    dock->setWindowTitle(tr_(QStringLiteral("Mensajes de Talmir")));
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->show();
    console_dock_ = dock;
}

bool HXApplication::consoleShown() const { return ted_output_ && ted_output_->isVisible(); }

void HXApplication::reinit() {
    // A second request while one is pending, or once exit has begun, is dropped.
    if (initializing_ || destroying_) return;
    stopTimerIdle();
    initializing_ = true;
    // Saved here because reinitContinue clears the active module, without which writeStateModule
    // writes nothing.
    writeState();
    writeStateModule();
    // Deferred so that a script calling reinit() can return before the project and the script
    // objects are torn down.
    QTimer::singleShot(0, this, &HXApplication::reinitContinue);
}

void HXApplication::reinitContinue() {
    // The guard is cleared on every road out, so a failed re-initialisation
    // never blocks the next one.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{initializing_};
    if (!needsProject("reinit")) return;
    try {
        // Tear-down comes first: managers, active module, cached widgets, project data and script
        // objects go before run() starts the project again. Loading then moves from areas and
        // modules through metadata to scripts, and "sys.init()" is called only once the scripts
        // are there.
        project_->finishManagers();
        setMainWidget(nullptr);
        project_->setActiveModule(QString());
        dict_main_widgets_.clear();
        clearProject();
        HXMainWindow* window = project_->main_window();
        if (window) window->clearInitializedMods();
        project_->dropLazyScriptObjects();
        project_->run();
        project_->loadIdAreas();
        project_->loadAllIdModules();
        project_->initMetadata();
        loadScripts();
        call(QStringLiteral("sys.init()"));
        initToolBox();
        readState();
        callScriptEntryFunction();
        initializing_ = false;
        startTimerIdle();
        // Asked for again, since the pointer fetched above dates from before run().
        window = project_->main_window();
        if (window) window->reinitSript();
    } catch (const SystemExit& e) {
        endProgram(e.status());
    } catch (const std::exception& e) {
        log().error(QStringLiteral("Re-initialisation failed: %s"), QString::fromUtf8(e.what()));
    } catch (...) {
        log().error(QStringLiteral("Re-initialisation failed"));
    }
}

void HXApplication::clearProject() {
    if (needsProject("clearProject")) project_->clearProject();
}

void HXApplication::generalExit(bool ask) {
    // With ask false, queryExit is skipped altogether, so the setNotExit flag does not hold back
    // the exit either.
    if (ask && !queryExit()) return;
    // Set before the rest, so that from here on reinit() refuses to start.
    destroying_ = true;
    closeConsole();
    // A form running alone leaves the saved language and window settings as they were.
    if (!form_alone_) {
        writeState();
        writeStateModule();
    }
    // Reads project_ directly and not through db(), so leaving without a project logs no warning.
    XJConnection* conn = project_ ? project_->conn() : nullptr;
    if (conn && !conn->driverName().isEmpty()) project_->finishManagers();
    // The remaining events of this call finish first; quit() then ends the loop.
    QTimer::singleShot(0, this, &HXApplication::quit);
}

bool HXApplication::queryExit() {
    // The lock is tested before anything else, so no question is shown while it is set.
    if (not_exit_) return false;
    XJConnection* conn = project_ ? project_->conn() : nullptr;
    // Without a connection, or with one that is not interactive, there is nobody to ask and the
    // exit is granted.
    if (!conn || !conn->interactiveGUI()) return true;
    return UserPrompt::get().question(main_widget_, tr_(QStringLiteral("Salir ...")),
                                      tr_(QStringLiteral("¿ Quiere salir de la aplicación ?")),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void HXApplication::quit() {
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

void HXApplication::writeState() {
    HXSettings settings;
    settings.writeEntry(QStringLiteral("MultiLang/Enabled"), multi_lang_enabled_);
    settings.writeEntry(QStringLiteral("MultiLang/LangId"), multi_lang_id_);
}

void HXApplication::writeStateModule() {
    if (!project_ || !main_widget_) return;
    const QString id = project_->activeModule();
    // The geometry belongs to the active module only while the main widget carries that module's
    // id as its object name; otherwise another window's size would be stored under it.
    if (id.isEmpty() || main_widget_->objectName() != id) return;
    HXSettings settings;
    settings.writeEntryList(QStringLiteral("windowsOpened/") + id, QStringList());
    // Keys are grouped by module: for the id "sales" the position goes to "Geometry/sales/X" and
    // "Geometry/sales/Y".
    const QString geometry = QStringLiteral("Geometry/") + id;
    settings.writeEntry(geometry + QStringLiteral("/Maximized"), main_widget_->isMaximized());
    settings.writeEntry(geometry + QStringLiteral("/X"), main_widget_->x());
    settings.writeEntry(geometry + QStringLiteral("/Y"), main_widget_->y());
    settings.writeEntry(geometry + QStringLiteral("/Width"), main_widget_->width());
    settings.writeEntry(geometry + QStringLiteral("/Height"), main_widget_->height());
}

void HXApplication::readState() {
    // Ends the initializing phase early: reinitContinue calls this before the script entry
    // function, which therefore runs with initializing() false.
    initializing_ = false;
    dict_main_widgets_.clear();
}

void HXApplication::openUrlFromSetting(const char* key) {
    const QString url = HXSettings().readEntry(QString::fromLatin1(key)).toString();
    if (url.isEmpty()) {
        log().warning(QStringLiteral("No web address is configured in the setting %s"), QString::fromLatin1(key));
        return;
    }
    // The address is opened by the script function "sys.openUrl", so a loaded project is needed
    // too.
    call(QStringLiteral("sys.openUrl"), {url});
}

void HXApplication::urlCorvane() { openUrlFromSetting("application/urlCorvane"); }

void HXApplication::helpIndex() { openUrlFromSetting("application/urlHelpIndex"); }

bool HXApplication::showDebug() {
    notYetImpl("showDebug", {}, show_debug_);
    return show_debug_;
}

namespace {
void emitIf(bool on, QObject* object, const char* signal) {
    // Qt lists signals among an object's methods, so one can be raised by name on an object whose
    // class is not known here; a name the object lacks only makes the call fail.
    if (on && object) QMetaObject::invokeMethod(object, signal);
}
}  // namespace

void HXApplication::emitTransactionBegin(QObject* object) {
    emitIf(notify_begin_transaction_, object, "transactionBegin");
    notYetImpl("emitTransactionBegin", {QVariant::fromValue(object)});
}

void HXApplication::emitTansactionEnd(QObject* object) {
    emitIf(notify_end_transaction_, object, "transactionEnd");
    notYetImpl("emitTansactionEnd", {QVariant::fromValue(object)});
}

void HXApplication::emitTransactionRollBack(QObject* object) {
    emitIf(notify_roll_back_transaction_, object, "transactionRollBack");
    notYetImpl("emitTransactionRollBack", {QVariant::fromValue(object)});
}

// ---------------------------------------------------------------- translations

namespace {
HXTranslatorSource* translatorSourceIn = nullptr;
}  // namespace

void HXApplication::setTranslatorSource(HXTranslatorSource* source) { translatorSourceIn = source; }
HXTranslatorSource* HXApplication::translatorSource() { return translatorSourceIn; }

QString HXApplication::tr(const QString& text) const {
    // Without an installed translation Qt returns the source text, so the result is usable even
    // before any catalogue is loaded.
    return QCoreApplication::translate("system", text.toUtf8().constData());
}

void HXApplication::loadTranslations() {
    CORVANE_MARK(BetaImplementation, [this] {
        // Works on a copy, since removeTranslator takes entries out of translator_ during the
        // loop.
        const QList<QPointer<QTranslator>> removed = translator_;
        for (const QPointer<QTranslator>& tor : removed) removeTranslator(tor);
        // From the default locale, not from multi_lang_id_: "es_ES" gives "es", the form used in
        // catalogue file names.
        const QString lang = QLocale().name().left(2);
        if (project_)
            for (const QString& idM : project_->moduleIds()) loadTranslationFromModule(idM, lang);
        for (const QPointer<QTranslator>& tor : removed) {
            // Guarded pointers: a translator deleted elsewhere in the meantime reads as null and
            // is passed over.
            if (!tor) continue;
            auto* mod = dynamic_cast<HXModTranslator*>(tor.data());
            // Qt asks the translator installed last first, so system translators put back after
            // the module ones take precedence over them.
            if (mod && mod->sysTrans())
                installTranslator(tor);
            else if (tor->parent() == this)
                tor->deleteLater();  // one of ours: dropped
        }
    }, this);
}

void HXApplication::loadTranslationFromModule(const QString& idM, const QString& lang) {
    CORVANE_MARK(BetaImplementation, [&] { installTranslator(createModTranslator(idM, lang, true)); }, this, idM, lang);
}

// Builds and loads a translator or returns null, which installTranslator ignores. For "sales" and
// "fr" with loadDefault it looks for "sales.fr.ts" and, if that is missing or does not load, for
// "sales.es.ts".
HXModTranslator* HXApplication::createModTranslator(const QString& idM, const QString& lang, bool loadDefault) {
    return CORVANE_MARK(BetaImplementation, [&]() -> HXModTranslator* {
        HXTranslatorSource* source = translatorSource();
        if (!source) return nullptr;
        const std::optional<QString> key = source->shaOfFile(idM + QLatin1Char('.') + lang + QStringLiteral(".ts"));
        // The C locale has no catalogue of its own: the system module's source texts serve.
        if (key || (idM == QLatin1String("sys") && lang != QLatin1String("C"))) {
            // File names join module and language with a dot, translator names with an underscore.
            // The language "multilang" asks for a translator of the multi-language kind.
            HXModTranslator* tor = source->create(this, idM + QLatin1Char('_') + lang, lang == QLatin1String("multilang"));
            // For the system module without a file, an empty key is passed on. A translator that
            // fails to load is deleted here, as nobody else has it yet.
            if (tor && tor->loadTsContent(key.value_or(QString()))) return tor;
            delete tor;
        }
        // The inner call leaves loadDefault false, so the fallback is tried once and cannot
        // recurse further.
        if (loadDefault) return createModTranslator(idM, QStringLiteral("es"));
        return nullptr;
    }, this, idM, lang, loadDefault);
}

void HXApplication::installTranslator(QTranslator* tor) {
    CORVANE_MARK(BetaImplementation, [&] {
        if (!tor) return;
        if (QCoreApplication::instance()) QCoreApplication::installTranslator(tor);
        // Listed once however often it is installed, and listed even without a running application
        // object.
        if (!translator_.contains(tor)) translator_.append(tor);
    }, this, tor);
}

// Takes the translator out of Qt and the list but does not delete it; that stays with the owner,
// or with loadTranslations for this object's children.
void HXApplication::removeTranslator(QTranslator* tor) {
    if (!tor) return;
    if (QCoreApplication::instance()) QCoreApplication::removeTranslator(tor);
    translator_.removeAll(tor);
}

QString HXApplication::trMulti(const QString& text, const QString& lang) {
    return CORVANE_MARK(BetaImplementation, [&] {
        // Each language has its own context: "en" looks the text up in "EN_MULTILANG".
        const QByteArray context = (lang.toUpper() + QStringLiteral("_MULTILANG")).toUtf8();
        return QCoreApplication::translate(context.constData(), text.toUtf8().constData());
    }, this, text, lang);
}

void HXApplication::setMultiLang(bool enable, const QString& langid) {
    CORVANE_MARK(BetaImplementation, [&] {
        multi_lang_enabled_ = enable;
        // The language id survives switching off, so enabling again without an id returns to the
        // previous language. It is kept in capitals, as in the constructor.
        if (enable && !langid.isEmpty()) multi_lang_id_ = langid.toUpper();
    }, this, enable, langid);
}

QVariant HXApplication::createSysTranslator(const QString& lang, bool loadDefault) {
    notYetImpl("createSysTranslator", {lang, loadDefault});
    return QVariant();
}

namespace {
HXApplication* theApp = nullptr;
void dropKzApp() {
    delete theApp;
    theApp = nullptr;
}
}  // namespace

HXApplication* kzApp() {
    if (!theApp) {
        theApp = new HXApplication();
        theApp->setObjectName(QStringLiteral("kzApp"));
        // Qt runs post routines while the application object is being destroyed, so this object
        // goes then and not during static destruction. Clearing the pointer in dropKzApp means a
        // later kzApp() would build a new object and not return a dangling one.
        qAddPostRoutine(dropKzApp);
    }
    return theApp;
}

}  // namespace corvane
