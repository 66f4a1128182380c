/*
 * Stores script variables as rows of hxvar, one per name and session, through the default
 * connection. Setting looks the row up first and then updates or inserts. Reading and deleting use
 * the same name-and-session condition, so a value written under another session is not found.
 */
#include "project/hxvar.h"

#include <QDateTime>

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"

namespace corvane {

namespace {

// The time is taken once, on the first call, and kept until setSession overwrites it through the
// returned reference; rows written before that stay under the old session text.
QString& sessionText() {
    static QString s = QDateTime::currentDateTime().toString(Qt::ISODate);
    return s;
}

// Without a default connection there is no driver to format the literal, so the generic quoting is
// used.
QString literal(const QString& text) {
    XJConnection* db = HXSqlQuery::connectionFor(QStringLiteral("default"));
    return db ? db->formatValue(QStringLiteral("string"), text) : sqlvalue::quoted(text);
}

QString rowCondition(const QString& name) {
    return QStringLiteral("idvar = %1 AND idsesion = %2").arg(literal(name), literal(HXVar::session()));
}

}  // namespace

QString HXVar::session() { return sessionText(); }
void HXVar::setSession(const QString& session) { sessionText() = session; }

QVariant HXVar::set(const QString& name, const QVariant& value) {
    HXSqlQuery q(HXSqlQuery::connectionFor(QStringLiteral("default")));
    q.setForwardOnly(true);
    q.setTablesList(QStringLiteral("hxvar"));
    q.setSelect(QStringLiteral("id"));
    q.setFrom(QStringLiteral("hxvar"));
    q.setWhere(rowCondition(name));
    if (!q.exec_()) return false;
    const QString text = pystr(value);
    HXUtil util;
    // An existing row is updated by its id; no row means the variable is new to this session.
    if (q.next())
        return util.sqlUpdate(QStringLiteral("hxvar"), QStringLiteral("valor"), text,
                              QStringLiteral("id = ") + pystr(q.value(0)));
    return util.sqlInsert(QStringLiteral("hxvar"), QStringLiteral("idvar,idsesion,valor"),
                          QStringList{name, session(), text}.join(QLatin1Char(',')));
}

QVariant HXVar::get(const QString& name) {
    return HXUtil().sqlSelect(QStringLiteral("hxvar"), QStringLiteral("valor"), rowCondition(name),
                              QStringList{QStringLiteral("hxvar")});
}

bool HXVar::del_(const QString& name) { return HXUtil().sqlDelete(QStringLiteral("hxvar"), rowCondition(name)); }

bool HXVar::clean() {
    return HXUtil().sqlDelete(QStringLiteral("hxvar"), QStringLiteral("idsesion = ") + literal(session()));
}

}  // namespace corvane
