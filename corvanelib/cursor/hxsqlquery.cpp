/*
 * Builds the text of an SQL query from its parts, runs it and gives access to the rows by column
 * name or position. The parts come from setters or from an XML definition, which can be looked up
 * by name; sql() joins them and fills in the parameters, and exec_ runs that text or a statement
 * given to it. After a successful exec_, next reads rows one by one into rows_, while size() loads
 * the rest, which prev and last need. Connections, parameter questions and large values go through
 * hooks shared by all queries.
 */
#include "cursor/hxsqlquery.h"

#include <QApplication>
#include <QDate>
#include <QTime>
#include <QRegularExpression>
#include <cstdio>

#include "core/decorators.h"
#include "core/logging.h"
#include "core/userprompt.h"
#include "core/xmltree.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxsqlquery")); }

// A static inside a function is created on first use, so the hook can be set or read whatever the
// order in which other static objects start.
HXSqlQuery::ConnectionProvider& connectionProvider() {
    static HXSqlQuery::ConnectionProvider p;
    return p;
}

HXSqlQuery::LargeValueFetcher& largeValueFetcher() {
    static HXSqlQuery::LargeValueFetcher f;
    return f;
}

std::optional<QString> askWithDialog(const QString& title, const QString& label) {
    return UserPrompt::get().getText(nullptr, title, label);
}

// This hook starts with the dialog, while the other two start empty and are tested before they are
// called.
HXSqlQuery::ParameterAsker& parameterAsker() {
    static HXSqlQuery::ParameterAsker a = askWithDialog;
    return a;
}

// Splits at the separator outside parentheses and quotes; entries trimmed.
QStringList splitSelect(const QString& text, const QString& sep) {
    QStringList out;
    int depth = 0;
    QChar quote;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (!quote.isNull()) {
            // A doubled quote, as in 'it''s', closes the text and opens it again at once, so
            // separators after it are still protected.
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // An unmatched closing parenthesis must not take the depth below zero, or no later
            // separator would be recognised.
            if (depth > 0) --depth;
        } else if (depth == 0 && text.midRef(i, sep.size()) == sep) {
            // With ",", the text "a, f(b, c), 'x,y'" gives three entries: "a", "f(b, c)" and
            // "'x,y'". The index then skips the rest of a longer separator.
            out << cur.trimmed();
            cur.clear();
            i += sep.size() - 1;
            continue;
        }
        cur += c;
    }
    // The last entry is added even if it is empty, so "a," gives "a" and an empty entry.
    out << cur.trimmed();
    return out;
}

// The select text of a query definition without the blanks that carry no meaning:
// a run of blanks (blank, line break, tab, carriage return) goes, except that one
// blank stays between two word characters; quoted texts stay as they are.
QString compactSelect(const QString& text) {
    auto blank = [](QChar c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
    QString out;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (!blank(c)) {
            out += c;
            continue;
        }
        int j = i;
        while (j < text.size() && blank(text.at(j))) ++j;
        // "a , b" becomes "a,b", but "x  as  t" becomes "x as t", since joining two words would
        // change the meaning. Blanks at either end have no word on one side and go.
        if (!out.isEmpty() && j < text.size() && word(out.back()) && word(text.at(j))) out += ' ';
        // j is the first character after the run, and the loop's own step moves on to it.
        i = j - 1;
    }
    return out;
}

}  // namespace

void HXSqlQuery::setConnectionProvider(ConnectionProvider provider) { connectionProvider() = std::move(provider); }
// An empty asker brings the dialog back, so parameters can still be asked for.
void HXSqlQuery::setParameterAsker(ParameterAsker asker) { parameterAsker() = asker ? std::move(asker) : askWithDialog; }
void HXSqlQuery::setLargeValueFetcher(LargeValueFetcher fetcher) { largeValueFetcher() = std::move(fetcher); }

// An empty name stands for the "default" connection. Until a provider is set the result is null,
// and callers have to cope with that.
XJConnection* HXSqlQuery::connectionFor(const QString& connName) {
    if (!connectionProvider()) return nullptr;
    return connectionProvider()(connName.isEmpty() ? QStringLiteral("default") : connName);
}

