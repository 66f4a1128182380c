#include "qs/qsfrontend.h"

#include "qs/hxscriptparse.h"
#include "qs/qselements.h"

namespace corvane::qs {

ParseOutcome parseToXml(const QString& source, const QString& fileName)
{
    Q_UNUSED(fileName);
    ParseOutcome out;
    ParseResult parsed = parse(cleanNoPython(source));
    out.errorCount = parsed.errorCount;
    out.errors = parsed.messages;
    out.hasTree = bool(parsed.tree);
    if (!parsed.ok()) return out;
    PostParseResult built = post_parse(calctree(parsed.tree, 0));
    if (!built.document) {
        out.errors.append(built.error);
        return out;
    }
    QString error;
    if (!built.document->write(&out.xml, &error)) {
        out.errors.append(error);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace corvane::qs
