/*
 * Carries a dialog from construction to deferred deletion around the Python objects of its
 * action's script. setup runs once the object exists and has the script fill widget_, iface_ and
 * script_; load then puts that widget in the layout and builds the form description into it, and
 * initForm adds access rules, button bar, cursor and title. The first show event queues the
 * script's init hook, and closing saves the size, hands the cursor's context back and drops the
 * script references. _loaded guards this path: it is set by load, cleared by the close steps, and
 * without it neither the show steps nor the init hook run.
 */
#include "forms/hxformdb.h"

#include "acl/hxaccesscontrollists.h"
#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/utils.h"
#include "cursor/hxsqlcursor.h"
#include "dgi/dgi_schema.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "sql/xjconnection.h"
#include "metadata/hxtablemetadata.h"
#include "project/xmlaction.h"
#include "script/pycall.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("HXFormDB")); }

void printOut(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void notYet(const char* name) { log().warning("Not yet impl.: HXFormDB.%s", QString::fromLatin1(name)); }

// Gives a null reference for a null object, for None and for a missing attribute, with no Python
// error left pending. The caller must already hold the interpreter lock.
PyRef pyAttr(PyObject* o, const char* name) {
    if (!o || o == Py_None) return PyRef();
    PyRef r = PyRef::steal(PyObject_GetAttrString(o, name));
    if (!r) PyErr_Clear();
    return r;
}

}  // namespace

QIcon formIcon(const QString& name) { return QIcon(QStringLiteral(":/share/icons/") + name); }

// Only reads names from the action; the script is not loaded here because setup relies on virtual
// methods, which inside this constructor would still resolve to the base class.
HXFormDB::HXFormDB(QWidget* parent, const HXActionPtr& action)
    : QDialog(parent ? parent : kzApp()->mainWidget()), _action(action) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(1);
    layout_->setSizeConstraint(QLayout::SetMinAndMaxSize);
    if (_action) {
        _uiName = _action->form();
        idMDI_ = _action->name();
    }
    if (dgi_schema* d = kzApp()->dgi()) iconSize_ = d->iconSize();
    // A default QSize is invalid, so this covers both a missing interface object and one that
    // reports no usable icon size.
    if (!iconSize_.isValid()) iconSize_ = QSize(22, 22);
}

QObject* HXFormDB::cursorObject() const { return cursor_; }

HXFormDB::~HXFormDB() {
    // Once the interpreter is finalized a reference count must not be touched, so the pointers are
    // given up without being decremented.
    if (!Py_IsInitialized()) {
        (void)script_.release();
        (void)iface_.release();
        (void)oldFormObj.release();
        return;
    }
    script::GilLock lock;
    // Emptied by hand because members are destroyed after this body ends, when the lock has
    // already been released.
    script_ = PyRef();
    iface_ = PyRef();
    oldFormObj = PyRef();
}

void HXFormDB::setup(bool doLoad) {
    // The class name picks the prefix and the script: an action "orders" gives actionName_
    // "formorders" on a master form and "formRecordorders" on a record form.
    const bool record = formClassName() == QLatin1String("FormRecordDB");
    const QString an = _action ? _action->name() : QString();
    actionName_ = (record ? QStringLiteral("formRecord") : QStringLiteral("form")) + an;
    if (_action) scriptName_ = record ? _action->scriptFormRecord() : _action->scriptForm();
    // A record form whose action names no record script falls back to the master script when the
    // action has a table; an action without a table uses its own name as script name.
    if (scriptName_.isEmpty() && _action) scriptName_ = !_action->table().isEmpty() ? _action->scriptForm() : an;
    if (Project* p = Project::instance()) {
        if (XMLActionPtr live = p->actions.value(an)) {
            script::GilLock lock;
            // The script receives this form's Python wrapper. It has to run before load, which
            // places the widget the script has set.
            PyRef self = script::wrap(this);
            QString raised;
            if (!live->load_script(scriptName_, self.get(), &raised) && !raised.isEmpty())
                log().warning("%s", raised);
        }
    }
    if (doLoad) {
        load();
        initForm();
    }
}

