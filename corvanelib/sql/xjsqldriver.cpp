/*
 * Holds what the engine drivers share: handing out result rows, decoding text cells, building
 * CREATE TABLE texts and writing values as SQL. A statement's run(), supplied by the engine,
 * leaves its rows in rows_ or undecoded behind pendingRows_; the fetch methods decode them first
 * and then move them out, with pos_ marking the next one. The driver base keeps the native
 * connection, the last error and an observer shared by pointer, and sqlCreateTable() asks the
 * engine for type words and a suffix. The sqlvalue functions turn a QVariant into SQL text, where
 * numberLiteral() and dateToAMD() answer a null QString for a value they cannot read.
 */
#include "sql/xjsqldriver.h"

#include "core/logging.h"
#include "sql/xjconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane {

XJNativeConnection::~XJNativeConnection() = default;
XJSqlStatement::~XJSqlStatement() = default;

void XJSqlStatement::resetResult()
{
    rows_.clear();
    // Runs while pendingRows_ still has its count, so an override can rely on it; the count is
    // cleared only afterwards.
    dropPending();
    pendingRows_ = 0;
    pos_ = 0;
    columns_.clear();
    // -1 means no count is known, which keeps it apart from a statement that touched 0 rows.
    rowCount_ = -1;
    status_.clear();
    error_.clear();
}

// Rows are handed out, never kept: each row leaves the statement as it is read.
XJRow XJSqlStatement::fetchOne(bool* ok)
{
    // Must come before rows_.size() is read, or rows still undecoded would look like the end of
    // the result. Every fetch calls it, so an override has to set pendingRows_ to 0 once the rows
    // are in rows_; hasRows() would otherwise count them twice.
    decodePending();
    const bool has = pos_ < rows_.size();
    if (ok)
        *ok = has;
    XJRow row;
    // The swap leaves an empty row behind and rows_ keeps its length; pos_ alone tells which rows
    // are gone.
    if (has)
        row.swap(rows_[pos_++]);
    return row;
}

XJRows XJSqlStatement::fetchMany(int count)
{
    decodePending();
    XJRows out;
    // Reserves no more than what is left: with 5 rows, pos_ at 3 and a count of 10, room for 2 is
    // made and 2 rows come back. A zero or negative count gives an empty list.
    if (count > 0)
        out.reserve(qMin(count, rows_.size() - pos_));
    while (count-- > 0 && pos_ < rows_.size())
        takeRow(out, rows_[pos_++]);
    return out;
}

XJRows XJSqlStatement::fetchAll()
{
    decodePending();
    // Once a row has been read, the front of rows_ holds emptied rows, so the list cannot be
    // handed over whole and the rest is moved row by row. In the other case the swap leaves rows_
    // empty with pos_ at 0, and a second call gives nothing.
    if (pos_ > 0)
        return fetchMany(rows_.size() - pos_);
    XJRows out;
    out.swap(rows_);  // handed over whole
    return out;
}

QVariant utf8Value(const char* bytes, int length)
{
    if (!bytes)
        return textValue(QString());
    // ASCII (no byte with the high bit), eight bytes at a time: then the bytes
    // widen as Latin-1, which gives what UTF-8 decoding gives.
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    // Gathers the bits of every byte, so one test after the loops replaces a test per byte.
    std::uint64_t high = 0;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since the bytes may start at an address
        // not aligned for 64 bits.
        std::memcpy(&word, u + i, 8);
        high |= word;
    }
    for (; i < length; ++i)
        high |= u[i];
    // The mask picks the top bit of each of the eight bytes. Tail bytes land in the lowest one, so
    // it covers them too: "año" is 61 C3 B1 6F, C3 sets bit 0x80 and the text is decoded as UTF-8.
    if (high & 0x8080808080808080ULL)
        return textValue(QString::fromUtf8(bytes, length));
    return textValue(QString::fromLatin1(bytes, length));
}

