// Element model of a simplified QS tree and the ".qs.xml" document built from it.
#pragma once

#include "qs/hxscriptparse.h"

#include <QPair>
#include <QString>
#include <QVector>
#include <deque>
#include <memory>
#include <vector>

namespace corvane::qs {

// A node of the intermediate document: tag, attributes in the order set, children, parent.
class XmlElement {
public:
    QString tag;
    QVector<QPair<QString, QString>> attributes;
    std::vector<XmlElement*> children;
    XmlElement* parent = nullptr;

    void setAttribute(const QString& name, const QString& value);  // keeps an existing one's place
    QString attribute(const QString& name, const QString& fallback = QString()) const;
    bool hasAttribute(const QString& name) const;
    // Appends `child`, taking it away from its former parent.
    void append(XmlElement* child);
    // Moves every child of `other` to the end of this element, in order.
    void adoptChildren(XmlElement* other);
};

class XmlDocument {
public:
    XmlElement* create(const QString& tag);
    XmlElement* root = nullptr;

    // The document text: ASCII, every other character as a numeric character reference,
    // two blanks of indentation per level, no XML declaration. False (with `error`) when a
    // text holds a character that XML cannot carry.
    bool write(QString* out, QString* error = nullptr) const;
    // Whether write() would succeed (the same reason in `error` when not), without writing.
    bool writable(QString* error = nullptr) const;

private:
    std::deque<XmlElement> pool_;
};

// One element object per tree node; the class is chosen by the node's nonterminal.
class TagObject {
public:
    TagObject(XmlDocument& doc, int astname, const QString& tag);
    virtual ~TagObject();
    TagObject(const TagObject&) = delete;
    TagObject& operator=(const TagObject&) = delete;

    int astname;               // nonterminal it was built from; `empty` once dropped
    XmlElement* xml;
    QString xmlname;           // from the first ID, when the class is named
    bool hasName = false;
    std::vector<std::unique_ptr<TagObject>> subelems;  // children appended directly
    std::vector<std::pair<int, QString>> values;       // value tokens received, in order
    TagObject* parent = nullptr;

    void addSubelem(int argn, std::unique_ptr<TagObject> child);
    virtual void addValue(int argn, int vtype, const QString& value);
    virtual void addOther(int argn, int vtype);
    // The object that stands for this node once built: this or one of its subelements.
    virtual TagObject* polish() { return this; }

protected:
    virtual bool nameIsFirstId() const { return false; }
    virtual bool adopts(int childAstname) const;
    virtual bool takeChild(TagObject& child);  // consumed without being appended
    void setName(const QString& name);
};

struct PostParseResult {
    std::unique_ptr<XmlDocument> document;  // root element `Source`
    std::unique_ptr<TagObject> root;
    QString error;                          // set when no element tree could be built
};

// Builds the element objects and the document from a tree simplified in mode 0.
PostParseResult post_parse(const SimpleTree& tree);

}  // namespace corvane::qs
