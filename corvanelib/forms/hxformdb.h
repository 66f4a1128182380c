// HXFormDB: the master form of an action, a dialog holding the action script's
// form object (with the form description built into it), a button bar and a
// cursor on the action's table. Base of the record and search forms.
//
// Contract:
// - Construction loads the action's script into the form (XMLAction::load_script
//   sets `script`, `widget` and `iface`); `setup(load)` runs after the object
//   (and its Python wrapper) exists, so subclasses get their own steps.
// - `show`, `exec_` and `close` are the entry points; the event-level steps (size
//   restore, first-show timers, geometry save, signals, script release) live in
//   showEvent/closeEvent, so a caller holding a plain QWidget still gets them.
// - Every delayed call has the form as context: a form deleted before its timer
//   fires is never called. Deletion is deferred (deleteLater) past the close.
// - Script hooks are optional; their errors are printed and never cross here.
#pragma once

#include "core/pyinterp.h"
#include "cursor/hxsqlcursor.h"
#include "metadata/hxaction.h"

#include <QDialog>
#include <QPointer>
#include <QSize>

class QFrame;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class HXFormDB : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QWidget* widget READ widget)
    // The data-aware widgets find the form's cursor through this property.
    Q_PROPERTY(QObject* cursor READ cursorObject)
public:
    HXFormDB(QWidget* parent, const HXActionPtr& action);
    ~HXFormDB() override;
    // Construction steps that need the wrapper: script load, then with load true
    // `load` and `initForm`.
    virtual void setup(bool load);

    void load();
    bool loaded() const { return _loaded; }
    virtual void initForm();
    bool initScript();
    void callInitScript();

    virtual void setCursor(HXSqlCursor* cursor);
    HXSqlCursor* cursor() const { return cursor_; }
    QObject* cursorObject() const;
    virtual void setMainWidget(QWidget* w = nullptr);
    QWidget* mainWidget() const { return mainWidget_; }
    void setIdMDI(const QString& id) { idMDI_ = id; }
    QString idMDI() const { return idMDI_; }
    HXActionPtr action() const { return _action; }
    QString actionName() const { return actionName_; }
    virtual QString formName() const { return QStringLiteral("form") + idMDI_; }
    QString name() const { return formName(); }
    virtual QString geoName() const { return formName(); }
    virtual QString formClassName() const { return QStringLiteral("FormDB"); }
    virtual void setCaptionWidget(const QString& text);
    bool accepted() const { return accepted_; }
    virtual bool exec_();
    // The entry point of show (Qt's show is not virtual): the class's own steps.
    void show() { showForm(); }
    virtual void showForm();
    bool close();
    void showForDocument();
    void initMainWidget(QWidget* w = nullptr);
    bool child(const QString& name);
    bool debugScript();
    QPixmap snapShot();
    void saveSnapShot(const QString& path);
    void exportToXml(bool flag);

    // The script side, held for the form (set by load_script).
    QWidget* widget() const { return widget_; }
    void setWidget(QWidget* w) { widget_ = w; }
    PyObject* scriptModule() const { return script_.get(); }
    void setScriptModule(PyObject* m);
    PyObject* iface() const { return iface_.get(); }
    void setIface(PyObject* i);
    void bindIface();
    void unbindIface();
    bool isIfaceBind() const;
    // The text form of the interface object, or null.
    QString script() const;

    QToolButton* pushButtonCancel = nullptr;
    QFrame* bottomToolbar = nullptr;
    bool showed = false;

public slots:
    virtual void accept() override {}
    virtual void reject() override {}

signals:
    void closed();
    void formReady();
    void formClosed();
    void oldFormObjDestroyed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    virtual void loadControls();
    // A tool button of the bar (no focus, fixed size, text as tooltip and help).
    QToolButton* barButton(const QString& objectName, const QString& icon, const QString& shortcut,
                           const QString& text);
    void buildBar(int minHeight = -1, int maxHeight = -1);
    // The base setup without the given cursor, application-modal, then the cursor
    // taken back (context).
    void setupModal();
    // Names the form by formName and applies the project's access rules to it.
    void applyAccessRules();
    // The master form's close steps (geometry, signals, script release).
    void closeSteps(QCloseEvent* e);
    void saveGeometry();
    void emitNotification(bool ready);
    // The interface's hook of that name, when defined; an error is printed and
    // swallowed unless *raised is given. Null when absent or failed.
    PyRef callHook(const char* name, bool* present = nullptr, bool swallow = true);
    bool hasHook(const char* name) const;
    QObject* contextObject() const;

    QPointer<HXSqlCursor> cursor_;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> mainWidget_;
    QString idMDI_;
    QPointer<QObject> oldCursorCtxt;
    bool isClosing_ = false;
    QPointer<QWidget> initFocusWidget_;
    PyRef oldFormObj;
    bool accepted_ = false;
    QString actionName_;
    QSize iconSize_;
    HXActionPtr _action;
    QString _uiName;
    QString scriptName_;
    QPointer<QWidget> widget_;
    PyRef script_, iface_;
    bool _loaded = false;
};

// Icon of the shared icon folder.
QIcon formIcon(const QString& name);

// Installs the master and record form factories of the live actions.
void registerForms();

}  // namespace corvane
