/*
 * Supplies number formatting settings from an installed source, or from the system locale when
 * there is none.
 */
#include "legacy/numberlocale.h"

#include "legacy/fieldeditorowner.h"

#include <QObject>

namespace corvane {
namespace legacy {

namespace {

std::function<NumberLocale()>& source() {
    static std::function<NumberLocale()> s;
    return s;
}

}  // namespace

// Formats 1.1 and takes the second character: es_ES writes "1,1", which gives ",".
QString decimalSeparatorOf(const QLocale& locale) {
    const QString oneDotOne = locale.toString(1.1, 'f', 1);
    return oneDotOne.size() > 1 ? oneDotOne.mid(1, 1) : QStringLiteral(".");
}

NumberLocale numberLocale() {
    if (source()) return source()();
    const QLocale system = QLocale::system();
    return NumberLocale{system, decimalSeparatorOf(system)};
}

void setNumberLocaleSource(std::function<NumberLocale()> s) { source() = std::move(s); }

// Null for a null parent or one that is no owner; callers must check.
HXFieldEditorOwner* fieldEditorOwner(QObject* parent) { return dynamic_cast<HXFieldEditorOwner*>(parent); }

}  // namespace legacy
}  // namespace corvane