void HXFormDB::setScriptModule(PyObject* m) {
    script::GilLock lock;
    script_ = (m && m != Py_None) ? PyRef::borrow(m) : PyRef();
}

void HXFormDB::setIface(PyObject* i) {
    script::GilLock lock;
    iface_ = (i && i != Py_None) ? PyRef::borrow(i) : PyRef();
}

// Does nothing when already loaded. Index 0 keeps the widget above the button bar whichever of the
// two entered the layout first.
void HXFormDB::load() {
    if (_loaded) return;
    if (widget_) {
        layout_->insertWidget(0, widget_);
        layout_->setSpacing(1);
        layout_->setContentsMargins(1, 1, 1, 1);
        layout_->setSizeConstraint(QLayout::SetMinAndMaxSize);
    }
    if (!_uiName.isEmpty()) {
        if (Project* p = Project::instance()) {
            auto* mm = p->conn ? qobject_cast<HXManagerModules*>(p->conn->managerModules()) : nullptr;
            QString error;
            // The description is built only when the project connection has a module manager and
            // the script supplied a widget. An error is logged and the form still counts as
            // loaded, so it can be shown without its contents.
            if (mm && widget_) mm->createUI(_uiName, nullptr, this, QString(), &error);
            if (!error.isEmpty()) log().warning("%s", error);
        }
    }
    _loaded = true;
}

