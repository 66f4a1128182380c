// A module's action file: the first line names the action asked for, the rest is the file.
#include "fuzztarget.h"

#include "metadata/hxaction.h"

CORVANE_FUZZ_READER(action) {
    const QString input = QString::fromUtf8(corvane::fuzz::bytes(data, size));
    const int cut = input.indexOf(QLatin1Char('\n'));
    const QString name = cut < 0 ? input : input.left(cut);
    const QString file = cut < 0 ? QString() : input.mid(cut + 1);
    (void)corvane::readActionDefinition(name, {QStringLiteral("m")},
                                        [&](const QString&) { return std::optional<QString>(file); });
    return 0;
}
