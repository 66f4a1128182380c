// The manager's large-value store and its metadata upkeep.
#include <QCoreApplication>
#include <QCryptographicHash>

#include "core/logging.h"
#include "core/utils.h"
#include "metadata/hxmanager.h"

#include <QRegularExpression>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxmanager")); }

// Holds the installed callback in a function-local static, so it exists from the first call
// whatever the start-up order. Until setModulesReloader runs, the function is empty, and calling
// an empty std::function throws, so test it first.
std::function<void(XJConnection*)>& modulesReloader() {
    static std::function<void(XJConnection*)> f;
    return f;
}

// Hashes the UTF-8 bytes of the text and gives 40 upper-case hexadecimal digits. The case matters
// because the digits become part of the stored key.
QString sha1Upper(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex()).toUpper();
}

// The first value of the first row of a statement; invalid on failure or no row.
QVariant firstValue(XJConnection* db, const QString& sql, bool* failed = nullptr) {
    // A missing connection, a failed statement and an empty result all give an invalid value; only
    // the failed flag separates the first two from the last.
    std::unique_ptr<XJSqlStatement> st = db ? db->cursor() : nullptr;
    const bool ok = st && st->execute(sql);
    if (failed) *failed = !ok;
    if (!ok) return QVariant();
    const XJRow r = st->fetchOne();
    return r.isEmpty() ? QVariant() : r.first();
}

// The statement runs on the connection named "Aux" obtained from db, not on db itself. The
// driver's error text is added to the log only if a cursor could be opened.
bool runOnAux(XJConnection* db, const QString& sql) {
    XJConnection* aux = db ? db->useConn(QStringLiteral("Aux")) : nullptr;
    std::unique_ptr<XJSqlStatement> st = aux ? aux->cursor() : nullptr;
    if (!st || !st->execute(sql)) {
        log().warning("execSql: Error al ejecutar la SQL: %s", sql + (st ? QStringLiteral(": ") + st->lastError() : QString()));
        return false;
    }
    return true;
}

}  // namespace

void HXManager::setModulesReloader(std::function<void(XJConnection*)> reload) { modulesReloader() = std::move(reload); }

// Per-table mode when the shared setting HXLargeMode is the text "True".
static bool largePerTable(XJConnection* db) {
    // The setting is read again on each call, so a change takes effect at once. The comparison is
    // exact: a missing row, a failed read or the text "true" selects the shared table.
    return firstValue(db, QStringLiteral("SELECT valor FROM hxsettings WHERE hxkey = 'HXLargeMode'")).toString() ==
           QLatin1String("True");
}

QVariant HXManager::storeLargeValue(const HXTableMetaDataPtr& md, const QString& value) {
    // Refusing a value that is already a reference keeps a reference from being stored as if it
    // were a picture.
    if (value.startsWith(QLatin1String("RK@")) || !md || !db_) return QVariant();
    QString large = QStringLiteral("hxlarge");
    if (largePerTable(db_)) {
        large = QStringLiteral("hxlarge_") + md->name();
        // The table is made on the first store for that definition, from metadata built here in
        // code. The two flags after the alias are allowNull and primary key, so refkey is a
        // mandatory key while sha and contenido may be null.
        if (!existsTable(large)) {
            auto lmd = std::make_shared<HXTableMetaData>(large, large);
            lmd->addFieldMD(std::make_shared<HXFieldMetaData>(QStringLiteral("refkey"), QStringLiteral("refkey"), false,
                                                              true, QStringLiteral("string"), 100));
            lmd->addFieldMD(std::make_shared<HXFieldMetaData>(QStringLiteral("sha"), QStringLiteral("sha"), true, false,
                                                              QStringLiteral("string"), 50));
            lmd->addFieldMD(std::make_shared<HXFieldMetaData>(QStringLiteral("contenido"), QStringLiteral("contenido"),
                                                              true, false, QStringLiteral("stringlist")));
            if (!createTable(lmd)) return QVariant();
        }
    }
    // The key is derived from the content, so storing the same picture twice for one table finds
    // the same row, while a changed picture gets a new reference. For "clientes" it has 3 + 8 + 1
    // + 40 = 52 characters; the 100 of refkey leave room for table names of up to 56.
    const QString ref = QStringLiteral("RK@") + md->name() + QLatin1Char('@') + sha1Upper(value);
    const QString refLit = sqlvalue::quoted(ref);
    bool failed = false;
    const QVariant found = firstValue(db_, QStringLiteral("SELECT refkey FROM %1 WHERE refkey = %2").arg(large, refLit), &failed);
    if (found.isValid()) {
        // quoteDoubled goes between quotes written in the template, unlike quoted, which is used
        // without them. The texts must stay in one arg call, which substitutes in a single pass:
        // with chained calls, a "%3" inside the picture text would be taken for a placeholder.
        const QString sql = QStringLiteral("UPDATE %1 SET contenido = '%2' WHERE refkey ='%3'")
                                .arg(large, sqlvalue::quoteDoubled(value), sqlvalue::quoteDoubled(ref));
        if (!runOnAux(db_, sql)) {
            log().warning("HXManager::ERROR:StoreLargeValue.Update %s.%s", large, ref);
            return QVariant();
        }
    } else {
        const QString sql = QStringLiteral("INSERT INTO %1 (contenido,refkey) VALUES ('%2','%3')")
                                .arg(large, sqlvalue::quoteDoubled(value), sqlvalue::quoteDoubled(ref));
        if (!runOnAux(db_, sql)) {
            log().warning("HXManager::ERROR:StoreLargeValue.Insert %s.%s", large, ref);
            return QVariant();
        }
    }
    return ref;
}

