/*
 * Builds paths below the package's base folder and looks up files of the current project, using
 * one process-wide PackageState. filedir joins its parts to the base and resolves symbolic links,
 * while the project lookups ask the project object and return an empty result when there is none.
 */
#include "core/package.h"

#include <QDir>
#include <QFileInfo>

#include "core/logging.h"

namespace corvane {

namespace {
const Logger& utilsLog() { return Logger::get(QStringLiteral("corvanelib.utils")); }

QString joinPath(QString base, const QStringList& parts) {
    for (const QString& p : parts) {
        // An absolute part discards what came before it: "/a", "b", "/c" gives "/c".
        if (p.startsWith('/')) base = p;
        else if (base.isEmpty() || base.endsWith('/')) base += p;
        else base += '/' + p;
    }
    return base;
}
}  // namespace

PackageState& package() {
    static PackageState s;
    return s;
}

QString realPath(const QString& path) {
    if (path.startsWith(':')) return QDir::cleanPath(path);  // inside the resource tree
    // An empty current stands for the root, so adding '/' and a part gives "/usr" and not "//usr".
    QString current = path.startsWith('/') ? QString() : QDir::currentPath();
    int links = 0;
    QStringList pending = path.split('/', Qt::SkipEmptyParts);
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String(".")) continue;
        // Links before this part are already resolved, so ".." leaves the link's target, not the
        // folder holding the link.
        if (part == QLatin1String("..")) {
            int slash = current.lastIndexOf('/');
            current = slash <= 0 ? QString() : current.left(slash);
            continue;
        }
        const QString next = current + '/' + part;
        QFileInfo fi(next);
        // At most 39 links are followed; later ones are kept as plain parts, which ends a circular
        // chain.
        if (fi.isSymLink() && ++links < 40) {
            QString target = fi.symLinkTarget();
            if (!target.isEmpty()) {
                // resolve the link's target in place of this part
                if (target.startsWith('/')) current.clear();
                pending = target.split('/', Qt::SkipEmptyParts) + pending;
                continue;
            }
        }
        current = next;
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

QString filedir(const QStringList& parts) {
    const PackageState& s = package();
    QString base;
    if (s.base_dir && !s.base_dir->isEmpty()) {
        base = *s.base_dir;
    } else {
        base = s.packageDir;
        // ":/corvanelib" becomes "./corvanelib", which realPath resolves from the current
        // directory.
        if (base.startsWith(':') && s.frozen) base[0] = '.';
    }
    return realPath(joinPath(base, parts));
}

QString _dir(const QStringList& parts) {
    const IProjectFiles* project = package().project;
    if (!project) return QString();
    return joinPath(project->tmpdir(), parts);
}

std::optional<QString> _path(const QString& name, bool report) {
    const IProjectFiles* project = package().project;
    std::optional<QString> path = project ? project->filePath(name) : std::nullopt;
    // A missing project is reported like a missing file.
    if (!path && report) utilsLog().error("Fichero %s no encontrado en el proyecto.", name);
    return path;
}

std::optional<QString> coalesce_path(const QStringList& names) {
    const IProjectFiles* project = package().project;
    for (const QString& name : names) {
        // A null name ends the search without a message; names before it have been tried.
        if (name.isNull()) return std::nullopt;
        if (project)
            if (std::optional<QString> path = project->filePath(name)) return path;
    }
    // The list is passed as one argument, so %s prints it as ['a', 'b'].
    utilsLog().error("Ninguno de los ficheros especificados ha sido encontrado en el proyecto: %s", QVariant(names));
    return std::nullopt;
}

bool imFrozen() { return package().frozen; }

}  // namespace corvane
