// Module catalogues (".ts") as a translator reads them, into a catalogue of its own
// so the process's shared one does not grow with every input.
#include "fuzztarget.h"

#include "translator/hxtranslator.h"

#include <QDir>
#include <QTemporaryFile>

CORVANE_FUZZ_READER(ts) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fuzzXXXXXX.ts"));
    if (!file.open()) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    corvane::TsCatalogue catalogue;
    if (corvane::HXTranslator::read_ts(file.fileName(), catalogue))
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) (void)it->value(QString());
    return 0;
}