// An empty name gives a query without parts, to be filled by the setters. A name for which no
// definition is found ends the same way, with only the name and the connection set.
HXSqlQuery::HXSqlQuery(const QString& name, const QString& connName, QObject* parent)
    : QObject(parent), name_(name), db_(connectionFor(connName)) {
    if (name.isEmpty()) return;
    // The definition of that name, read by the main connection's manager, supplies every part.
    XJConnection* mainDb = connectionFor(QString());
    auto* mgr = mainDb ? qobject_cast<HXManager*>(mainDb->manager()) : nullptr;
    // The definition is a temporary object owned here: its parts are copied and it is destroyed
    // when the constructor ends.
    std::unique_ptr<QObject> def(mgr ? mgr->query(name) : nullptr);
    if (auto* q = qobject_cast<HXSqlQuery*>(def.get())) {
        // The definition's connection replaces the one chosen by connName.
        db_ = q->db_;
        select_ = q->select_;
        fieldList_ = q->fieldList_;
        fromText_ = q->fromText_;
        where_ = q->where_;
        orderBy_ = q->orderBy_;
        groupDict_ = q->groupDict_;
        tablesList_ = q->tablesList_;
        invalidTablesList_ = q->invalidTablesList_;
    }
}

// Lets the manager build queries from definition texts through fromDefinition. They travel as
// plain QObject pointers, which is why the constructor by name casts the result back.
void HXSqlQuery::registerManagerQueries() {
    HXManager::setQueryFactory([](XJConnection* db, const QString& text, QObject* parent) -> QObject* {
        return fromDefinition(db, text, parent);
    });
}

HXSqlQuery::HXSqlQuery(XJConnection* db, QObject* parent) : QObject(parent), db_(db) {}

HXSqlQuery::~HXSqlQuery() = default;

// Unreadable XML, or a missing select, from or tables element, gives null before any query is
// created. Otherwise the new query belongs to the parent, or to the caller if there is none.
HXSqlQuery* HXSqlQuery::fromDefinition(XJConnection* db, const QString& text, QObject* parent) {
    XmlParseResult parsed = parseXml(text);
    if (!parsed.root) return nullptr;
    const XmlElement& root = *parsed.root;
    auto noBlanks = [](const QString& t) { return compactSelect(t); };
    auto stripped = [](const QString& t) { return t.trimmed(); };
    const XmlElement* select = root.find(QStringLiteral("select"));
    const XmlElement* from = root.find(QStringLiteral("from"));
    const XmlElement* tables = root.find(QStringLiteral("tables"));
    if (!select || !from || !tables) return nullptr;
    // The connection is set first because setSelect and setTablesList reach the manager through
    // it, to expand "table.*" and to check the tables.
    auto* q = new HXSqlQuery(db, parent);
    q->setSelect(noBlanks(select->text));
    q->setFrom(stripped(from->text));
    for (const XmlElement* w : root.findall(QStringLiteral("where"))) q->setWhere(stripped(w->text));
    q->setTablesList(stripped(tables->text));
    if (const XmlElement* order = root.find(QStringLiteral("order"))) q->setOrderBy(stripped(order->text));
    int position = 0;
    for (const XmlElement* g : root.findall(QStringLiteral("group"))) {
        bool ok = false;
        int level = g->findtext(QStringLiteral("level")).trimmed().toInt(&ok);
        // A group counts only if its level equals its place among the group elements, starting at
        // 0. Levels 0, 1, 2 are all kept; of 0, 2, 1 only the first is. A level that is not a
        // number is skipped too.
        if (ok && level == position) q->addGroup(HXGroupByQuery(level, g->findtext(QStringLiteral("field")).trimmed()));
        ++position;
    }
    return q;
}

// The manager of the query's connection (the project's when the query has none).
HXManager* HXSqlQuery::manager() const {
    XJConnection* db = db_ ? db_.data() : connectionFor(QString());
    return db ? qobject_cast<HXManager*>(db->manager()) : nullptr;
}

// Fills both the text and fieldList_, which gives the columns their positions. A text without the
// separator is one entry and stays as written. Otherwise the list form rewrites the text with
// commas, so "a;b" split at ";" is sent as "a,b".
void HXSqlQuery::setSelect(const QString& select, const QString& sep) {
    select_ = select;
    // An empty separator splits nothing (every position would match it).
    if (sep.isEmpty() || !select.contains(sep)) {
        if (select.trimmed() != QLatin1String("*")) {
            fieldList_ = QStringList{select.trimmed()};
            return;
        }
        setSelect(QStringList{select.trimmed()});
        return;
    }
    setSelect(splitSelect(select, sep));
}

