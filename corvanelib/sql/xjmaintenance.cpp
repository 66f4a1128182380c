/*
 * Compares stored tables with their definitions, rebuilds a table under a new definition and
 * removes the backup tables that rebuilds leave behind. A rebuild takes two specs, such as check()
 * reads from the old and new texts, moves the existing table to a backup name, creates the new
 * table and copies the rows back one at a time. Each row goes through copyValue() and then to a
 * writer, either one from the installed factory or plain INSERT statements. Rebuild and backup
 * removal each run inside a Level, a scoped transaction level that rolls back unless it was
 * closed, and report to the user through Progress.
 */
#include "sql/xjmaintenance.h"

#include "core/logging.h"
#include "sql/xjconnection.h"
#include "sql/xjtransactioncursor.h"
#include "sql/xjuserprompt.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTime>

#include <cstdio>

namespace corvane {

XJDefinitionSource::~XJDefinitionSource() = default;

// manager() builds the manager on its first call, so this lookup can create it. The answer is null
// without a connection, without a manager factory, or when the manager does not implement this
// interface; callers must test it.
XJDefinitionSource* XJDefinitionSource::of(XJConnection* conn)
{
    return conn ? dynamic_cast<XJDefinitionSource*>(conn->manager()) : nullptr;
}

// Ignores case and answers null for an unknown name. The pointer refers into this spec's own list,
// so it must not be kept past a change to fields or the end of the spec.
const XJFieldSpec* XJTableSpec::field(const QString& n) const
{
    const QString lower = n.toLower();
    for (const XJFieldSpec& f : fields)
        if (f.name.toLower() == lower)
            return &f;
    return nullptr;
}

// Gives the first field marked as key, so a second marked field does not show. Without a marked
// field the answer is empty, and two definitions without a key therefore compare as equal in
// Rebuilder::check().
QString XJTableSpec::primaryKey() const
{
    for (const XJFieldSpec& f : fields)
        if (f.isPrimaryKey)
            return f.name;
    return QString();
}

// Only the name and the fields, in their defined order, are carried over; alias and isQuery are
// not set here.
XJTableDef XJTableSpec::tableDef() const
{
    XJTableDef def;
    def.name = name;
    for (const XJFieldSpec& f : fields)
        def.fields.append(f);
    return def;
}

namespace maintenance {

namespace {

// Texts are looked up in the "HXManager" translation context. Without a translation, Qt returns
// the source text itself.
QString tr(const char* text)
{
    return QCoreApplication::translate("HXManager", text);
}

const QString kAlter = QStringLiteral("HXManager::alterTable : ");

}  // namespace

// The flush makes each line appear at once even when stdout is a pipe or a file, where it would
// otherwise wait in the buffer.
void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Turns the definition's terms into the driver's: allowNull is inverted into notNull and
// partDecimal becomes the precision. Field order is kept.
QList<XJFieldInfo> definitionInfo(const XJTableSpec& spec)
{
    QList<XJFieldInfo> info;
    for (const XJFieldSpec& f : spec.fields) {
        XJFieldInfo i;
        i.name = f.name;
        i.type = f.type;
        i.notNull = !f.allowNull;
        i.length = f.length;
        i.precision = f.partDecimal;
        i.defaultValue = f.defaultValue;
        i.primaryKey = f.isPrimaryKey;
        info.append(i);
    }
    return info;
}

// Prefers the definition and falls back to the columns the database reports when there is no
// source, no spec or a spec without fields. The warning is logged only if the .mtd text cannot be
// had either; sqliteText just picks its wording.
QList<XJFieldInfo> definitionOrStored(XJSqlDriver& d, const QString& table, bool sqliteText)
{
    // The manager reads the definition from the module file (and reports a file
    // that does not parse); its cached result spares a second parse per read.
    XJDefinitionSource* src = XJDefinitionSource::of(d.db());
    const std::optional<XJTableSpec> spec = src ? src->tableSpec(table) : std::nullopt;
    if (!spec || spec->fields.isEmpty()) {
        if (!src || !src->fileText(table + QStringLiteral(".mtd")))
            Logger::get(QStringLiteral("corvanelib.xjsqldriver"))
                .warning("%s", sqliteText ? QStringLiteral("HXManager : ") +
                                                tr("Error al cargar los metadatos para la tabla %1").arg(table)
                                          : QStringLiteral("HXManager : ") +
                                                tr("Error al cargar los metadatos para la tabla") +
                                                QLatin1Char(' ') + table);
        return d.recordInfo2(table);
    }
    return definitionInfo(*spec);
}

// The comparison is one-sided: the stored type is the broader one and each branch lists the
// defined types it may stand for. A stored uint matches a defined serial, while a stored string of
// length 8 differs from a defined string of length 10. A difference in nullability counts unless
// the defined field is the primary key.
bool fieldsDiffer(const XJFieldInfo& stored, const XJFieldInfo& defined, bool sqlite)
{
    if (stored.notNull != defined.notNull && !defined.primaryKey)
        return true;
    const QString& t = defined.type;
    auto is = [&](const char* a) { return t == QLatin1String(a); };
    if (stored.type == QLatin1String("stringlist"))
        return !(is("stringlist") || is("pixmap"));
    if (stored.type == QLatin1String("string")) {
        // Has to come before the length test below: a defined date with length 0 would otherwise
        // differ from the stored 20 each time.
        if (sqlite && stored.length == 20 && (is("time") || is("date")))
            return false;
        return !(is("string") || is("time") || is("date")) || stored.length != defined.length;
    }
    if (stored.type == QLatin1String("uint"))
        return !(is("int") || is("uint") || is("serial"));
    if (stored.type == QLatin1String("bool"))
        return !(is("bool") || is("unlock"));
    if (stored.type == QLatin1String("double"))
        return !is("double");
    // Stored types not named above, such as date, count as equal whatever the definition says.
    return false;
}

// Without a readable definition there is nothing to compare with, so the table counts as matching.
bool mismatchedTable(XJSqlDriver& d, const QString& table)
{
    XJDefinitionSource* src = XJDefinitionSource::of(d.db());
    if (!src || !src->tableSpec(table))
        return false;
    return mismatched(d, table);
}

// Walks the defined fields only: a defined field missing from the table is a mismatch, while a
// stored column the definition no longer has is not. Names are matched without regard to case, and
// the driver's notEqualsFields() judges each pair.
bool mismatched(XJSqlDriver& d, const QString& table)
{
    const QList<XJFieldInfo> defined = d.recordInfo(table);
    const QList<XJFieldInfo> stored = d.recordInfo2(table);
    bool diff = false;
    for (const XJFieldInfo& f : defined) {
        const XJFieldInfo* found = nullptr;
        for (const XJFieldInfo& s : stored)
            if (s.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                found = &s;
                break;
            }
        if (!found)
            return true;
        if (d.notEqualsFields(*found, f))
            diff = true;
    }
    return diff;
}

// The digits are day, 24-hour hour, second and millisecond, 2+2+2+3 = 9 in all. "clientes" on the
// 7th at 14:05:09.042 gives "clienalteredtable071409042". isBackupName() relies on this exact
// shape, so the two must change together.
QString backupName(const QString& table, const QDateTime& when)
{
    return table.left(5) + QStringLiteral("alteredtable") + when.toString(QStringLiteral("ddhhsszzz"));
}

// The rebuild writes table and field names into its SQL without quotes, so check() demands this
// form first. A backup name built from a plain table name is plain as well.
bool isPlainName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Accepts what backupName() builds: at most five leading characters, the fixed word and exactly
// nine digits. "alteredtable" without the digits is not taken for a backup, which protects an
// ordinary table of that name from being dropped.
bool isBackupName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^.{0,5}alteredtable\\d{9}$"));
    return re.match(name).hasMatch();
}

// Deletes the listed hxfiles records with their backup tables, then backup tables without a
// record, then the cached rows, all in one level. A statement that fails is logged and the run
// goes on; the result tells only whether the level began and was committed.
bool removeBackups(XJSqlDriver& d, const std::function<QStringList()>& names, const QString& dropSuffix,
                   const QString& recordLabel)
{
    auto exec = [&](const QString& sql) {
        if (!d.execute_query(sql))
            Logger::get(QStringLiteral("corvanelib.xjsqldriver")).warning("Mr_Proper: %s", d.lastError());
    };
    // drop needs the progress display, which can only be built once the tables have been counted.
    // The pointer bridges that gap and is set before the first call of drop.
    Progress* shown = nullptr;
    auto drop = [&](const QString& table) {
        shown->label(tr("Borrando tabla %1").arg(table));
        // The leading characters of a backup name may be anything, so quotes inside it are
        // doubled: a"b becomes "a""b".
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        exec(QStringLiteral("DROP TABLE \"") + quoted + QLatin1Char('"') + dropSuffix);
    };
    Level level(d.db());
    if (!level.begun())
        return false;
    // The list is read once, before anything is dropped, and also decides which tables are touched
    // later. names() is not called when hxfiles is missing.
    const QStringList present = d.tables(QStringLiteral("Tables"));
    const QStringList files = present.contains(QStringLiteral("hxfiles")) ? names() : QStringList();
    QStringList orphans;
    for (const QString& t : present)
        if (isBackupName(t))
            orphans << t;
    // The total is an upper limit, because a backup table dropped with its record takes no step of
    // its own. With 3 records and 2 backup tables, one of them paired, the total is 7 but only 5
    // steps are made; finish() closes the gap.
    Progress progress(tr("Borrando backups"), tr("Borrando backups"),
                      static_cast<int>(files.size() + orphans.size() + 2));
    shown = &progress;
    for (const QString& name : files) {
        progress.label(recordLabel.arg(name));
        progress.step();
        exec(QStringLiteral("DELETE FROM hxfiles WHERE nombre = ") + sqlvalue::quoted(name));
        QString table = name;
        if (table.endsWith(QLatin1String(".mtd")))
            table.chop(4);
        // removeAll() answers how many entries it took out, so the drop runs only for a table that
        // exists, and the table is no longer in orphans for the second loop to drop again.
        if (name.contains(QLatin1String("alteredtable")) && isBackupName(table) && orphans.removeAll(table))
            drop(table);
    }
    // Backup tables whose kept definition is gone.
    for (const QString& t : orphans) {
        progress.step();
        drop(t);
    }
    progress.label(tr("Inicializando cachés"));
    progress.step();
    for (const char* t : {"hxmetadata", "hxvar"})
        if (present.contains(QString::fromLatin1(t)))
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    if (XJDefinitionSource* src = XJDefinitionSource::of(d.db()))
        src->cleanupMetaData();
    progress.finish();
    return level.commit();
}

// Three answers: no value means the rebuild can go ahead and both specs are filled in; true means
// there is nothing to rebuild, as the old definition is a query; false means refused, with the
// reason printed. The output specs are left untouched in the last two cases.
std::optional<bool> Rebuilder::check(const QString& oldText, const QString& newText, XJTableSpec* oldSpec,
                                     XJTableSpec* newSpec)
{
    XJDefinitionSource* src = XJDefinitionSource::of(d_.db());
    if (!src) {
        out(kAlter + tr("Error al cargar los metadatos."));
        return false;
    }
    std::optional<XJTableSpec> o = src->tableSpecFromText(oldText);
    if (!o)
        out(kAlter + tr("Error al cargar los metadatos."));
    else if (o->isQuery)
        return true;
    std::optional<XJTableSpec> n = src->tableSpecFromText(newText);
    if (!n) {
        out(kAlter + tr("Error al cargar los metadatos."));
        return false;
    }
    // An unreadable old text is reported but does not stop the check. The new definition stands in
    // for it, so the name and key comparisons below pass, and copyRows() later finds the real
    // columns by name in the backup.
    if (!o)
        o = n;
    if (o->name != n->name) {
        out(kAlter + tr("Los nombres de las tablas nueva y vieja difieren."));
        return false;
    }
    if (o->primaryKey() != n->primaryKey()) {
        out(kAlter + tr("Los nombres de las claves primarias difieren."));
        return false;
    }
    // Two definitions read from texts are never the same object: no early answer.
    if (!isPlainName(n->name) || !tableExists(n->name)) {
        out(kAlter + tr("La tabla %1 antigua de donde importar los registros no existe.").arg(n->name));
        return false;
    }
    if (o->fields.isEmpty()) {
        out(kAlter + tr("Los antiguos metadatos no tienen campos."));
        return false;
    }
    if (n->fields.isEmpty()) {
        out(kAlter + tr("Los nuevos metadatos no tienen campos."));
        return false;
    }
    // These names go unquoted into the column list of StatementWriter's INSERT, so one unusual
    // name refuses the whole rebuild before any table is touched.
    for (const XJFieldSpec& f : n->fields)
        if (!isPlainName(f.name)) {
            out(kAlter + tr("Error al cargar los metadatos."));
            return false;
        }
    *oldSpec = *o;
    *newSpec = *n;
    return std::nullopt;
}

// rows and columns are optional outputs. Column names are lowered so that copyRows() can look
// fields up whatever case the engine reports. On an execution error the first 200 characters of
// the statement are printed with the engine's message.
bool Rebuilder::run(const QString& sql, XJRows* rows, QStringList* columns)
{
    std::unique_ptr<XJSqlStatement> st = d_.newStatement();
    if (!st)
        return false;
    if (!st->execute(sql)) {
        out(QStringLiteral("HXManager : ") + sql.left(200) + QLatin1Char('\n') + st->lastError());
        return false;
    }
    if (columns)
        for (const QString& c : st->columnNames())
            columns->append(c.toLower());
    if (rows)
        *rows = st->fetchAll();
    return true;
}

// The order matters: the old table must leave its name before createTable() can use it, and the
// rows can be copied only once both tables exist. Every failure after the level has begun rolls it
// back. backupOut is filled before any work, so it holds a name even when the result is false.
bool Rebuilder::rebuild(const XJTableSpec& oldSpec, const XJTableSpec& newSpec, const QString& key,
                        const QString& oldText, const QString& newText, QString* backupOut)
{
    XJConnection* conn = d_.db();
    if (!conn)
        return false;
    const QString backup = backupName(newSpec.name);
    if (backupOut)
        *backupOut = backup;
    Level level(conn);
    if (!level.begun())
        return false;
    // Only a 40-character key gets a record of the old definition; with any other key the rebuild
    // goes on without one. The record is named after the backup plus ".mtd", which is how
    // removeBackups() pairs the two. An existing record is left as it is.
    if (key.size() == 40) {
        const QString file = backup + QStringLiteral(".mtd");
        XJRows found;
        if (!run(QStringLiteral("SELECT nombre FROM hxfiles WHERE nombre = ") + sqlvalue::quoted(file), &found) ||
            (found.isEmpty() &&
            !run(QStringLiteral("INSERT INTO hxfiles (nombre, bloqueo, idmodulo, sha, contenido) VALUES (") +
                 sqlvalue::quoted(file) + QStringLiteral(", ") + d_.formatValue(QStringLiteral("bool"), true) +
                 QStringLiteral(", 'sys', ") + sqlvalue::quoted(key) + QStringLiteral(", ") +
                 sqlvalue::quoted(oldText) + QLatin1Char(')')))) {
            level.rollback();
            return false;
        }
    }
    if (!moveAside(oldSpec, backup)) {
        level.rollback();
        return false;
    }
    const XJTableDef def = newSpec.tableDef();
    // createTable() opens a transaction of its own only when none is open, so here it works inside
    // this level and a failed copy is rolled back together with it.
    if (!conn->createTable(&def) || !copyRows(oldSpec, newSpec, backup, newText)) {
        level.rollback();
        return false;
    }
    return level.commit();
}

// Text types are quoted directly and the rest take the driver's formatValue(). A null QString from
// there is not the SQL word NULL: StatementWriter takes it as a value it cannot write.
QString Rebuilder::copyLiteral(const XJFieldSpec& f, const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (f.type == QLatin1String("string") || f.type == QLatin1String("stringlist") ||
        f.type == QLatin1String("pixmap"))
        return sqlvalue::quoted(sqlvalue::text(v));
    return d_.formatValue(f.type, v);
}

namespace {

// The driver's own INSERT statements: the writer when no record cursor serves.
class StatementWriter : public XJRowWriter {
public:
    StatementWriter(XJSqlDriver& d, const XJTableSpec& spec,
                    std::function<QString(const XJFieldSpec&, const QVariant&)> literal)
        : d_(d), spec_(spec), literal_(std::move(literal))
    {
        QStringList names;
        for (const XJFieldSpec& f : spec.fields)
            names << f.name;
        head_ = QStringLiteral("INSERT INTO ") + spec.name + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                QStringLiteral(") VALUES (");
    }
    // Values are matched to the fields by position, so the list must follow the order of the spec.
    // A missing entry reads as an invalid QVariant, which copyLiteral() writes as NULL.
    bool insert(const QVariantList& values) override
    {
        QStringList literals;
        for (int i = 0; i < spec_.fields.size(); ++i) {
            // A null literal stops the row, and with it the whole copy, after printing the table,
            // the field and the value concerned.
            const QString l = literal_(spec_.fields.at(i), values.value(i));
            if (l.isNull()) {
                out(QStringLiteral("HXManager : ") + spec_.name + QLatin1Char('.') + spec_.fields.at(i).name +
                    QStringLiteral(": ") + pyrepr(values.value(i)));
                return false;
            }
            literals << l;
        }
        std::unique_ptr<XJSqlStatement> st = d_.newStatement();
        const QString sql = head_ + literals.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (st && st->execute(sql))
            return true;
        out(QStringLiteral("HXManager : ") + sql.left(200) + QLatin1Char('\n') + (st ? st->lastError() : QString()));
        return false;
    }

private:
    // The driver and the spec are borrowed and must outlive the writer; in copyRows() both do.
    XJSqlDriver& d_;
    const XJTableSpec& spec_;
    std::function<QString(const XJFieldSpec&, const QVariant&)> literal_;
    // The fixed part of each statement, built once: for table t with fields a and b it is "INSERT
    // INTO t (a, b) VALUES (".
    QString head_;
};

// A static inside the function exists from its first use, so a factory can be installed during
// start-up in any order of initialisation.
XJRowWriter::Factory& writerFactory()
{
    static XJRowWriter::Factory f;
    return f;
}

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

}  // namespace

XJRowWriter::~XJRowWriter() = default;

void XJRowWriter::setFactory(Factory factory)
{
    writerFactory() = std::move(factory);
}

bool XJRowWriter::hasFactory()
{
    return bool(writerFactory());
}

// Null when no factory is installed or when the factory itself returns null; copyRows() then falls
// back to StatementWriter.
std::unique_ptr<XJRowWriter> XJRowWriter::make(XJConnection* conn, const QString& newText, const XJTableSpec& spec)
{
    return writerFactory() ? writerFactory()(conn, newText, spec) : nullptr;
}

// Works in a fixed order: default for a missing value, cut to length, booleans, then a filler. A
// default is thus cut like any other text: with cutsTexts() and length 5, "abcdefg" becomes
// "abcde".
QVariant Rebuilder::copyValue(const XJTableSpec& newSpec, const XJFieldSpec& f, const XJFieldSpec* old, QVariant v)
{
    // A field counts as not null if either definition says so, so a null is filled even where only
    // the old definition forbade it.
    const bool notNull = !f.allowNull || (old && !old->allowNull);
    if (notNull && isNullValue(v) && f.type != QLatin1String("serial") && f.defaultValue.isValid())
        v = f.defaultValue;
    if (cutsTexts() && f.type == QLatin1String("string") && f.length > 0 && !isNullValue(v))
        v = sqlvalue::text(v).left(f.length);
    // A backup column may have lost its declared type and give booleans as numbers.
    if ((f.type == QLatin1String("bool") || f.type == QLatin1String("unlock")) && !isNullValue(v) &&
        v.type() != QVariant::Bool && v.type() != QVariant::String && v.canConvert<qlonglong>())
        v = v.toLongLong() != 0;
    if (!notNull || !isNullValue(v))
        return v;
    // The old type chooses the filler when the field existed before. An old int that is null gives
    // 0, or false if the field is now a bool.
    const QString& type = old ? old->type : f.type;
    if (type == QLatin1String("serial"))
        return serialFiller(newSpec, f);
    if (type == QLatin1String("int") || type == QLatin1String("uint") || type == QLatin1String("bool") ||
        type == QLatin1String("unlock"))
        return f.type == QLatin1String("bool") || f.type == QLatin1String("unlock") ? QVariant(false) : QVariant(0);
    if (type == QLatin1String("double"))
        return 0.0;
    if (type == QLatin1String("time"))
        return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (type == QLatin1String("date"))
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return QString(QLatin1String(""));  // never the text "NULL" in a text column
}

// Loads the whole backup into memory, settles once per field where its value comes from, then
// converts and inserts row by row. A false answer leaves the undoing to rebuild().
bool Rebuilder::copyRows(const XJTableSpec& oldSpec, const XJTableSpec& newSpec, const QString& backup,
                         const QString& newText)
{
    XJRows rows;
    QStringList columns;
    if (!run(QStringLiteral("SELECT * FROM ") + backup, &rows, &columns))
        return false;
    // One entry per field of the new definition, in its order. The pointers refer into the two
    // specs, which outlive the plan.
    struct Plan {
        const XJFieldSpec* f;
        const XJFieldSpec* old;
        int column;
        bool isNew;
        QVariant fixed;
    };
    std::vector<Plan> plan;
    for (const XJFieldSpec& f : newSpec.fields) {
        Plan p{&f, oldSpec.field(f.name), static_cast<int>(columns.indexOf(f.name.toLower())), false, QVariant()};
        // Both tests are needed: a field can be in the old definition while the backup has no such
        // column, and the index -1 must not reach row.value().
        p.isNew = !p.old || p.column < 0;
        // A new serial field keeps an invalid value instead of a shared default, so that
        // copyValue() can turn to serialFiller() for each row.
        if (p.isNew && f.type != QLatin1String("serial"))
            p.fixed = f.defaultValue;
        plan.push_back(p);
    }
    std::unique_ptr<XJRowWriter> writer = XJRowWriter::make(d_.db(), newText, newSpec);
    if (!writer)
        writer = std::make_unique<StatementWriter>(
            d_, newSpec, [this](const XJFieldSpec& f, const QVariant& v) { return copyLiteral(f, v); });
    Progress progress(tr("Tabla modificada"),
                      tr("Reestructurando registros para %1...")
                          .arg(newSpec.alias.isEmpty() ? newSpec.name : newSpec.alias),
                      rows.size(), tr("Cancelar"));
    for (const XJRow& row : rows) {
        QVariantList values;
        values.reserve(int(plan.size()));
        for (const Plan& p : plan)
            values << copyValue(newSpec, *p.f, p.old, p.isNew ? p.fixed : row.value(p.column));
        if (!writer->insert(values))
            return false;
        progress.step();
        // Asked after every inserted row, the last one included, so a cancel at the very end still
        // makes rebuild() roll back.
        if (progress.canceled()) {
            out(kAlter + tr("Reestructuración de la tabla %1 cancelada.").arg(newSpec.name));
            return false;
        }
    }
    progress.finish();
    return true;
}

// Without a prompt nothing is opened and the object only counts, so the same code runs unattended.
// An empty cancelText selects the display without a cancel button.
Progress::Progress(const QString& title, const QString& text, int steps, const QString& cancelText) : steps_(steps)
{
    if (XJUserPrompt* p = XJUserPrompt::instance()) {
        if (cancelText.isEmpty())
            p->progressStart(title, text, steps);
        else
            p->progressStartCancelable(title, text, steps, cancelText);
        open_ = true;
    }
}

// Closes the display on early returns too. The prompt is looked up again on each use, so one that
// has gone in the meantime is not called.
Progress::~Progress()
{
    if (open_)
        if (XJUserPrompt* p = XJUserPrompt::instance())
            p->progressEnd();
}

void Progress::step()
{
    ++at_;
    if (open_)
        if (XJUserPrompt* p = XJUserPrompt::instance())
            p->progressSet(at_);
}

// Jumps to the full count whatever was stepped before: with 7 steps, at_ becomes 6 and step()
// reports 7.
void Progress::finish()
{
    at_ = steps_ - 1;
    step();
}

void Progress::label(const QString& text)
{
    if (open_)
        if (XJUserPrompt* p = XJUserPrompt::instance())
            p->progressSetLabel(text);
}

// Without an open display the answer is false, so an unattended run is not cancelled.
bool Progress::canceled()
{
    XJUserPrompt* p = open_ ? XJUserPrompt::instance() : nullptr;
    return p && p->progressCanceled();
}

// The least a cursor must offer for the connection to open and close a level with no record set
// behind it. It has no edits to ask about or save, and it keeps the list and mode handed out
// through the interface.
struct Level::Cursor : XJTransactionCursor {
    QList<int>& transactionsOpened() override { return opened; }
    int modeAccess() const override { return mode; }
    void setModeAccess(int m) override { mode = m; }
    bool askForCancelChanges() const override { return false; }
    bool isModifiedBuffer() const override { return false; }
    void select() override {}
    void emitAutoCommit() override {}
    QList<int> opened;
    int mode = Browse;
};

// A null connection or a refused transaction leaves begun_ false, which callers must check before
// working. Inside an already open transaction this is a savepoint level, and its changes become
// final only when the outermost level commits.
Level::Level(XJConnection* conn) : conn_(conn), cursor_(new Cursor)
{
    begun_ = conn_ && conn_->doTransaction(cursor_.get());
}

Level::~Level()
{
    if (begun_ && !done_)
        rollback();
}

// done_ is set whatever the connection answers, so the destructor does not add a rollback after a
// commit that returned false. A level that never began answers false.
bool Level::commit()
{
    done_ = true;
    return begun_ && conn_->doCommit(cursor_.get());
}

bool Level::rollback()
{
    done_ = true;
    return begun_ && conn_->doRollback(cursor_.get());
}

}  // namespace maintenance

}  // namespace corvane
