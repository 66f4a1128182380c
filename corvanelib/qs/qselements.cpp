/*
 * Turns a simplified script tree into element objects, each paired with an element of an XML
 * document, and writes that document as ASCII text. post_parse starts a depth-first Builder: a
 * table indexed by nonterminal picks the class of a node, the node's items are fed to the object
 * in order, and polish() then decides whether the object stays, is dropped or gives way to its one
 * child. A drop is signalled by setting astname to the `empty` symbol, which the parent's
 * addSubelem tests. The document's pool owns the XML elements and the objects hold plain pointers
 * to them, so the document must live as long as those pointers are used.
 */
#include "qs/qselements.h"

#include "qs/qsgrammar.h"

#include "core/xmltree.h"

#include <functional>
#include <initializer_list>

namespace corvane::qs {

// ---------------------------------------------------------------- XML element and document

void XmlElement::setAttribute(const QString& name, const QString& value)
{
    // Linear search; an existing attribute is overwritten in place, so the output order is that of
    // first setting.
    for (auto& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

QString XmlElement::attribute(const QString& name, const QString& fallback) const
{
    for (const auto& a : attributes)
        if (a.first == name) return a.second;
    return fallback;
}

bool XmlElement::hasAttribute(const QString& name) const
{
    for (const auto& a : attributes)
        if (a.first == name) return true;
    return false;
}

// The child must not be null, nor this element or one of its ancestors: the tree would become a
// cycle and the recursive writers would not end.
void XmlElement::append(XmlElement* child)
{
    if (XmlElement* old = child->parent) {
        // Searches backwards, so a child that was appended last is found at the first step.
        // Without the removal the child would be written under both parents.
        for (auto it = old->children.end(); it != old->children.begin();) {
            --it;
            if (*it == child) {
                old->children.erase(it);
                break;
            }
        }
    }
    child->parent = this;
    children.push_back(child);
}

// `other` must be a different element, because the loop grows this list while it walks the other
// one. Attributes of `other` are not carried over.
void XmlElement::adoptChildren(XmlElement* other)
{
    for (XmlElement* c : other->children) {
        c->parent = this;
        children.push_back(c);
    }
    // The moved children now point to their new parent; leaving them listed here as well would
    // write them twice if `other` is still in the tree.
    other->children.clear();
}

// The pool is a deque because adding at its end leaves existing elements where they are, so
// pointers handed out earlier stay valid. Elements are not freed one by one: a dropped one stays
// in the pool, just not reachable from the root.
XmlElement* XmlDocument::create(const QString& tag)
{
    pool_.emplace_back();
    pool_.back().tag = tag;
    return &pool_.back();
}

namespace {

// The code point at text[i] in *u, a surrogate pair taken whole (i left on its low
// half); false for a character no XML document may hold.
bool takeChar(const QString& text, int& i, uint* u, QString* error)
{
    const QChar c = text.at(i);
    *u = c.unicode();
    // For example 0xD83D followed by 0xDE00 gives U+1F600. The index moves by one here and the
    // caller's loop adds the other step, so the pair is not read twice.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *u = QChar::surrogateToUcs4(c, text.at(i + 1));
        ++i;
        return true;
    }
    // Reached by a surrogate without its partner too. Newline, carriage return and tab are also
    // below 0x20, so callers must deal with them before calling.
    if (*u < 0x20 || c.isSurrogate() || *u == 0xfffe || *u == 0xffff) {
        if (error) *error = QStringLiteral("Character U+%1 cannot be written to the XML document").arg(*u, 4, 16, QChar('0'));
        return false;
    }
    return true;
}

// Deeper documents are refused by every reader of them: refused before writing.
bool depthAllowed(int depth, QString* error)
{
    // The root has depth 0, so the deepest level accepted is kMaxXmlDepth - 1.
    if (depth < kMaxXmlDepth) return true;
    *error = QStringLiteral("The script is nested too deeply");
    return false;
}

// Whether every character of text can be written (what escapeInto refuses).
bool writableText(const QString& text, QString* error)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const uint u = text.at(i).unicode();
        // Shortcut for the common range, which takeChar would accept anyway. Surrogates and what
        // lies above them still go through the full test.
        if (u >= 0x20 && u < 0xd800) continue;
        // These three are accepted because escapeInto writes them as references. The two functions
        // must agree on this, or writable() and write() would give different answers.
        if (u == '\n' || u == '\r' || u == '\t') continue;
        uint ignored;
        if (!takeChar(text, i, &ignored, error)) return false;
    }
    return true;
}

// Appends to `out` and may leave part of the text there on failure; write() clears the string in
// that case. The `continue` statements in the switch go on with the loop over the characters.
bool escapeInto(QString& out, const QString& text, QString* error)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        uint u = c.unicode();
        switch (u) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '"': out += QLatin1String("&quot;"); continue;
        // Line breaks and tabs become references because an XML parser turns literal ones inside
        // an attribute value into blanks, and the script text would change.
        case '\n': out += QLatin1String("&#10;"); continue;
        case '\r': out += QLatin1String("&#13;"); continue;
        case '\t': out += QLatin1String("&#9;"); continue;
        default: break;
        }
        // Plain ASCII is copied as it is. 0x7F is left out of the range and ends up as &#127;.
        if (u >= 0x20 && u < 0x7f) {
            out += c;
            continue;
        }
        if (!takeChar(text, i, &u, error)) return false;
        // References are decimal: U+00E9 becomes &#233;, and a surrogate pair becomes one
        // reference such as &#128512;.
        out += QLatin1String("&#") + QString::number(u) + ';';
    }
    return true;
}

