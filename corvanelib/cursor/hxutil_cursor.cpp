// The utility object's operations through record cursors: inserts, updates and
// deletes of records, and counters.
#include <cmath>

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"
#include "metadata/hxmanager.h"

namespace corvane {

namespace {

// Lists pass through and a string list is repacked as variants. With split, "a,b" gives "a" and
// "b" with no trimming, so "a, b" gives "a" and " b". Anything else, an invalid value included,
// becomes a list of one.
QVariantList asList(const QVariant& v, bool split) {
    if (v.userType() == QMetaType::QVariantList) return v.toList();
    if (v.userType() == QMetaType::QStringList) {
        QVariantList l;
        for (const QString& s : v.toStringList()) l << s;
        return l;
    }
    if (split && v.userType() == QMetaType::QString) {
        QVariantList l;
        for (const QString& s : v.toString().split(QLatin1Char(','))) l << s;
        return l;
    }
    return {v};
}

// An empty name means "default". Callers must handle null, which comes back when there is no
// default connection.
XJConnection* cursorConnection(const QString& connName) {
    XJConnection* base = HXSqlCursor::defaultConnection();
    return base ? base->useConn(connName.isEmpty() ? QStringLiteral("default") : connName) : nullptr;
}

// Every matching row in turn in the mode, set by `fill`, committed; false at the first failure.
bool eachRecord(const QString& table, const QString& where, const QString& connName, int mode,
                const std::function<void(HXSqlCursor&)>& fill) {
    XJConnection* db = cursorConnection(connName);
    if (!db) return false;
    HXSqlCursor cur(table, true, db);
    if (!cur.metadata()) return false;
    cur.setForwardOnly(true);
    if (!cur.select(where)) return false;
    // No match at all counts as success. After a failure the remaining rows are not visited, and
    // nothing here undoes the rows already passed to commitBuffer.
    while (cur.next()) {
        cur.setModeAccess(mode);
        if (!cur.refreshBuffer()) return false;
        fill(cur);
        if (!cur.commitBuffer()) return false;
    }
    return true;
}

}  // namespace

QVariant HXUtil::sqlInsert(const QString& table, const QVariant& fields, const QVariant& values,
                           const QString& connName) const {
    const QVariantList f = asList(fields, true), v = asList(values, true);
    // Names and values pair up by position, so a differing count is refused before a cursor is
    // opened: fields "a,b" with values "1" answers false.
    if (f.size() != v.size()) return false;
    XJConnection* db = cursorConnection(connName);
    if (!db) return false;
    HXSqlCursor cur(table, true, db);
    if (!cur.metadata()) return false;
    cur.setModeAccess(HXSqlCursor::Insert);
    if (!cur.refreshBuffer()) return false;
    for (int i = 0; i < f.size(); ++i) {
        // An invalid value is written as an explicit null instead of going through setValueBuffer.
        if (!v[i].isValid()) cur.setNull(f[i].toString());
        else cur.setValueBuffer(f[i].toString(), v[i]);
    }
    return cur.commitBuffer();
}

bool HXUtil::sqlUpdate(const QString& table, const QVariant& fields, const QVariant& values, const QString& where,
                       const QString& connName) const {
    // A text is one field or one value here, so commas inside a value are stored as they stand.
    // Pairs are taken up to the end of the shorter list.
    const QVariantList f = asList(fields, false), v = asList(values, false);
    return eachRecord(table, where, connName, HXSqlCursor::Edit, [&](HXSqlCursor& cur) {
        for (int i = 0; i < f.size() && i < v.size(); ++i) cur.setValueBuffer(f[i].toString(), v[i]);
    });
}

bool HXUtil::sqlDelete(const QString& table, const QString& where, const QString& connName) const {
    // There is nothing to fill in: with the cursor in Del mode, commitBuffer carries out the
    // deletion.
    return eachRecord(table, where, connName, HXSqlCursor::Del, [](HXSqlCursor&) {});
}

// The first stored value, from the top, whose successor fits in `length` digits.
static QVariant counterFrom(HXSqlQuery& q, int length) {
    // With length 3 the limit is 1000. Stored values "999" and "041" are tried in that order: 999
    // + 1 does not fit, so 41 + 1 = 42 is the answer.
    const double limit = std::pow(10.0, length);
    while (q.next()) {
        bool ok = false;
        const qlonglong n = q.value(0).toString().trimmed().toLongLong(&ok);
        if (!ok) continue;  // not a number: passed over
        if (double(n + 1) < limit) return n + 1;
    }
    // No usable value was found, as in an empty table, so counting starts at 1.
    return qlonglong(1);
}

QVariant HXUtil::nextCounter(const QString& fieldName, QObject* cursorObj) const {
    auto* cursor = qobject_cast<HXSqlCursor*>(cursorObj);
    HXTableMetaData* md = cursor ? cursor->metadata() : nullptr;
    HXFieldMetaDataPtr f = md ? md->field(fieldName) : nullptr;
    if (!f || (f->type() != QLatin1String("string") && f->type() != QLatin1String("double"))) return QVariant();
    const int len = f->length();
    HXSqlQuery q(cursor->db());
    q.setForwardOnly(true);
    q.setTablesList(md->name());
    q.setSelect(f->name());
    q.setFrom(md->name());
    // Comparing values of one full length makes the descending text order of zero-padded numbers
    // agree with their numeric order, which counterFrom relies on. Shorter texts such as "9" would
    // otherwise sort above "000041".
    q.setWhere(QStringLiteral("LENGTH(%1)=%2").arg(f->name()).arg(len));
    q.setOrderBy(f->name() + QStringLiteral(" DESC"));
    if (!q.exec_()) return QVariant();
    const qlonglong n = counterFrom(q, len).toLongLong();
    // The text is padded to the field length so that the next call's length condition finds it: 42
    // in a field of length 6 becomes "000042".
    if (f->type() == QLatin1String("string")) return QStringLiteral("%1").arg(n, len, 10, QLatin1Char('0'));
    return double(n);
}

QVariant HXUtil::nextCounter(const QString& serie, const QString& fieldName, QObject* cursorObj) const {
    auto* cursor = qobject_cast<HXSqlCursor*>(cursorObj);
    HXTableMetaData* md = cursor ? cursor->metadata() : nullptr;
    HXFieldMetaDataPtr f = md ? md->field(fieldName) : nullptr;
    if (!f || (f->type() != QLatin1String("string") && f->type() != QLatin1String("double"))) return QVariant();
    XJConnection* db = cursor->db();
    // A field of length 6 with the series "A" leaves 5 digits for the counter.
    const int len = f->length(), n = serie.size(), suffix = len - n;
    const bool sqlite = db && db->driver() && db->driver()->moduleName() == QLatin1String("hxsqlite");
    const QString name = f->name();
    // SQLite has no substring(... FROM ... for ...): substr takes the same positions.
    const QString head = sqlite ? QStringLiteral("substr(%1,1,%2)").arg(name).arg(n)
                                : QStringLiteral("substring(%1 FROM 1 for %2)").arg(name).arg(n);
    // Positions count from 1, so n + 1 is the first character after the series. The result keeps
    // the field's name as its alias.
    const QString tail = sqlite ? QStringLiteral("substr(%1,%2) as %1").arg(name).arg(n + 1)
                                : QStringLiteral("substring(%1 FROM %2) as %1").arg(name).arg(n + 1);
    HXSqlQuery q(db);
    q.setForwardOnly(true);
    q.setTablesList(md->name());
    q.setSelect(QStringList{tail});
    q.setFrom(md->name());
    // The rows compared share the series and the full length, so their order depends on the
    // counter digits alone.
    q.setWhere(QStringLiteral("length(%1)=%2 AND %3 = %4")
                   .arg(name)
                   .arg(len)
                   .arg(head, db ? db->formatValue(QStringLiteral("string"), serie) : sqlvalue::quoted(serie)));
    q.setOrderBy(name + QStringLiteral(" DESC"));
    if (!q.exec_()) return QVariant();
    const qlonglong c = counterFrom(q, suffix).toLongLong();
    // The answer holds the digits without the series: after "A00041" it is "00042", and the caller
    // must put "A" in front.
    return QStringLiteral("%1").arg(c, suffix, 10, QLatin1Char('0'));
}

}  // namespace corvane