// Needs buildBar to have run, since the button becomes a child of the current bar and is added to
// its layout.
QToolButton* HXFormDB::barButton(const QString& objectName, const QString& icon, const QString& shortcut,
                                 const QString& text) {
    auto* b = new QToolButton(bottomToolbar);
    b->setObjectName(objectName);
    b->setFixedSize(iconSize_);
    QSizePolicy sp(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    b->setSizePolicy(sp);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(formIcon(icon));
    b->setIconSize(iconSize_);
    b->setToolTip(text);
    b->setWhatsThis(text);
    b->setText(text);  // before the shortcut: setText sets the text's mnemonic as shortcut
    if (!shortcut.isEmpty()) b->setShortcut(QKeySequence(shortcut));
    bottomToolbar->layout()->addWidget(b);
    return b;
}

// A negative minHeight makes the bar at least one icon in size; otherwise both heights apply. The
// stretch goes in first, which pushes later buttons to the right. bottomToolbar is overwritten, so
// a caller replacing a bar must keep the old pointer itself.
void HXFormDB::buildBar(int minHeight, int maxHeight) {
    bottomToolbar = new QFrame(this);
    bottomToolbar->setObjectName(QStringLiteral("bottomToolbar"));
    if (minHeight < 0) {
        bottomToolbar->setMinimumSize(iconSize_);
    } else {
        bottomToolbar->setMinimumHeight(minHeight);
        bottomToolbar->setMaximumHeight(maxHeight);
    }
    auto* hl = new QHBoxLayout(bottomToolbar);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    hl->addStretch();
    bottomToolbar->setFocusPolicy(Qt::NoFocus);
    layout_->addWidget(bottomToolbar);
}

void HXFormDB::loadControls() {
    buildBar();
    if (HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"))) {
        QToolButton* e = barButton(QStringLiteral("pushButtonExport"), QStringLiteral("gtk-properties.png"),
                                   QStringLiteral("F3"), QStringLiteral("Exportar a XML(F3)"));
        connect(e, &QToolButton::clicked, this, [this] { exportToXml(false); });
        static_cast<QHBoxLayout*>(bottomToolbar->layout())->addSpacing(20);
    }
    if (!pushButtonCancel) {
        pushButtonCancel = barButton(QStringLiteral("pushButtonCancel"), QStringLiteral("gtk-stop.png"),
                                     QStringLiteral("Esc"), QStringLiteral("Cerrar formulario (Esc)"));
        connect(pushButtonCancel, &QToolButton::clicked, this, [this] { close(); });
    }
    setFocusPolicy(Qt::NoFocus);
}

// The cursor stored by the derived constructor is set aside while the script loads, then passed
// through setCursor, which can now find a widget or interface to use as context. The guarded
// pointer covers a cursor destroyed in between. The qualified setup call avoids dispatching back
// to the derived setup, which would recurse without end.
void HXFormDB::setupModal() {
    QPointer<HXSqlCursor> given = cursor_;
    cursor_ = nullptr;
    HXFormDB::setup(false);
    setWindowModality(Qt::ApplicationModal);
    if (given) setCursor(given);
}

void HXFormDB::applyAccessRules() {
    setObjectName(formName());  // the name the access rules match
    Project* p = Project::instance();
    if (auto* lists = p ? qobject_cast<HXAccessControlLists*>(p->acl()) : nullptr) lists->process(this);
}

void HXFormDB::initForm() {
    applyAccessRules();
    loadControls();
    if (_action && !_action->table().isEmpty()) {
        // A cursor already given is kept only if its action works on the same table as this form's
        // action; otherwise a new one is opened on the action's table.
        if (!cursor_ || !cursor_->action() || cursor_->action()->table() != _action->table()) {
            auto* c = new HXSqlCursor(_action->table(), true, static_cast<XJConnection*>(nullptr), nullptr, nullptr,
                                      this);
            setCursor(c);
        }
        bool present = false;
        // The hook may return a main filter as text. A missing hook, None or an empty string
        // leaves the cursor's filter untouched.
        PyRef r = callHook("preloadMainFilter", &present);
        if (present && r && r.get() != Py_None) {
            const QString f = script::toVariant(r.get()).toString();
            if (!f.isEmpty() && cursor_) cursor_->setMainFilter(f, false);
        }
    }
    if (_action && !_action->description().isEmpty()) setWhatsThis(_action->description());
    // The title is the action's caption, else the table's alias, else a fixed text saying there is
    // no metadata.
    QString caption = _action ? _action->caption() : QString();
    if (caption.isEmpty() && cursor_ && cursor_->metadata()) caption = cursor_->metadata()->alias();
    if (caption.isEmpty()) caption = QStringLiteral("No hay metadatos");
    setWindowTitle(caption);
}

bool HXFormDB::hasHook(const char* name) const {
    if (!iface_ || !Py_IsInitialized()) return false;
    script::GilLock lock;
    const int r = PyObject_HasAttrString(iface_.get(), name);
    PyErr_Clear();
    return r == 1;
}

// A missing hook and one that raised both return null; only *present tells them apart, and
// validateForm on the record form depends on that. With swallow true an error is dropped without
// being printed, so the init and validateForm calls pass false.
PyRef HXFormDB::callHook(const char* name, bool* present, bool swallow) {
    if (present) *present = false;
    if (!hasHook(name)) return PyRef();
    if (present) *present = true;
    script::GilLock lock;
    PyRef fn = pyAttr(iface_.get(), name);
    script::PyError err;
    PyRef r = fn ? script::call(fn.get(), {}, &err) : PyRef();
    if (!r && err.isSet()) {
        // Done before swallow is looked at, so an exit request raised in a hook is handled even
        // when its errors are not printed.
        script::endOnExitRequest(err);
        if (!swallow) script::printError(err);
    }
    return r;
}

// The interface object is preferred when it wraps a QObject; a plain Python object falls through
// to the form widget.
QObject* HXFormDB::contextObject() const {
    if (iface_) {
        script::GilLock lock;
        if (QObject* o = script::unwrap(iface_.get())) return o;
    }
    return widget_;
}

// The outgoing cursor gets back the context it had before this form took it. A null argument does
// only that: cursor_ keeps pointing at the old cursor. Setting the same cursor again skips the
// restore.
void HXFormDB::setCursor(HXSqlCursor* c) {
    if (c != cursor_ && cursor_ && oldCursorCtxt) cursor_->setContext(oldCursorCtxt);
    if (!c) return;
    cursor_ = c;  // a guarded pointer: the form forgets a cursor that is destroyed
    // Before the script has supplied a widget or interface there is no context to give, so the
    // cursor keeps its own.
    if (iface_ || widget_) {
        oldCursorCtxt = c->context();
        if (QObject* ctx = contextObject()) c->setContext(ctx);
    }
}

void HXFormDB::setMainWidget(QWidget*) { mainWidget_ = this; }

void HXFormDB::setCaptionWidget(const QString& text) {
    if (!text.isEmpty()) setWindowTitle(text);
}

// Does not block: it shows the form and returns true at once, without waiting for a result.
bool HXFormDB::exec_() {
    show();
    return true;
}

void HXFormDB::showForm() {
    // Remembered on the first show only, so later calls and the record form's continue step return
    // focus to the same widget.
    if (!initFocusWidget_) initFocusWidget_ = QApplication::focusWidget();
    if (initFocusWidget_) initFocusWidget_->setFocus();
    // Must stay qualified: this class's own show calls showForm, so an unqualified call would
    // recurse.
    QDialog::show();
}

void HXFormDB::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Pending events may close the form here. The close steps clear _loaded, so the check below
    // then stops the script from being started.
    QCoreApplication::processEvents();
    if (!_loaded) return;
    if (!showed) {
        showed = true;
        callInitScript();
        bindIface();
    }
    const QVariant geo = loadGeometryForm(geoName());
    if (geo.isValid()) {
        const QSize s = geo.toSize();
        // Closed minimised (1) or maximised (9999): never a 1- or 9999-pixel window.
        if (s.width() == 9999)
            QTimer::singleShot(0, this, [this] { showMaximized(); });
        else if (s.width() > 1 && s.height() > 1)
            resize(s);
    }
}

