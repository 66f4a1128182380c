// Attribute bags read from XML and the table record of a definition text.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/xmltree.h"

namespace corvane {

// An attribute bag: names to values.
struct Struct {
    QVariantMap attrs;
    QVariant value(const QString& key, const QVariant& def = QVariant()) const { return attrs.value(key, def); }
    void set(const QString& key, const QVariant& v) { attrs.insert(key, v); }
    bool has(const QString& key) const { return attrs.contains(key); }
};

// One XML element as a bag: one attribute per child element, in order. A child's
// text is trimmed and passed through auto_qt_translate_text (no text gives "None");
// a "property" child goes through propertyReader().
struct XMLStruct : Struct {
    QString name_;      // the element's tag (__name__)
    QStringList attrs_; // keys in the order they were set (_attrs)

    XMLStruct() = default;
    explicit XMLStruct(const XmlElement* element);

    QVariant _v(const QString& key, const QVariant& def = QVariant()) const { return value(key, def); }
    // "<XMLStruct.tag key='value' ...>"
    QString toString() const;

    // The form loader's reader of a "property" element: key and value. Without a
    // reader, property children are left out.
    using PropertyReader = std::function<std::pair<QString, QVariant>(const XmlElement&)>;
    static PropertyReader& propertyReader();
};

// A table definition as parsed for the metadata reader.
struct TableObj {
    std::shared_ptr<QDomDocument> xmltree;
    QDomElement xmlroot;
    QString tablename;
    QString name;
    QString query_table;  // null: none
    QStringList fields;
    QStringList pk;
    QVariantMap fields_idx;
};

// Parses a definition text; the name (and, for a query, the query element) is
// forced to the given table name with a warning when it differs. Nothing, and
// "Error al procesar tabla:" with the reason on standard output, when unreadable.
std::optional<TableObj> parseTable(const QString& tablename, const QString& text);
TableObj getTableObj(std::shared_ptr<QDomDocument> tree, const QDomElement& root);

}  // namespace corvane
