// Entry point of the QS front end: script text in, intermediate ".qs.xml" text out.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace corvane::qs {

class XmlDocument;

struct ParseOutcome {
    bool ok = false;
    int errorCount = 0;   // syntax errors counted in this parse
    QStringList errors;   // the parser's report lines, in order (context prints, "ERRORS (%d)", ...)
    QString xml;          // the ".qs.xml" document; empty unless ok (and asked for)
    bool hasTree = false; // the parser gave a result (false for an empty script or a truncated one)
    std::shared_ptr<XmlDocument> document;  // the element tree the document is written from; null unless ok
};

// Source text of a QS script -> the intermediate ".qs.xml" document text (root `Source`, ASCII
// with numeric character references, no XML declaration); ok false when any syntax error.
// `cleanNoPython` is applied first. Each call is independent of earlier ones.
ParseOutcome parseToXml(const QString& source, const QString& fileName);
// The same without the text: ok when the document could be written, with its element tree.
ParseOutcome parseToTree(const QString& source, const QString& fileName);

}  // namespace corvane::qs