// Values are escaped, but tags and attribute names are written as they stand, so they must already
// be valid XML names. The depth test comes first and bounds the recursion.
bool writeElement(QString& out, const XmlElement* e, int depth, QString* error)
{
    if (!depthAllowed(depth, error)) return false;
    out += QString(depth * 2, ' ');
    out += '<';
    out += e->tag;
    for (const auto& a : e->attributes) {
        out += ' ';
        out += a.first;
        out += QLatin1String("=\"");
        if (!escapeInto(out, a.second, error)) return false;
        out += '"';
    }
    if (e->children.empty()) {
        out += QLatin1String("/>\n");
        return true;
    }
    out += QLatin1String(">\n");
    for (const XmlElement* c : e->children)
        if (!writeElement(out, c, depth + 1, error)) return false;
    out += QString(depth * 2, ' ');
    out += QLatin1String("</") + e->tag + QLatin1String(">\n");
    return true;
}

// Makes the same tests as writeElement in the same order (depth, own attributes, then children),
// so both report the same first error. A new reason to refuse in one belongs in the other too.
bool writableElement(const XmlElement* e, int depth, QString* error)
{
    if (!depthAllowed(depth, error)) return false;
    for (const auto& a : e->attributes)
        if (!writableText(a.second, error)) return false;
    for (const XmlElement* c : e->children)
        if (!writableElement(c, depth + 1, error)) return false;
    return true;
}

}  // namespace

bool XmlDocument::writable(QString* error) const
{
    // depthAllowed stores its message without testing the pointer, so a null argument is replaced
    // by a local string.
    QString ignored;
    return !root || writableElement(root, 0, error ? error : &ignored);
}

