/*
 * Serves table metadata, actions, queries and SQL conditions for one database connection.
 * Definitions arrive as text from the module files provider, are parsed and then cached; loading a
 * table's metadata for the first time also creates the table when the database lacks it. The
 * providers, the query factory and the system tables directory are shared by the whole process,
 * while the caches belong to each manager. The condition builders work from field names and types
 * and leave the literals to the connection.
 */
#include "metadata/hxmanager.h"

#include "core/decorators.h"
#include "core/logging.h"
#include "core/xmltree.h"
#include "metadata/mdtext.h"
#include "sql/xjconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxmanager")); }

QString managerText(const char* text) { return QCoreApplication::translate("HXManager", text); }

// An empty function here means that nothing was installed, which accessRules and moduleFiles turn
// into a null pointer.
struct Hooks {
    HXAccessRulesProvider rules;
    HXModuleFilesProvider files;
    QString systemDir = QStringLiteral(":/share/corvane/tables");
};

// A local static is built on first use, so a setter may run even during static initialisation,
// whatever the order of the source files.
Hooks& hooks() {
    static Hooks h;
    return h;
}

const QStringList& systemTableNames() {
    static const QStringList names{
        QStringLiteral("hxfiles"),  QStringLiteral("hxmetadata"), QStringLiteral("hxmodules"),
        QStringLiteral("hxareas"),  QStringLiteral("hxserial"),   QStringLiteral("hxvar"),
        QStringLiteral("hxsettings"), QStringLiteral("hxseqs"),   QStringLiteral("hxupdates"),
    };
    return names;
}

// Table names reach SQL as identifiers: letters, digits, "_", "$" and a schema point.
bool isPlainTableName(const QString& name) {
    // The name is pasted into the SQL text, since an identifier cannot be a bound parameter.
    // "orders" and "public.orders" pass; "1a", "a b" and "a.b.c" do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return re.match(name).hasMatch();
}

XJTableDef tableDef(const HXTableMetaData& md) { return HXManager::tableSpecOf(md).tableDef(); }

// Registered as soon as this file is linked in; registerFactory() does the same explicitly.
const bool factoryRegistered = (HXManager::registerFactory(), true);

}  // namespace

HXManager::HXManager(XJConnection* db, QObject* parent) : QObject(parent), db_(db) {
    // The system tables are created later, from the event loop, and not before the constructor
    // returns. With this object as context, the call is dropped if the manager is destroyed first.
    QTimer::singleShot(100, this, &HXManager::init);
}

HXManager::~HXManager() = default;

void HXManager::registerFactory() {
    XJConnection::setManagerFactory([](XJConnection* c) -> QObject* { return new HXManager(c); });
}

void HXManager::setAccessRulesProvider(HXAccessRulesProvider provider) { hooks().rules = std::move(provider); }
void HXManager::setModuleFilesProvider(HXModuleFilesProvider provider) { hooks().files = std::move(provider); }
void HXManager::setSystemTablesDir(const QString& dir) { hooks().systemDir = dir; }
QString HXManager::systemTablesDir() { return hooks().systemDir; }

HXAccessRules* HXManager::accessRules() { return hooks().rules ? hooks().rules() : nullptr; }

// Needs both a provider and a connection. Callers test for null and treat it as having no file.
HXModuleFiles* HXManager::moduleFiles() const { return hooks().files && db_ ? hooks().files(db_) : nullptr; }

void HXManager::applyRules(HXTableMetaData* md) {
    if (HXAccessRules* rules = accessRules())
        rules->process(md);
}

bool HXManager::isSystemTable(const QString& name) {
    if (!name.startsWith(QLatin1String("hx")))
        return false;
    // The name may be given as a definition file: "hxfiles.mtd" loses its last four characters and
    // is then found as "hxfiles".
    QString n = name;
    if (n.endsWith(QLatin1String(".mtd")))
        n.chop(4);
    return systemTableNames().contains(n);
}

bool HXManager::metadataDev(const QString& name, bool flag) {
    return CORVANE_MARK(NotImplementedWarn, [] { return true; }, this, name, flag);
}

