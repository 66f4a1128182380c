// The scripts' regular expression: a pattern, the last search's match and its
// groups. Patterns are read as Perl-compatible expressions (the script
// language's own dialect); replacement texts name groups as $1 ... $9.
#pragma once

#include <QRegularExpressionMatch>
#include <QString>
#include <QVariant>

namespace corvane {

class qsaRegExp {
public:
    explicit qsaRegExp(const QString& strRE);

    QString strRE_() const { return pattern_; }
    // A pattern that does not compile: the binding raises ValueError.
    bool isValid() const { return re_.isValid(); }
    QString errorString() const;

    // Keeps the first match in text; its position, or -1.
    int search(const QString& text);
    // The target with every match replaced.
    QString replace(const QString& target, const QString& new_value) const;
    // Group i of the last match; nothing without one or for an invalid group.
    QVariant cap(int i) const;
    // Whether the last search matched.
    bool matched() const { return matched_; }

    QString toString() const;

    // "/ab+/g" gives "ab+": a trailing "/g", then a leading "/", are dropped.
    static QString stripDelimiters(const QString& text);

private:
    QString pattern_;
    QRegularExpression re_;
    QRegularExpressionMatch match_;
    bool matched_ = false;
};

}  // namespace corvane