// Remembers one cell per column, the last one that had bytes. A NULL cell goes straight to
// utf8Value() and does not disturb the memory, so in "a", NULL, "a" the third cell still shares
// the first one's text. A column outside the count given at construction is decoded without
// sharing.
QVariant XJColumnTexts::value(int column, const char* bytes, int length)
{
    if (!bytes || column < 0 || static_cast<size_t>(column) >= last_.size() || length < 0)
        return utf8Value(bytes, length);
    Last& last = last_[static_cast<size_t>(column)];
    const size_t n = static_cast<size_t>(length);
    // The set flag is needed for an empty cell: a fresh entry also has zero bytes and would match
    // before any text was stored, giving a null text instead of an empty one.
    if (last.set && last.bytes.size() == n && std::memcmp(last.bytes.data(), bytes, n) == 0)
        return QVariant(last.text);
    QVariant v = utf8Value(bytes, length);
    last.bytes.assign(bytes, n);
    // Reads the QString in place, which holds because utf8Value() always returns a text value; the
    // copy shares its characters with v.
    last.text = *static_cast<const QString*>(v.constData());
    last.set = true;
    return v;
}

// The observer object exists from the start, though the function in it is empty, so observer_ can
// be dereferenced without a null check.
XJSqlDriver::XJSqlDriver() : observer_(std::make_shared<XJStatementObserver>()) {}
XJSqlDriver::~XJSqlDriver() = default;

// close() comes before the pointer is dropped: callers of nativeConnection() may still hold the
// object, and the reset alone would not close it while they do.
void XJSqlDriver::closeConnection()
{
    if (conn_)
        conn_->close();
    conn_.reset();
    open_ = false;
}

void XJSqlDriver::transactionLost()
{
    if (db_)
        db_->checkTransactionLevel();
}

// Replaces the function inside the shared object, not the pointer, so whoever took observer()
// earlier reaches the new function too.
void XJSqlDriver::setStatementObserver(XJStatementObserver observer)
{
    *observer_ = std::move(observer);
}

void XJSqlDriver::notifyStatement(const QString& sql) const
{
    // Calling an empty std::function throws, and the driver interface promises not to.
    if (*observer_)
        (*observer_)(sql);
}

void XJSqlDriver::setLastError(const QString& text, const QString& command)
{
    lastError_ = text + QStringLiteral(" (") + command + QStringLiteral(")");
}

QString XJSqlDriver::normalizeValue(const QString& text) const
{
    if (text.isNull())
        return QString();
    return sqlvalue::quoteDoubled(text);
}

// With "varchar" and 20 this gives "::varchar(20)"; with length 0 just "::varchar".
QString XJSqlDriver::setType(const QString& type, int length) const
{
    QString s = QStringLiteral("::") + type;
    if (length > 0)
        s += QStringLiteral("(%1)").arg(length);
    return s;
}

// Takes finished SQL pieces: nothing is quoted here, and the condition must not be empty because
// WHERE is always written.
QString XJSqlDriver::queryUpdate(const QString& table, const QString& assignments, const QString& condition) const
{
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments + QStringLiteral(" WHERE ") +
           condition;
}

void XJSqlDriver::createTableMessage(const QString& text)
{
    Logger::get(QStringLiteral("corvanelib.xjsqldriver")).warning(text);
}

QString XJSqlDriver::createTableSuffix(const XJTableDef&, const QString&)
{
    return QString();
}