// Returns true when the init hook has been queued, not when it has run. The record form calls this
// again for each new record, so the widget's script connections are cleared first; otherwise init
// would connect its handlers a second time.
bool HXFormDB::initScript() {
    if (!_loaded || !Py_IsInitialized()) return false;
    script::GilLock lock;
    if (!iface_ && widget_) iface_ = script::wrap(widget_);
    if (widget_) {
        PyRef w = script::wrap(widget_);
        PyRef r = PyRef::steal(PyObject_CallMethod(w.get(), "clear_connections", nullptr));
        if (!r) PyErr_Clear();
    }
    if (!hasHook("init")) return false;
    QTimer::singleShot(0, this, [this] { callHook("init", nullptr, false); });
    return true;
}

void HXFormDB::callInitScript() {
    if (!initScript()) return;
    // Queued after the timer that runs init, so listeners hear of the form once init has been
    // called. Without an init hook no ready notification is sent.
    if (!isClosing_) QTimer::singleShot(0, this, [this] { emitNotification(true); });
}

// Tells the script module hxtesttest first, if the project lists it, passing the event name and
// actionName_, and then emits the matching Qt signal.
void HXFormDB::emitNotification(bool ready) {
    IProject* p = kzApp()->project();
    if (p && p->listAllIdModules().contains(QStringLiteral("hxtesttest")))
        kzApp()->call(QStringLiteral("hxtesttest.iface.recibeEvento"),
                      {ready ? QStringLiteral("formReady") : QStringLiteral("formClosed"), actionName_});
    if (ready)
        emit formReady();
    else
        emit formClosed();
}

// The flag makes a nested call, for instance from a handler of closed, return at once. The result
// is true even if the close event was ignored and the form stays open.
bool HXFormDB::close() {
    if (isClosing_) return true;
    isClosing_ = true;
    QDialog::close();
    dgi_schema* d = kzApp()->dgi();
    // Members are still usable after the close because deletion is only scheduled. Without a local
    // desktop the remote side is told by name, "FormDB_close" for a master form.
    if (d && !d->localDesktop()) {
        if (DgiRemoteQueue* q = d->_par()) q->addQueque(formClassName() + QStringLiteral("_close"), QVariant());
    }
    isClosing_ = false;
    return true;
}

// The width doubles as a state marker that showEvent decodes: a maximised window 1040 high is
// stored as 9999 x 1040, a minimised one with width 1.
void HXFormDB::saveGeometry() {
    int w = width();
    if (isMinimized())
        w = 1;
    else if (isMaximized())
        w = 9999;
    saveGeometryForm(geoName(), QSize(w, height()));
}

