// The writes of module loads (folders, packages) on one connection: values as the
// driver's literals, one transaction level per load, the checks of the names that
// reach a path, a filter or a select.
#pragma once

#include "sql/xjconnection.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace corvane {

class ModuleDb {
public:
    explicit ModuleDb(XJConnection* conn) : conn_(conn) {}
    XJConnection* conn() const { return conn_; }

    QString lit(const QVariant& v, const QString& type = QStringLiteral("string")) const;
    // A whole text (file contents, icons, definitions) as it is: the literal of
    // the "string" type would drop translation wrappers from it.
    QString textLit(const QString& v) const { return lit(v, QStringLiteral("stringlist")); }
    // Rows of a query; nothing with error() set on failure.
    std::optional<XJRows> rows(const QString& sql);
    bool exec(const QString& sql);
    // The first value of the first row; nothing without a row or on failure.
    std::optional<QString> value(const QString& sql);
    const QString& error() const { return error_; }

    // hxareas / hxmodules rows inserted or updated.
    bool registerArea(const QString& idarea, const QString& descripcion);
    bool registerModule(const QString& idmodulo, const QString& idarea, const QString& descripcion,
                        const QString& version, const std::optional<QString>& icono = std::nullopt);

    static QString textOf(const QVariant& v);

private:
    XJConnection* conn_;
    QString error_;
};

// One transaction level for a load: rolled back unless committed.
class LoadTransaction {
public:
    explicit LoadTransaction(XJConnection* conn);
    ~LoadTransaction();
    bool began() const { return began_; }
    bool commit();

private:
    XJConnection* conn_;
    bool began_ = false, done_ = false;
};

// A file or module name from a folder, a description or a package may reach a
// cache path: no separators, no "..", no leading ".", no control characters.
bool validModuleFileName(const QString& name);
// The source text of a QT_TRANSLATE_NOOP("context","text") wrapper, else the text trimmed.
QString untranslated(const QString& text);
// A module id as above, and never "sys".
bool validModuleId(const QString& id);

// The connection of the administration operations made without one: the
// project's, else the one cursors made without one use.
XJConnection* projectConnection();

}  // namespace corvane
