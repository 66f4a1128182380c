// What the metadata layer asks of the layers above it: the access rules of the
// connected user and the texts of module files. Both are filled in by the project.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

class HXTableMetaData;
class XJConnection;

// Access-control lists: change a definition's visible and editable flags in place.
class HXAccessRules {
public:
    virtual ~HXAccessRules() = default;
    virtual void process(HXTableMetaData* /*metadata*/) {}
};

// Module files by name (such as "clientes.mtd"); nothing when the file is unknown.
class HXModuleFiles {
public:
    virtual ~HXModuleFiles() = default;
    virtual std::optional<QString> contentCached(const QString& fileName) = 0;
    // Every module id, in the module manager's order (action files are looked up in it).
    virtual QStringList listAllIdModules() { return {}; }
};

// The project's current access rules, or none (asked on every read of a definition).
using HXAccessRulesProvider = std::function<HXAccessRules*()>;
// The module files of a connection, or none.
using HXModuleFilesProvider = std::function<HXModuleFiles*(XJConnection*)>;

}  // namespace corvane