bool XmlDocument::write(QString* out, QString* error) const
{
    out->clear();
    // A document without a root counts as written, with empty text; writable() agrees.
    if (!root) return true;
    // A first estimate to save reallocations. It counts dropped elements too, and the string grows
    // past it when needed.
    out->reserve(int(pool_.size()) * 12);
    if (!writeElement(*out, root, 0, error)) {
        // Callers get the whole document or an empty string, not a truncated one.
        out->clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- element objects

TagObject::TagObject(XmlDocument& doc, int astname_, const QString& tag) : astname(astname_), xml(doc.create(tag)) {}

// Frees the subelement objects with this one, but not `xml`, which belongs to the document's pool.
TagObject::~TagObject() = default;

namespace {

// "arg00", "arg01", ...: made once for the usual positions.
QString argName(int argn)
{
    static const QVector<QString> names = [] {
        QVector<QString> v;
        for (int i = 0; i < 32; ++i) v.append(QStringLiteral("arg%1").arg(i, 2, 10, QChar('0')));
        return v;
    }();
    // Positions outside the table are formatted the same way. Two digits is a minimum width: 5
    // gives "arg05" and 100 gives "arg100".
    return argn >= 0 && argn < names.size() ? names[argn] : QStringLiteral("arg%1").arg(argn, 2, 10, QChar('0'));
}

// Looked up once. A child with this astname is skipped by its parent, whether it was built from
// `empty` or marked by polish().
int emptySymbol()
{
    static const int s = Grammar::instance().symbol(QStringLiteral("empty"));
    return s;
}

}  // namespace

// By default no child is merged or consumed, so addSubelem appends it as an element of its own.
bool TagObject::adopts(int) const { return false; }
bool TagObject::takeChild(TagObject&) { return false; }

void TagObject::setName(const QString& name)
{
    xmlname = name;
    hasName = true;
    xml->setAttribute(QStringLiteral("name"), name);
}

// The order of the tests matters: a dropped child must go before it can be adopted or taken. When
// the child is dropped, adopted or taken, its object dies on return, while its XML elements live
// on in the pool.
void TagObject::addSubelem(int, std::unique_ptr<TagObject> child)
{
    if (child->astname == emptySymbol()) return;
    if (adopts(child->astname)) {
        // Just the XML children move up; the child's own tag and attributes are lost. Adopted
        // children do not enter `subelems`, so a polish() that counts subelements does not see
        // them.
        xml->adoptChildren(child->xml);
        return;
    }
    if (takeChild(*child)) return;
    xml->append(child->xml);
    child->parent = this;
    subelems.push_back(std::move(child));
}

void TagObject::addValue(int argn, int vtype, const QString& value)
{
    // Recorded even when the token becomes the name, because PromotingObject and
    // ExpressionContainer test `values` to see whether the node holds more than its child.
    values.emplace_back(vtype, value);
    // The first ID of a named class is its name. Later IDs fall through and are stored by
    // position, as in arg02.
    if (vtype == ID && nameIsFirstId() && !hasName) {
        setName(value);
        return;
    }
    xml->setAttribute(argName(argn),
                      Grammar::instance().name(vtype) + ':' + pythonRepr(value));
}

// Tokens without a value leave no trace unless a class overrides this.
void TagObject::addOther(int, int) {}

namespace {

// Symbol sets given by name; a name the grammar does not know matches nothing.
class SymbolSet {
public:
    SymbolSet(std::initializer_list<const char*> names)
    {
        const Grammar& g = Grammar::instance();
        // One flag per grammar symbol, so a lookup is a single index instead of a search by name.
        member_.assign(size_t(g.symbolCount()), false);
        for (const char* n : names) {
            int s = g.symbol(QString::fromLatin1(n));
            if (s >= 0) member_[size_t(s)] = true;
        }
    }
    bool has(int s) const { return s >= 0 && size_t(s) < member_.size() && member_[size_t(s)]; }

private:
    std::vector<bool> member_;
};

// Kinds of class.
class ListObject : public TagObject {  // no attribute for tokens without value
public:
    using TagObject::TagObject;
};

class NamedObject : public TagObject {  // `name` from the first ID
public:
    NamedObject(XmlDocument& doc, int ast, const QString& tag) : TagObject(doc, ast, tag)
    {
        // Set empty up front, so `name` comes first among the attributes and is present even when
        // no ID follows. setName later fills it in place.
        xml->setAttribute(QStringLiteral("name"), QString());
    }

protected:
    bool nameIsFirstId() const override { return true; }
};

class TypedObject : public TagObject {  // `type` from the token at position 0
public:
    using TagObject::TagObject;
    void addOther(int argn, int vtype) override
    {
        // Concerns tokens without a value; a value token at position 0 goes to addValue and
        // becomes arg00. Tokens at other positions are ignored.
        if (argn == 0) xml->setAttribute(QStringLiteral("type"), Grammar::instance().name(vtype));
    }
};

// Named classes that are dropped when no ID named them.
class DroppedUnnamed : public NamedObject {
public:
    using NamedObject::NamedObject;
    TagObject* polish() override
    {
        // Runs once the whole node has been read, so a missing name is final. The parent's
        // addSubelem then skips the object.
        if (!hasName) astname = emptySymbol();
        return this;
    }
};

// Tokens without a value do not prevent the replacement, and whatever they recorded on this
// element goes with it. A class whose such tokens carry meaning must override polish(), as Unknown
// does for one operator.
class PromotingObject : public TagObject {  // replaced by its only child without value token
public:
    using TagObject::TagObject;
    TagObject* polish() override
    {
        if (values.empty() && subelems.size() == 1) return subelems.front().get();
        return this;
    }
};

// Each expansion defines its own function and so its own static set, filled from the grammar on
// the first call.
#define QS_ADOPTS(...)                                                \
    bool adopts(int s) const override                                 \
    {                                                                 \
        static const SymbolSet set{__VA_ARGS__};                      \
        return set.has(s);                                            \
    }

// For classes that add nothing to their base; the class name doubles as the XML tag, so renaming
// the class changes the document.
#define QS_ELEMENT(Name, Base)                                                         \
    class Name : public Base {                                                         \
    public:                                                                            \
        Name(XmlDocument& d, int ast) : Base(d, ast, QStringLiteral(#Name)) {}          \
    };

// Nested statement lists and blocks are built as Source too and are merged here. With a list
// holding (list holding a) and b, the inner Source gives up a, the outer one holds a and b, and an
// enclosing Source takes over both. Below a parent that does not adopt it, the Source element
// stays.
class Source : public ListObject {
public:
    Source(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("Source")) {}
protected:
    QS_ADOPTS("source_element", "statement_list", "statement", "statement_block")
};

class Identifier : public DroppedUnnamed {
public:
    Identifier(XmlDocument& d, int ast) : DroppedUnnamed(d, ast, QStringLiteral("Identifier")) {}
};

class Arguments : public ListObject {
public:
    Arguments(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("Arguments")) {}
protected:
    QS_ADOPTS("vardecl_list")
};

class VariableType : public DroppedUnnamed {
public:
    VariableType(XmlDocument& d, int ast) : DroppedUnnamed(d, ast, QStringLiteral("VariableType")) {}
};

class ExtendsType : public DroppedUnnamed {
public:
    ExtendsType(XmlDocument& d, int ast) : DroppedUnnamed(d, ast, QStringLiteral("ExtendsType")) {}
};

// A child of class `Special` sets `attr` to its name instead of being appended.
template <class Special>
bool takeNamedChild(TagObject& self, TagObject& child, const char* attr)
{
    // Tests the class of the child, not its tag. Of a taken child just the name survives, as an
    // attribute of the parent.
    if (!dynamic_cast<Special*>(&child)) return false;
    self.xml->setAttribute(QString::fromLatin1(attr), child.hasName ? child.xmlname : QStringLiteral("None"));
    return true;
}

// A type that got no ID has already been dropped by addSubelem, so `returns` is absent for a
// function without one.
class Function : public NamedObject {
public:
    Function(XmlDocument& d, int ast) : NamedObject(d, ast, QStringLiteral("Function")) {}
protected:
    bool takeChild(TagObject& c) override { return takeNamedChild<VariableType>(*this, c, "returns"); }
};

QS_ELEMENT(FunctionAnon, ListObject)
QS_ELEMENT(FunctionAnonExec, ListObject)

class Variable : public NamedObject {
public:
    Variable(XmlDocument& d, int ast) : NamedObject(d, ast, QStringLiteral("Variable")) {}
protected:
    bool takeChild(TagObject& c) override { return takeNamedChild<VariableType>(*this, c, "type"); }
};

// The token at position 0 gives `mode`, and the declarations of a nested list become direct
// children.
class DeclarationBlock : public ListObject {
public:
    DeclarationBlock(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("DeclarationBlock")) {}
    void addOther(int argn, int vtype) override
    {
        if (argn == 0) xml->setAttribute(QStringLiteral("mode"), Grammar::instance().name(vtype));
    }
protected:
    QS_ADOPTS("vardecl_list")
};

class Class : public NamedObject {
public:
    Class(XmlDocument& d, int ast) : NamedObject(d, ast, QStringLiteral("Class")) {}
protected:
    bool takeChild(TagObject& c) override { return takeNamedChild<ExtendsType>(*this, c, "extends"); }
};

// Member also builds member_var and member_call, so a chain of nested accesses is flattened into
// one element with its parts in order.
class Member : public TagObject {
public:
    Member(XmlDocument& d, int ast) : TagObject(d, ast, QStringLiteral("Member")) {}
protected:
    QS_ADOPTS("varmemcall", "member_var", "member_call")
};

class ArrayMember : public TagObject {
public:
    ArrayMember(XmlDocument& d, int ast) : TagObject(d, ast, QStringLiteral("ArrayMember")) {}
protected:
    QS_ADOPTS("variable_1", "func_call")
};

// Among these, InstructionStore and Instruction give way to a lone child, while InstructionFlow,
// OpMath and Compare keep the kind of their leading token in `type`.
QS_ELEMENT(InstructionCall, TagObject)
QS_ELEMENT(InstructionStore, PromotingObject)
QS_ELEMENT(InstructionFlow, TypedObject)
QS_ELEMENT(Instruction, PromotingObject)
QS_ELEMENT(OpMath, TypedObject)
QS_ELEMENT(Compare, TypedObject)

class FunctionCall : public NamedObject {
public:
    FunctionCall(XmlDocument& d, int ast) : NamedObject(d, ast, QStringLiteral("FunctionCall")) {}
};

QS_ELEMENT(CallArguments, ListObject)

class Constant : public ListObject {
public:
    Constant(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("Constant")) {}
    // Replaces the base version, so no argNN attribute is written and the position is ignored.
    // Kinds other than strings and numbers keep their grammar name as `type`.
    void addValue(int, int vtype, const QString& value) override
    {
        values.emplace_back(vtype, value);
        QString type = Grammar::instance().name(vtype);
        QString v = value;
        QString delim;
        if (vtype == SCONST || vtype == CCONST) {
            type = QStringLiteral("String");
            // The token text must include both quotes: a four-character token "ab" gives the value
            // ab. Escape sequences inside are left as they are.
            v = value.mid(1, value.size() - 2);
            delim = vtype == SCONST ? QStringLiteral("\"") : QStringLiteral("'");
        } else if (vtype == ICONST || vtype == FCONST) {
            type = QStringLiteral("Number");
        }
        xml->setAttribute(QStringLiteral("type"), type);
        xml->setAttribute(QStringLiteral("value"), v);
        // `delim` stays null for anything but strings, so the attribute is absent there. It
        // records which quote was removed.
        if (!delim.isNull()) xml->setAttribute(QStringLiteral("delim"), delim);
    }
};

class InlineUpdate : public ListObject {
public:
    InlineUpdate(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("InlineUpdate")) {}
    // The position of the operator tells the two forms apart: in ++x it is item 0, giving
    // update-read; in x++ it is item 1, giving read-update.
    void addOther(int argn, int vtype) override
    {
        xml->setAttribute(QStringLiteral("type"), Grammar::instance().name(vtype));
        if (argn == 0) xml->setAttribute(QStringLiteral("mode"), QStringLiteral("update-read"));
        if (argn == 1) xml->setAttribute(QStringLiteral("mode"), QStringLiteral("read-update"));
    }
};

QS_ELEMENT(If, ListObject)
QS_ELEMENT(Condition, ListObject)

class Else : public ListObject {
public:
    Else(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("Else")) {}
    TagObject* polish() override
    {
        // An else part without subelements vanishes instead of leaving an empty element.
        if (subelems.empty()) astname = emptySymbol();
        return this;
    }
};

class DictObject : public ListObject {
public:
    DictObject(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("DictObject")) {}
protected:
    QS_ADOPTS("dictobject_value_elemlist", "dictobject_value")
};

QS_ELEMENT(DictElem, ListObject)

class ExpressionContainer : public ListObject {
public:
    ExpressionContainer(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("ExpressionContainer")) {}
    // Three outcomes: a lone base_expression child replaces this object under the tag Expression,
    // another lone child is kept inside a Value element, and anything else leaves an
    // ExpressionContainer.
    TagObject* polish() override
    {
        if (values.empty() && subelems.size() == 1) {
            TagObject* child = subelems.front().get();
            if (child->xml->tag == QLatin1String("base_expression")) {
                // The tag changes but astname does not, so a Parentheses parent still recognises
                // the object as base_expression and adopts its children.
                child->xml->tag = QStringLiteral("Expression");
                return child;
            }
            xml->tag = QStringLiteral("Value");
        }
        return this;
    }
};

QS_ELEMENT(InstructionUpdate, ListObject)

class Switch : public ListObject {
public:
    // Case lists are merged, so the cases become direct children of the switch whatever the
    // nesting of the lists. CaseList does the same for lists below it.
    Switch(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("Switch")) {}
protected:
    QS_ADOPTS("case_cblock_list", "case_block_list")
};

class CaseList : public ListObject {
public:
    CaseList(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("CaseList")) {}
protected:
    QS_ADOPTS("case_cblock_list", "case_block_list")
};

QS_ELEMENT(Case, ListObject)
QS_ELEMENT(CaseDefault, ListObject)
QS_ELEMENT(While, ListObject)
QS_ELEMENT(For, ListObject)
QS_ELEMENT(ForInitialize, ListObject)
QS_ELEMENT(ForCompare, ListObject)
QS_ELEMENT(ForIncrement, ListObject)
QS_ELEMENT(DoWhile, ListObject)
QS_ELEMENT(ForIn, ListObject)
QS_ELEMENT(With, ListObject)
QS_ELEMENT(TryCatch, ListObject)
QS_ELEMENT(New, ListObject)
QS_ELEMENT(Delete, ListObject)

class Parentheses : public ListObject {
public:
    Parentheses(XmlDocument& d, int ast) : ListObject(d, ast, QStringLiteral("Parentheses")) {}
protected:
    QS_ADOPTS("base_expression")
};

QS_ELEMENT(OpUnary, TypedObject)
QS_ELEMENT(OpTernary, ListObject)
QS_ELEMENT(OpUpdate, TypedObject)

// Every other nonterminal: an element named after it, tokens recorded as "argNN".
class Unknown : public PromotingObject {
public:
    Unknown(XmlDocument& d, int ast) : PromotingObject(d, ast, Grammar::instance().name(ast)) {}
    void addOther(int argn, int vtype) override
    {
        // Unlike the base class, keeps tokens without a value, by kind name and position, so that
        // an unlisted construct still shows them.
        xml->setAttribute(argName(argn), Grammar::instance().name(vtype));
    }
    TagObject* polish() override
    {
        // typeof stays visible: standing for its operand it would silently give the operand
        static const int typeofOperator = Grammar::instance().symbol(QStringLiteral("typeof_operator"));
        if (astname == typeofOperator) return this;
        return PromotingObject::polish();
    }
};

using Factory = std::function<std::unique_ptr<TagObject>(XmlDocument&, int)>;

template <class T>
Factory factory()
{
    // An element class listed in the table needs a constructor taking the document and the
    // nonterminal.
    return [](XmlDocument& d, int ast) { return std::unique_ptr<TagObject>(new T(d, ast)); };
}

// The element table: the first class that lists a nonterminal builds it.
const std::vector<Factory>& factories()
{
    static const std::vector<Factory> table = [] {
        const Grammar& g = Grammar::instance();
        // Indexed directly by symbol number, terminals included.
        std::vector<Factory> t(size_t(g.symbolCount()));
        auto row = [&](Factory f, std::initializer_list<const char*> names) {
            for (const char* n : names) {
                int s = g.symbol(QString::fromLatin1(n));
                // A name the grammar lacks is skipped, and a slot already filled is kept, so the
                // order of the rows matters if a name is listed twice.
                if (s >= 0 && !t[size_t(s)]) t[size_t(s)] = f;
            }
        };
        row(factory<Source>(), {"source", "basicsource", "classdeclarationsource", "statement_list", "statement_block"});
        row(factory<Identifier>(), {"identifier", "optid"});
        row(factory<Arguments>(), {"arglist"});
        row(factory<VariableType>(), {"optvartype"});
        row(factory<ExtendsType>(), {"optextends"});
        row(factory<Function>(), {"funcdeclaration"});
        row(factory<FunctionAnon>(), {"funcdeclaration_anon"});
        row(factory<FunctionAnonExec>(), {"funcdeclaration_anon_exec"});
        row(factory<Variable>(), {"vardecl"});
        row(factory<DeclarationBlock>(), {"vardeclaration"});
        row(factory<Class>(), {"classdeclaration"});
        row(factory<Member>(), {"member_var", "member_call"});
        row(factory<ArrayMember>(), {"array_member"});
        row(factory<InstructionCall>(), {"callinstruction"});
        row(factory<InstructionStore>(), {"storeinstruction"});
        row(factory<InstructionFlow>(), {"flowinstruction"});
        row(factory<Instruction>(), {"instruction"});
        row(factory<OpMath>(), {"mathoperator"});
        row(factory<Compare>(), {"cmp_symbol", "boolcmp_symbol"});
        row(factory<FunctionCall>(), {"funccall_1"});
        row(factory<CallArguments>(), {"callargs"});
        row(factory<Constant>(), {"constant"});
        row(factory<InlineUpdate>(), {"inlinestoreinstruction"});
        row(factory<If>(), {"ifstatement"});
        row(factory<Condition>(), {"condition"});
        row(factory<Else>(), {"optelse"});
        row(factory<DictObject>(), {"dictobject_value_elemlist", "dictobject_value"});
        row(factory<DictElem>(), {"dictobject_value_elem"});
        row(factory<ExpressionContainer>(), {"expression"});
        row(factory<InstructionUpdate>(), {"updateinstruction"});
        row(factory<Switch>(), {"switch"});
        row(factory<CaseList>(), {"case_block_list"});
        row(factory<Case>(), {"case_block"});
        row(factory<CaseDefault>(), {"case_default"});
        row(factory<While>(), {"whilestatement"});
        row(factory<For>(), {"forstatement"});
        row(factory<ForInitialize>(), {"for_initialize"});
        row(factory<ForCompare>(), {"for_compare"});
        row(factory<ForIncrement>(), {"for_increment"});
        row(factory<DoWhile>(), {"dowhilestatement"});
        row(factory<ForIn>(), {"forinstatement"});
        row(factory<With>(), {"withstatement"});
        row(factory<TryCatch>(), {"trycatch"});
        row(factory<New>(), {"new_operator"});
        row(factory<Delete>(), {"deleteinstruction"});
        row(factory<Parentheses>(), {"parentheses"});
        row(factory<OpUnary>(), {"unary_operator"});
        row(factory<OpTernary>(), {"ternary_operator"});
        row(factory<OpUpdate>(), {"updateoperator"});
        // Must follow the rows above, as it fills what they left. Afterwards no slot is empty, so
        // build() can call an entry without testing it.
        for (auto& f : t)
            if (!f) f = factory<Unknown>();
        return t;
    }();
    return table;
}

// Nonterminals that no class of the table lists.
const std::vector<bool>& catchAll()
{
    static const std::vector<bool> flags = [] {
        const Grammar& g = Grammar::instance();
        std::vector<bool> v(size_t(g.symbolCount()), false);
        const std::vector<Factory>& f = factories();
        // Builds one throwaway object per nonterminal and looks at its class, so the flags follow
        // the table without a second list to maintain. The elements made for this go away with the
        // scratch document.
        XmlDocument scratch;
        for (int s = TerminalCount; s < g.symbolCount(); ++s)
            v[size_t(s)] = dynamic_cast<Unknown*>(f[size_t(s)](scratch, s).get()) != nullptr;
        return v;
    }();
    return flags;
}

// Deeper trees than this are refused rather than risking the stack.
constexpr int kMaxDepth = 3000;

class Builder {
public:
    Builder(const SimpleTree& tree, XmlDocument& doc) : tree_(tree), doc_(doc) {}

    // Returns null when the tree is too deep, and callers pass that up. `kind` comes from the item
    // that refers to the node, since it is the item that names the nonterminal.
    std::unique_ptr<TagObject> build(int nodeIndex, int kind, int depth)
    {
        if (depth > kMaxDepth) {
            tooDeep_ = true;
            return nullptr;
        }
        const SimpleTree::Node& node = tree_.node(nodeIndex);
        // A catch-all node holding nothing but one node stands for that node, unless the
        // child is dropped (then the catch-all stays, empty): skip making it at all.
        if (node.count == 1 && tree_.item(node, 0).node >= 0 && catchAll()[size_t(kind)]) {
            const SimpleTree::Item& only = tree_.item(node, 0);
            std::unique_ptr<TagObject> child = build(only.node, only.name, depth + 1);
            // A null child means too deep and is passed up. A dropped child is discarded here and
            // built again by the loop below, where addSubelem skips it and the catch-all stays
            // empty.
            if (!child || child->astname != emptySymbol()) return child;
        }
        std::unique_ptr<TagObject> obj = factories()[size_t(kind)](doc_, kind);
        // The item index becomes the argument number, so child nodes count as well: a token, a
        // node and a token give positions 0, 1 and 2, and the tokens are recorded as arg00 and
        // arg02.
        for (int k = 0; k < node.count; ++k) {
            const SimpleTree::Item& it = tree_.item(node, k);
            if (it.node >= 0) {
                std::unique_ptr<TagObject> child = build(it.node, it.name, depth + 1);
                if (!child) return nullptr;
                obj->addSubelem(k, std::move(child));
            } else if (it.token >= 0 && isValueToken(it.name)) {
                // The token's text is fetched just for value tokens; for the rest the kind is
                // enough.
                obj->addValue(k, it.name, tree_.text(it));
            } else {
                obj->addOther(k, it.name);
            }
        }
        // Called after the last item, because the decisions in polish() depend on the complete
        // lists of values and subelements.
        TagObject* standIn = obj->polish();
        if (standIn == obj.get()) return obj;
        for (auto& sub : obj->subelems) {
            if (sub.get() == standIn) {
                // Moved out of the list before `obj` is destroyed, which would otherwise delete
                // it. Its XML element still hangs below the discarded one; append() detaches it
                // when the new parent takes it.
                std::unique_ptr<TagObject> kept = std::move(sub);
                kept->parent = nullptr;
                return kept;
            }
        }
        return obj;
    }

    bool tooDeep_ = false;

private:
    const SimpleTree& tree_;
    XmlDocument& doc_;
};

}  // namespace

// Returns either a document with its root object or an error with both pointers null. Success does
// not mean the document can be written: write() has its own depth limit and refuses some
// characters.
PostParseResult post_parse(const SimpleTree& tree)
{
    PostParseResult r;
    if (tree.root < 0) {
        r.error = QStringLiteral("No tree to build elements from");
        return r;
    }
    r.document = std::make_unique<XmlDocument>();
    Builder b(tree, *r.document);
    // No item refers to the root node, so its nonterminal is given here. Source does not override
    // polish(), so the root element keeps its tag.
    const int sourceSym = Grammar::instance().symbol(QStringLiteral("source"));
    r.root = b.build(tree.root, sourceSym, 0);
    if (!r.root) {
        r.error = QStringLiteral("The script is nested too deeply");
        // The partly filled document is discarded, so a caller cannot mistake it for a result.
        r.document.reset();
        return r;
    }
    // Points into the document's own pool; moving the result moves the owning pointer, not the
    // document, so the address stays good.
    r.document->root = r.root->xml;
    r.root->xml->parent = nullptr;
    return r;
}

}  // namespace corvane::qs
