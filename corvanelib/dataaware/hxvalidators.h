// The number validators of the field editor and the filter grid.
//
// Contract:
// - HXDoubleValidator: standard notation in the application's number locale.
//   Under a comma separator a trailing "." is first turned into ",". A text the
//   base check does not accept is still acceptable when it is "-" followed by
//   an acceptable number, or a single digit, "," or "."; else invalid. A lone
//   "-" is rejected (a sign goes in front of existing digits).
// - HXIntValidator: empty is acceptable; a text the base check does not accept
//   is acceptable when it is "-" followed by an acceptable number, or a lone
//   "-" or "+"; else invalid.
// - HXUIntValidator: empty is acceptable; otherwise the range is 0 to
//   1000000000 whatever the range given, and anything not acceptable is invalid.
#pragma once

#include <QDoubleValidator>
#include <QIntValidator>

namespace corvane {

class HXDoubleValidator : public QDoubleValidator {
    Q_OBJECT
public:
    HXDoubleValidator(double bottom, double top, int decimals, QObject* parent = nullptr);
    explicit HXDoubleValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

class HXIntValidator : public QIntValidator {
    Q_OBJECT
public:
    HXIntValidator(int bottom, int top, QObject* parent = nullptr);
    explicit HXIntValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

class HXUIntValidator : public QIntValidator {
    Q_OBJECT
public:
    HXUIntValidator(int bottom, int top, QObject* parent = nullptr);
    explicit HXUIntValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

}  // namespace corvane
