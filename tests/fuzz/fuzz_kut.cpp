// Report templates: the lenient reader, then the PDF renderer drawing the
// template over a two-row data document (nothing is written to disk).
#include "fuzztarget.h"

#include "reports/kut2fpdf.h"
#include "reports/parsertools.h"
#include "reportfuzz.h"

namespace {

const char* const kData =
    "<!DOCTYPE QUERY_DATA><queryData><Row level=\"0\" t.a=\"1\" t.b=\"uno\"/>"
    "<Row level=\"1\" t.a=\"2.5\" t.b=\"dos\"/></queryData>";

}  // namespace

CORVANE_FUZZ_READER(kut) {
    corvane::fuzz::reportsOnce();
    const QString text = QString::fromUtf8(corvane::fuzz::bytes(data, size));
    QString error;
    if (!corvane::kut::readDocument(text, &error)) return 0;
    corvane::kut2fpdf renderer;
    (void)renderer.parse(QStringLiteral("fuzz"), text, QString::fromLatin1(kData), nullptr, {});
    return 0;
}