// Gives null without a main and an auxiliary connection, even for cached names. With quick set,
// the comparison between metadata and database structure is skipped.
HXTableMetaDataPtr HXManager::metadata(const QString& name, bool quick) {
    if (name.isEmpty() || !db_ || !db_->dbAux())
        return nullptr;
    const QString key = name.trimmed();
    // System tables use a cache of their own, which finish() does not empty, and they are neither
    // created nor checked for mismatches here.
    const bool system = key.startsWith(QLatin1String("sys")) || isSystemTable(key);
    auto& cache = system ? cacheMetaDataSys_ : cacheMetaData_;

    HXTableMetaDataPtr md = cache.value(key);
    if (md) {
        // The access rules process the shared cached object again on each hit.
        applyRules(md.get());
    } else {
        HXModuleFiles* files = moduleFiles();
        const std::optional<QString> text =
            files ? files->contentCached(name + QStringLiteral(".mtd")) : std::nullopt;
        QDomDocument doc;
        if (!text || !setDomContent(doc, *text)) {
            // The warning appears once per name, but the load itself is tried again on each call,
            // so a definition that turns up later is still found.
            if (!metadataCachedFails_.contains(name)) {
                metadataCachedFails_.append(name);
                qWarning("%s", qPrintable(QStringLiteral("HXManager : ") +
                                          managerText("Error al cargar los metadatos para la tabla %s").replace(
                                              QLatin1String("%s"), name)));
            }
            return nullptr;
        }
        md = metadata(doc.documentElement(), quick);
        if (!md)
            return nullptr;
        cache.insert(key, md);
        // The result of the creation is not examined: the metadata is already cached and is
        // returned even if the table could not be made. Query metadata has no table of its own to
        // create.
        if (!system && !md->isQuery() && !existsTable(md->name()))
            createTable(md);
    }

    // The cheap tests come first, so the database is consulted only for ordinary tables in a full
    // load. A mismatch is only logged and the caller still gets the metadata.
    if (!quick && !system && !md->isQuery() && db_->mismatchedTable(key, key) && existsTable(key)) {
        const QString msg = QCoreApplication::translate(
                                "application",
                                "La estructura de los metadatos de la tabla '%1' y su estructura interna en la "
                                "base de datos no coinciden.\nDebe regenerar la base de datos.")
                                .arg(key);
        log().warning(msg);
    }
    return md;
}

HXTableMetaDataPtr HXManager::metadata(const QDomElement& root, bool quick) {
    return mtd::readTable(root, quick, *this);
}

HXFieldMetaDataPtr HXManager::metadataField(const QDomElement& e, bool visible, bool editable) {
    return mtd::readField(e, visible, editable);
}

HXRelationMetaDataPtr HXManager::metadataRelation(const QDomElement& e) { return mtd::readRelation(e); }

// Empty both when there is no query file and when the parser gives no list; resolveFieldName
// handles the two cases alike.
std::optional<QStringList> HXManager::queryFieldList(const QString& queryName) {
    HXModuleFiles* files = moduleFiles();
    const auto text = files ? files->contentCached(queryName + QStringLiteral(".qry")) : std::nullopt;
    return text ? mtd::parseQueryFieldList(*text) : std::nullopt;
}

// May run again: createSystemTable leaves at once when the table exists, so a repeat only counts
// and probes.
void HXManager::init() {
    ++initCount_;
    createSystemTable(QStringLiteral("hxmetadata"));
    createSystemTable(QStringLiteral("hxseqs"));
    if (db_ && db_->dbAux())
        createSystemTable(QStringLiteral("hxsettings"));
}

// The system metadata and the list of failures already reported stay, so a name that failed before
// gives no second warning.
void HXManager::finish() {
    dictKeyMetaData_.clear();
    listTables_.clear();
    cacheMetaData_.clear();
    cacheAction_.clear();
}

namespace {
HXManager::QueryFactory& queryFactory() {
    static HXManager::QueryFactory f;
    return f;
}
}  // namespace

void HXManager::setQueryFactory(QueryFactory factory) { queryFactory() = std::move(factory); }

// Null when there is no file provider, no factory or no query file. The new object's parent is
// passed on to the factory.
QObject* HXManager::query(const QString& name, QObject* parent) {
    HXModuleFiles* files = moduleFiles();
    if (!files || !queryFactory()) return nullptr;
    std::optional<QString> text = files->contentCached(name + QStringLiteral(".qry"));
    if (!text) return nullptr;
    return queryFactory()(db_, *text, parent);
}

HXActionPtr HXManager::action(const QString& name) {
    if (name.isEmpty()) return nullptr;
    auto it = cacheAction_.constFind(name);
    if (it != cacheAction_.cend()) return *it;
    HXModuleFiles* files = moduleFiles();
    QStringList modules = files ? files->listAllIdModules() : QStringList();
    HXActionPtr a = readActionDefinition(name, modules, [files](const QString& file) -> std::optional<QString> {
        return files ? files->contentCached(file) : std::nullopt;
    });
    // The result is cached even if it carries only a name, so a missing action is not searched for
    // or warned about again until finish(). Callers share the same object, and changes made by one
    // are seen by the others.
    cacheAction_.insert(name, a);
    return a;
}

bool HXManager::queryParameter(const QDomElement&) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("queryParameter"), {markerRepr(this)}, QStringLiteral("True"));
    return true;
}

bool HXManager::queryGroup(const QDomElement&) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("queryGroup"), {markerRepr(this)}, QStringLiteral("True"));
    return true;
}

