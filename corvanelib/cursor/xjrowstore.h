// The fetched values of a table model, stored by column: whole numbers, reals,
// booleans and dates in plain arrays, texts as shared QStrings, and any other
// value (or a column whose values are of more than one kind) as QVariant.
//
// Contract:
// - at(row, col) answers exactly the QVariant that was stored (same type, same
//   value; SQL NULL as the invalid QVariant), whatever the column keeps inside.
// - A column takes the kind of its first non-null value; a value of another kind
//   turns the whole column into QVariants, so nothing is ever converted.
// - Date columns given to append() hold "yyyy-MM-dd" texts as QDate (the model
//   gives them back as text).
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

#include "sql/xjsqldriver.h"

namespace corvane {

class XJRowStore {
public:
    // Drops every row; the store then has `columns` empty columns.
    void reset(int columns);
    int rows() const { return rows_; }
    int columns() const { return static_cast<int>(cols_.size()); }

    // Appends the rows (a missing value is NULL) and empties the list; the texts of
    // dateCols in ISO form become dates.
    void append(XJRows& rows, const QList<int>& dateCols);
    QVariant at(int row, int col) const;
    void set(int row, int col, const QVariant& value);
    // Gives back the room kept for more rows.
    void squeeze();

private:
    enum class Kind { Empty, Int, Real, Bool, Date, Text, Any };
    struct Column {
        Kind kind = Kind::Empty;
        std::vector<bool> null;   // per row, for every kind but Any
        std::vector<qint64> ints; // Int (qlonglong), Date (Julian day)
        std::vector<double> reals;
        std::vector<bool> bools;
        std::vector<QString> texts;
        std::vector<QVariant> any;
    };
    static Kind kindOf(const QVariant& v);
    static bool fits(Kind k, const QVariant& v);
    static void push(Column& c, const QVariant& v);
    static QVariant read(const Column& c, int row);
    static void write(Column& c, int row, const QVariant& v);
    template <typename F>
    static void withValues(Column& c, F f);
    void setKind(Column& c, Kind k);
    void toAny(Column& c);
    void reserve(int rows);

    std::vector<Column> cols_;
    int rows_ = 0;
    int capacity_ = 0;
};

}  // namespace corvane
