/*
 * Gives display interfaces their default answers and keeps the process-wide table of widget
 * classes. The defaults for start, forms and queue do nothing or return null, false or an invalid
 * value, so callers can ask without knowing the kind of interface. registerObject fills the table
 * by module and object name; resolveObject and resolveBinding search it in the order that
 * nameModules gives.
 */
#include "dgi/dgi_schema.h"

#include "core/hxsettings.h"
#include "core/package.h"

#include <QHash>
#include <cstdio>

namespace corvane {

namespace {

struct DgiObject {
    const QMetaObject* meta = nullptr;
    QString binding;
};
using ObjectTable = QHash<QString, DgiObject>;

// The table is built on first use, so registration does not depend on the order in which static
// objects are initialised.
QHash<QString, ObjectTable>& moduleNames() {
    static QHash<QString, ObjectTable> names;
    return names;
}

// Off Android the platform extras never load; this build targets Linux only.
bool androidExtrasLoad() { return false; }

}  // namespace

dgi_schema::dgi_schema() {
    // These values hold until a derived constructor runs, which comes after this one and may set
    // them again.
    _desktopEnabled = true;
    setUseMLDefault(true);
    setLocalDesktop(true);
    _name = QStringLiteral("dgi_shema");
    _alias = QStringLiteral("Default Schema");
    // Constructors of derived interfaces run later; the base reference loader is
    // the one this call reaches, as no interface needs its own.
    dgi_schema::loadReferences();
    _mobile = androidExtrasLoad();
    // The setting can only switch mobile mode on; a false value does not undo what the platform
    // check found.
    if (HXSettings().boolValue(QStringLiteral("rucomportamiento/mobileMode"), false)) _mobile = true;
    _deployed = packagedBuildMark();
}

dgi_schema::~dgi_schema() = default;

QSize dgi_schema::iconSize() const { return mobilePlatform() ? QSize(60, 60) : QSize(22, 22); }

void dgi_schema::setParameter(const QString&) {}

QVariant dgi_schema::alternativeMain(const QVariantMap&) { return QVariant(); }

void dgi_schema::extraProjectInit() {}

void dgi_schema::loadReferences() {}

HXMainFormModule* dgi_schema::mainForm() { return nullptr; }

QString dgi_schema::initBanner(const QString& alias) {
    const QString rule(45, QLatin1Char('='));
    // arg with two texts replaces both in one pass, so a "%1" inside the alias would not be
    // expanded.
    return QStringLiteral("\n%1\n                 %2 MODE               \n%1\n\n\n").arg(rule, alias);
}

void dgi_schema::showInitBanner() const {
    std::fputs(initBanner(alias()).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::optional<int> dgi_schema::exec_() { return std::nullopt; }

bool dgi_schema::loadUI(const QString&, QWidget*) { return false; }

bool dgi_schema::showWidget(QWidget*) { return false; }

DgiRemoteQueue* dgi_schema::_par() { return nullptr; }

QString dgi_schema::moduleName() const { return QStringLiteral("dgi_schema"); }

QStringList dgi_schema::nameModules() const { return {moduleName()}; }

// The first module that has the name decides, even when its meta is null; later modules are then
// not searched. An interface listing "dgi_jsonrpc" and "dgi_qt" thus gets its own entry before the
// desktop's.
const QMetaObject* dgi_schema::resolveObject(const QString& objectName) const {
    const auto& names = moduleNames();
    for (const QString& m : nameModules()) {
        auto module = names.constFind(m);
        if (module != names.constEnd() && module->contains(objectName)) return module->value(objectName).meta;
    }
    return nullptr;
}

QString dgi_schema::resolveBinding(const QString& objectName) const {
    const auto& names = moduleNames();
    for (const QString& m : nameModules()) {
        auto module = names.constFind(m);
        if (module != names.constEnd() && module->contains(objectName)) return module->value(objectName).binding;
    }
    return QString();
}

void dgi_schema::registerObject(const QString& module, const QString& objectName, const QMetaObject* meta,
                                const QString& binding) {
    moduleNames()[module].insert(objectName, DgiObject{meta, binding});
}

// The cast is not checked at run time: package().dgi must hold a dgi_schema or null.
dgi_schema* loadedDgi() { return static_cast<dgi_schema*>(package().dgi); }

QSize loadedIconSize() {
    const dgi_schema* dgi = loadedDgi();
    return dgi ? dgi->iconSize() : QSize(22, 22);
}

}  // namespace corvane
