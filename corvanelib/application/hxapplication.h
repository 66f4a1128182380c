// The application object: the one instance, named "kzApp", through which scripts
// and the class library reach the connection, script calls, the main widget,
// popups, re-initialisation, exit, style and font.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include <QWidget>

class QDockWidget;
class QSignalMapper;

namespace corvane {

class IProject;
class XJConnection;
class dgi_schema;

class HXApplication;

// A module's translator. The translation catalogues subsystem makes them; the
// application object installs and removes them.
class HXModTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Reads the module's catalogue, whose cache key (SHA-1) is given; false when it cannot.
    virtual bool loadTsContent(const QString& key) = 0;
    // A system translator survives loadTranslations.
    virtual bool sysTrans() const { return false; }
};

// What the translation members need from the catalogues subsystem, which installs it.
class HXTranslatorSource {
public:
    virtual ~HXTranslatorSource() = default;
    // The module manager's key of a module file; nothing when it has none.
    virtual std::optional<QString> shaOfFile(const QString& fileName) = 0;
    // A new translator named module id, "_" and language; not yet loaded.
    virtual HXModTranslator* create(HXApplication* app, const QString& name, bool multiLang) = 0;
};

// Members kept for the predecessor's scripts that do nothing but log their marker.
#define HXAPP_NOT_YET_IMPL(name) \
    Q_INVOKABLE QVariant name(const QVariantList& args = QVariantList()) { return notYetImpl(#name, args); }

class HXApplication : public QObject {
    Q_OBJECT
public:
    explicit HXApplication(const QLocale& systemLocale = QLocale::system(), QObject* parent = nullptr);
    ~HXApplication() override;

    // Collaborators, set by the start sequence and the project.
    void setProject(IProject* project) { project_ = project; }
    IProject* project() const { return project_; }
    void setDgi(dgi_schema* dgi) { dgi_ = dgi; }
    dgi_schema* dgi() const { return dgi_; }
    // The translators' maker (not owned); null leaves the members without catalogues.
    static void setTranslatorSource(HXTranslatorSource* source);
    static HXTranslatorSource* translatorSource();
    // The console's text output widget (the widget set supplies it).
    using ConsoleFactory = std::function<QWidget*(QWidget* parent)>;
    void setConsoleFactory(ConsoleFactory factory) { console_factory_ = std::move(factory); }

    // Working members.
    QLocale localeSystem() const { return locale_system_; }
    QDateTime timeUser();
    XJConnection* db();
    QWidget* mainWidget() const { return main_widget_; }
    void setMainWidgetRef(QWidget* widget) { main_widget_ = widget; }  // the running style's main window
    QVariantMap modules();
    QString commaSeparator() const { return comma_separator; }
    QString tmp_dir();
    // A temporary folder chosen by the user, used from now on.
    void setTmpDir(const QString& dir);
    QVariant call(const QString& function, const QVariantList& args = QVariantList(), QObject* context = nullptr,
                  bool showErrors = true);
    void execMainScript(const QString& actionName);
    void loadScriptsFromModule(const QString& idModule);
    void loadScripts();
    void setMainWidget(QWidget* widget);
    void chooseFont();
    void setStyle(const QString& styleName);
    void initStyles();
    void showStyles();
    void aboutQt();
    void aboutCorvane();
    void setCaptionMainWidget(const QString& text);
    void setNotExit(bool on);
    void setScriptEntryFunction(const QString& function) { script_entry_function_ = function; }
    void callScriptEntryFunction();
    void evaluateProject();
    void popupWarn(const QString& message, const QVariantMap& scriptCalls = QVariantMap());
    void staticLoaderSetup();
    // A form file of the project built into parent (null: a new top-level widget).
    QWidget* createUI(const QString& n, QWidget* parent = nullptr);
    void mrProper();
    void showConsole();
    bool consoleShown() const;
    void reinit();
    void clearProject();
    void generalExit(bool ask = true);
    bool queryExit();
    void quit();
    void writeState();
    void writeStateModule();
    void readState();
    void urlCorvane();
    void helpIndex();
    bool showDebug();
    void emitTransactionBegin(QObject* object);
    void emitTansactionEnd(QObject* object);
    void emitTransactionRollBack(QObject* object);

    bool initializing() const { return initializing_; }
    bool destroying() const { return destroying_; }
    bool notExit() const { return not_exit_; }
    void setFormAlone(bool on) { form_alone_ = on; }
    QString scriptEntryFunction() const { return script_entry_function_; }
    QString multiLangId() const { return multi_lang_id_; }

    // Translations.
    using QObject::tr;
    QString tr(const QString& text) const;  // in the context "system"
    void loadTranslations();
    void loadTranslationFromModule(const QString& idM, const QString& lang);
    // A loaded translator (a child of this object) or null.
    HXModTranslator* createModTranslator(const QString& idM, const QString& lang, bool loadDefault = false);
    void installTranslator(QTranslator* tor);
    void removeTranslator(QTranslator* tor);
    QString trMulti(const QString& text, const QString& lang);
    void setMultiLang(bool enable, const QString& langid = QString());
    QVariant createSysTranslator(const QString& lang, bool loadDefault);
    const QList<QPointer<QTranslator>>& translators() const { return translator_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    HXAPP_NOT_YET_IMPL(checkForUpdate)
    HXAPP_NOT_YET_IMPL(checkForUpdateFinish)
    HXAPP_NOT_YET_IMPL(init)
    HXAPP_NOT_YET_IMPL(initfcgi)
    HXAPP_NOT_YET_IMPL(addObjectFactory)
    HXAPP_NOT_YET_IMPL(callfcgi)
    HXAPP_NOT_YET_IMPL(endfcgi)
    HXAPP_NOT_YET_IMPL(openQSWorkbench)
    HXAPP_NOT_YET_IMPL(initMainWidget)
    HXAPP_NOT_YET_IMPL(showMainWidget)
    HXAPP_NOT_YET_IMPL(makeStyle)
    HXAPP_NOT_YET_IMPL(showToggleBars)
    HXAPP_NOT_YET_IMPL(initToolBox)
    HXAPP_NOT_YET_IMPL(initActions)
    HXAPP_NOT_YET_IMPL(initMenuBar)
    HXAPP_NOT_YET_IMPL(initToolBar)
    HXAPP_NOT_YET_IMPL(initStatusBar)
    HXAPP_NOT_YET_IMPL(initview)
    HXAPP_NOT_YET_IMPL(getTabWidgetPages)
    HXAPP_NOT_YET_IMPL(getWidgetList)
    HXAPP_NOT_YET_IMPL(toggleToolBar)
    HXAPP_NOT_YET_IMPL(toggleStatusBar)
    HXAPP_NOT_YET_IMPL(statusHelpMsg)
    HXAPP_NOT_YET_IMPL(windowMenuAboutToShow)
    HXAPP_NOT_YET_IMPL(windowMenuActivated)
    HXAPP_NOT_YET_IMPL(existFormInMDI)
    HXAPP_NOT_YET_IMPL(openMasterForm)
    HXAPP_NOT_YET_IMPL(openDefaultForm)
    HXAPP_NOT_YET_IMPL(execDefaultScript)
    HXAPP_NOT_YET_IMPL(windowClose)
    HXAPP_NOT_YET_IMPL(activateModule)
    HXAPP_NOT_YET_IMPL(showDocPage)
    HXAPP_NOT_YET_IMPL(printTextEdit)
    HXAPP_NOT_YET_IMPL(setPrintProgram)
    HXAPP_NOT_YET_IMPL(addSysCode)
    HXAPP_NOT_YET_IMPL(setDatabaseLockDetection)
    HXAPP_NOT_YET_IMPL(checkDatabaseLocks)
    HXAPP_NOT_YET_IMPL(saveGeometryForm)
    HXAPP_NOT_YET_IMPL(geometryForm)
    HXAPP_NOT_YET_IMPL(modMainWidget)
    HXAPP_NOT_YET_IMPL(gsExecutable)
    HXAPP_NOT_YET_IMPL(evalueateProject)
    HXAPP_NOT_YET_IMPL(kzAppIdle)
    HXAPP_NOT_YET_IMPL(startTimerIdle)
    HXAPP_NOT_YET_IMPL(stopTimerIdle)
    HXAPP_NOT_YET_IMPL(singleHXLarge)
    HXAPP_NOT_YET_IMPL(msgBoxWarning)
    HXAPP_NOT_YET_IMPL(checkAndFixTransactionLevel)
    HXAPP_NOT_YET_IMPL(classType)

    // Fields of the predecessor's API.
    QWidget* container_ = nullptr;  // never created
    bool multi_lang_enabled_ = false;
    QString multi_lang_id_;
    QString comma_separator;
    QList<QPointer<QTranslator>> translator_;
    QMap<QString, QWidget*> dict_main_widgets_;
    QVariantList map_geometry_form_;
    QPointer<QWidget> ted_output_;
    QVariant style;  // never set

protected:
    QVariant notYetImpl(const char* name, const QVariantList& args, const QVariant& result = QVariant());

private:
    void reinitContinue();
    void closeConsole();
    QString tr_(const QString& text) const;
    void openUrlFromSetting(const char* key);
    bool needsProject(const char* member) const;

    IProject* project_ = nullptr;
    dgi_schema* dgi_ = nullptr;
    ConsoleFactory console_factory_;
    QPointer<QWidget> main_widget_;
    QDateTime time_user_;
    QLocale locale_system_;
    bool show_debug_ = true;
    bool initializing_ = false;
    bool destroying_ = false;
    bool not_exit_ = false;
    bool form_alone_ = false;
    bool notify_begin_transaction_ = false;
    bool notify_end_transaction_ = false;
    bool notify_roll_back_transaction_ = false;
    QString script_entry_function_;
    QSignalMapper* style_mapper = nullptr;
    QPointer<QDockWidget> console_dock_;
};

#undef HXAPP_NOT_YET_IMPL

// The one application object, created on first use with the object name "kzApp".
HXApplication* kzApp();

}  // namespace corvane
