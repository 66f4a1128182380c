/*
 * Runs a script through cleaning, parsing, tree calculation and post-processing, then either
 * writes the XML or only checks that it could be written. The first stage that fails ends the run
 * with `ok` false and its messages kept.
 */
#include "qs/qsfrontend.h"

#include "qs/hxscriptparse.h"
#include "qs/qselements.h"

namespace corvane::qs {

namespace {

ParseOutcome parseTo(const QString& source, bool withText)
{
    ParseOutcome out;
    ParseResult parsed = parse(cleanNoPython(source));
    // Only syntax errors count here. Later failures add to errors without raising errorCount, so
    // callers must test ok.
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
    const bool written = withText ? built.document->write(&out.xml, &error) : built.document->writable(&error);
    if (!written) {
        out.errors.append(error);
        return out;
    }
    out.document = std::move(built.document);
    out.ok = true;
    return out;
}

}  // namespace

ParseOutcome parseToXml(const QString& source, const QString& fileName)
{
    Q_UNUSED(fileName);
    return parseTo(source, true);
}

ParseOutcome parseToTree(const QString& source, const QString& fileName)
{
    Q_UNUSED(fileName);
    return parseTo(source, false);
}

}  // namespace corvane::qs