// A table exists if the probe can be executed; whether it returns a row plays no part, so an empty
// table counts. False also covers a refused name, a missing cursor and a savepoint that could not
// be set.
bool HXManager::existsTable(const QString& name, bool) {
    if (!db_ || !isPlainTableName(name))
        return false;
    // The probe runs on the session that creates the tables. Inside an open
    // transaction it is fenced by a savepoint, so a failed probe (a missing table)
    // does not abort the transaction on engines that would.
    std::unique_ptr<XJSqlStatement> st = db_->cursor();
    if (!st)
        return false;
    XJSqlDriver* driver = db_->driver();
    const bool fenced = driver && driver->inTransaction();
    if (fenced && !st->execute(QStringLiteral("SAVEPOINT hxprobe")))
        return false;
    const bool ok = st->execute(QStringLiteral("SELECT * FROM %1 WHERE 1 = 1 LIMIT 1").arg(name));
    // PostgreSQL does not accept RELEASE in an aborted transaction, so a failed probe has to roll
    // back to the savepoint, which makes the transaction usable again.
    if (fenced)
        st->execute(ok ? QStringLiteral("RELEASE SAVEPOINT hxprobe") : QStringLiteral("ROLLBACK TO SAVEPOINT hxprobe"));
    return ok;
}

HXTableMetaDataPtr HXManager::createTable(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    // A first load already creates the table, so the check below usually succeeds. The last step
    // serves a table that is still absent, for instance one dropped while its metadata was cached.
    HXTableMetaDataPtr md = metadata(name);
    if (!md)
        return nullptr;
    if (existsTable(md->name())) {
        listTables_.append(name);
        return md;
    }
    if (!md->isQuery())
        qWarning("HXMAnager :: No existe tabla %s", qPrintable(name));
    return createTable(md);
}

// Null means missing metadata or a failed creation. A query or an existing table gets its metadata
// back with nothing done.
HXTableMetaDataPtr HXManager::createTable(const HXTableMetaDataPtr& md) {
    if (!md)
        return nullptr;
    if (md->isQuery() || existsTable(md->name()))
        return md;
    const XJTableDef def = tableDef(*md);
    if (!db_ || !db_->createTable(&def)) {
        log().warning("HXManager : %s", managerText("No se ha podido crear la tabla ") + md->name());
        return nullptr;
    }
    return md;
}

// Null does not always mean failure: it is also the answer when the table already exists or the
// directory has no definition for it.
HXTableMetaDataPtr HXManager::createSystemTable(const QString& name) {
    if (existsTable(name))
        return nullptr;
    const QString fileName = name + QStringLiteral(".mtd");
    const QDir dir(systemTablesDir());
    if (!dir.entryList(QDir::Files).contains(fileName))
        return nullptr;
    QFile file(dir.filePath(fileName));
    QDomDocument doc;
    bool parsed = false;
    if (file.open(QIODevice::ReadOnly)) {
        // The bytes are decoded here because QDomDocument ignores an encoding declaration when it
        // is given text instead of bytes.
        QTextCodec* codec = QTextCodec::codecForName("ISO-8859-15");
        parsed = doc.setContent(codec->toUnicode(file.readAll()));
    }
    if (!parsed) {
        log().warning("HXManager::createSystemTable: %s",
                      managerText("Error al cargar los metadatos para la tabla %1").arg(name));
        return nullptr;
    }
    // Reading from the element goes round the lookup by name, so this metadata does not enter the
    // cache and needs no module files.
    return createTable(metadata(doc.documentElement(), true));
}

// Replaces the whole list, including names added by createTable; without an auxiliary connection
// the old list stays.
void HXManager::loadTables() {
    if (db_ && db_->dbAux())
        listTables_ = db_->dbAux()->tables();
}

bool HXManager::alterTable(const QString& oldText, const QString& newText, const QString& key) {
    return db_ && db_->alterTable(oldText, newText, key);
}

// ---- literals and conditions ----

QString HXManager::formatValue(const QString& type, const QVariant& value, bool upper) const {
    // A null text tells formatAssignValue that no literal could be made, which it turns into the
    // neutral condition.
    if (type.isEmpty() || !db_)
        return QString();
    return db_->formatValue(type, value, upper);
}

QString HXManager::formatValue(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper) const {
    return field ? formatValue(field->type(), value, upper) : QString();
}

QString HXManager::formatValueLike(const QString& type, const QVariant& value, bool upper) const {
    if (type.isEmpty() || !db_)
        return QString();
    return db_->formatValueLike(type, value, upper);
}

QString HXManager::formatValueLike(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper) const {
    return field ? formatValueLike(field->type(), value, upper) : QStringLiteral("");
}

