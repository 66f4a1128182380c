/*
 * Runs the SQL of module loads and checks the names they bring in. Reads and writes all go through
 * rows, which reports failure as an empty optional and leaves the driver's message in error_. The
 * register methods select first and then insert or update. They open no transaction themselves: a
 * caller that needs several writes to stand or fall together holds a LoadTransaction around them.
 */
#include "project/moduledb.h"

#include "cursor/hxsqlcursor.h"
#include "project/project.h"

#include <QRegularExpression>

namespace corvane {

QString ModuleDb::textOf(const QVariant& v) {
    if (v.userType() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.isNull() ? QString() : v.toString();
}

QString ModuleDb::lit(const QVariant& v, const QString& type) const { return conn_->formatValue(type, v); }

std::optional<XJRows> ModuleDb::rows(const QString& sql) {
    std::unique_ptr<XJSqlStatement> cur = conn_ ? conn_->cursor() : nullptr;
    if (!cur) {
        error_ = QStringLiteral("sin conexión");
        return std::nullopt;
    }
    if (!cur->execute(sql)) {
        error_ = cur->lastError();
        return std::nullopt;
    }
    // error_ is not reset on success, so it is meaningful only right after a failed call.
    return cur->fetchAll();
}

bool ModuleDb::exec(const QString& sql) { return rows(sql).has_value(); }

std::optional<QString> ModuleDb::value(const QString& sql) {
    const auto r = rows(sql);
    if (!r || r->isEmpty() || r->first().isEmpty()) return std::nullopt;
    // A NULL column gives an empty text, which stays distinct from the empty optional for no row.
    return textOf(r->first().value(0));
}

bool ModuleDb::registerArea(const QString& idarea, const QString& descripcion) {
    const auto found = rows(QStringLiteral("SELECT idarea FROM hxareas WHERE idarea = %1").arg(lit(idarea)));
    if (!found) return false;
    if (found->isEmpty())
        return exec(QStringLiteral("INSERT INTO hxareas (idarea, descripcion, bloqueo) VALUES (%1, %2, %3)")
                        .arg(lit(idarea), lit(descripcion), lit(true, QStringLiteral("unlock"))));
    // The update leaves bloqueo alone, so an area's flag survives a reload.
    return exec(QStringLiteral("UPDATE hxareas SET descripcion = %2 WHERE idarea = %1").arg(lit(idarea), lit(descripcion)));
}

bool ModuleDb::registerModule(const QString& idmodulo, const QString& idarea, const QString& descripcion,
                              const QString& version, const std::optional<QString>& icono) {
    const auto found = rows(QStringLiteral("SELECT idmodulo FROM hxmodules WHERE idmodulo = %1").arg(lit(idmodulo)));
    if (!found) return false;
    if (found->isEmpty())
        return exec(QStringLiteral("INSERT INTO hxmodules (idmodulo, idarea, descripcion, version, icono, bloqueo) "
                                   "VALUES (%1, %2, %3, %4, %5, %6)")
                        .arg(lit(idmodulo), lit(idarea), lit(descripcion), lit(version), textLit(icono.value_or(QString())),
                             lit(true, QStringLiteral("unlock"))));
    QString sql = QStringLiteral("UPDATE hxmodules SET idarea = %1, descripcion = %2, version = %3")
                      .arg(lit(idarea), lit(descripcion), lit(version));
    // Without an icon the stored one is kept, whereas an insert writes an empty one. The piece is
    // formatted before it is appended, so a "%1" inside the description already in sql is not
    // taken for a placeholder.
    if (icono) sql += QStringLiteral(", icono = %1").arg(textLit(*icono));
    return exec(sql + QStringLiteral(" WHERE idmodulo = %1").arg(lit(idmodulo)));
}

LoadTransaction::LoadTransaction(XJConnection* conn) : conn_(conn) { began_ = conn_ && conn_->transaction(); }

LoadTransaction::~LoadTransaction() {
    if (began_ && !done_) conn_->rollbackTransaction();
}

bool LoadTransaction::commit() {
    if (!began_ || done_) return false;
    // Set before the commit runs, so the destructor does not roll back after a commit attempt,
    // whatever its result.
    done_ = true;
    return conn_->commitTransaction();
}

bool validModuleFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    return true;
}

QString untranslated(const QString& text) {
    // For QT_TRANSLATE_NOOP("MetaData","Clientes") the capture is Clientes. The dot does not match
    // a line break, so a source text spanning lines falls through to the trimmed text.
    static const QRegularExpression wrapper(
        QStringLiteral("QT_TRANSLATE_NOOP\\(\\s*\"[^\"]*\"\\s*,\\s*\"(.*)\"\\s*\\)"));
    const QRegularExpressionMatch m = wrapper.match(text);
    return m.hasMatch() ? m.captured(1) : text.trimmed();
}

// "sys" is reserved because Project::run adds that module itself.
bool validModuleId(const QString& id) { return validModuleFileName(id) && id != QLatin1String("sys"); }

XJConnection* projectConnection() {
    // The project has no connection until its run creates one, so both pointers are tested.
    if (Project* p = Project::instance())
        if (p->conn) return p->conn.get();
    return HXSqlCursor::defaultConnection();
}

}  // namespace corvane
