// The scripts' NumberEdit: a label (at least 150 wide) beside a line edit that
// takes floating-point numbers, without margins.
#pragma once

#include <QWidget>

class QDoubleValidator;
class QLabel;
class QLineEdit;

namespace corvane {

class NumberEdit : public QWidget {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& text);
    QString value() const;
    void setValue(const QString& text);
    int decimals() const;
    void setDecimals(int d);
    double minimum() const;
    void setMinimum(double v);
    double maximum() const;
    void setMaximum(double v);

    QLineEdit* lineEdit() const { return edit_; }

private:
    QLabel* label_;
    QLineEdit* edit_;
    QDoubleValidator* validator_;
};

}  // namespace corvane
