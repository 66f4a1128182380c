/*
 * Builds the element tree that the module generator walks, either by reading XML text (parse) or
 * by copying the converter's own tree (adopt). Both take elements from one pool in GenDocument and
 * link them both ways, children downwards and parent upwards, so plain pointers are enough and
 * stay valid for as long as the document lives. The accessors search attributes and children in
 * order, and toXml turns an element back into one line of text for messages.
 */
#include "qs/genelement.h"

#include "core/xmltree.h"
#include "qs/qselements.h"

#include <QXmlStreamReader>

namespace corvane::qs {

// An attribute that is present but empty gives its own empty value; the fallback is for a missing
// one. With the default fallback the result is then null.
QString GenElement::attr(const QString& name, const QString& fallback) const {
    for (const auto& a : attributes)
        if (a.first == name) return a.second;
    return fallback;
}

bool GenElement::hasAttr(const QString& name) const {
    for (const auto& a : attributes)
        if (a.first == name) return true;
    return false;
}

void GenElement::setAttr(const QString& name, const QString& value) {
    for (auto& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

GenElement* GenElement::firstChild(const QString& childTag) const {
    for (GenElement* c : children)
        if (c->tag == childTag) return c;
    return nullptr;
}

static QString escapeXml(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // Line breaks become character references so that toXml stays on one line and an XML
        // reader would not turn them into spaces.
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

QString GenElement::toXml() const {
    QString out = QLatin1Char('<') + tag;
    for (const auto& a : attributes) out += QStringLiteral(" %1=\"%2\"").arg(a.first, escapeXml(a.second));
    if (children.empty()) return out + QStringLiteral(" />");
    out += QLatin1Char('>');
    for (const GenElement* c : children) out += c->toXml();
    return out + QStringLiteral("</") + tag + QLatin1Char('>');
}

GenElement* GenDocument::create(const QString& tag) {
    pool_.emplace_back();
    pool_.back().tag = tag;
    return &pool_.back();
}

void GenDocument::adopt(const XmlDocument& tree) {
    root = nullptr;
    if (!tree.root) return;
    std::vector<std::pair<const XmlElement*, GenElement*>> todo;
    root = create(tree.root->tag);
    todo.push_back({tree.root, root});
    while (!todo.empty()) {
        // Copied out before the pop, since the push_back calls below may move the vector's
        // storage. Children are linked in source order, so taking the last pair first does not
        // change their order.
        const auto [from, to] = todo.back();
        todo.pop_back();
        to->attributes = from->attributes;
        to->children.reserve(from->children.size());
        for (const XmlElement* c : from->children) {
            GenElement* e = create(c->tag);
            e->parent = to;
            to->children.push_back(e);
            todo.push_back({c, e});
        }
    }
}

bool GenDocument::parse(const QByteArray& data, QString* error) {
    QXmlStreamReader reader(data);
    std::vector<GenElement*> stack;
    root = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The generator walks the tree recursively.
            if (stack.size() >= size_t(kMaxXmlDepth)) {
                // raiseError makes atEnd() true, so this break leaves the switch and the loop then
                // ends; the error is reported after it.
                reader.raiseError(QStringLiteral("elements nested more than %1 deep").arg(kMaxXmlDepth));
                break;
            }
            GenElement* e = create(reader.name().toString());
            for (const QXmlStreamAttribute& a : reader.attributes())
                e->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            if (stack.empty()) {
                if (root) {
                    reader.raiseError(QStringLiteral("more than one root element"));
                    break;
                }
                root = e;
            } else {
                e->parent = stack.back();
                stack.back()->children.push_back(e);
            }
            stack.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement: stack.pop_back(); break;
        default: break;
        }
    }
    // On failure the elements already made stay in the pool, but root is null; error may be null.
    if (reader.hasError() || !root) {
        if (error)
            *error = reader.hasError() ? QStringLiteral("%1 (line %2, column %3)")
                                             .arg(reader.errorString())
                                             .arg(reader.lineNumber())
                                             .arg(reader.columnNumber())
                                       : QStringLiteral("no root element");
        root = nullptr;
        return false;
    }
    return true;
}

}  // namespace corvane::qs
