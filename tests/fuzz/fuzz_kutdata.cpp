// Report data documents ("QUERY_DATA") as the renderer reads them, drawn over a
// small template with a header, a detail and a footer per level.
#include "fuzztarget.h"

#include "reports/kut2fpdf.h"
#include "reports/parsertools.h"
#include "reportfuzz.h"

namespace {

const char* const kTemplate =
    "<!DOCTYPE KugarTemplate><KugarTemplate PageSize=\"0\" PageOrientation=\"0\" TopMargin=\"10\" "
    "BottomMargin=\"10\" LeftMargin=\"10\" RightMargin=\"10\">"
    "<DetailHeader Level=\"0\" Height=\"20\"><Label Text=\"Cabecera\" X=\"0\" Y=\"0\" Width=\"100\" Height=\"20\"/></DetailHeader>"
    "<Detail Level=\"0\" Height=\"20\"><Field Field=\"t.a\" DataType=\"2\" Precision=\"2\" X=\"0\" Y=\"0\" Width=\"80\" "
    "Height=\"20\"/><Field Field=\"t.b\" X=\"90\" Y=\"0\" Width=\"200\" Height=\"20\"/></Detail>"
    "<Detail Level=\"1\" Height=\"20\"><Field Field=\"t.b\" X=\"0\" Y=\"0\" Width=\"200\" Height=\"20\"/></Detail>"
    "<DetailFooter Level=\"0\" Height=\"20\"><CalculatedField Field=\"t.a\" CalculationType=\"1\" X=\"0\" Y=\"0\" "
    "Width=\"80\" Height=\"20\"/></DetailFooter></KugarTemplate>";

}  // namespace

CORVANE_FUZZ_READER(kutdata) {
    // Has to run before the renderer is built, since it creates the GUI application and fills in
    // the report services. From the second input on it returns at once.
    corvane::fuzz::reportsOnce();
    const QString text = QString::fromUtf8(corvane::fuzz::bytes(data, size));
    // Text that does not read as a document ends here, so the renderer sees parsed input only.
    if (!corvane::kut::readDocument(text)) return 0;
    corvane::kut2fpdf renderer;
    (void)renderer.parse(QStringLiteral("fuzz"), QString::fromLatin1(kTemplate), text, nullptr, {});
    return 0;
}
