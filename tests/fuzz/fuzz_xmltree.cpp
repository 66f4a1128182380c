// The element tree: strict bytes, the ISO-8859-15 retry, and a template text.
#include "fuzztarget.h"

#include "core/xmltree.h"

CORVANE_FUZZ_READER(xmltree) {
    const QByteArray in = corvane::fuzz::bytes(data, size);
    corvane::XmlParseResult r = corvane::parseXml(in);
    if (!r.root) r = corvane::parseXmlLatin9(in);
    if (r.root) corvane::indent(*r.root);
    // Only a text holding a template marker is parsed as text; anything else would
    // be taken for a file path.
    const QString text = QString::fromUtf8(in);
    if (text.contains(QLatin1String("KugarTemplate"))) (void)corvane::load2xml(text);
    return 0;
}
