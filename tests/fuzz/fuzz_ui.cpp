// Qt Designer 3 forms: the element tree (strict, then ISO-8859-15) and the form
// loader building the widget tree offscreen (no script connections: no interpreter).
#include "fuzztarget.h"

#include "core/xmltree.h"
#include "formloader/xjqt3ui.h"

#include <QApplication>
#include <QWidget>

namespace {

void widgetsOnce() {
    static int argc = 1;
    static char name[] = "fuzz_ui";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

}  // namespace

CORVANE_FUZZ_READER(ui) {
    widgetsOnce();
    const QByteArray in = corvane::fuzz::bytes(data, size);
    corvane::XmlParseResult r = corvane::parseXml(in);
    if (!r.root) r = corvane::parseXmlLatin9(in);
    if (!r.root) return 0;
    QWidget form;
    corvane::formloader::XJQt3Ui loader;
    (void)loader.loadDocument(*r.root, &form, nullptr, QStringLiteral("fuzz.ui"));
    return 0;
}
