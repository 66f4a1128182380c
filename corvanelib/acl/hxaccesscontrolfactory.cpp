/*
 * Pairs objects with access rules in two steps: type() finds the kind of an object, and create()
 * turns a kind name into a new, still empty rule.
 */
#include "acl/hxaccesscontrolfactory.h"

#include "core/utils.h"
#include "metadata/hxtablemetadata.h"

#include <QMainWindow>

namespace corvane {

std::unique_ptr<HXAccessControl> HXAccessControlFactory::create(const QString& type) {
    if (type == QLatin1String("mainwindow")) return std::make_unique<HXAccessControlMainWindow>();
    if (type == QLatin1String("form")) return std::make_unique<HXAccessControlForm>();
    if (type == QLatin1String("table")) return std::make_unique<HXAccessControlTable>();
    // An unknown kind is not reported, so callers must test for null; the lists skip such entries.
    return nullptr;
}

QString HXAccessControlFactory::type(const QObject* object) {
    if (!object) return QString();
    if (qobject_cast<const QMainWindow*>(object)) return QStringLiteral("mainwindow");
    if (qobject_cast<const HXTableMetaData*>(object)) return QStringLiteral("table");
    if (derivesFrom(object, "HXFormDB")) return QStringLiteral("form");
    return QString();
}

}  // namespace corvane
