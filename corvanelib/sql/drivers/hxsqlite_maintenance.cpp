// SQLite: structure comparison, table rebuild and clean-up.
#include "sql/drivers/hxsqlite.h"

#include "core/logging.h"
#include "sql/xjconnection.h"
#include "sql/xjmaintenance.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace corvane {

using namespace maintenance;

namespace {

// Supplies the SQLite side of the table rebuild; alterTable makes one for each call and the shared
// Rebuilder drives it.
class SqliteRebuilder : public Rebuilder {
public:
    using Rebuilder::Rebuilder;

    // Copies the old rows into the backup table and then drops the old one. The drop runs only
    // after the copy succeeded, so a failed copy leaves the old table in place. CREATE TABLE AS
    // SELECT carries over names and data but no primary key, constraint or index, so the backup
    // serves as a source of rows and not as a replacement for the table.
    bool moveAside(const XJTableSpec& oldSpec, const QString& backup) override
    {
        if (run(QStringLiteral("CREATE TABLE ") + backup + QStringLiteral(" AS SELECT * FROM ") + oldSpec.name +
                QLatin1Char(';')) &&
            run(QStringLiteral("DROP TABLE ") + oldSpec.name + QLatin1Char(';')))
            return true;
        out(QStringLiteral("HXManager::alterTable : ") +
            QCoreApplication::translate("HXManager", "No se ha podido renombrar la tabla antigua."));
        return false;
    }
    bool tableExists(const QString& name) override
    {
        // The name is compared as a quoted text value. Views and indexes do not count, and a query
        // that fails gives the same answer as a table that is not there.
        XJRows rows;
        return run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ") +
                       sqlvalue::quoted(name),
                   &rows) &&
               !rows.isEmpty();
    }
    QVariant serialFiller(const XJTableSpec&, const XJFieldSpec& f) override
    {
        // A serial key left empty is numbered by the engine; 0 would repeat.
        return f.isPrimaryKey ? QVariant() : QVariant(0);
    }
    // SQLite does not enforce the n of VARCHAR(n), so longer texts fit in the new column uncut.
    bool cutsTexts() const override { return false; }
};

}  // namespace

bool HXSQLITE::mismatchedTable(const QString& table, const QString&, XJConnection*)
{
    return maintenance::mismatchedTable(*this, table);
}

QList<XJFieldInfo> HXSQLITE::recordInfo2(const QString& table)
{
    QList<XJFieldInfo> info;
    std::unique_ptr<XJSqlStatement> st = newStatement();
    if (!st || !st->execute(QStringLiteral("PRAGMA table_info(") + sqlvalue::quoted(table) + QLatin1Char(')')))
        return info;
    // SQLite keeps the declared type as it was written, so the length is taken from that text:
    // varchar(20) is upper-cased, matches and gives 20, while INTEGER gives 0.
    static const QRegularExpression len(QStringLiteral("VARCHAR\\((\\d+)\\)"));
    for (const XJRow& r : st->fetchAll()) {
        XJFieldInfo i;
        i.name = r.value(1).toString();
        const QString type = r.value(2).toString();
        i.type = decodeSqlType(type);
        i.notNull = r.value(3).toLongLong() != 0;
        const QRegularExpressionMatch m = len.match(type.toUpper());
        i.length = m.hasMatch() ? m.captured(1).toInt() : 0;
        info.append(i);
    }
    return info;
}

QList<XJFieldInfo> HXSQLITE::recordInfo(const QString& table)
{
    return definitionOrStored(*this, table, true);
}

// Maps a declared type back to a field type, ignoring case. VARCHAR is searched for inside the
// text because its length follows it; the others must match whole, so DOUBLE or INTEGER(4) gives a
// null string.
QString HXSQLITE::decodeSqlType(const QVariant& type)
{
    const QString t = type.toString().toUpper();
    if (t == QLatin1String("BOOLEAN"))
        return QStringLiteral("bool");
    if (t == QLatin1String("FLOAT"))
        return QStringLiteral("double");
    if (t.contains(QLatin1String("VARCHAR")))
        return QStringLiteral("string");
    if (t == QLatin1String("TEXT"))
        return QStringLiteral("stringlist");
    if (t == QLatin1String("INTEGER"))
        return QStringLiteral("uint");
    return QString();
}

bool HXSQLITE::notEqualsFields(const XJFieldInfo& stored, const XJFieldInfo& defined)
{
    const bool differ = fieldsDiffer(stored, defined, true);
    if (differ)
        out(QStringLiteral("%1 %2 %3 %4 <> %5 %6 %7 %8")
                .arg(stored.name, stored.type)
                .arg(stored.notNull)
                .arg(stored.length)
                .arg(defined.name, defined.type)
                .arg(defined.notNull)
                .arg(defined.length));
    return differ;
}

bool HXSQLITE::alterTable(const QString& oldText, const QString& newText, const QString& key)
{
    SqliteRebuilder r(*this);
    XJTableSpec oldSpec, newSpec;
    // The test is whether check gave an answer, not what the answer is: an answer of false ends
    // the call here too. The rebuild runs only when there is none.
    if (const std::optional<bool> answer = r.check(oldText, newText, &oldSpec, &newSpec))
        return *answer;
    return r.rebuild(oldSpec, newSpec, key, oldText, newText);
}

void HXSQLITE::Mr_Proper()
{
    XJConnection* conn = db();
    if (!conn || !isOpen())
        return;
    // Either pattern is enough to list a name. The first needs four digits, one character, two
    // digits and a final pair: a1234b56c78 matches, a1234b56 does not. The second needs
    // alteredtable followed by four digits.
    static const QRegularExpression dated(QStringLiteral("^.*[\\d][\\d][\\d][\\d].[\\d][\\d].*[\\d][\\d]$"));
    static const QRegularExpression kept(QStringLiteral("^.*alteredtable[\\d][\\d][\\d][\\d].*$"));
    const auto names = [this] {
        QStringList out;
        std::unique_ptr<XJSqlStatement> st = newStatement();
        if (st && st->execute(QStringLiteral("select nombre from hxfiles")))
            for (const XJRow& r : st->fetchAll()) {
                const QString name = r.value(0).toString();
                if (dated.match(name).hasMatch() || kept.match(name).hasMatch())
                    out << name;
            }
        return out;
    };
    // When this reports failure the database is not compacted either.
    if (!removeBackups(*this, names, QString(), QCoreApplication::translate("HXManager", "Borrando regisro %1")))
        return;
    // Compacting needs the transaction closed: only at level 0.
    if (conn->transactionLevel() != 0)
        return;
    Progress progress(QCoreApplication::translate("HXManager", "Borrando backups"),
                      QCoreApplication::translate("HXManager", "Vacunando base de datos"), 2);
    progress.label(QCoreApplication::translate("HXManager", "Vacunando base de datos"));
    progress.step();
    // A failed vacuum is only logged, so the progress display is still finished below.
    if (!execute_query(QStringLiteral("vacuum")))
        Logger::get(QStringLiteral("corvanelib.plugins.sql.hxsqlite")).warning("Mr_Proper: %s", lastError());
    progress.finish();
}

}  // namespace corvane
