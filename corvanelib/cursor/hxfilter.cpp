/*
 * Builds and compares SQL conditions as lists of parenthesised groups joined by AND. A single
 * scanner walks the text and reports the positions outside quotes with their parenthesis depth;
 * splitting, group detection and the ORDER BY cut all rest on it. Comparing and adding first bring
 * both sides to the same form through topLevelParts and wrap, then match whole strings. The
 * functions keep no state between calls.
 */
#include "cursor/hxfilter.h"

#include <QRegularExpression>

namespace corvane::hxfilter {

namespace {

// Top-level positions of a text outside quotes and parentheses: calls f(i, depth).
template <class F> void scan(const QString& s, F f) {
    // Depth is updated before f sees the character: an opening parenthesis is reported with the
    // inner depth, a closing one with the outer depth. isOneGroup relies on this.
    int depth = 0;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes and at once reopens it, so 'it''s' is
            // skipped as a whole.
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (!f(i, depth)) return;
    }
}

// True when the whole text is one parenthesised group.
bool isOneGroup(const QString& t) {
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')'))) return false;
    bool one = true;
    scan(t, [&](int i, int depth) {
        // In "(a) OR (b)" the depth is back to 0 at index 2, before the end, so it is not one
        // group. In "(a OR b)" that happens at the last character alone.
        if (depth == 0 && i < t.size() - 1) {
            one = false;
            return false;
        }
        return true;
    });
    return one;
}

}  // namespace

QString splitOrderBy(const QString& text, QString* order) {
    static const QRegularExpression re(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    int at = -1;
    scan(text, [&](int i, int depth) {
        if (depth == 0 && re.match(text, i, QRegularExpression::NormalMatch,
                                   QRegularExpression::AnchoredMatchOption).hasMatch())
            at = i;
        return true;
    });
    // The last match at depth 0 wins, so an ORDER BY in a subquery stays in the condition. "a = 1
    // ORDER BY b" gives "a = 1 " and "ORDER BY b"; the keywords stay in the order text.
    if (order) *order = at < 0 ? QString() : text.mid(at).trimmed();
    return at < 0 ? text : text.left(at);
}

QString wrap(const QString& part) {
    QString t = part.trimmed();
    while (t.endsWith(QLatin1Char(';'))) t = t.left(t.size() - 1).trimmed();
    if (t.isEmpty()) return QString();
    return isOneGroup(t) ? t : QLatin1Char('(') + t + QLatin1Char(')');
}

QStringList topLevelParts(const QString& composed) {
    const QString t = composed.trimmed();
    QStringList parts;
    int start = 0;
    bool hasOr = false;
    scan(t, [&](int i, int depth) {
        if (depth == 0 && t.midRef(i, 4).compare(QLatin1String(" OR "), Qt::CaseInsensitive) == 0) hasOr = true;
        if (depth == 0 && t.midRef(i, 5).compare(QLatin1String(" AND "), Qt::CaseInsensitive) == 0) {
            parts << t.mid(start, i - start).trimmed();
            // Skips the five characters of " AND ". In "a = 1 AND b = 2" the match is at 5, so the
            // next part starts at 10.
            start = i + 5;
        }
        return true;
    });
    // An OR at the top level binds the whole text: it stays one part.
    if (hasOr) return t.isEmpty() ? QStringList() : QStringList{t};
    parts << t.mid(start).trimmed();
    parts.removeAll(QString());
    return parts;
}

namespace {
// Wrapping makes "a = 1" and "(a = 1)" equal. Spacing inside a part still counts: "a=1" is a
// different part.
QStringList wrappedParts(const QString& text) {
    QStringList w;
    for (const QString& p : topLevelParts(text)) w << wrap(p);
    w.removeAll(QString());
    return w;
}
}  // namespace

// Each group of the part must be present, in whatever order. An empty part has no groups and so
// counts as contained.
bool containsPart(const QString& composed, const QString& part) {
    const QStringList have = wrappedParts(composed);
    for (const QString& p : wrappedParts(part))
        if (!have.contains(p)) return false;
    return true;
}

// The composed text comes back in wrapped form even when nothing is added: "a = 1" plus "a = 1 AND
// b = 2" gives "(a = 1) AND (b = 2)".
QString addPart(const QString& composed, const QString& part) {
    QStringList have = wrappedParts(composed);
    QString out = have.join(QStringLiteral(" AND "));
    for (const QString& p : wrappedParts(part)) {
        if (have.contains(p)) continue;
        out = out.isEmpty() ? p : out + QStringLiteral(" AND ") + p;
        // Recorded so that a group repeated within the part is added once.
        have << p;
    }
    return out;
}

}  // namespace corvane::hxfilter
