// The QS front end on a script read as the program reads one (Latin-1), and the
// module generator on every document that parses.
#include "fuzztarget.h"

#include "qs/genelement.h"
#include "qs/generator.h"
#include "qs/qsfrontend.h"
#include "qs/writer.h"

CORVANE_FUZZ_READER(qs) {
    const QString source = QString::fromLatin1(corvane::fuzz::bytes(data, size));
    const corvane::qs::ParseOutcome outcome = corvane::qs::parseToXml(source, QStringLiteral("fuzz.qs"));
    if (!outcome.ok) return 0;
    corvane::qs::GenDocument doc;
    QString error;
    if (!doc.parse(outcome.xml.toUtf8(), &error)) return 0;
    try {
        (void)corvane::qs::writePythonText(doc, doc.root);
    } catch (const corvane::qs::GenError&) {
        // The converter's own refusal of a construct: the file does not convert.
    }
    return 0;
}
