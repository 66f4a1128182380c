// The edit buffer of a record cursor: one field record per field of the table
// definition, each with its value, the value as loaded and a modified mark.
//
// Values are QVariants: invalid for none, qlonglong, double, QString, bool. Dates,
// times and pictures are held as text ("yyyy-MM-dd", "hh:mm:ss", XPM or "RK@..").
// A value of a kind the buffer cannot hold is refused with HXBufferTypeError (the
// only failure by exception; the binding raises it as a script error).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "metadata/hxfieldmetadata.h"

namespace corvane {

class HXSqlCursor;

struct HXBufferTypeError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct XJBufferField {
    QString name;
    QVariant value;
    HXFieldMetaDataPtr metadata;
    QString type_;
    bool modified = false;
    QVariant originalValue;
    bool generated = true;
};

class XJBuffer : public QObject {
    Q_OBJECT
public:
    // One record per field of the cursor's definition (none without one).
    explicit XJBuffer(HXSqlCursor* cursor);

    int count() const { return fieldList_.size(); }
    // By name (case-insensitive) or position; null when absent.
    XJBufferField* field(const QString& name);
    const XJBufferField* field(const QString& name) const;
    XJBufferField* field(int pos);
    QList<XJBufferField>& fieldsList() { return fieldList_; }
    const QList<XJBufferField>& fieldsList() const { return fieldList_; }
    int indexField(const QString& name) const;  // exact name; -1 when absent

    // Typed reading; none for an absent field.
    QVariant value(const QString& name) const;
    QVariant value(int pos) const;
    // False for an absent field; throws HXBufferTypeError for a refused kind.
    bool setValue(const QString& name, const QVariant& value, bool mark = true);
    bool hasChanged(const QString& name, const QVariant& value) const;
    bool isNull(const QString& name) const;
    bool isNull(int pos) const;
    void setNull(const QString& name);
    void setNull(int pos);
    bool isGenerated(const QString& name) const;
    void setGenerated(const QString& name, bool on);
    void clearValues(bool all = false);
    bool isEmpty() const { return !inicialized_; }
    QStringList modifiedFields() const;
    void setNoModifiedFields();
    // The primary-key field's name; null (with a message) when none.
    QString pK() const;

    // Loads from the cursor's current row (row < 0) or the given row.
    void primeInsert(int row = -1);
    void primeUpdate(int row = -1);
    void primeDelete();

    QVariant row() const { return line_; }
    void setRow(const QVariant& row) { line_ = row; }
    HXSqlCursor* cursor() const { return cursor_; }

    // Copies values (not marks) of another buffer of the same table.
    void copyValuesFrom(const XJBuffer& other);

    // A value as the buffer stores it: checks its kind and converts by type.
    static QVariant normalized(const QString& type, const QVariant& value);

private:
    QList<XJBufferField> fieldList_;
    QPointer<HXSqlCursor> cursor_;
    QVariant line_;
    bool inicialized_ = false;
};

// "True", true, 1 and "1" (the truths of a bool or unlock value read from a row).
bool hxTruthy(const QVariant& v);
// A value none or the text "None".
bool hxNoneLike(const QVariant& v);

}  // namespace corvane