// Expands "table.*" into the table's fields, so that each column can be found by name: for a table
// t with the fields id and name it gives t.id and t.name. Without a manager or metadata for the
// table the entry stays as it is.
void HXSqlQuery::setSelect(const QStringList& entries) {
    fieldList_.clear();
    HXManager* mgr = manager();
    for (const QString& raw : entries) {
        QString entry = raw.trimmed();
        if (entry.endsWith(QLatin1String(".*")) && mgr) {
            QString table = entry.left(entry.size() - 2);
            if (HXTableMetaDataPtr md = mgr->metadata(table, true)) {
                for (const HXFieldMetaDataPtr& f : md->fieldList()) fieldList_ << table + '.' + f->name();
                continue;
            }
        }
        fieldList_ << entry;
    }
    // Rebuilt from the entries so that the columns of the result have the same order and number as
    // fieldList_.
    select_ = fieldList_.join(',');
}

void HXSqlQuery::setTablesList(const QString& tables) { setTablesList(tables.split(',')); }

// Unknown tables stay in the list, so that exec_ can name them when it refuses to run. Without a
// manager no table can be confirmed, and any name sets the flag. Empty entries are skipped, so
// "a,,b" gives two tables.
void HXSqlQuery::setTablesList(const QStringList& tables) {
    tablesList_.clear();
    invalidTablesList_ = false;
    HXManager* mgr = manager();
    for (const QString& raw : tables) {
        QString t = raw.trimmed();
        if (t.isEmpty()) continue;
        tablesList_ << t;
        if (!mgr || !mgr->existsTable(t)) invalidTablesList_ = true;
    }
}

// There is one field per level, and a second group of the same level replaces the first. The map
// keeps the levels in ascending order, which is the order sql() uses.
void HXSqlQuery::addGroup(const HXGroupByQuery& group) { groupDict_[group.level()] = group.field(); }

// An empty map is ignored, so this cannot clear the groups.
void HXSqlQuery::setGroupDict(const QMap<int, QString>& groups) {
    if (!groups.isEmpty()) groupDict_ = groups;
}

// An invalid value has a use: it marks a parameter that sql() has to ask for.
void HXSqlQuery::addParameter(const QString& name, const QVariant& value) { parameterDict_[name] = value; }
void HXSqlQuery::setValueParam(const QString& name, const QVariant& value) { parameterDict_[name] = value; }
QVariant HXSqlQuery::valueParam(const QString& name) const { return parameterDict_.value(name); }

// As with the groups, an empty map leaves the present parameters in place.
void HXSqlQuery::setParameterDict(const QMap<QString, QVariant>& params) {
    if (!params.isEmpty()) parameterDict_ = params;
}

// WHERE is written only together with FROM. The groups serve as ORDER BY when no order is given;
// with groups 0 = a and 1 = b the text ends in "ORDER BY a, b". The call may open a question for
// parameters without a value, and since the answers are not stored, another call asks again.
QString HXSqlQuery::sql() {
    if (select_.isEmpty()) return QString();
    QString s = QStringLiteral("SELECT ") + select_;
    if (!fromText_.isEmpty()) {
        s += QStringLiteral(" FROM ") + fromText_;
        if (!where_.isEmpty()) s += QStringLiteral(" WHERE ") + where_;
    }
    if (!groupDict_.isEmpty() && orderBy_.isEmpty()) s += QStringLiteral(" ORDER BY ") + QStringList(groupDict_.values()).join(QStringLiteral(", "));
    else if (!orderBy_.isEmpty()) s += QStringLiteral(" ORDER BY ") + orderBy_;

    if (parameterDict_.isEmpty()) return s;
    // One pass: a value holding "[other]" is not substituted again.
    QMap<QString, QString> values;
    for (auto it = parameterDict_.cbegin(); it != parameterDict_.cend(); ++it) {
        QString v;
        if (it.value().isValid()) {
            v = it.value().toString();
        } else {
            std::optional<QString> asked =
                parameterAsker() ? parameterAsker()(QString::fromUtf8("Entrada de parámetros de la consulta"), it.key())
                                 : std::nullopt;
            // No answer counts as an empty text, which is then quoted like other values.
            v = asked.value_or(QString());
        }
        // Values go in as quoted text, numbers included.
        values[it.key()] = sqlvalue::quoted(v);
    }
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == '[') {
            int close = s.indexOf(']', i + 1);
            if (close > i) {
                // With only x known, "a = [x] and b = [y]" has [x] replaced and keeps [y] as
                // written, because an unknown name falls through and its bracket is copied like
                // any character.
                auto it = values.constFind(s.mid(i + 1, close - i - 1));
                if (it != values.cend()) {
                    out += *it;
                    i = close;
                    continue;
                }
            }
        }
        out += s.at(i);
    }
    return out;
}