QVariant HXManager::fetchLargeValue(const QString& ref) {
    if (ref.isNull() || !ref.startsWith(QLatin1String("RK@")) || !db_) return QVariant();
    // The mode's table first, then the other: values stored before the mode was toggled stay reachable.
    const QString shared = QStringLiteral("hxlarge");
    // Section 1 between the "@" signs is the table name, so "RK@clientes@..." leads to
    // "hxlarge_clientes".
    const QString own = QStringLiteral("hxlarge_") + ref.section(QLatin1Char('@'), 1, 1);
    QVariant content;
    for (const QString& large : largePerTable(db_) ? QStringList{own, shared} : QStringList{shared, own}) {
        // The table part of a reference comes from stored data: a plain name only.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
        // The name is placed in the SQL text as an identifier, unquoted, hence the pattern test
        // before it is used. A table that does not exist is skipped and the other one is still
        // tried.
        if (!plain.match(large).hasMatch() || !existsTable(large)) continue;
        content = firstValue(db_, QStringLiteral("SELECT contenido FROM %1 WHERE refkey = %2").arg(large, sqlvalue::quoted(ref)));
        if (content.isValid()) break;
    }
    if (!content.isValid()) return QVariant();
    const std::optional<QString> path = cacheXPM(content.toString());
    return path ? QVariant(*path) : QVariant();
}

void HXManager::cleanupMetaData() {
    // Definitions read before (and the failures to read them) are read again.
    cacheMetaData_.clear();
    metadataCachedFails_.clear();
    // The definition caches are already empty at this point, so definitions are read afresh even
    // when these tables are missing and the rest is skipped.
    if (!db_ || !existsTable(QStringLiteral("hxfiles")) || !existsTable(QStringLiteral("hxmetadata"))) return;
    dictKeyMetaData_.clear();
    loadTables();
    if (modulesReloader()) modulesReloader()(db_);
    XJConnection* aux = db_->useConn(QStringLiteral("Aux"));
    std::unique_ptr<XJSqlStatement> st = aux ? aux->cursor() : nullptr;
    // One cursor serves both queries below, so the rows of the first are fetched completely before
    // the second is executed.
    if (!st) return;
    if (st->execute(QStringLiteral("SELECT tabla,xml FROM hxmetadata")))
        for (const XJRow& r : st->fetchAll()) dictKeyMetaData_.insert(r.value(0).toString(), r.value(1).toString());
    if (!st->execute(QStringLiteral("SELECT nombre,sha FROM hxfiles WHERE nombre LIKE '%.mtd' and nombre not like "
                                    "'%%alteredtable%'")))
        return;
    // All rows are taken out before the loop, because the loop body issues further statements of
    // its own.
    const XJRows files = st->fetchAll();
    for (const XJRow& r : files) {
        QString table = r.value(0).toString();
        // The LIKE pattern guarantees the four-character suffix: "clientes.mtd" becomes
        // "clientes".
        table.chop(4);
        const QString sha = r.value(1).toString();
        // This read also refills the cache emptied above. A physical table is created only when
        // its definition could be read; if either step fails, md is null, a warning is logged and
        // the loop goes on.
        HXTableMetaDataPtr md = metadata(table);
        if (md && !existsTable(table)) md = createTable(table);
        if (!md)
            log().warning("HXManager::cleanupMetaData %s",
                          QCoreApplication::translate("HXManager", "No se ha podido crear los metadatatos para la tabla %1")
                              .arg(table));
        const QString where = QStringLiteral("tabla = ") + sqlvalue::quoted(table);
        // The xml column receives the checksum from hxfiles, not the definition's text. The row is
        // looked up on the same auxiliary connection that the update uses.
        if (firstValue(aux, QStringLiteral("SELECT tabla FROM hxmetadata WHERE ") + where).isValid())
            runOnAux(db_, QStringLiteral("UPDATE hxmetadata SET xml = %1 WHERE %2").arg(sqlvalue::quoted(sha), where));
        dictKeyMetaData_.insert(table, sha);
    }
}

}  // namespace corvane
