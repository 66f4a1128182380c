// PostgreSQL: structure comparison, table rebuild and clean-up.
#include "sql/drivers/hxqpsql.h"

#include "core/logging.h"
#include "sql/xjconnection.h"
#include "sql/xjmaintenance.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace corvane {

using namespace maintenance;

namespace {

// Texts are looked up in the "HXManager" context, so a message moved to another context would lose
// its translation and show its source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("HXManager", text);
}

// Doubles every inner double quote before wrapping the name, so my"tab becomes "my""tab".
// Mr_Proper needs this for names read from the catalogue, which need not be plain lower-case
// words.
QString quotedIdent(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// PostgreSQL's part of a table rebuild: how the old table gets out of the way, how a table is
// looked up and where serial values come from. With checkColumns on, as alterTable3 asks, a table
// holding a "check" field is turned down; alterTable2 passes false and lets it through.
class PgRebuilder : public Rebuilder {
public:
    PgRebuilder(HXQPSQLBase& d, bool checkColumns) : Rebuilder(d), pg_(d), checkColumns_(checkColumns) {}

    // Frees the old table's constraint names before renaming it. PostgreSQL keeps those names
    // through a rename, so a new table wanting clientes_pkey would clash with the backup still
    // holding it. The first failing step ends the work with false, and the steps already done are
    // not undone here.
    bool moveAside(const XJTableSpec& oldSpec, const QString& backup) override
    {
        const QString& t = oldSpec.name;
        // Existence is asked first because a failed ALTER would abort the whole open transaction,
        // not just this step.
        if (pg_.constraintExists(t + QStringLiteral("_pkey")) &&
            !run(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP CONSTRAINT ") + t + QStringLiteral("_pkey"))) {
            out(QStringLiteral("HXManager : ") +
                tr("En método alterTable, no se ha podido borrar el índice %1_pkey de la tabla antigua.").arg(t));
            return false;
        }
        for (const XJFieldSpec& f : oldSpec.fields) {
            if (checkColumns_ && f.type == QLatin1String("check"))
                return false;
            // This is the name PostgreSQL gives by default to a one-column unique constraint:
            // table clientes with field cif gives clientes_cif_key. A constraint under another
            // name is not found and stays.
            const QString key = t + QLatin1Char('_') + f.name + QStringLiteral("_key");
            if (f.isUnique && pg_.constraintExists(key) &&
                !run(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP CONSTRAINT ") + key)) {
                out(QStringLiteral("HXManager : ") +
                    tr("En método alterTable, no se ha podido borrar el índice %1_%2_key de la tabla antigua.")
                        .arg(t, f.name));
                return false;
            }
        }
        // The rename comes last, since the DROP CONSTRAINT statements above still address the
        // table by its old name.
        if (run(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" RENAME TO ") + backup))
            return true;
        out(QStringLiteral("HXManager::alterTable : ") + tr("No se ha podido renombrar la tabla antigua."));
        return false;
    }
    bool tableExists(const QString& name) override { return pg_.existsTable(name); }
    QVariant serialFiller(const XJTableSpec& spec, const XJFieldSpec& f) override
    {
        return pg_.nextSerialVal(spec.name, f.name);
    }
    bool cutsTexts() const override { return true; }

private:
    HXQPSQLBase& pg_;
    bool checkColumns_;
};

}  // namespace

// Pictures of every defined table move out of line (the large-value store), in
// one nesting level; a row whose update fails keeps its picture.
void HXQPSQLBase::movePixmapsOutOfLine(XJDefinitionSource& src)
{
    // This level encloses the whole pass and is committed only at the very end; if it cannot
    // begin, no table is touched.
    maintenance::Level level(db());
    if (!level.begun())
        return;
    XJRows tables;
    // Takes ordinary tables only and leaves out those whose names begin with Inv, pg_ or sql_. The
    // schema is not restricted, so the definition lookup below decides which tables count.
    run(QStringLiteral("select relname from pg_class where ( relkind = 'r' ) and ( relname !~ '^Inv' ) and "
                       "( relname !~ '^pg_' ) and ( relname !~ '^sql_' )"),
        nullptr, nullptr, &tables);
    maintenance::Progress progress(tr("Comprobando base de datos"), tr("Comprobando base de datos"), tables.size());
    for (const XJRow& r : tables) {
        progress.step();
        const QString t = r.value(0).toString();
        progress.label(tr("Creando índices para %1").arg(t));
        // The names below go into the SQL unquoted, so a table without a definition, without
        // fields or with a name that is not plain is passed over.
        const std::optional<XJTableSpec> spec = src.tableSpec(t);
        if (!spec || spec->fields.isEmpty() || !isPlainName(t))
            continue;
        // Without a primary key no single row could be addressed by the UPDATE, so such a table
        // keeps its pictures in place.
        const XJFieldSpec* key = spec->field(spec->primaryKey());
        for (const XJFieldSpec& f : spec->fields) {
            if (f.type != QLatin1String("pixmap") || !key || !isPlainName(f.name) || !isPlainName(key->name))
                continue;
            XJRows rows;
            // Values beginning with RK@ are left out and so never reach the store. Null pictures
            // drop out too, because NULL NOT LIKE is not true in SQL.
            if (!run(QStringLiteral("SELECT ") + key->name + QStringLiteral(", ") + f.name + QStringLiteral(" FROM ") +
                         t + QStringLiteral(" WHERE ") + f.name + QStringLiteral(" not like 'RK@%'"),
                     nullptr, nullptr, &rows))
                continue;
            for (const XJRow& row : rows) {
                const QString value = row.value(1).toString();
                if (row.value(1).isNull() || value.isEmpty())
                    continue;
                // Each row in a savepoint: a failed statement loses that row only.
                maintenance::Level one(db());
                // Storing the value and pointing the row at it share one level, which is committed
                // only when both worked. A row is thus never left with a reference whose value was
                // not kept.
                const std::optional<QString> ref = one.begun() ? src.storeLargeValue(t, value) : std::nullopt;
                if (ref && execute_query(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + f.name +
                                         QStringLiteral(" = ") + sqlvalue::quoted(*ref) + QStringLiteral(" WHERE ") +
                                         key->name + QStringLiteral(" = ") + formatValue(key->type, row.value(0))))
                    one.commit();
                else if (ref)
                    Logger::get(QStringLiteral("corvanelib.xjsqldriver")).warning("Mr_Proper: %s", lastError());
            }
        }
    }
    progress.finish();
    level.commit();
}

bool HXQPSQLBase::mismatchedTable(const QString& table, const QString&, XJConnection*)
{
    return maintenance::mismatchedTable(*this, table);
}

// Reads the columns as the server has them, in table order. A closed driver and a failed query
// both give an empty list, the same answer as a table that was not found.
QList<XJFieldInfo> HXQPSQLBase::recordInfo2(const QString& table)
{
    QList<XJFieldInfo> info;
    if (!isOpen())
        return info;
    // pg_get_expr: the default's text on every server version (adsrc is gone since 12).
    XJRows rows;
    // Names are compared in lower case and only tables visible on the search path count. Attribute
    // numbers above 0 leave out the system columns, and attisdropped leaves out removed columns,
    // which PostgreSQL keeps in its catalogue.
    if (!run(QStringLiteral("select pg_attribute.attname, pg_attribute.atttypid, pg_attribute.attnotnull, "
                            "pg_attribute.attlen, pg_attribute.atttypmod, pg_get_expr(pg_attrdef.adbin, "
                            "pg_attrdef.adrelid) from pg_class, pg_attribute left join pg_attrdef on "
                            "(pg_attrdef.adrelid = pg_attribute.attrelid and pg_attrdef.adnum = pg_attribute.attnum) "
                            "where lower(pg_class.relname) = ") +
                 sqlvalue::quoted(table.toLower()) +
                 QStringLiteral(" and pg_table_is_visible(pg_class.oid) and pg_attribute.attnum > 0 and "
                                "pg_attribute.attrelid = pg_class.oid and pg_attribute.attisdropped = false order by "
                                "pg_attribute.attnum"),
             nullptr, nullptr, &rows))
        return info;
    // Matches only a default that is one quoted text with an optional cast: 'O''Brien'::text
    // captures O''Brien, and the doubled quote is then made single. An expression such as now()
    // does not match and stays as it is.
    static const QRegularExpression quotedDefault(QStringLiteral("^'((?:[^']|'')*)'(::.*)?$"));
    for (const XJRow& r : rows) {
        XJFieldInfo i;
        i.name = r.value(0).toString();
        i.type = decodeSqlType(r.value(1));
        i.notNull = r.value(2).toBool();
        int len = r.value(3).toInt();
        int prec = r.value(4).toInt();
        // Variable-length types have length -1 and carry the declared size plus 4 in the modifier:
        // varchar(30) arrives as -1 and 34 and ends as length 30, precision 0. Plain text arrives
        // as -1 and -1 and ends as 0 and 0.
        if (len == -1 && prec > 0) {
            len = prec - 4;
            prec = -1;
        }
        i.length = len == -1 ? 0 : len;
        i.precision = prec == -1 ? 0 : prec;
        QString def = r.value(5).toString();
        const QRegularExpressionMatch m = quotedDefault.match(def);
        if (m.hasMatch())
            def = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        // No default gives an invalid QVariant, which keeps it apart from a default of empty text.
        i.defaultValue = r.value(5).isValid() ? QVariant(def) : QVariant();
        info.append(i);
    }
    return info;
}

QList<XJFieldInfo> HXQPSQLBase::recordInfo(const QString& table)
{
    return definitionOrStored(*this, table, false);
}

// Turns the type number that recordInfo2 reads from the catalogue into a field type name. A number
// not listed comes back as its own digits, so 1700 gives "1700" and matches no field type.
QString HXQPSQLBase::decodeSqlType(const QVariant& type)
{
    switch (type.toInt()) {
    case 16: return QStringLiteral("bool");
    case 23: return QStringLiteral("uint");
    case 25: return QStringLiteral("stringlist");
    case 701: return QStringLiteral("double");
    case 1082: return QStringLiteral("date");
    case 1083: return QStringLiteral("time");
    case 1043: return QStringLiteral("string");
    default: return type.toString();
    }
}

bool HXQPSQLBase::notEqualsFields(const XJFieldInfo& stored, const XJFieldInfo& defined)
{
    return fieldsDiffer(stored, defined, false);
}

// Looks in the table's definition, not on the server, so a table without a definition answers
// false.
bool HXQPSQLBase::hasCheckColumn(const QString& table)
{
    XJDefinitionSource* src = XJDefinitionSource::of(db());
    const std::optional<XJTableSpec> spec = src ? src->tableSpec(table) : std::nullopt;
    if (!spec)
        return false;
    for (const XJFieldSpec& f : spec->fields)
        if (f.type == QLatin1String("check") || f.name.endsWith(QLatin1String("_check_column")))
            return true;
    return false;
}

// Searches by exact name without regard to the table that holds the constraint. A failed query
// also answers false, and moveAside then skips the drop.
bool HXQPSQLBase::constraintExists(const QString& name)
{
    XJRows rows;
    return run(QStringLiteral("SELECT constraint_name FROM information_schema.table_constraints where "
                              "constraint_name=") +
                   sqlvalue::quoted(name),
               nullptr, nullptr, &rows) &&
           !rows.isEmpty();
}

bool HXQPSQLBase::alterTable(const QString& oldText, const QString& newText, const QString& key)
{
    // A null new text asks for a rebuild of the table over its current definition. An empty but
    // non-null text does not count as null and goes on to alterTable2.
    if (newText.isNull()) {
        XJDefinitionSource* src = XJDefinitionSource::of(db());
        const std::optional<XJTableSpec> spec = src ? src->tableSpecFromText(oldText) : std::nullopt;
        return spec && alterTable3(spec->name);
    }
    return alterTable2(oldText, newText, key);
}

bool HXQPSQLBase::alterTable2(const QString& oldText, const QString& newText, const QString& key, bool forced)
{
    PgRebuilder r(*this, false);
    XJTableSpec oldSpec, newSpec;
    // An answer from check is final and returned as it is; only without one are both specs used
    // for the rebuild.
    if (const std::optional<bool> answer = r.check(oldText, newText, &oldSpec, &newSpec))
        return *answer;
    // No old field left in the new definition: the rebuild is a forced one from
    // the start (no half-done first attempt to undo).
    bool survivor = false;
    // Old fields a, b against new fields c, d leave no survivor, so forced turns on; one shared
    // name is enough to keep the caller's choice.
    for (const XJFieldSpec& f : oldSpec.fields)
        survivor = survivor || newSpec.field(f.name);
    forced = forced || !survivor;
    QString backup;
    if (!r.rebuild(oldSpec, newSpec, key, oldText, newText, &backup))
        return false;
    // The old rows live in the backup until the rebuild has succeeded, so the drop must not come
    // earlier. Unforced calls keep the backup table. A failed drop does not change the result.
    if (forced)
        run(QStringLiteral("DROP TABLE ") + backup + QStringLiteral(" CASCADE"));
    return true;
}

// Rebuilds a table with the same spec as source and target. It declines unless the table is
// defined, exists, has no check column and all its names are plain, since they are put into SQL
// unquoted.
bool HXQPSQLBase::alterTable3(const QString& table)
{
    XJDefinitionSource* src = XJDefinitionSource::of(db());
    const std::optional<XJTableSpec> spec = src ? src->tableSpec(table) : std::nullopt;
    if (!spec || spec->fields.isEmpty() || hasCheckColumn(table) || !isPlainName(spec->name) ||
        !existsTable(spec->name))
        return false;
    for (const XJFieldSpec& f : spec->fields)
        if (!isPlainName(f.name))
            return false;
    PgRebuilder r(*this, true);
    return r.rebuild(*spec, *spec, QString(), QString(), QString());
}

// Clean-up in a fixed order: old backups go first, then differing tables are rebuilt, then
// pictures move out of line, and last the tables are vacuumed. If removing the backups fails,
// nothing after it runs.
void HXQPSQLBase::Mr_Proper()
{
    XJConnection* conn = db();
    if (!conn || !isOpen())
        return;
    auto exec = [&](const QString& sql) {
        if (!execute_query(sql))
            log().warning("Mr_Proper: %s", lastError());
    };
    // Collects the hxfiles entries to remove: names shaped like x1234-56y:78, names with
    // alteredtable and four digits, and .mtd entries whose bloqueo is false. It is handed over as
    // a function, so removeBackups decides when the query runs.
    const auto names = [this] {
        XJRows rows;
        run(QStringLiteral(
                "select nombre from hxfiles where nombre similar to"
                "'%[[:digit:]][[:digit:]][[:digit:]][[:digit:]]-[[:digit:]][[:digit:]]%:[[:digit:]][[:digit:]]%' "
                "or nombre similar to'%alteredtable[[:digit:]][[:digit:]][[:digit:]][[:digit:]]%' or "
                "(bloqueo='f' and nombre like '%.mtd')"),
            nullptr, nullptr, &rows);
        QStringList out;
        for (const XJRow& r : rows)
            out << r.value(0).toString();
        return out;
    };
    if (!removeBackups(*this, names, QStringLiteral(" CASCADE"), tr("Borrando registro %1")))
        return;

    // Tables whose structure differs from their definition are rebuilt, one by one.
    XJDefinitionSource* src = XJDefinitionSource::of(conn);
    XJRows publicTables;
    run(QStringLiteral("select tablename from pg_tables where schemaname='public'"), nullptr, nullptr, &publicTables);
    {
        Progress progress(tr("Comprobando base de datos"), tr("Comprobando base de datos"), publicTables.size());
        for (const XJRow& r : publicTables) {
            progress.step();
            const QString t = r.value(0).toString();
            progress.label(tr("Comprobando tabla %1").arg(t));
            if (!src || !mismatchedTable(t, t, conn))
                continue;
            // A rebuild needs the definition text, so a table without its .mtd entry is left as it
            // is.
            const std::optional<QString> text = src->fileText(t + QStringLiteral(".mtd"));
            if (!text)
                continue;
            out(QStringLiteral("La estructura de los metadatos de la tabla '%1' y su estructura interna en la base "
                               "de datos no coinciden. Intentando regenerarla.")
                    .arg(t));
            // Old and new text are the same, because only the stored structure differs. Forced
            // makes a successful rebuild drop its backup, and the ignored result lets the
            // remaining tables go on after a failure.
            alterTable2(*text, *text, QString(), true);
        }
    }

    if (src)
        movePixmapsOutOfLine(*src);

    // Analysing needs the transaction closed: only at level 0.
    if (conn->transactionLevel() != 0)
        return;
    // PostgreSQL refuses VACUUM inside a transaction block, hence the level test above. The names
    // are read again because the rebuilds can have changed the set of tables.
    run(QStringLiteral("select tablename from pg_tables where schemaname='public'"), nullptr, nullptr, &publicTables);
    Progress progress(tr("Analizando base de datos"), tr("Analizando base de datos"), publicTables.size());
    for (const XJRow& r : publicTables) {
        progress.step();
        progress.label(tr("Analizando tabla %1").arg(r.value(0).toString()));
        // The catalogue gives names in their real case; unquoted, the server would fold Clientes
        // to clientes and miss the table.
        exec(QStringLiteral("vacuum analyze ") + quotedIdent(r.value(0).toString()));
    }
}

}  // namespace corvane