// Runs the given statement, or the text of sql() if it is empty. executed_ becomes true only at
// the very end, so after a failure next and first return false and size gives 0.
bool HXSqlQuery::exec_(const QString& statement) {
    // Whatever happens, the rows of an earlier execution are gone.
    cursor_.reset();
    executed_ = false;
    rows_.clear();
    loaded_ = false;
    pos_ = -1;
    // The check uses tablesList_, so it also stops a statement passed in by the caller.
    if (invalidTablesList_) {
        QStringList missing;
        HXManager* mgr = manager();
        for (const QString& t : tablesList_)
            if (!mgr || !mgr->existsTable(t)) missing << t;
        log().warning("Error en consulta %s", (statement.isEmpty() ? sql() : statement) +
                                                  QStringLiteral(" (no existe la tabla: %1)").arg(missing.join(QStringLiteral(", "))));
        return false;
    }
    QString s = statement.isEmpty() ? sql() : statement;
    // Blanks and closing semicolons are removed in turn: "select 1 ; ;" becomes "select 1", and a
    // text of semicolons alone counts as empty.
    s = s.trimmed();
    while (s.endsWith(';')) s = s.left(s.size() - 1).trimmed();
    if (s.isEmpty()) {
        log().warning("Error en consulta %s", QStringLiteral("(consulta vacía)"));
        return false;
    }
    // A query without a connection runs on the project's.
    XJConnection* db = db_ ? db_.data() : connectionFor(QString());
    std::unique_ptr<XJSqlStatement> cur = db ? db->cursor() : nullptr;
    if (!cur) {
        log().warning("Error en consulta %s", s + QStringLiteral(" (sin conexión)"));
        return false;
    }
    // The engine refuses a text of more than one statement; its message is logged.
    if (!cur->execute(s)) {
        log().warning("Error en consulta %s", s + QStringLiteral(": ") + cur->lastError());
        return false;
    }
    // Kept as a member because the rows are read from it later, by fetchRow and size.
    cursor_ = std::move(cur);
    executed_ = true;
    return true;
}

// Appends one row to rows_, which keeps the rows read so far. False means that there is no
// statement or that it gave no row.
bool HXSqlQuery::fetchRow() {
    if (!cursor_) return false;
    bool ok = false;
    XJRow row = cursor_->fetchOne(&ok);
    if (!ok) return false;
    rows_ << row;
    return true;
}

// Rows already in rows_ are used first; beyond them one more is read, unless size() has loaded
// everything. The position advances even when there is no further row, so after the end current()
// gives invalid values.
bool HXSqlQuery::next() {
    if (!executed_) return false;
    ++pos_;
    if (pos_ < rows_.size()) return true;
    if (loaded_) return false;
    // rows_ holds rows 0 .. pos_-1: read the next one.
    return fetchRow() && pos_ < rows_.size();
}

// Works only once size() has loaded the whole result. Going back from row 0 leaves the position at
// -1, and the following next gives row 0 again.
bool HXSqlQuery::prev() {
    if (!loaded_) return false;
    if (pos_ - 1 < 0) {
        pos_ = -1;
        return false;
    }
    --pos_;
    return true;
}

// The first row stays in rows_ once read, so returning to it needs no new execution. For an empty
// result the position is 0 as well, but current() finds no row there.
bool HXSqlQuery::first() {
    if (!executed_) return false;
    pos_ = 0;
    if (!rows_.isEmpty()) return true;
    if (loaded_) return false;
    return fetchRow();
}

// Like prev, this needs an earlier call of size(), because until then the last row is not known.
bool HXSqlQuery::last() {
    if (!loaded_ || rows_.isEmpty()) return false;
    pos_ = rows_.size() - 1;
    return true;
}

// Counting means loading: the rows not yet read are appended after those next has read, so the
// current position still points to the same row. After 2 rows read and 3 remaining, the result is
// 5.
int HXSqlQuery::size() {
    if (!executed_) return 0;
    if (!loaded_ && cursor_) {
        rows_ += cursor_->fetchAll();
        loaded_ = true;
    }
    return rows_.size();
}

// An invalid value stands for no current row, a column out of range or a stored null alike.
QVariant HXSqlQuery::current(int pos) const {
    if (pos_ < 0 || pos_ >= rows_.size()) return QVariant();
    const XJRow& row = rows_.at(pos_);
    return pos >= 0 && pos < row.size() ? row.at(pos) : QVariant();
}

