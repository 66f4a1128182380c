// Legacy table over Qt's table widget: labels kept as a list, read-only rows
// and columns that also hold for cells made later, empty cells read as nothing.
#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

namespace corvane {
namespace legacy {

class QTable : public ::QTableWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QTable(QWidget* parent = nullptr);

    int numRows() const { return rowCount(); }
    int numCols() const { return columnCount(); }
    void setNumRows(int n) { setRowCount(n); }
    // Keeps the labels of cols_list.
    void setNumCols(int n);
    void setReadOnly(bool on);
    void setFocusStyle(const QString& style) { setStyleSheet(style); }
    // The text split at sep labels the existing columns from the left.
    void setColumnLabels(const QString& sep, const QString& text);
    // One more label, kept whole (a "," inside stays in one column).
    void setHeaderLabel(const QString& label);
    void setColumnStrechable(int column, bool on);
    void adjustColumn(int column) { resizeColumnToContents(column); }
    void insertRows(int row) { insertRow(row); }
    // The cell's text, or an invalid QVariant for an empty cell.
    QVariant text(int row, int column) const;
    void setText(int row, int column, const QString& value);
    void setRowReadOnly(int row, bool on);
    void setColumnReadOnly(int column, bool on);
    void setLeftMargin(const QVariant& margin);

    int lineaActual = -1;
    QStringList cols_list;
    QList<int> read_only_rows;
    QList<int> read_only_cols;

signals:
    void currentChanged(int row, int column);
    void doubleClicked(int row, int column);

protected:
    // The view's own current-index slot stays reachable beside the signal.
    using ::QAbstractItemView::currentChanged;

private:
    void applyLabels();
    void applyReadOnly(int row, int column);
    QAbstractItemView::EditTriggers editable_;
};

class HXTable : public QTable {
    Q_OBJECT
public:
    Q_INVOKABLE explicit HXTable(QWidget* parent = nullptr) : QTable(parent) {}
    void setColumnMovingEnabled(const QVariant& on);
    void setVScrollBarMode(const QVariant& mode);
    void setHScrollBarMode(const QVariant& mode);
};

// Making one only logs its marker.
class QDataView : public ::QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QDataView(QWidget* parent = nullptr);
};

}  // namespace legacy
}  // namespace corvane