void HXFormDB::closeEvent(QCloseEvent* e) { closeSteps(e); }

// The order matters: the size is saved while the window state still holds, and the cursor's
// context is restored before the interface and widget that may serve as context are dropped.
void HXFormDB::closeSteps(QCloseEvent* e) {
    saveGeometry();
    setCursor(nullptr);
    emit closed();
    emitNotification(false);
    QWidget::closeEvent(e);  // not QDialog's, which rejects a visible dialog
    deleteLater();
    // Cleared before events are processed, so a show event or an initScript call arriving from
    // there no longer starts the script.
    _loaded = false;
    QCoreApplication::processEvents();
    if (!Py_IsInitialized()) return;
    script::GilLock lock;
    // The module's "form" attribute is set to None so the script module no longer refers to a form
    // about to be deleted.
    if (script_ && PyObject_HasAttrString(script_.get(), "form") == 1) {
        if (PyObject_SetAttrString(script_.get(), "form", Py_None) < 0) PyErr_Clear();
    }
    PyErr_Clear();
    iface_ = PyRef();
    if (widget_) {
        PyRef w = script::wrap(widget_);
        PyRef r = PyRef::steal(PyObject_CallMethod(w.get(), "close", nullptr));
        if (!r) {
            const script::PyError err = script::takeError();
            log().error("El HXFormDB %s no se cerró correctamente:\n%s", formName(), err.traceback);
        }
    }
    widget_ = nullptr;
    script_ = PyRef();
}

void HXFormDB::focusInEvent(QFocusEvent* e) {
    QDialog::focusInEvent(e);
    if (!isIfaceBind()) bindIface();
}

// Remembers the current interface object in oldFormObj, which is what unbindIface puts back if
// iface_ has been replaced since.
void HXFormDB::bindIface() {
    if (!Py_IsInitialized()) return;
    script::GilLock lock;
    oldFormObj = iface_;
}

void HXFormDB::unbindIface() {
    if (!Py_IsInitialized()) return;
    script::GilLock lock;
    if (iface_) iface_ = oldFormObj;
}

bool HXFormDB::isIfaceBind() const { return static_cast<bool>(iface_); }

QString HXFormDB::script() const {
    if (!iface_ || !Py_IsInitialized()) return QString();
    script::GilLock lock;
    PyRef s = PyRef::steal(PyObject_Str(iface_.get()));
    if (!s) {
        PyErr_Clear();
        return QString();
    }
    return qtext(s.get());
}

void HXFormDB::showForDocument() {
    // Set before showing so that showEvent skips the init hook and the interface binding.
    showed = true;
    if (mainWidget_) {
        mainWidget_->show();
        resize(mainWidget_->size());
    }
    QDialog::show();
}

void HXFormDB::initMainWidget(QWidget*) {
    if (!showed) show();
}

bool HXFormDB::child(const QString&) {
    notYet("child");
    return false;
}

bool HXFormDB::debugScript() {
    notYet("debugScript");
    return true;
}

QPixmap HXFormDB::snapShot() { return grab(); }

void HXFormDB::saveSnapShot(const QString& path) {
    // Opened before the form is rendered, so an unwritable path ends with a message on standard
    // output and no grab.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        printOut(QStringLiteral("HXFormDB : Error I/O al intentar escribir el fichero ") + path);
        return;
    }
    snapShot().save(&f, "PNG");
}

// Prints the form's XML to standard output. A failure of the conversion or of the later toString
// call ends up in the same err, so one check prints either.
void HXFormDB::exportToXml(bool) {
    script::PyError err;
    PyRef r = script::callDotted(QStringLiteral("corvanelib.qsa.KZS.toXml"),
                                 {QVariant::fromValue(static_cast<QObject*>(this)), true, true}, &err);
    if (r) {
        script::GilLock lock;
        PyRef s = PyRef::steal(PyObject_CallMethod(r.get(), "toString", "i", 2));
        if (s) printOut(qtext(s.get()));
        else err = script::takeError();
    }
    if (err.isSet()) script::printError(err);
    notYet("exportToXml");
}

}  // namespace corvane
