/*
 * Holds a table of fetched values by column, each column in one typed array chosen by its first
 * non-null value. For append, date texts pass through isoDate, an Empty column takes its kind from
 * setKind, a value that does not fit sends the column through toAny, and push stores it. at and
 * set go through read and write. rows_ counts the finished rows, and setKind and toAny rely on it
 * for the number of earlier values. reset must give the column count before rows are appended.
 */
#include "cursor/xjrowstore.h"

namespace corvane {

namespace {

// Four, two and two digits at 0, 5 and 8; false when any is not a digit.
bool isoDigits(const QChar* p, int* y, int* m, int* d)
{
    // A number is written out only when all its digits are read: "2024-03-15" gives 2024, 3 and
    // 15. The pointer must have ten characters behind it, which isoDate checks first.
    auto digits = [p](int from, int n, int* out) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const ushort c = p[i].unicode();
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        *out = v;
        return true;
    };
    return digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, d);
}

// "yyyy-MM-dd" as a date; the value unchanged when it is not one.
QVariant isoDate(const QVariant& v)
{
    if (v.userType() != QMetaType::QString)
        return v;
    const QString t = v.toString();
    if (t.size() != 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-'))
        return v;
    int y = 0, m = 0, d = 0;
    if (!isoDigits(t.constData(), &y, &m, &d)) {
        // Signs or blanks: read as the number parser reads them.
        y = t.midRef(0, 4).toInt();
        m = t.midRef(5, 2).toInt();
        d = t.midRef(8, 2).toInt();
    }
    const QDate date(y, m, d);
    return date.isValid() ? QVariant(date) : v;
}

}  // namespace

void XJRowStore::reset(int columns)
{
    // Cleared first, since resize alone would leave the old columns with their values and kinds.
    cols_.clear();
    cols_.resize(static_cast<size_t>(qMax(0, columns)));
    rows_ = capacity_ = 0;
}

XJRowStore::Kind XJRowStore::kindOf(const QVariant& v)
{
    // Only the types that read gives back unchanged get an array. A 32-bit int falls to Any,
    // because the ints array would return it as qlonglong.
    switch (v.userType()) {
    case QMetaType::LongLong:
        return Kind::Int;
    case QMetaType::Double:
        return Kind::Real;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Any;
    }
}

bool XJRowStore::fits(Kind k, const QVariant& v)
{
    // kindOf never answers Empty, so a valid value does not fit an Empty column; callers run
    // setKind before this test.
    return k == Kind::Any || !v.isValid() || kindOf(v) == k;
}

// Calls f with the array that holds the column's values (none for an empty column).
template <typename F>
void XJRowStore::withValues(Column& c, F f)
{
    switch (c.kind) {
    case Kind::Int:
    case Kind::Date:
        f(c.ints);
        break;
    case Kind::Real:
        f(c.reals);
        break;
    case Kind::Bool:
        f(c.bools);
        break;
    case Kind::Text:
        f(c.texts);
        break;
    case Kind::Any:
        f(c.any);
        break;
    case Kind::Empty:
        break;
    }
}

void XJRowStore::reserve(int rows)
{
    // Blocks of 1000 rows raise the capacity from 0 to 1000, 2000, 3000 and then 4500, as 3000 +
    // 1500 is more than 4000. An Empty column gets room only for its null flags here.
    if (rows <= capacity_)
        return;
    // Grows by half again, so blocks of rows do not copy the columns every time.
    capacity_ = qMax(rows, capacity_ + capacity_ / 2);
    const size_t n = static_cast<size_t>(capacity_);
    for (Column& c : cols_) {
        c.null.reserve(n);
        withValues(c, [n](auto& values) { values.reserve(n); });
    }
}

// Appends one value to a column whose kind it fits.
void XJRowStore::push(Column& c, const QVariant& v)
{
    if (c.kind == Kind::Any) {
        c.any.push_back(v);
        return;
    }
    const bool isNull = !v.isValid();
    // For NULL both the flag and a placeholder value are pushed, so index r means the same row in
    // both arrays. An Any column has no flags: there NULL is the invalid QVariant itself.
    c.null.push_back(isNull);
    switch (c.kind) {
    case Kind::Int:
        c.ints.push_back(isNull ? 0 : v.toLongLong());
        break;
    case Kind::Date:
        c.ints.push_back(isNull ? 0 : v.toDate().toJulianDay());
        break;
    case Kind::Real:
        c.reals.push_back(isNull ? 0.0 : v.toDouble());
        break;
    case Kind::Bool:
        c.bools.push_back(!isNull && v.toBool());
        break;
    case Kind::Text:
        c.texts.push_back(isNull ? QString() : v.toString());
        break;
    case Kind::Empty:
    case Kind::Any:
        break;
    }
}

// An empty column (NULLs only so far) takes a kind: each earlier row gets a placeholder.
void XJRowStore::setKind(Column& c, Kind k)
{
    // rows_ does not yet count the row being appended. After three NULLs, a first value 7 finds
    // rows_ at 3, so three zeros are put in and push adds 7 at index 3.
    const size_t rows = static_cast<size_t>(rows_), room = static_cast<size_t>(qMax(rows_, capacity_));
    c.kind = k;
    if (k == Kind::Any)
        c.null.clear();
    withValues(c, [rows, room](auto& values) {
        values.reserve(room);
        values.resize(rows);
    });
}

