#include "acl/hxaccesscontrolfactory.h"

#include "metadata/hxtablemetadata.h"

#include <QMainWindow>

namespace corvane {

namespace {

// True when the class or one of its bases is named name (in any namespace).
bool derivesFrom(const QObject* object, const char* name) {
    const QByteArray wanted(name);
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const QByteArray cls(m->className());
        if (cls == wanted || cls.endsWith("::" + wanted)) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<HXAccessControl> HXAccessControlFactory::create(const QString& type) {
    if (type == QLatin1String("mainwindow")) return std::make_unique<HXAccessControlMainWindow>();
    if (type == QLatin1String("form")) return std::make_unique<HXAccessControlForm>();
    if (type == QLatin1String("table")) return std::make_unique<HXAccessControlTable>();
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
