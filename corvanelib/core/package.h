// Process-wide state of the class library and the paths built from it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// What the path helpers need from the project; the project implements it.
class IProjectFiles {
public:
    virtual ~IProjectFiles() = default;
    // Path of a registered module file, or nothing for an unknown name.
    virtual std::optional<QString> filePath(const QString& name) const = 0;
    // The temporary folder (cache root).
    virtual QString tmpdir() const = 0;
    // Name of the connected database.
    virtual QString dbname() const = 0;
};

struct PackageState {
    IProjectFiles* project = nullptr;
    bool no_python_cache = false;
    std::optional<QString> base_dir;  // set by create_app to filedir(".")
    void* dgi = nullptr;              // the loaded display interface (opaque here)
    bool frozen = true;               // running from the embedded tree
    QString packageDir = QStringLiteral(":/corvanelib");
};

PackageState& package();

// Canonical absolute path (symbolic links resolved, missing parts kept) of
// base_dir, else the package folder (":" -> "." when frozen), joined with the parts.
QString filedir(const QStringList& parts);
template <class... P> QString filedir(const P&... parts) { return filedir(QStringList{QString(parts)...}); }

// The project's temporary folder joined with the parts; null without a project.
QString _dir(const QStringList& parts);
template <class... P> QString _dir(const P&... parts) { return _dir(QStringList{QString(parts)...}); }

// Path of a project file; logs "Fichero %s no encontrado en el proyecto." when report.
std::optional<QString> _path(const QString& name, bool report = true);
// Path of the first registered name; a null name ends the search.
std::optional<QString> coalesce_path(const QStringList& names);

bool imFrozen();

// Python's os.path.realpath: absolute, "." and ".." removed, links resolved.
QString realPath(const QString& path);

}  // namespace corvane
