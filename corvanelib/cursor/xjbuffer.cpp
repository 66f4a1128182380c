/*
 * Holds the values of one record between the cursor's table model and its edits. The constructor
 * makes the fields from the table definition, and primeUpdate or primeInsert loads a model row and
 * remembers the loaded values. Edits go through setValue, which normalizes by field type, skips a
 * value that hasChanged finds equal, and sets the modified mark against the loaded value. Reading
 * through value converts by type once more, so the stored and the returned value can differ.
 */
#include "cursor/xjbuffer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxtablemetadata.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxsqlcursor")); }

bool isText(const QVariant& v) { return v.userType() == QMetaType::QString; }

bool isNumber(const QVariant& v) {
    switch (v.userType()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isEmptyText(const QVariant& v) { return isText(v) && v.toString().isEmpty(); }

// Python's == over the values a buffer holds.
bool pyEquals(const QVariant& a, const QVariant& b) {
    // None equals none and nothing else, so an empty text differs from it.
    if (!a.isValid() || !b.isValid()) return !a.isValid() && !b.isValid();
    // Bool counts as a number here, so true equals 1, while the text "1" and the number 1 are
    // different.
    if (isNumber(a) && isNumber(b)) return a.toDouble() == b.toDouble();
    if (isText(a) && isText(b)) return a.toString() == b.toString();
    return false;
}

std::optional<double> toReal(const QVariant& v) {
    if (isNumber(v)) return v.toDouble();
    // An empty text fails to parse as well, so it gives nullopt and not 0.
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

}  // namespace

bool hxTruthy(const QVariant& v) {
    if (v.userType() == QMetaType::Bool) return v.toBool();
    // The comparison is exact: "true" in lower case is false here, although typedValue accepts it
    // in a stored text.
    if (isText(v)) return v.toString() == QLatin1String("True") || v.toString() == QLatin1String("1");
    if (isNumber(v)) return v.toDouble() == 1.0;
    return false;
}

bool hxNoneLike(const QVariant& v) { return !v.isValid() || (isText(v) && v.toString() == QLatin1String("None")); }

XJBuffer::XJBuffer(HXSqlCursor* cursor) : QObject(cursor), cursor_(cursor) {
    HXTableMetaData* md = cursor ? cursor->metadata() : nullptr;
    if (!md) return;
    for (const HXFieldMetaDataPtr& f : md->fieldList()) {
        XJBufferField b;
        b.name = f->name();
        b.metadata = f;
        b.type_ = f->type();
        b.generated = f->generated();
        fieldList_.append(b);
    }
}

XJBufferField* XJBuffer::field(const QString& name) {
    const QString low = name.toLower();
    for (XJBufferField& f : fieldList_)
        if (f.name.toLower() == low) return &f;
    return nullptr;
}

const XJBufferField* XJBuffer::field(const QString& name) const { return const_cast<XJBuffer*>(this)->field(name); }

XJBufferField* XJBuffer::field(int pos) { return pos >= 0 && pos < fieldList_.size() ? &fieldList_[pos] : nullptr; }

int XJBuffer::indexField(const QString& name) const {
    for (int i = 0; i < fieldList_.size(); ++i)
        if (fieldList_[i].name == name) return i;
    return -1;
}

static QVariant typedValue(const XJBufferField* f) {
    if (!f || !f->value.isValid()) return QVariant();
    const QString& t = f->type_;
    const QVariant& v = f->value;
    if (t == QLatin1String("pixmap") || t == QLatin1String("time") || t == QLatin1String("date")) return v.toString();
    if (t == QLatin1String("int") || t == QLatin1String("uint") || t == QLatin1String("serial")) {
        // The fraction is cut off, not rounded: 3.9 reads as 3.
        if (isNumber(v)) return qlonglong(v.toDouble());
        bool ok = false;
        // The text is tried as an integer first, because a double would lose digits of very large
        // numbers. "3.7" then falls through to the real parse and gives 3, and text that is no
        // number gives 0.0.
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(qlonglong(d)) : QVariant(0.0);
    }
    if (t == QLatin1String("double")) return toReal(v).value_or(0.0);
    // A number is not taken as true here. Values loaded by primeUpdate are already Bool, since it
    // passes them through hxTruthy.
    if (t == QLatin1String("bool") || t == QLatin1String("unlock"))
        return (v.userType() == QMetaType::Bool && v.toBool()) || (isText(v) && v.toString() == QLatin1String("true"));
    return v;
}

QVariant XJBuffer::value(const QString& name) const { return typedValue(field(name)); }
QVariant XJBuffer::value(int pos) const { return typedValue(const_cast<XJBuffer*>(this)->field(pos)); }

QVariant XJBuffer::normalized(const QString& type, const QVariant& value) {
    QVariant v = value;
    switch (v.userType()) {
    case QMetaType::UnknownType: case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::QString:
        break;
    case QMetaType::QDate:
        v = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QTime:
        v = v.toTime().toString(QStringLiteral("hh:mm:ss"));
        break;
    case QMetaType::QDateTime:
        v = v.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        break;
    default:
        throw HXBufferTypeError(QStringLiteral("No se admite el tipo %1 , en setValue %2")
                                    .arg(QString::fromLatin1(value.typeName()), pyrepr(value))
                                    .toStdString());
    }
    if (!v.isValid()) return v;
    if (type == QLatin1String("double")) {
        // These two texts are kept as they are, so a double field can hold text. hasChanged and
        // typedValue both have to cope with that.
        if (isText(v) && (v.toString().isEmpty() || v.toString() == QLatin1String("-"))) return v;
        if (auto d = toReal(v)) return *d;
        throw HXBufferTypeError(
            QStringLiteral("could not convert string to float: %1").arg(pyrepr(v)).toStdString());
    }
    if (type == QLatin1String("string") || type == QLatin1String("stringlist")) return isText(v) ? v : QVariant(pystr(v));
    if (type == QLatin1String("time")) {
        QString s = pystr(v);
        // "2024-03-05T10:20:30" is cut to "10:20:30"; the date branch below keeps the other half,
        // "2024-03-05".
        const int t = s.indexOf(QLatin1Char('T'));
        return t >= 0 ? s.mid(t + 1) : s;
    }
    if (type == QLatin1String("date") && isText(v)) {
        const QString s = v.toString();
        const int t = s.indexOf(QLatin1Char('T'));
        return t >= 0 ? s.left(t) : s;
    }
    return v;
}

bool XJBuffer::setValue(const QString& name, const QVariant& value, bool mark) {
    XJBufferField* f = field(name);
    if (!f) {
        normalized(QString(), value);  // the kind is checked first
        return false;
    }
    const QVariant v = normalized(f->type_, value);
    // The comparison uses the normalized value, so "5" set on a double field that holds 5.0 is no
    // change.
    if (hasChanged(name, v)) {
        f->value = v;
        // The mark follows the loaded value, not the previous one: loaded 5, set to 7 is modified,
        // set back to 5 is not. With mark false an earlier mark stays.
        if (mark) f->modified = !pyEquals(v, f->originalValue);
    }
    return true;
}

bool XJBuffer::hasChanged(const QString& name, const QVariant& value) const {
    const XJBufferField* f = field(name);
    if (!f) return true;
    const QVariant& cur = f->value;
    if (!cur.isValid() && !value.isValid()) return false;
    // Past the check for two invalid values, a none-like value is reported as a change without
    // looking further.
    if (hxNoneLike(value)) return true;
    // field() ignores case but this test does not, so a name written in another case is reported
    // as changed and setValue stores the value again.
    if (name != f->name) return true;
    if (hxNoneLike(cur)) return true;
    // Empty against non-empty is settled before the type rules, since an empty text cannot be
    // compared as a number.
    if (isEmptyText(cur) != isEmptyText(value)) return true;
    const QString& t = f->type_;
    if (t == QLatin1String("string") || t == QLatin1String("stringlist")) return pystr(cur) != pystr(value);
    if (t == QLatin1String("int") || t == QLatin1String("uint") || t == QLatin1String("serial"))
        return pystr(cur) != pystr(value);
    if (t == QLatin1String("double")) {
        // A lone "-" counts as no change, so setValue leaves the number already stored in place.
        if (isText(value) && value.toString() == QLatin1String("-")) return false;
        if (isText(cur) && cur.toString() == QLatin1String("-")) return true;
        auto a = toReal(cur), b = toReal(value);
        if (!a || !b) return true;
        return *a != *b;
    }
    // Bool, date, time and the remaining types are reported as changed even when equal. setValue
    // still gets the mark right, because it compares with originalValue itself.
    return true;
}

bool XJBuffer::isNull(const QString& name) const {
    const XJBufferField* f = field(name);
    if (!f) return true;
    // These types are null until they hold a real Bool; an empty text check would not be enough.
    if (f->type_ == QLatin1String("bool") || f->type_ == QLatin1String("unlock"))
        return f->value.userType() != QMetaType::Bool;
    return !f->value.isValid() || isEmptyText(f->value);
}

bool XJBuffer::isNull(int pos) const {
    const XJBufferField* f = const_cast<XJBuffer*>(this)->field(pos);
    return f ? isNull(f->name) : true;
}

void XJBuffer::setNull(const QString& name) {
    // The value alone is cleared: unlike setValue, this does not work out the modified mark again.
    if (XJBufferField* f = field(name)) f->value = QVariant();
}

void XJBuffer::setNull(int pos) {
    if (XJBufferField* f = field(pos)) f->value = QVariant();
}

bool XJBuffer::isGenerated(const QString& name) const {
    const XJBufferField* f = field(name);
    return f && f->generated;
}

void XJBuffer::setGenerated(const QString& name, bool on) {
    if (XJBufferField* f = field(name)) f->generated = on;
}

void XJBuffer::clearValues(bool all) {
    // Without all the call does nothing. With it the values and marks go, but originalValue stays.
    if (!all) return;
    for (XJBufferField& f : fieldList_) {
        f.value = QVariant();
        f.modified = false;
    }
}

QStringList XJBuffer::modifiedFields() const {
    QStringList names;
    for (const XJBufferField& f : fieldList_)
        if (f.modified) names << f.name;
    return names;
}

void XJBuffer::setNoModifiedFields() {
    for (XJBufferField& f : fieldList_) f.modified = false;
}

QString XJBuffer::pK() const {
    for (const XJBufferField& f : fieldList_)
        if (f.metadata && f.metadata->isPrimaryKey()) return f.name;
    log().message("XJBuffer.pk(): No se ha encontrado clave Primaria");
    return QString();
}

void XJBuffer::primeUpdate(int row) {
    if (!cursor_) return;
    if (row < 0) row = cursor_->currentRegister();
    XJCursorTableModel* model = cursor_->model();
    for (XJBufferField& f : fieldList_) {
        const QVariant v = model ? model->value(row, f.name) : QVariant();
        // Flags are forced to true or false, so a missing value loads as false and not as none.
        if (f.type_ == QLatin1String("bool") || f.type_ == QLatin1String("unlock"))
            f.value = hxTruthy(v);
        else if (hxNoneLike(v))
            f.value = QVariant();
        else
            f.value = v;
        // This becomes the base that setValue compares with. The modified marks are not reset
        // here; setNoModifiedFields does that.
        f.originalValue = f.value;
    }
    line_ = cursor_->currentRegister();
}

void XJBuffer::primeInsert(int row) {
    if (inicialized_ && cursor_) log().debug("(%s)XJBuffer. Se inicializa nuevamente el cursor", cursor_->curName());
    primeUpdate(row);
    inicialized_ = true;
}

void XJBuffer::primeDelete() {
    for (XJBufferField& f : fieldList_) f.value = QVariant();
}

void XJBuffer::copyValuesFrom(const XJBuffer& other) {
    // Fields are matched by name, and those this buffer lacks are skipped.
    for (const XJBufferField& o : other.fieldList_)
        if (XJBufferField* f = field(o.name)) f->value = o.value;
}

}  // namespace corvane