// Whole entries are compared before aliases, so an entry with exactly that name wins over an
// alias. "sum(x) as total" is found by its full text or by "total". Case does not matter, and with
// duplicates the first column is taken.
std::optional<int> HXSqlQuery::fieldNameToPos(const QString& name) const {
    for (int i = 0; i < fieldList_.size(); ++i)
        if (fieldList_.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    // A computed column is also found by its alias ("sum(x) as total").
    static const QRegularExpression alias(QStringLiteral("\\s+as\\s+(\\S+)$"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < fieldList_.size(); ++i) {
        QRegularExpressionMatch m = alias.match(fieldList_.at(i));
        if (m.hasMatch() && m.captured(1).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return std::nullopt;
}

QString HXSqlQuery::posToFieldName(int pos) const {
    return pos >= 0 && pos < fieldList_.size() ? fieldList_.at(pos) : QString();
}

// Finds the field definition behind a column. In "t.f" the table t is used if it is in
// tablesList_; otherwise the first listed table with a field f is taken, so the order of the
// tables matters. tableOut is written only when a table was found.
HXFieldMetaDataPtr HXSqlQuery::entryField(const QString& entry, QString* tableOut) const {
    HXManager* mgr = manager();
    if (!mgr) return nullptr;
    QString table;
    QString field = entry;
    int dot = entry.indexOf('.');
    if (dot > 0) {
        QString t = entry.left(dot);
        field = entry.mid(dot + 1);
        for (const QString& listed : tablesList_)
            if (listed == t) table = t;
    }
    if (table.isEmpty()) {
        for (const QString& listed : tablesList_) {
            HXTableMetaDataPtr md = mgr->metadata(listed, true);
            if (md && md->field(field)) {
                table = listed;
                break;
            }
        }
    }
    if (table.isEmpty()) return nullptr;
    HXTableMetaDataPtr md = mgr->metadata(table, true);
    if (tableOut) *tableOut = table;
    return md ? md->field(field) : nullptr;
}

// An unknown column gives an invalid value, just as a null does.
QVariant HXSqlQuery::value(const QString& name, const QVariant& raw) {
    std::optional<int> pos = fieldNameToPos(name);
    if (!pos) return QVariant();
    return value(*pos, raw);
}

QVariant HXSqlQuery::value(int pos, const QVariant& raw) {
    QString entry = posToFieldName(pos);
    QVariant v = current(pos);
    QString table;
    HXFieldMetaDataPtr field = entry.isNull() ? nullptr : entryField(entry, &table);
    // A valid raw decides by itself whether the value goes through the large value hook. If it is
    // not given, this happens for pixmap fields outside the system tables.
    bool resolve = raw.isValid() ? raw.toBool()
                                 : (field && field->type() == QLatin1String("pixmap") && !HXManager::isSystemTable(table));
    // Without the hook, or for a null, the stored value takes the ordinary way below.
    if (resolve && v.isValid() && largeValueFetcher()) return largeValueFetcher()(db_, v);
    if (!v.isValid()) return v;
    // Keeps the hh:mm:ss part: "10:20:30.125" becomes "10:20:30".
    if (field && field->type() == QLatin1String("time")) return v.toString().left(8);
    // Plain types go back unchanged, while dates and times become text in a fixed form, so callers
    // need not handle Qt's date types.
    switch (v.userType()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return v;
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: {
        // A type not handled above is reported on standard output and then turned into a number;
        // QVariant gives 0 where no conversion exists.
        QString line = QStringLiteral("WARN:::HXSqlQuery.value(%1)Observar------------------>type %2,value %3\n")
                           .arg(entry, QString::fromLatin1(v.typeName()), v.toString());
        fputs(line.toLocal8Bit().constData(), stdout);
        return v.toDouble();
    }
    }
}

// An unknown column counts as null.
bool HXSqlQuery::isNull(const QString& name) {
    std::optional<int> pos = fieldNameToPos(name);
    return !pos || !current(*pos).isValid();
}

QVariant HXSqlQuery::isNull(int pos) { return !current(pos).isValid(); }

// Covers entries with a dot whose field is found. The key is the part after the first dot in lower
// case, so "orders.Total" is listed as "total". If two tables share a field name, the later entry
// replaces the earlier one.
QMap<QString, HXFieldMetaDataPtr> HXSqlQuery::fieldMetaDataList() {
    QMap<QString, HXFieldMetaDataPtr> out;
    for (const QString& entry : fieldList_) {
        if (!entry.contains('.')) continue;
        if (HXFieldMetaDataPtr f = entryField(entry)) out[entry.section('.', 1).toLower()] = f;
    }
    return out;
}

QVariant HXSqlQuery::at() {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("at"), {markerRepr(this)}, QStringLiteral("None"));
    return QVariant();
}

QVariant HXSqlQuery::seek(int pos) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("seek"), {markerRepr(this), markerRepr(pos)},
                 QStringLiteral("None"));
    return QVariant();
}

}  // namespace corvane
