// Module catalogues (".ts") as a translator reads them, into a catalogue of its own
// so the process's shared one does not grow with every input.
#include "fuzztarget.h"

#include "translator/hxtranslator.h"

CORVANE_FUZZ_READER(ts) {
    const auto file = corvane::fuzz::tempFile(data, size, QStringLiteral(".ts"));
    if (!file) return 0;
    corvane::TsCatalogue catalogue;
    if (corvane::HXTranslator::read_ts(file->fileName(), catalogue))
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) (void)it->value(QString());
    return 0;
}
