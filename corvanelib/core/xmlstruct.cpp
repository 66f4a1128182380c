/*
 * Turns XML into two kinds of record. The XMLStruct constructor flattens the direct children of a
 * parsed XmlElement into named values, leaving "property" children to a reader function shared by
 * all instances. parseTable builds a Qt DOM instead, edits it where a declared name differs from
 * the requested one, and passes document and root to getTableObj. That function reads the name
 * back from the tree, so a correction has to be in the DOM before the call.
 */
#include "core/xmlstruct.h"

#include <cstdio>

#include "core/logging.h"
#include "core/xmltree.h"
#include "core/utils.h"

namespace corvane {

namespace {

const Logger& utilsLog() { return Logger::get(QStringLiteral("corvanelib.utils")); }

// Removes the old children first, markup included, so that the new text becomes the whole content.
// QDomElement is a handle, so the edit reaches the document itself.
void setElementText(QDomElement& e, const QString& text) {
    while (e.hasChildNodes()) e.removeChild(e.firstChild());
    e.appendChild(e.ownerDocument().createTextNode(text));
}

}  // namespace

// Returned by reference so that a caller can assign the function. It starts empty, which the
// constructor tests before each use.
XMLStruct::PropertyReader& XMLStruct::propertyReader() {
    static PropertyReader reader;
    return reader;
}

XMLStruct::XMLStruct(const XmlElement* element) {
    if (!element) return;
    name_ = element->tag;
    for (const XmlElement& child : element->children) {
        QString key;
        QVariant value;
        if (child.tag == QLatin1String("property")) {
            const PropertyReader& reader = propertyReader();
            if (!reader) continue;
            std::tie(key, value) = reader(child);
        } else {
            key = child.tag;
            value = auto_qt_translate_text(child.text.isNull() ? QVariant() : QVariant(child.text));
        }
        // Only texts are trimmed; a value of another type from the property reader keeps its type.
        if (value.userType() == QMetaType::QString) value = value.toString().trimmed();
        set(key, value);
        attrs_ << key;
    }
}

QString XMLStruct::toString() const {
    QStringList pairs;
    for (const QString& key : attrs_) pairs << key + '=' + pyrepr(value(key));
    return QStringLiteral("<XMLStruct.%1 %2>").arg(name_, pairs.join(' '));
}

// root must belong to tree: the record holds the shared document so that it lives as long as the
// handle into it.
TableObj getTableObj(std::shared_ptr<QDomDocument> tree, const QDomElement& root) {
    TableObj t;
    t.xmltree = std::move(tree);
    t.xmlroot = root;
    t.tablename = root.firstChildElement(QStringLiteral("name")).text();
    t.name = t.tablename;
    return t;
}

std::optional<TableObj> parseTable(const QString& tablename, const QString& text) {
    auto doc = std::make_shared<QDomDocument>();
    QString message;
    int line = 0, column = 0;
    bool ok = setDomContent(*doc, text, &message, &line, &column);
    QDomElement root = doc->documentElement();
    // Tested only after a successful parse, so that a parser message is not overwritten by this
    // one.
    if (ok && root.firstChildElement(QStringLiteral("name")).isNull()) {
        ok = false;
        message = QStringLiteral("no hay elemento name");
    }
    if (!ok) {
        QByteArray out = QStringLiteral("Error al procesar tabla: %1\n%2 (línea %3, columna %4)\n")
                             .arg(tablename, message)
                             .arg(line)
                             .arg(column)
                             .toLocal8Bit();
        fwrite(out.constData(), 1, size_t(out.size()), stdout);
        fflush(stdout);
        return std::nullopt;
    }
    QDomElement nameElement = root.firstChildElement(QStringLiteral("name"));
    QDomElement queryElement = root.firstChildElement(QStringLiteral("query"));
    const QString declared = nameElement.text();
    if (!queryElement.isNull() && queryElement.text() != tablename) {
        utilsLog().warning("WARN: Nombre de query %s no coincide con el nombre declarado en el XML %s (se prioriza el nombre de query)",
                           declared, tablename);
        setElementText(queryElement, tablename);
    } else if (declared != tablename) {
        utilsLog().warning("WARN: Nombre de tabla %s no coincide con el nombre declarado en el XML %s (se prioriza el nombre de tabla)",
                           declared, tablename);
        // Written before getTableObj reads the element, so that tablename and name both carry the
        // requested name.
        setElementText(nameElement, tablename);
    }
    return getTableObj(doc, root);
}

}  // namespace corvane
