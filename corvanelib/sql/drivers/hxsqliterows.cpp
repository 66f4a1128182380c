/*
 * Turns SQLite result rows into rows of QVariant and binds QVariant parameters to a prepared
 * statement. The columns are classified once per statement by declKinds, and that list goes to
 * readRow for each row the statement yields; its size sets the width of the row. The declared type
 * of the column is looked at first and the storage type of the cell second, because SQLite lets a
 * cell hold a type other than the declared one.
 */
#include "sql/drivers/hxsqliterows.h"

namespace corvane::sqlite {

// The result has one entry per column, in column order. A computed column, such as count(*), has
// no declared type and becomes Plain. Matching is by fragment: BOOLEAN gives Bool, DOUBLE
// PRECISION gives Float, and VARCHAR(20) or INTEGER gives Plain.
std::vector<Decl> declKinds(sqlite3_stmt* st)
{
    std::vector<Decl> kinds;
    const int n = sqlite3_column_count(st);
    kinds.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char* d = sqlite3_column_decltype(st, i);
        const QByteArray decl = d ? QByteArray(d).toUpper() : QByteArray();
        if (decl.contains("BOOL"))
            kinds.push_back(Decl::Bool);
        else if (decl.contains("CLOB") || decl.contains("BLOB"))
            kinds.push_back(Decl::Blob);
        else if (decl.contains("FLOA") || decl.contains("REAL") || decl.contains("DOUB"))
            kinds.push_back(Decl::Float);
        else
            kinds.push_back(Decl::Plain);
    }
    return kinds;
}

namespace {

// One cell, read through the column's value object: one column lookup per cell
// instead of one per call (the engine mutex is off; the driver's mutex is held).
QVariant columnValue(sqlite3_stmt* st, int i, Decl decl, XJColumnTexts& texts)
{
    sqlite3_value* v = sqlite3_column_value(st, i);
    const int kind = sqlite3_value_type(v);
    // NULL is settled before the declared type, so it gives an invalid QVariant in every kind of
    // column.
    if (kind == SQLITE_NULL)
        return QVariant();
    // The text is fetched before its size: the fetch may convert the value to UTF-8, and the byte
    // count must be that of the converted form.
    auto asText = [v] {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(t, sqlite3_value_bytes(v));
    };
    auto asBytes = [v] {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return QByteArray(p, sqlite3_value_bytes(v));
    };
    switch (decl) {
    case Decl::Bool: {
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)
            return QVariant(sqlite3_value_int64(v) != 0);
        // Text in a boolean column is converted when text2bool recognises it; otherwise the text
        // itself is returned, so the stored value is not lost.
        bool ok = false;
        const QString t = asText();
        const bool b = sqlvalue::text2bool(t, &ok);
        return ok ? QVariant(b) : QVariant(t);
    }
    case Decl::Blob:
        return asBytes();
    case Decl::Float:
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)
            return sqlite3_value_double(v);
        break;
    case Decl::Plain:
        if (kind == SQLITE_INTEGER)
            return static_cast<qlonglong>(sqlite3_value_int64(v));
        if (kind == SQLITE_FLOAT)
            return sqlite3_value_double(v);
        break;
    }
    // Reached by cells whose storage type did not suit the column, such as text in a FLOAT column,
    // and by ordinary texts.
    if (kind == SQLITE_BLOB)
        return asBytes();
    return texts.value(i, reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

}  // namespace

// One allocation per row: the vector is sized once and each value moved into place.
XJRow readRow(sqlite3_stmt* st, const std::vector<Decl>& kinds, XJColumnTexts& texts)
{
    const int n = static_cast<int>(kinds.size());
    XJRow row(n);
    QVariant* out = row.data();
    for (int i = 0; i < n; ++i)
        out[i] = columnValue(st, i, kinds[static_cast<size_t>(i)], texts);
    return row;
}

// Item 0 of the list goes to ?1, item 1 to ?2 and so on. Binding stops at the first failure, and
// the parameters before it stay bound.
bool bindParams(sqlite3_stmt* st, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        int rc;
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(st, i + 1);
        else if (v.type() == QVariant::ByteArray) {
            // The byte array ends with this block, before the statement runs, so SQLITE_TRANSIENT
            // makes the engine take its own copy. The text below needs the same.
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(st, i + 1, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                     SQLITE_TRANSIENT);
        } else if (v.type() == QVariant::Bool)
            rc = sqlite3_bind_int(st, i + 1, v.toBool() ? 1 : 0);
        else if (v.type() == QVariant::Int || v.type() == QVariant::LongLong || v.type() == QVariant::UInt)
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.type() == QVariant::Double)
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else {
            const QByteArray t = sqlvalue::text(v).toUtf8();
            rc = sqlite3_bind_text64(st, i + 1, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace corvane::sqlite