// The field must not be null; both callers check it first. Fields without a table keep their bare
// name, and those of a query get a table prefix where one can be found.
QString HXManager::resolveFieldName(const HXFieldMetaDataPtr& field) {
    HXTableMetaData* mtd = field->metadata();
    if (!mtd)
        return field->name();
    if (field->name() == mtd->primaryKey())
        return mtd->primaryKey(true);
    if (mtd->isQuery() && !field->name().contains(QLatin1Char('.'))) {
        const auto entries = queryFieldList(mtd->query());
        // Without a field list the query metadata's own name serves as the prefix.
        if (!entries)
            return mtd->name() + QLatin1Char('.') + field->name();
        // An entry without a table part belongs to the last table named before it.
        QString tablePart;
        // With the entries clients.code, name, orders.total, the field name matches the second
        // entry while tablePart still holds clients, giving clients.name; total gives
        // orders.total.
        for (const QString& entry : *entries) {
            const int dot = entry.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                tablePart = entry.left(dot);
            if (entry.mid(dot + 1) == field->name())
                break;
        }
        if (tablePart.isEmpty())
            return field->name();
        return tablePart + QLatin1Char('.') + field->name();
    }
    return field->name();
}

// This overload qualifies the name through resolveFieldName, whereas the one without upper uses
// the bare field name. Both end in the overload taking name and type, which builds the text.
QString HXManager::formatAssignValue(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper) {
    if (!field)
        return QStringLiteral("1 = 1");
    return formatAssignValue(resolveFieldName(field), field->type(), value, upper);
}

QString HXManager::formatAssignValue(const HXFieldMetaDataPtr& field, const QVariant& value) {
    if (!field)
        return QStringLiteral("1 = 1");
    return formatAssignValue(field->name(), field, value, false);
}

QString HXManager::formatAssignValue(const QString& fieldName, const HXFieldMetaDataPtr& field,
                                     const QVariant& value, bool upper) {
    if (fieldName.isEmpty() || !field)
        return QStringLiteral("1 = 1");
    return formatAssignValue(fieldName, field->type(), value, upper);
}

QString HXManager::formatAssignValue(const QString& fieldName, const QString& type, const QVariant& value,
                                     bool upper) {
    if (fieldName.isEmpty() || type.isEmpty())
        return QStringLiteral("1 = 1");
    const QString literal = formatValue(type, value, upper);
    if (literal.isNull())
        return QStringLiteral("1 = 1");
    const bool isString = type == QLatin1String("string");
    // Only "string" fields are wrapped in upper(); for other types the flag just goes to
    // formatValue and the left side stays bare.
    const QString left = upper && isString ? QStringLiteral("upper(%1)").arg(fieldName) : fieldName;
    // A percent sign turns the comparison into a pattern: "ab%" on a string field gives LIKE and
    // "ab" gives =. Other types keep = in both cases.
    if (isString && literal.contains(QLatin1Char('%')))
        return left + QStringLiteral(" LIKE ") + literal;
    return left + QStringLiteral(" = ") + literal;
}

QString HXManager::formatAssignValueLike(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper) {
    if (!field)
        return QStringLiteral("1 = 1");
    return formatAssignValueLike(resolveFieldName(field), field->type(), value, upper);
}

QString HXManager::formatAssignValueLike(const QString& fieldName, const HXFieldMetaDataPtr& field,
                                         const QVariant& value, bool upper) {
    if (!field)
        return QStringLiteral("1 = 1");
    return formatAssignValueLike(fieldName, field->type(), value, upper);
}

QString HXManager::formatAssignValueLike(const QString& fieldName, const QString& type, const QVariant& value,
                                         bool upper) {
    if (fieldName.isEmpty() || type.isEmpty())
        return QStringLiteral("1 = 1");
    const QString suffix = formatValueLike(type, value, upper);
    // The suffix carries the operator as well as the literal, as none is added below, so an empty
    // one cannot form a condition.
    if (suffix.isEmpty())
        return QStringLiteral("1 = 1");
    // upper() takes text: a number is cast first (PostgreSQL has no upper(int)); a
    // boolean is compared as it is, its comparison being no text.
    QString left = fieldName;
    if (upper && type != QLatin1String("bool") && type != QLatin1String("unlock")) {
        const bool numeric = type == QLatin1String("int") || type == QLatin1String("uint") ||
                             type == QLatin1String("double") || type == QLatin1String("serial");
        // With upper set, an "int" field id becomes upper(CAST(id AS TEXT)), a "string" field name
        // becomes upper(name), and a "bool" field stays bare.
        left = numeric ? QStringLiteral("upper(CAST(%1 AS TEXT))").arg(fieldName) : QStringLiteral("upper(%1)").arg(fieldName);
    }
    return left + QLatin1Char(' ') + suffix;
}

}  // namespace corvane
