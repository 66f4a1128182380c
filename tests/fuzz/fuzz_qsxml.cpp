// The module generator on an intermediate ".qs.xml" document as postparse reads it.
#include "fuzztarget.h"

#include "qs/genelement.h"
#include "qs/generator.h"
#include "qs/writer.h"

CORVANE_FUZZ_READER(qsxml) {
    corvane::qs::GenDocument doc;
    QString error;
    if (!doc.parse(corvane::fuzz::bytes(data, size), &error)) return 0;
    try {
        (void)corvane::qs::writePythonText(doc, doc.root);
    } catch (const corvane::qs::GenError&) {
    }
    return 0;
}
