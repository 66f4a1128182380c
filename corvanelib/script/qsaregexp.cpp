/*
 * Runs script regular expressions on QRegularExpression. A search stores its match in the object
 * and cap reads groups from it, so cap depends on the latest search; replace works on its own and
 * leaves that state alone.
 */
#include "script/qsaregexp.h"

#include "core/logging.h"

#include <QRegularExpression>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.qsa")); }

}  // namespace

qsaRegExp::qsaRegExp(const QString& strRE) : pattern_(strRE), re_(strRE) {
    log().debug(QStringLiteral("Nuevo Objeto RegExp de %r"), strRE);
}

QString qsaRegExp::errorString() const {
    return QStringLiteral("RegExp %1: %2").arg(pattern_, re_.errorString());
}

int qsaRegExp::search(const QString& text) {
    log().debug(QStringLiteral("Buscando %s en %s"), pattern_, text);
    // Match and flag are overwritten together, so a failed search also drops the groups of the one
    // before.
    match_ = re_.match(text);
    matched_ = match_.hasMatch();
    return matched_ ? match_.capturedStart() : -1;
}

QString qsaRegExp::replace(const QString& target, const QString& new_value) const {
    // $n of the script language becomes \n, a lone backslash stays literal.
    QString after;
    for (int i = 0; i < new_value.size(); ++i) {
        const QChar c = new_value.at(i);
        // With the pattern (a)(b), "$2$1" becomes "\2\1" and turns "ab" into "ba". A "$" at the
        // end or before a non-digit is copied unchanged.
        if (c == QLatin1Char('$') && i + 1 < new_value.size() && new_value.at(i + 1).isDigit())
            after += QLatin1Char('\\');
        else if (c == QLatin1Char('\\'))
            after += QLatin1String("\\\\");
        else
            after += c;
    }
    QString out = target;
    return out.replace(re_, after);
}

QVariant qsaRegExp::cap(int i) const {
    // For (a)|(b) matched on "a" the last captured index is 1, so cap(2) is an invalid QVariant.
    if (!matched_ || i < 0 || i > match_.lastCapturedIndex()) return QVariant();
    return match_.captured(i);
}

QString qsaRegExp::toString() const {
    log().debug(QStringLiteral("devolviendo %s"), pattern_);
    return pattern_;
}

QString qsaRegExp::stripDelimiters(const QString& text) {
    QString s = text;
    // The suffix goes first, so "/g" alone gives an empty text, not "g".
    if (s.endsWith(QLatin1String("/g"))) s.chop(2);
    if (s.startsWith(QLatin1Char('/'))) s.remove(0, 1);
    return s;
}

}  // namespace corvane
