/*
 * Unwraps translation macros and quotes texts.
 */
#include "metadata/mdtext.h"

#include <QRegularExpression>

namespace corvane {
namespace md {

QString stripTranslateWrapper(const QString& text) {
    if (!text.contains(QLatin1String("QT_TRANSLATE")))
        return text;
    // The greedy first part makes the last argument win: QT_TRANSLATE_NOOP("MetaData","Clients")
    // gives Clients. A blank after the comma prevents the match.
    static const QRegularExpression re(QStringLiteral("QT_TRANSLATE\\w*\\(.+,[\"'](.+)[\"']\\)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

QString quoted(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

}  // namespace md
}  // namespace corvane