// Builds one clause per field in definition order and gives up with a null text at the first field
// that cannot be created, so no partial statement gets out. Names are written as they stand,
// unquoted. The key's name, empty when there is none, goes on to createTableSuffix().
QString XJSqlDriver::sqlCreateTable(const XJTableDef* def)
{
    if (!def)
        return QString();
    // Counted before any clause is built, so a definition with two such fields is refused with its
    // own message whatever its other fields hold.
    int unlocks = 0;
    for (const XJFieldDef& f : def->fields)
        if (f.type == QLatin1String("unlock"))
            ++unlocks;
    if (unlocks > 1) {
        createTableMessage(QStringLiteral("HXManager : No se ha podido crear la tabla ") + def->name);
        createTableMessage(QStringLiteral("HXManager : Hay mas de un campo tipo unlock. Solo puede haber uno."));
        return QString();
    }
    QStringList clauses;
    QString pk;
    for (const XJFieldDef& f : def->fields) {
        const QString word = sqlType(*def, f);
        // Null is the engine's answer for an unknown type; an empty word would pass this test.
        if (word.isNull()) {
            createTableMessage(QStringLiteral("HXManager : No se ha podido crear la tabla ") + def->name);
            return QString();
        }
        QString c = f.name + QLatin1Char(' ') + word;
        // A word that already has a parenthesis keeps its own size: "VARCHAR" with length 20
        // becomes "VARCHAR(20)", while "VARCHAR(50)" would stay as it is.
        if (f.length > 0 && !word.contains(QLatin1Char('(')))
            c += QStringLiteral("(%1)").arg(f.length);
        if (f.isPrimaryKey) {
            // pk doubles as the mark that a key was seen, which relies on key fields having a
            // name.
            if (!pk.isEmpty()) {
                createTableMessage(
                    QStringLiteral("HXManager : Tabla-> ") + def->name +
                    QStringLiteral(" . Se ha intentado poner una segunda clave primaria para el campo ") + f.name +
                    QStringLiteral(" , pero el campo ") + pk +
                    QStringLiteral(" ya es clave primaria. Sólo puede existir una clave primaria en HXTableMetaData,"
                                   " use HXCompoundKey para crear claves compuestas."));
                return QString();
            }
            // A key field gets neither UNIQUE nor NULL / NOT NULL, whatever its flags say.
            c += QStringLiteral(" PRIMARY KEY");
            pk = f.name;
        } else {
            if (f.isUnique)
                c += QStringLiteral(" UNIQUE");
            c += f.allowNull ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        }
        clauses << c;
    }
    return QStringLiteral("CREATE TABLE ") + def->name + QStringLiteral(" (") + clauses.join(QLatin1Char(',')) +
           QLatin1Char(')') + createTableSuffix(*def, pk);
}

// Returns false so that the bool operations below can answer with the call itself. driverName() is
// virtual, so the message names the concrete engine.
bool XJSqlDriver::notSupported(const char* operation) const
{
    Logger::get(QStringLiteral("corvanelib.xjsqldriver"))
        .warning("%s::%s: operación no soportada", driverName(), QString::fromLatin1(operation));
    return false;
}

bool XJSqlDriver::mismatchedTable(const QString&, const QString&, XJConnection*) { return notSupported("mismatchedTable"); }
// An empty list or null text from these defaults looks like "nothing found"; only the logged
// warning tells a caller that the operation is lacking.
QList<XJFieldInfo> XJSqlDriver::recordInfo2(const QString&) { notSupported("recordInfo2"); return {}; }
QList<XJFieldInfo> XJSqlDriver::recordInfo(const QString&) { notSupported("recordInfo"); return {}; }
QString XJSqlDriver::decodeSqlType(const QVariant&) { notSupported("decodeSqlType"); return QString(); }
bool XJSqlDriver::notEqualsFields(const XJFieldInfo&, const XJFieldInfo&) { return notSupported("notEqualsFields"); }
bool XJSqlDriver::hasCheckColumn(const QString&) { return notSupported("hasCheckColumn"); }
bool XJSqlDriver::constraintExists(const QString&) { return notSupported("constraintExists"); }
bool XJSqlDriver::alterTable(const QString&, const QString&, const QString&) { return notSupported("alterTable"); }
bool XJSqlDriver::alterTable2(const QString&, const QString&, const QString&, bool) { return notSupported("alterTable2"); }
bool XJSqlDriver::alterTable3(const QString&) { return notSupported("alterTable3"); }
bool XJSqlDriver::insertMulti(const QString&, const QList<QVariantMap>&) { return notSupported("insertMulti"); }
void XJSqlDriver::Mr_Proper() { notSupported("Mr_Proper"); }