void XJRowStore::toAny(Column& c)
{
    std::vector<QVariant> any;
    any.reserve(static_cast<size_t>(qMax(rows_, capacity_)));
    // Read before the column is replaced, as read needs the old kind and arrays to give each value
    // its own type again.
    for (int r = 0; r < rows_; ++r)
        any.push_back(read(c, r));
    c = Column();
    c.kind = Kind::Any;
    c.any.swap(any);
}

void XJRowStore::append(XJRows& rows, const QList<int>& dateCols)
{
    if (rows.isEmpty())
        return;
    reserve(rows_ + rows.size());
    const int ncols = columns();
    std::vector<bool> isDate(static_cast<size_t>(ncols), false);
    for (int c : dateCols)
        if (c >= 0 && c < ncols)
            isDate[static_cast<size_t>(c)] = true;
    // Rows held here alone are released as they are read, while they are still in the cache.
    const bool release = rows.isDetached();
    for (int at = 0; at < rows.size(); ++at) {
        const XJRow& r = rows.at(at);
        const QVariant* values = r.constData();
        const int have = r.size();
        for (int i = 0; i < ncols; ++i) {
            Column& c = cols_[static_cast<size_t>(i)];
            static const QVariant kNull;
            QVariant date;
            const QVariant* given = i < have ? values + i : &kNull;
            if (isDate[static_cast<size_t>(i)]) {
                date = isoDate(*given);
                given = &date;
            }
            const QVariant& v = *given;
            // The kind is settled before the fit is tested. For a qlonglong 5 and then a double
            // 2.5, the column becomes Int, then Any, and at still answers a qlonglong 5 for the
            // first row.
            if (c.kind == Kind::Empty && v.isValid())
                setKind(c, kindOf(v));
            if (!fits(c.kind, v))
                toAny(c);
            if (c.kind == Kind::Empty)
                c.null.push_back(true);
            else
                push(c, v);
        }
        // Counted only when every column has its value, because setKind and toAny take rows_ as
        // the number of earlier rows.
        ++rows_;
        // Assigning through rows[at] on a shared list would first copy the whole list.
        if (release)
            rows[at] = XJRow();
    }
    rows.clear();
}

QVariant XJRowStore::read(const Column& c, int row)
{
    const size_t r = static_cast<size_t>(row);
    if (c.kind == Kind::Any)
        return c.any[r];
    if (c.null[r])
        return QVariant();
    switch (c.kind) {
    case Kind::Int:
        return QVariant(static_cast<qlonglong>(c.ints[r]));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(c.ints[r]));
    case Kind::Real:
        return QVariant(c.reals[r]);
    case Kind::Bool:
        return QVariant(static_cast<bool>(c.bools[r]));
    case Kind::Text:
        return QVariant(c.texts[r]);
    case Kind::Empty:
    case Kind::Any:
        break;
    }
    return QVariant();
}

QVariant XJRowStore::at(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= columns())
        return QVariant();
    return read(cols_[static_cast<size_t>(col)], row);
}

void XJRowStore::write(Column& c, int row, const QVariant& v)
{
    const size_t r = static_cast<size_t>(row);
    if (c.kind == Kind::Any) {
        c.any[r] = v;
        return;
    }
    const bool isNull = !v.isValid();
    c.null[r] = isNull;
    // The old value stays in its array, hidden by the flag.
    if (isNull)
        return;
    switch (c.kind) {
    case Kind::Int:
        c.ints[r] = v.toLongLong();
        break;
    case Kind::Date:
        c.ints[r] = v.toDate().toJulianDay();
        break;
    case Kind::Real:
        c.reals[r] = v.toDouble();
        break;
    case Kind::Bool:
        c.bools[r] = v.toBool();
        break;
    case Kind::Text:
        c.texts[r] = v.toString();
        break;
    case Kind::Empty:
    case Kind::Any:
        break;
    }
}

void XJRowStore::set(int row, int col, const QVariant& v)
{
    if (row < 0 || row >= rows_ || col < 0 || col >= columns())
        return;
    Column& c = cols_[static_cast<size_t>(col)];
    // Texts are not parsed as dates here: a string written to a Date column turns the whole column
    // into Any.
    if (c.kind == Kind::Empty && v.isValid())
        setKind(c, kindOf(v));
    if (!fits(c.kind, v))
        toAny(c);
    write(c, row, v);
}

void XJRowStore::squeeze()
{
    for (Column& c : cols_) {
        c.null.shrink_to_fit();
        c.ints.shrink_to_fit();
        c.reals.shrink_to_fit();
        c.bools.shrink_to_fit();
        c.texts.shrink_to_fit();
        c.any.shrink_to_fit();
    }
    // Without this, reserve would take the released room as still there and skip making more.
    capacity_ = rows_;
}

}  // namespace corvane
