// Element tree of a ".qs.xml" document as the module generator walks it.
#pragma once

#include <QString>
#include <QVector>
#include <deque>
#include <vector>

namespace corvane::qs {

class GenDocument;
class XmlDocument;

class GenElement {
public:
    QString tag;
    QVector<QPair<QString, QString>> attributes;  // in document order
    std::vector<GenElement*> children;
    GenElement* parent = nullptr;  // the element the generator reached this one from
    bool constructorElement = false;  // a top-level element moved into _class_init

    QString attr(const QString& name, const QString& fallback = QString()) const;
    bool hasAttr(const QString& name) const;
    void setAttr(const QString& name, const QString& value);
    GenElement* firstChild(const QString& childTag) const;
    // One line of XML, as the debug comments show an element.
    QString toXml() const;
};

// Owns every element of one document, the synthetic ones included.
class GenDocument {
public:
    GenElement* create(const QString& tag);
    GenElement* root = nullptr;

    // Reads the document (UTF-8); false with a reason in *error on failure.
    bool parse(const QByteArray& data, QString* error);
    // Takes the elements of the converter's own tree as reading its document would give
    // them (the tree stays with its owner; texts are shared, not copied).
    void adopt(const XmlDocument& tree);

private:
    std::deque<GenElement> pool_;  // stable addresses, few allocations
};

}  // namespace corvane::qs
