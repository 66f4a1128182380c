/*
 * Carries out the scripts' system operations by passing them to the project's connection, the
 * application object, the project and the settings. Database calls fetch the connection through
 * conn() each time instead of storing it, and give false or an empty text when there is none. The
 * transaction calls share one level holder per SysType object, so a begin must come before its
 * commit or rollback on that same object. Calls that go through kzApp() need the application
 * object to exist.
 */
#include "script/systype.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "script/qsafile.h"
#include "script/scriptruntime.h"
#include "core/package.h"
#include "cursor/hxutil.h"
#include "sql/xjconnection.h"
#include "sql/xjtransactioncursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextCodec>
#include <stdexcept>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("XJControlsFactory")); }

// One source shared by all SysType objects. As a function-local static it is built on first use,
// so it can be set at any point of start-up.
SysType::ConnectionSource& source() {
    static SysType::ConnectionSource s;
    return s;
}

IProject* project() { return kzApp()->project(); }

}  // namespace

// Stands in for a record cursor where the connection's transaction calls require one. It has no
// records and no pending edits, so select and emitAutoCommit do nothing; what matters is the list
// of open levels, which is handed out by reference for others to change.
class SysType::LevelHolder : public XJTransactionCursor {
public:
    QList<int>& transactionsOpened() override { return opened_; }
    int modeAccess() const override { return mode_; }
    void setModeAccess(int mode) override { mode_ = mode; }
    bool askForCancelChanges() const override { return false; }
    bool isModifiedBuffer() const override { return false; }
    void select() override {}
    void emitAutoCommit() override {}

private:
    QList<int> opened_;
    int mode_ = Browse;
};

SysType::SysType(QObject* parent) : QObject(parent), levels_(std::make_unique<LevelHolder>()) {}

// Defined here because unique_ptr needs the complete LevelHolder to delete it, and the header only
// declares that class.
SysType::~SysType() = default;

void SysType::setConnectionSource(ConnectionSource s) { source() = std::move(s); }

XJConnection* SysType::conn(const QString& connName) const {
    // An installed source has the last word: if it returns null, the application's connection is
    // not tried.
    XJConnection* c = source() ? source()() : kzApp()->db();
    if (!c) return nullptr;
    // An empty name and "default" both mean the base connection; other names are resolved by its
    // useConn.
    return connName.isEmpty() || connName == QLatin1String("default") ? c : c->useConn(connName);
}

QString SysType::nameUser() const {
    XJConnection* c = conn();
    return c ? c->user() : QString();
}

bool SysType::isLoadedModule(const QString& modulename) const {
    IProject* p = project();
    return p && p->listAllIdModules().contains(modulename);
}

QString SysType::translate(const QString& first, const QString& second) const {
    HXUtil util;
    // The test is for null, not empty: an explicit empty second text is still translated, with the
    // first as its context.
    if (second.isNull()) return util.translate(QStringLiteral("scripts"), first);
    return util.translate(first, second);
}

QString SysType::osName() const { return HXUtil::getOS(); }

QString SysType::nameBD() const {
    XJConnection* c = conn();
    return c ? c->DBName() : QString();
}

QString SysType::toUnicode(const QString& val, const QString& format) {
    // Repairs UTF-8 text that was read in the wrong encoding: "Ã±" in iso-8859-15 is the bytes C3
    // B1, which decode as "ñ". fromUnicode goes the other way.
    return QString::fromUtf8(script::codecNamed(format)->fromUnicode(val));
}

QString SysType::fromUnicode(const QString& val, const QString& format) {
    return script::codecNamed(format)->toUnicode(val.toUtf8());
}

void SysType::Mr_Proper() {
    if (XJConnection* c = conn()) c->Mr_Proper();
}

QString SysType::installPrefix() const { return filedir(QStringLiteral("..")); }

void SysType::installACL(const QString& idacl) {
    // No access-control object is installed in this build.
    log().debug(QStringLiteral("installACL %s: sin control de acceso"), idacl);
}

QString SysType::version() const {
    IProject* p = project();
    return p ? p->version() : QString();
}

// Pending events are handled before this returns, so slots and timers can run in the middle of the
// calling script.
void SysType::processEvents() { QCoreApplication::processEvents(); }

bool SysType::write(const QString& encode_, const QString& dir_, const QString& contenido) {
    // The argument order differs: the encoding comes first here and last in writePath. All three
    // are QStrings, so the compiler would not notice a swap.
    return QsaFile::writePath(dir_, contenido, encode_);
}

void SysType::cleanupMetaData(const QString& connName) {
    XJConnection* c = conn(connName);
    QObject* manager = c ? c->manager() : nullptr;
    // The method is called by name, so a manager without an invokable cleanupMetaData still
    // compiles; invokeMethod then returns false and only a debug line is logged. A missing
    // connection or manager ends the same way.
    if (!manager || !QMetaObject::invokeMethod(manager, "cleanupMetaData"))
        log().debug(QStringLiteral("cleanupMetaData: el gestor de %s no limpia sus definiciones"), connName);
}

void SysType::updateAreas() {
    // Also called by name, with an empty list as its argument; an application object lacking the
    // method leaves just the debug line.
    if (!QMetaObject::invokeMethod(kzApp(), "updateAreas", Q_ARG(QVariantList, QVariantList())))
        log().debug(QStringLiteral("updateAreas: la ventana principal no reconstruye sus áreas"));
}

bool SysType::isDebuggerMode() const {
    return HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"), false);
}

void SysType::reinit() { kzApp()->reinit(); }

void SysType::setCaptionMainWidget(const QString& t) { kzApp()->setCaptionMainWidget(t); }

QString SysType::nameDriver(const QString& connName) const {
    XJConnection* c = conn(connName);
    return c ? c->driverName() : QString();
}

bool SysType::addDatabase(const QString& connName) {
    XJConnection* c = conn(connName);
    return c && c->isOpen();
}

bool SysType::removeDatabase(const QString& connName) {
    // The removal is asked of the base connection, with an empty name read as "default". Other
    // names must be listed in connAux(), otherwise the answer is false and nothing is removed.
    XJConnection* c = conn();
    if (!c) return false;
    const QString name = connName.isEmpty() ? QStringLiteral("default") : connName;
    if (name != QLatin1String("default") && !c->connAux().contains(name)) return false;
    c->removeConn(name);
    return true;
}

bool SysType::transactionBegin() {
    XJConnection* c = conn();
    // The same holder goes to begin, commit and rollback, so the connection finds the levels it
    // opened for it.
    return c && c->doTransaction(levels_.get());
}

bool SysType::transactionCommit() {
    XJConnection* c = conn();
    // With an empty level list the connection is not called at all, so a commit without an open
    // level is simply false.
    return c && !levels_->transactionsOpened().isEmpty() && c->doCommit(levels_.get());
}

bool SysType::transactionRollback() {
    XJConnection* c = conn();
    return c && !levels_->transactionsOpened().isEmpty() && c->doRollback(levels_.get());
}

// Changes the environment of the whole process, with name and value converted to the local 8-bit
// encoding; getenv converts back the same way.
void System_class::setenv(const QString& name, const QString& val) { qputenv(name.toLocal8Bit().constData(), val.toLocal8Bit()); }

QString System_class::getenv(const QString& name) const {
    return QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData()));
}

}  // namespace corvane