namespace sqlvalue {

QString quoteDoubled(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return s;
}

// A null text gives '' (an empty SQL string), not NULL; "it's" gives 'it''s'.
QString quoted(const QString& text)
{
    return QLatin1Char('\'') + quoteDoubled(text) + QLatin1Char('\'');
}

QString text(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // The cast allows QMetaType ids as labels, since QVariant::Type has no name for Float.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest form that reads back as the same double: 0.1 gives "0.1", not a long tail of
        // digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

namespace {

// Day, month and year of "d-m-yyyy", "d/m/yyyy", "yyyy-m-d", "yyyy/m/d" or, as eight
// digits, "ddMMyyyy"; an invalid date otherwise.
QDate parseDateText(const QString& t)
{
    // The \2 demands the same separator twice, so "5/3-2024" is refused. "5/3/2024" gives 5 March
    // 2024.
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})([-/])(\\d{1,2})\\2(\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch m = yearFirst.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    m = dayFirst.match(t);
    if (m.hasMatch())
        return QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
    // Eight digits are read day first: "05032024" is 5 March 2024, while "20240305" would be day
    // 20 of month 24 and gives an invalid date. QDate also refuses days the calendar lacks, such
    // as 31/2/2024.
    m = digits.match(t);
    if (m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return QDate();
}

}  // namespace

QString dateToAMD(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.type() == QVariant::Date || value.type() == QVariant::DateTime)
        return value.toDate().isValid() ? value.toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    QString t = text(value).trimmed();
    // "2024-03-05T10:20:30" is cut to its date. A time after a blank is not cut, so that text fits
    // none of the forms and gives null.
    const int tpos = t.indexOf(QLatin1Char('T'));
    if (tpos >= 0)
        t = t.left(tpos);
    if (t.isEmpty())
        return QString();
    const QDate d = parseDateText(t);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString timeText(const QVariant& value)
{
    if (value.type() == QVariant::DateTime)
        return value.toDateTime().time().toString(QStringLiteral("hh:mm:ss"));
    const QString t = text(value);
    // The type is checked as well because text() writes a true bool as "True", which has a "T" of
    // its own. A text with a "T" that is no ISO date-time is returned unchanged.
    if (value.type() == QVariant::String && t.contains(QLatin1Char('T'))) {
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (dt.isValid())
            return dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    return t;
}

// In a "bytearray" field the bytes 01 AB become X'01ab'. A null value comes out as '', so a caller
// that wants NULL must write it before calling. The upper flag affects the "string" type alone.
QString textLiteral(const QString& type, const QVariant& value, bool upper)
{
    // Bytes are a blob literal only for the byte-array type; elsewhere their UTF-8 text.
    if (type == QLatin1String("bytearray") && value.type() == QVariant::ByteArray)
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    const QString t = text(value);
    if (type == QLatin1String("string")) {
        QString s = stripTranslateWrapper(t);
        if (upper)
            s = s.toUpper();
        return quoted(s);
    }
    return quoted(t);
}

QString stripTranslateWrapper(const QString& text)
{
    // A cheap test that spares ordinary texts the regular expression.
    if (!text.contains(QLatin1String("QT_TRANSLATE")))
        return text;
    // The greedy ".+" runs to the last comma directly followed by a quote, so
    // QT_TRANSLATE_NOOP("MetaData","Nombre") gives Nombre. With a blank after that comma nothing
    // matches and the text stays whole. On a match, whatever surrounds the wrapper is dropped.
    static const QRegularExpression re(QStringLiteral("QT_TRANSLATE\\w*\\(.+,[\"'](.*)[\"']\\)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

// Native numbers are written from their own type; other values are read as text, first as a 64-bit
// integer, then as a longer whole number, last as a decimal. With integer set, 3.0 gives "3" and
// 3.5 gives null.
QString numberLiteral(const QVariant& value, bool integer)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    // A bool is refused here, before the text branch could see it as "true" or "false".
    case QMetaType::Bool:
        return QString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || (integer && d != std::floor(d)))
            return QString();
        // Below this limit the value fits a qlonglong (its maximum is about 9.22e18); casting a
        // larger double would be undefined, so those are written in floating form, such as 1e+20.
        if (integer && std::fabs(d) < 9.0e18)
            return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        break;
    }
    const QString t = value.toString().trimmed();
    bool ok = false;
    // Also normalises: " 007 " gives "7" and "+5" gives "5".
    const qlonglong i = t.toLongLong(&ok);
    if (ok)
        return QString::number(i);
    // A whole number beyond 64 bits keeps its digits (a double would round it).
    static const QRegularExpression whole(QStringLiteral("^([+-]?)0*(\\d+)$"));
    // Leading zeros and a plus sign go: "+0012345678901234567890" gives "12345678901234567890". At
    // least one digit is kept.
    const QRegularExpressionMatch w = whole.match(t);
    if (w.hasMatch())
        return (w.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + w.captured(2);
    // Only plain decimal notation: digits, one point, an optional sign and exponent.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch())
        return QString();
    const double d = t.toDouble(&ok);
    // "1e400" matches the pattern but exceeds a double, so it gives null. "1e3" passes even as an
    // integer and is written as 1000.
    if (!ok || !std::isfinite(d) || (integer && d != std::floor(d)))
        return QString();
    if (integer && std::fabs(d) < 9.0e18)
        return QString::number(static_cast<qlonglong>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// The result goes after a field name, and the caller supplies the blank between them; cast has to
// end in its own blank, as "::text " does. A null value asks for IS NULL and ignores the cast.
QString likeSuffix(const QString& type, const QVariant& value, bool upper, const QString& cast, const QString& yes,
                   const QString& no, bool escapeBackslash)
{
    // The pattern's text: quotes doubled and, where LIKE escapes with it, a backslash doubled.
    auto pattern = [escapeBackslash](QString t) {
        if (escapeBackslash)
            t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return quoteDoubled(t);
    };
    if (!value.isValid() || value.isNull())
        return QStringLiteral("IS NULL");
    const QString t = text(value);
    if (type == QLatin1String("bool")) {
        // A text counts as true when its first letter is that of the translated "Sí":
        // untranslated, "si" gives yes and "no" gives no. A translation changes the letter
        // expected.
        const QString si = QCoreApplication::translate("HXSqlDriver", "Sí").left(1).toUpper();
        const bool on = value.type() == QVariant::Bool ? value.toBool() : t.left(1).toUpper() == si;
        return on ? yes : no;
    }
    // Dates are matched at their end, unlike the other types: "5/3/2024" gives LIKE
    // '%%2024-03-05'. Two percent signs match the same as one.
    if (type == QLatin1String("date"))
        return cast + QStringLiteral("LIKE '%%") + pattern(dateToAMD(value)) + QLatin1Char('\'');
    if (type == QLatin1String("time")) {
        const QString iso = value.type() == QVariant::Time ? value.toTime().toString(Qt::ISODate) : t;
        return cast + QStringLiteral("LIKE '") + pattern(iso) + QStringLiteral("%%'");
    }
    // upper changes the pattern alone; the field is not part of this text, so its side of the
    // comparison has to be upper-cased by the caller.
    return cast + QStringLiteral("LIKE '") + pattern(upper ? t.toUpper() : t) + QStringLiteral("%%'");
}

// Mostly the first letter decides, so " True ", "yes" and "10" are all true. ok must not be null,
// and has to be checked, since an unreadable text also returns false.
bool text2bool(const QString& text, bool* ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t.startsWith(QLatin1Char('t')) || t.startsWith(QLatin1Char('y')) || t.startsWith(QLatin1Char('1')))
        return true;
    if (t.startsWith(QLatin1Char('f')) || t.startsWith(QLatin1Char('n')) || t.startsWith(QLatin1Char('0')))
        return false;
    // "on" and "off" share their first letter, so they are compared as whole words; "o" alone is
    // not accepted.
    if (t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("off"))
        return false;
    if (t.startsWith(QLatin1Char('s')))
        return true;
    *ok = false;
    return false;
}

}  // namespace sqlvalue

}  // namespace corvane
