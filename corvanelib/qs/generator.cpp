/*
 * Turns the element tree of a script module into Python source, delivered as a stream of items to
 * a sink. parseAst picks the generator for an element's tag and stamps the items with a nesting
 * depth; fragments and its relatives collect the Expr texts of a child and let the other items
 * through. A Line made while an expression is being read therefore lands ahead of the statement
 * that uses it, and a LinePlus1 is held by sourceRange until just after. The generators share
 * depth_, anonCount_, the with_ stack and process-wide counters.
 */
#include "qs/generator.h"

#include "core/logging.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <functional>

namespace corvane::qs {

namespace {

// Depth 0 means "not stamped yet": parseAst replaces it with the depth of the generator that made
// the item, and leaves a depth that is already set alone.
GenItem item(ItemKind kind, const QString& text) { return GenItem{kind, text, 0}; }
void line(const GenSink& out, const QString& text) { out(item(ItemKind::Line, text)); }
void expr(const GenSink& out, const QString& text) { out(item(ItemKind::Expr, text)); }
void debug(const GenSink& out, const QString& text) { out(item(ItemKind::Debug, text)); }
void begin(const GenSink& out, const QString& id) { out(item(ItemKind::Begin, id)); }
void end(const GenSink& out, const QString& id) { out(item(ItemKind::End, id)); }

// Pads to two digits but does not cut: 1 gives 01, 10 gives 0a and 256 gives 100, so the flag
// names built from it stay distinct.
QString hex2(int n) { return QString::number(n, 16).rightJustified(2, QLatin1Char('0')); }

// ASCII names only. A dotted path, a call, a subscript or an empty text fails, which is how
// callers tell a bare name from a longer expression.
bool isPlainName(const QString& t) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(t).hasMatch();
}

bool isValueTag(const QString& tag) { return tag == QLatin1String("Value") || tag == QLatin1String("Expression"); }

// Starts above e, so e itself is not considered. The walk needs the parent links, which parseAst
// sets on the way down; generators that step over a wrapper element set that wrapper's link by
// hand.
GenElement* enclosing(GenElement* e, const QString& tag) {
    for (GenElement* p = e->parent; p; p = p->parent)
        if (p->tag == tag) return p;
    return nullptr;
}

}  // namespace

const char* itemKindText(ItemKind kind) {
    switch (kind) {
    case ItemKind::Line: return "line";
    case ItemKind::LinePlus1: return "line+1";
    case ItemKind::Expr: return "expr";
    case ItemKind::Begin: return "begin";
    case ItemKind::End: return "end";
    case ItemKind::Break: return "break";
    case ItemKind::Debug: return "debug";
    }
    return "";
}

// One instance for the whole process, shared by the generators of all modules. It numbers the
// helper variables of loops and switches and remembers the name prefixes genFunction has already
// announced.
GenCounters& genCounters() {
    static GenCounters counters;
    return counters;
}

void GenTrace::begin(int depth, int itemDepth, const char* generator) {
    // "%04d" of the output line
    char digits[16];
    // Digits are collected lowest first and appended in reverse, and the do-while gives zero one
    // digit: 42 is collected as 2, 4 and written 0042, while 12345 keeps its five digits. Without
    // a line counter the number is 1.
    int n = line_ ? *line_ : 1, len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && len < 15);
    for (int k = len; k < 4; ++k) buffer_.append('0');
    while (len > 0) buffer_.append(digits[--len]);
    // An item from a deeper generator is shown with an arrow whose tip column reflects this depth
    // and whose length reflects the distance. Depth 3 taking an item of depth 4 gives two spaces,
    // "<" and one "-", four columns in all; an item of its own depth gets three plain spaces.
    if (itemDepth > depth) {
        buffer_.append(qMax(depth - 1, 0), ' ');
        buffer_.append('<');
        buffer_.append(itemDepth - depth, '-');
    } else {
        buffer_.append(depth, ' ');
    }
    buffer_.append(generator);
    buffer_.append(": ", 2);
}

void GenTrace::end() {
    buffer_.append('\n');
    // Entries are gathered and written in blocks of a little over 1 MiB. Whatever is left after
    // the last entry stays in the buffer until flush is called.
    if (buffer_.size() > (1 << 20)) flush();
}

// The text goes in as it is, unlike writeItem, which quotes and escapes it. Without a device
// nothing is formatted at all.
void GenTrace::write(int depth, int itemDepth, const char* generator, const QString& text) {
    if (!device_) return;
    begin(depth, itemDepth, generator);
    buffer_.append(text.toUtf8());
    end();
}

// Double quotes are used only for a text that has a single quote and no double one: it's becomes
// "it's", while a text with both kinds stays in single quotes and has the single ones escaped.
void GenTrace::appendRepr(const QString& s) {
    // as Python's repr of a text shows it
    const QChar q = (s.contains(QLatin1Char('\'')) && !s.contains(QLatin1Char('"'))) ? QLatin1Char('"') : QLatin1Char('\'');
    buffer_.append(char(q.unicode()));
    const QChar* c = s.constData();
    const QChar* const e = c + s.size();
    while (c != e) {
        // Printable ASCII other than the quote and the backslash is copied as a run, one byte per
        // character; the loop then handles the one character that stopped the run.
        const QChar* run = c;
        while (c != e && c->unicode() >= 0x20 && c->unicode() < 0x80 && *c != q && *c != QLatin1Char('\\')) ++c;
        for (const QChar* k = run; k != c; ++k) buffer_.append(char(k->unicode()));
        if (c == e) break;
        const ushort u = c->unicode();
        if (u == '\\') buffer_.append("\\\\", 2);
        else if (*c == q) buffer_.append('\\').append(char(u));
        else if (u == '\n') buffer_.append("\\n", 2);
        else if (u == '\r') buffer_.append("\\r", 2);
        else if (u == '\t') buffer_.append("\\t", 2);
        else {
            // Takes the following non-ASCII characters along, so that both halves of a surrogate
            // pair reach toUtf8 together. A control character without a short escape also comes
            // through here and is written raw. c already stands past the run, hence the continue
            // that skips the ++c below.
            const QChar* more = c + 1;
            while (more != e && more->unicode() >= 0x80) ++more;
            buffer_.append(QString::fromRawData(c, int(more - c)).toUtf8());
            c = more;
            continue;
        }
        ++c;
    }
    buffer_.append(char(q.unicode()));
}

void GenTrace::writeItem(int depth, int itemDepth, const char* generator, ItemKind kind, const QString& text) {
    if (!device_) return;
    begin(depth, itemDepth, generator);
    buffer_.append(itemKindText(kind));
    buffer_.append(": ", 2);
    appendRepr(text);
    end();
}

void GenTrace::flush() {
    // The buffer is emptied even when there is no device, so it cannot grow without end.
    if (device_ && !buffer_.isEmpty()) device_->write(buffer_);
    buffer_.clear();
}

QString converterVersionLine() { return QStringLiteral("# QS converter version %1").arg(kConverterVersion); }

QString idTranslate(const QString& name) {
    static const QSet<QString> keywords = {
        "and",    "del",    "for",   "is",     "raise", "assert", "elif", "from",  "lambda", "return",
        "break",  "else",   "global", "not",   "try",   "class",  "except", "if",  "or",     "while",
        "continue", "exec", "import", "pass",  "yield", "def",    "finally", "in", "print"};
    static const QHash<QString, QString> renames = {
        {"false", "False"},        {"true", "True"},          {"null", "None"},   {"unknown", "None"},
        {"undefined", "None"},     {"this", "self"},          {"startsWith", "startswith"},
        {"endsWith", "endswith"},  {"lastIndexOf", "rfind"},  {"findRev", "rfind"},
        {"toLowerCase", "lower"},  {"toUpperCase", "upper"}};
    // A null name stays null, so that the callers of fragments can tell a missing name attribute
    // from an ordinary text and fail the conversion.
    if (name.isNull()) return name;
    // A script name that Python reserves gets an underscore: from becomes from_. Names that are
    // declared, assigned and read all pass through here, so they keep matching each other.
    if (keywords.contains(name)) return name + QLatin1Char('_');
    return renames.value(name, name);
}

// The value written for a variable declared without one. No type gives None, and a type that is
// not listed is constructed, so Array gives Array().
QString typeDefault(const QString& type) {
    if (type.isEmpty()) return QStringLiteral("None");
    if (type == QLatin1String("String")) return QStringLiteral("\"\"");
    if (type == QLatin1String("Number")) return QStringLiteral("0");
    if (type == QLatin1String("HXSqlCursor") || type == QLatin1String("HXTableDB")) return QStringLiteral("None");
    return type + QStringLiteral("()");
}

// ---------------------------------------------------------------------------
// with-block rewrite, on whole identifiers outside string literals

namespace {

// A run of letters, digits and underscores. identifier is false when the run starts with a digit,
// as in 10, so that numbers are never renamed. The positions belong to the text that was scanned
// and must be taken again after any change to it.
struct Token {
    int start;
    int length;
    bool identifier;
};

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Identifiers found outside string literals; dots outside literals counted in *dots.
QVector<Token> identifiers(const QString& t, bool* dots) {
    QVector<Token> out;
    *dots = false;
    int i = 0;
    const int n = t.size();
    while (i < n) {
        QChar c = t[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Steps over the whole literal, taking a backslash together with the character after
            // it, so an escaped quote does not end it. An unterminated literal swallows the rest
            // of the text, and i passing n ends the loop.
            int j = i + 1;
            while (j < n && t[j] != c) j += t[j] == QLatin1Char('\\') ? 2 : 1;
            i = j + 1;
        } else if (isIdentChar(c)) {
            int j = i;
            while (j < n && isIdentChar(t[j])) ++j;
            // u"..." is a literal: its prefix is no name
            if (!(j - i == 1 && t[i] == QLatin1Char('u') && j < n && (t[j] == '"' || t[j] == '\'')))
                out.append(Token{i, j - i, !c.isDigit()});
            i = j;
        } else {
            if (c == QLatin1Char('.')) *dots = true;
            ++i;
        }
    }
    return out;
}

QString replaceTokens(const QString& t, const QVector<Token>& toks, const QString& name, const QString& by) {
    // Replaced from the last token to the first, so the start positions of the earlier tokens
    // still hold while the length of out changes. Names are compared in t, which is left as it
    // was.
    QString out = t;
    for (int k = toks.size() - 1; k >= 0; --k)
        if (toks[k].identifier && QStringView(t).mid(toks[k].start, toks[k].length) == name)
            out.replace(toks[k].start, toks[k].length, by);
    return out;
}

}  // namespace

QString withRewrite(const QString& text, const QString& withExpr) {
    static const char* const names[] = {
        "Insert",   "Edit",           "Del",          "Browse",         "select",      "first",
        "next",     "prev",           "last",         "setValueBuffer", "valueBuffer", "setTablesList",
        "setSelect", "setFrom",       "setWhere",     "setForwardOnly", "setModeAccess", "commitBuffer",
        "commit",   "refreshBuffer",  "setNull",      "setUnLock"};
    // Puts the with-object in front of the cursor names in one item's text. With cur as the
    // object, select() becomes cur.select() and x = next becomes x = cur.next, but x = a.next() is
    // left alone because the dot shows that the name may already belong to something.
    QString t = text;
    bool dots = false;
    QVector<Token> toks = identifiers(t, &dots);
    bool hasSelf = false, selfDot = false;
    for (const Token& k : toks)
        if (QStringView(t).mid(k.start, k.length) == QLatin1String("self")) {
            hasSelf = true;
            if (k.start + k.length < t.size() && t[k.start + k.length] == QLatin1Char('.')) selfDot = true;
        }
    // A self that stands alone means the with-object. One self. anywhere in the text shows that
    // self is the class instance there, so none of them is replaced.
    if (hasSelf && !selfDot) {
        t = replaceTokens(t, toks, QStringLiteral("self"), withExpr);
        toks = identifiers(t, &dots);
    }
    for (const char* nm : names) {
        const QString name = QLatin1String(nm);
        bool found = false;
        for (const Token& k : toks)
            if (k.identifier && QStringView(t).mid(k.start, k.length) == name) found = true;
        if (!found) continue;
        // A listed name at the very start cannot be a member of anything before it, so it is
        // prefixed whatever dots follow. Elsewhere the names are replaced only when the text has
        // no dot outside its literals.
        if (!toks.isEmpty() && toks[0].start == 0 && QStringView(t).left(toks[0].length) == name)
            t = withExpr + QLatin1Char('.') + t;
        else if (!dots)
            t = replaceTokens(t, toks, name, withExpr + QLatin1Char('.') + name);
        else
            continue;
        // The text has changed, so the token positions and the dot flag are taken again before the
        // next name is tried. After one rewrite there is a dot, and later names are then touched
        // only at the start of the text.
        toks = identifiers(t, &dots);
    }
    return t;
}

// ---------------------------------------------------------------------------
// registry and dispatch

const ModuleGenerator::Entry& ModuleGenerator::lookup(const QString& tag) {
    // Built once, on the first call. The first column is both the tag looked up and the name shown
    // in the trace; several tags may share a method, as Function and FunctionAnon do. The two
    // *_expression tags are added apart because the trace shows them as Expression.
    static const QHash<QString, Entry> registry = [] {
        QHash<QString, Entry> r;
        const std::pair<const char*, Fn> order[] = {
            {"Source", &ModuleGenerator::genSource},
            {"Class", &ModuleGenerator::genClass},
            {"Function", &ModuleGenerator::genFunction},
            {"FunctionAnon", &ModuleGenerator::genFunction},
            {"FunctionCall", &ModuleGenerator::genFunctionCall},
            {"If", &ModuleGenerator::genIf},
            {"TryCatch", &ModuleGenerator::genTryCatch},
            {"While", &ModuleGenerator::genWhile},
            {"DoWhile", &ModuleGenerator::genDoWhile},
            {"For", &ModuleGenerator::genFor},
            {"ForIn", &ModuleGenerator::genForIn},
            {"Switch", &ModuleGenerator::genSwitch},
            {"With", &ModuleGenerator::genWith},
            {"Variable", &ModuleGenerator::genVariable},
            {"InstructionUpdate", &ModuleGenerator::genInstructionUpdate},
            {"InlineUpdate", &ModuleGenerator::genInlineUpdate},
            {"InstructionCall", &ModuleGenerator::genInstructionCall},
            {"Instruction", &ModuleGenerator::genInstruction},
            {"InstructionFlow", &ModuleGenerator::genInstructionFlow},
            {"Member", &ModuleGenerator::genMember},
            {"ArrayMember", &ModuleGenerator::genArrayMember},
            {"Value", &ModuleGenerator::genValue},
            {"Expression", &ModuleGenerator::genExpression},
            {"Parentheses", &ModuleGenerator::genParentheses},
            {"Delete", &ModuleGenerator::genDelete},
            {"OpTernary", &ModuleGenerator::genOpTernary},
            {"DictObject", &ModuleGenerator::genDictObject},
            {"DictElem", &ModuleGenerator::genDictElem},
            {"OpUnary", &ModuleGenerator::genOpUnary},
            {"New", &ModuleGenerator::genNew},
            {"Constant", &ModuleGenerator::genConstant},
            {"Identifier", &ModuleGenerator::genIdentifier},
            {"OpUpdate", &ModuleGenerator::genOpUpdate},
            {"Compare", &ModuleGenerator::genCompare},
            {"OpMath", &ModuleGenerator::genOpMath},
            {"DeclarationBlock", &ModuleGenerator::genDeclarationBlock},
        };
        for (const auto& o : order) r.insert(QLatin1String(o.first), Entry{o.first, o.second});
        r.insert(QStringLiteral("base_expression"), Entry{"Expression", &ModuleGenerator::genExpression});
        r.insert(QStringLiteral("math_expression"), Entry{"Expression", &ModuleGenerator::genExpression});
        return r;
    }();
    // A tag that is not registered goes to genUnknown, which makes no Expr item. The caller then
    // finds no fragments and writes a placeholder such as unknownarg.
    static const Entry unknown{"Unknown", &ModuleGenerator::genUnknown};
    auto it = registry.constFind(tag);
    return it == registry.constEnd() ? unknown : *it;
}

void ModuleGenerator::traceLine(int itemDepth, const char* generator, const QString& text) {
    if (trace_) trace_->write(depth_, itemDepth, generator, text);
}

void ModuleGenerator::parseAst(GenElement* e, GenElement* parent, const GenOptions& o, const GenSink& out) {
    // The link is set again on each visit because elements get moved: fileTemplate and
    // genOpTernary put existing elements under new ones. A null parent leaves the link as it is.
    // Generators look upwards through these links, so this has to come before the call below.
    if (parent) e->parent = parent;
    const Entry& g = lookup(e->tag);
    ++depth_;
    // Kept in a local because depth_ has moved on by the time items of nested generators pass
    // through the sinks below.
    const int d = depth_;
    if (!trace_) {
        // Items keep the depth of the generator that made them.
        (this->*g.fn)(e, o, [&out, d](const GenItem& it) {
            // An item stamped further down passes without being copied; only an item made by this
            // very generator still has depth 0.
            if (it.depth) return out(it);
            GenItem copy = it;
            copy.depth = d;
            out(copy);
        });
        --depth_;
        return;
    }
    const char* name = g.name;
    traceLine(d, name, QStringLiteral("begin-gen"));
    (this->*g.fn)(e, o, [&, d](const GenItem& it) {
        // Same stamping as in the branch without a trace, but each item is copied, since the trace
        // needs the final depth before the item is handed on.
        GenItem copy = it;
        if (!copy.depth) copy.depth = d;
        // an item is traced where it is made and where its caller takes it, not by every
        // generator it passes on its way up: the trace grows with the module, not with
        // the nesting depth times the module
        if (copy.depth - d <= 1) {
            trace_->writeItem(d, copy.depth, name, copy.kind, copy.text);
        }
        out(copy);
    });
    traceLine(d, name, QStringLiteral("end-gen"));
    --depth_;
}

// Runs the child and returns its Expr texts in order. Everything else goes to out at once, which
// places a function definition or an update line ahead of the statement being built from these
// texts. An empty list means the child was not understood; nullText is set when one of the texts
// is null and is never reset here.
QStringList ModuleGenerator::fragments(GenElement* child, GenElement* parent, const GenOptions& o,
                                       const GenSink& out, bool* nullText) {
    QStringList frags;
    parseAst(child, parent, o, [&](const GenItem& it) {
        if (it.kind == ItemKind::Expr) {
            if (it.text.isNull() && nullText) *nullText = true;
            frags << it.text;
        } else {
            out(it);
        }
    });
    return frags;
}

// The child's texts as one operand. pos serves only the debug message. A child without texts gives
// the name unknownarg, so the statement around it keeps its shape and the element is shown in the
// debug items.
QString ModuleGenerator::argText(GenElement* child, GenElement* parent, int pos, const GenSink& out, bool isolate) {
    GenOptions o;
    o.isolate = isolate;
    QStringList frags = fragments(child, parent, o, out);
    if (frags.isEmpty()) {
        debug(out, QStringLiteral("Argument %1 not understood").arg(pos));
        debug(out, child->toXml());
        return QStringLiteral("unknownarg");
    }
    return frags.join(QLatin1Char(' '));
}

ModuleGenerator::ConditionText ModuleGenerator::conditionText(GenElement* cond, GenElement* parent,
                                                              const GenSink& out, bool passLines) {
    // LinePlus1 items are always collected in lines, as their place depends on the caller. Line
    // items are collected too unless passLines is set; then they go out ahead of the statement. A
    // null cond gives an empty text and no lines.
    ConditionText r;
    QStringList texts;
    // The condition element is not run through parseAst itself, only its children are, so its own
    // parent link has to be set here for the generators that look upwards.
    if (cond) cond->parent = parent;
    int pos = 0;
    for (GenElement* c : cond ? cond->children : std::vector<GenElement*>{}) {
        GenOptions o;
        o.isolate = false;
        QStringList frags;
        parseAst(c, cond, o, [&](const GenItem& it) {
            if (it.kind == ItemKind::Expr)
                frags << it.text;
            else if (it.kind == ItemKind::LinePlus1 || (it.kind == ItemKind::Line && !passLines))
                r.lines << it.text;
            else
                out(it);
        });
        if (frags.isEmpty()) {
            debug(out, QStringLiteral("Expression %1 not understood").arg(pos));
            debug(out, c->toXml());
            // A part that gave no text counts as False, so the statement is still complete Python,
            // and the debug items show what was left out.
            texts << QStringLiteral("False");
        } else {
            texts << frags.join(QLatin1Char(' '));
        }
        ++pos;
    }
    r.text = texts.join(QLatin1Char(' '));
    return r;
}

// A loop test runs on every iteration: an update inside it has no place to go.
QString ModuleGenerator::loopCondition(GenElement* cond, GenElement* parent, const GenSink& out) {
    // passLines is off so that both kinds of update line end up in c.lines and are caught by the
    // check below. An update written as an assignment expression or a helper call is part of the
    // text, runs on each iteration and is accepted. Lines exist only if cond had children, so cond
    // is not null in the throw.
    ConditionText c = conditionText(cond, parent, out, false);
    if (!c.lines.isEmpty())
        throw GenError(QStringLiteral("An update inside a loop condition cannot be converted: %1")
                           .arg(cond->toXml()));
    return c.text;
}

void ModuleGenerator::generateBody(GenElement* body, GenElement* parent, const GenOptions& o, const GenSink& out) {
    // A statement without a Source child writes nothing here. The pass for an empty body comes
    // from genSource and so needs the element to exist.
    if (body) parseAst(body, parent, o, out);
}

// ---------------------------------------------------------------------------
// module layout

void ModuleGenerator::fileTemplate(GenElement* root, const GenSink& out) {
    line(out, QStringLiteral("# -*- coding: utf-8 -*-"));
    line(out, converterVersionLine());
    for (const char* l : {"from corvanelib.qsa import *", "", "#/** @file */", ""}) line(out, QLatin1String(l));
    // The module is regrouped under synthetic elements: the script's classes first, then
    // FormInternalObj, whose body starts with _class_init and goes on with the script's top-level
    // functions as methods.
    GenElement* source = doc_.create(QStringLiteral("Source"));
    GenElement* fio = doc_.create(QStringLiteral("Class"));
    fio->setAttr(QStringLiteral("name"), QStringLiteral("FormInternalObj"));
    fio->setAttr(QStringLiteral("extends"), QStringLiteral("FormDBWidget"));
    GenElement* body = doc_.create(QStringLiteral("Source"));
    GenElement* init = doc_.create(QStringLiteral("Function"));
    init->setAttr(QStringLiteral("name"), QStringLiteral("_class_init"));
    GenElement* initBody = doc_.create(QStringLiteral("Source"));
    init->children.push_back(initBody);
    body->children.push_back(init);
    fio->children.push_back(body);
    // The elements are shared, not copied: root keeps its list, and their parent links move to the
    // new containers when parseAst reaches them. What is neither class nor function runs inside
    // _class_init, and the constructorElement flag makes genDeclarationBlock write its variables
    // as self attributes.
    for (GenElement* c : root->children) {
        if (c->tag == QLatin1String("Class")) {
            source->children.push_back(c);
        } else if (c->tag == QLatin1String("Function")) {
            body->children.push_back(c);
        } else {
            c->constructorElement = true;
            initBody->children.push_back(c);
        }
    }
    source->children.push_back(fio);
    parseAst(source, nullptr, GenOptions{}, out);
    line(out, QString(""));
    line(out, QStringLiteral("form = None"));
}

void ModuleGenerator::genSource(GenElement* e, const GenOptions& o, const GenSink& out) {
    bool produced = false;
    sourceRange(e, 0, o, out, produced);
    // Python needs at least one statement in a block. Callers that write lines of their own into
    // the block turn includePass off.
    if (!produced && o.includePass) line(out, QStringLiteral("pass"));
}

void ModuleGenerator::sourceRange(GenElement* e, size_t from, const GenOptions& o, const GenSink& out,
                                  bool& produced) {
    // Update lines waiting for the statement they belong to. For a = x++ the item "x += 1" arrives
    // first, while the expression is being read, and is held; then the line "a = x" goes out and
    // flush writes the update after it.
    QStringList held;
    auto flush = [&] {
        for (const QString& h : held) {
            line(out, h);
            produced = true;
        }
        held.clear();
    };
    // Restored at the end because a function body inside a statement runs this method again and
    // resets the count. Without that, a second anonymous function in the outer statement would get
    // the name of the first.
    const int savedAnon = anonCount_;
    for (size_t i = from; i < e->children.size(); ++i) {
        anonCount_ = 0;
        GenOptions co;
        co.breakFlag = o.breakFlag;
        // An x++ that is a statement of its own has no reader for its value and becomes the plain
        // line x += 1. Nested generators build fresh options, so the setting does not reach an x++
        // deeper down.
        co.plusplusAsInstruction = true;
        bool sawBreak = false;
        parseAst(e->children[i], e, co, [&](const GenItem& it) {
            if (it.kind == ItemKind::LinePlus1) {
                held << it.text;
                return;
            }
            out(it);
            if (it.kind == ItemKind::Line) {
                produced = true;
                flush();
            } else if (it.kind == ItemKind::Break) {
                // The item keeps its kind on the way up, through any number of nested ifs, until
                // genSwitch turns it into an assignment to the flag.
                sawBreak = true;
                flush();
            }
        });
        if (sawBreak && !o.breakFlag.isEmpty() && i + 1 < e->children.size()) {
            // A break ends the case: what follows runs only while the case still runs.
            flush();
            // In a case, "if (a) break; b();" becomes an if that clears the flag, followed by "if
            // s01_do_work:" around b(). The recursive call writes all the remaining statements
            // into that block and wraps again at the next break, so this loop has nothing left to
            // do and returns.
            line(out, QStringLiteral("if %1:").arg(o.breakFlag));
            produced = true;
            begin(out, QStringLiteral("block-if"));
            bool inner = false;
            sourceRange(e, i + 1, o, out, inner);
            end(out, QStringLiteral("block-if"));
            anonCount_ = savedAnon;
            return;
        }
    }
    flush();
    anonCount_ = savedAnon;
}

void ModuleGenerator::genClass(GenElement* e, const GenOptions&, const GenSink& out) {
    const QString name = e->attr(QStringLiteral("name"));
    QString extends = e->attr(QStringLiteral("extends"));
    // A class without a parent gets Python's object as its base.
    if (extends.isEmpty()) extends = QStringLiteral("object");
    line(out, QStringLiteral("#/** @class_declaration %1 */").arg(name));
    line(out, QStringLiteral("class %1(%2):").arg(name, extends));
    begin(out, QStringLiteral("block-class-") + name);
    // The list outlives the module, so it is emptied for each class; otherwise prefixes announced
    // earlier would get no comment in this one.
    genCounters().classesDefined.clear();
    generateBody(e->firstChild(QStringLiteral("Source")), e, GenOptions{}, out);
    end(out, QStringLiteral("block-class-") + name);
}

namespace {

bool isFunctionTag(const QString& tag) { return tag == QLatin1String("Function") || tag == QLatin1String("FunctionAnon"); }

// Calls fn on every element of a function body, not entering nested functions or classes.
void walkBody(const GenElement* e, const std::function<void(const GenElement*)>& fn) {
    for (const GenElement* c : e->children) {
        if (isFunctionTag(c->tag) || c->tag == QLatin1String("Class")) continue;
        // fn sees an element before its children, and the starting element itself is not passed to
        // it.
        fn(c);
        walkBody(c, fn);
    }
}

// The local names of a function: its parameters and the variables it declares.
QSet<QString> declaredNames(const GenElement* fn) {
    // The names are kept in their translated form, so they can be compared with the names that
    // appear in the generated text.
    QSet<QString> names;
    if (const GenElement* args = fn->firstChild(QStringLiteral("Arguments")))
        for (const GenElement* v : args->children) names.insert(idTranslate(v->attr(QStringLiteral("name"))));
    if (const GenElement* body = fn->firstChild(QStringLiteral("Source")))
        walkBody(body, [&](const GenElement* c) {
            // A declaration moved into _class_init becomes a self attribute, not a local, and is
            // left out.
            if (c->tag == QLatin1String("DeclarationBlock") && !c->constructorElement)
                for (const GenElement* v : c->children) names.insert(idTranslate(v->attr(QStringLiteral("name"))));
        });
    return names;
}

// The outer functions' variables a nested function assigns: they stay the outer ones.
QStringList outerAssignments(const GenElement* fn) {
    // Python makes a name local to the function that assigns it, so an inner n = 1 would not reach
    // the outer n without a nonlocal line. This gathers what all the enclosing functions declare,
    // takes the names assigned here as plain identifiers, and keeps those that the function does
    // not declare itself.
    QSet<QString> outer;
    for (const GenElement* p = fn->parent; p; p = p->parent)
        if (isFunctionTag(p->tag)) outer.unite(declaredNames(p));
    if (outer.isEmpty()) return {};
    const QSet<QString> own = declaredNames(fn);
    QSet<QString> assigned;
    if (const GenElement* body = fn->firstChild(QStringLiteral("Source")))
        walkBody(body, [&](const GenElement* c) {
            if ((c->tag == QLatin1String("InstructionUpdate") || c->tag == QLatin1String("InlineUpdate")) &&
                !c->children.empty() && c->children.front()->tag == QLatin1String("Identifier"))
                assigned.insert(idTranslate(c->children.front()->attr(QStringLiteral("name"))));
        });
    QStringList names;
    for (const QString& n : assigned)
        if (outer.contains(n) && !own.contains(n)) names << n;
    // The order of a QSet is not fixed; sorting keeps the output the same from run to run.
    names.sort();
    return names;
}

}  // namespace

void ModuleGenerator::genFunction(GenElement* e, const GenOptions&, const GenSink& out) {
    const QString raw = e->attr(QStringLiteral("name"));
    // Within one statement the anonymous functions are named _, _2, _3 and so on, counted by
    // anonCount_.
    QString name = raw.isEmpty() ? QStringLiteral("_") : idTranslate(raw);
    // each anonymous function of one statement has a name of its own
    if (raw.isEmpty() && anonCount_++ > 0) name += QString::number(anonCount_);
    // A function is a method only when it stands directly in the Source of a Class. Functions
    // nested in a method or in an expression get no self.
    GenElement* cls = nullptr;
    if (e->parent && e->parent->tag == QLatin1String("Source") && e->parent->parent &&
        e->parent->parent->tag == QLatin1String("Class"))
        cls = e->parent->parent;
    if (cls && cls->attr(QStringLiteral("name")) == QLatin1String("FormInternalObj")) {
        // The part of the name before the first underscore stands for a class: sales_init and
        // sales_close share one class_definition comment for sales. _class_init has nothing before
        // its underscore, and the name FormInternalObj is used for it instead.
        QString prefix = name.section(QLatin1Char('_'), 0, 0);
        QStringList& defined = genCounters().classesDefined;
        if (!defined.contains(prefix)) {
            if (prefix.isEmpty()) {
                line(out, QString(""));
                prefix = QStringLiteral("FormInternalObj");
            }
            line(out, QStringLiteral("#/** @class_definition %1 */").arg(prefix));
            defined << prefix;
        }
    }
    QStringList params;
    if (cls) {
        params << QStringLiteral("self");
        // The script's constructor is a method with the name of its class. The untranslated name
        // is compared, because the class attribute is untranslated as well.
        if (!raw.isEmpty() && raw == cls->attr(QStringLiteral("name"))) name = QStringLiteral("__init__");
    }
    if (GenElement* args = e->firstChild(QStringLiteral("Arguments"))) {
        args->parent = e;
        for (GenElement* v : args->children) {
            // genVariable gives one text for a bare parameter and three for one with a value. So a
            // becomes a=None, which lets a call leave it out, and a with the value 1 becomes a=1.
            QStringList frags = fragments(v, args, GenOptions{}, out);
            if (frags.size() <= 1)
                params << frags.value(0) + QStringLiteral("=None");
            else
                params << frags.join(QString());
        }
    }
    // For a function used as a value this line and the block after it pass through the caller's
    // fragments untouched, so the definition stands before the statement that needs it.
    line(out, QStringLiteral("def %1(%2):").arg(name, params.join(QStringLiteral(", "))));
    begin(out, QStringLiteral("block-def-") + name);
    const QStringList outer = outerAssignments(e);
    // Must be the first line of the body: Python rejects a nonlocal that follows a use of the
    // name.
    if (!outer.isEmpty()) line(out, QStringLiteral("nonlocal ") + outer.join(QStringLiteral(", ")));
    // a function defined inside a with-block keeps its names as they are
    std::vector<WithScope> withs;
    // The stack is empty while the body is generated, so withQualified changes nothing there, and
    // the second swap brings the outer scopes back.
    withs.swap(with_);
    generateBody(e->firstChild(QStringLiteral("Source")), e, GenOptions{}, out);
    withs.swap(with_);
    end(out, QStringLiteral("block-def-") + name);
    // used as a value, the function is defined first and named where it is used
    if (e->parent && e->parent->tag != QLatin1String("Source")) expr(out, name);
}

// ---------------------------------------------------------------------------
// statements

void ModuleGenerator::genIf(GenElement* e, const GenOptions& o, const GenSink& out) {
    ConditionText c = conditionText(e->firstChild(QStringLiteral("Condition")), e, out, true);
    if (!c.lines.isEmpty()) {
        debug(out, QStringLiteral("Inline update inside IF condition not allowed. Unexpected behavior."));
        for (const QString& l : c.lines) line(out, l);
    }
    line(out, QStringLiteral("if %1:").arg(c.text));
    GenOptions bo;
    // Passed on so that a break inside an if of a switch case is still reported as leaving the
    // case. The loop generators start from fresh options instead, and a break in them stays the
    // loop's own.
    bo.breakFlag = o.breakFlag;
    begin(out, QStringLiteral("block-if"));
    generateBody(e->firstChild(QStringLiteral("Source")), e, bo, out);
    end(out, QStringLiteral("block-if"));
    if (GenElement* els = e->firstChild(QStringLiteral("Else"))) {
        els->parent = e;
        line(out, QStringLiteral("else:"));
        begin(out, QStringLiteral("block-else"));
        generateBody(els->firstChild(QStringLiteral("Source")), els, bo, out);
        end(out, QStringLiteral("block-else"));
    }
}

void ModuleGenerator::genTryCatch(GenElement* e, const GenOptions& o, const GenSink& out) {
    GenElement* tryBody = nullptr;
    GenElement* catchBody = nullptr;
    GenElement* var = nullptr;
    for (GenElement* c : e->children) {
        // The two bodies have the same tag, so their order decides: the first Source is the try
        // part and a later one the catch part.
        if (c->tag == QLatin1String("Source"))
            (tryBody ? catchBody : tryBody) = c;
        else if (c->tag == QLatin1String("Identifier"))
            var = c;
    }
    GenOptions bo;
    bo.breakFlag = o.breakFlag;
    line(out, QStringLiteral("try:"));
    begin(out, QStringLiteral("block-try"));
    generateBody(tryBody, e, bo, out);
    end(out, QStringLiteral("block-try"));
    QString varName;
    if (var) {
        var->parent = e;
        varName = idTranslate(var->attr(QStringLiteral("name")));
    }
    line(out, varName.isEmpty() ? QStringLiteral("except Exception:")
                                : QStringLiteral("except Exception as %1:").arg(varName));
    begin(out, QStringLiteral("block-except"));
    // The script's variable gets the formatted traceback as a text rather than the exception
    // object. This line also fills the block, which is why the pass is asked for only when there
    // is no variable.
    if (!varName.isEmpty()) line(out, QStringLiteral("%1 = traceback.format_exc()").arg(varName));
    bo.includePass = varName.isEmpty();
    generateBody(catchBody, e, bo, out);
    end(out, QStringLiteral("block-except"));
}

void ModuleGenerator::genWhile(GenElement* e, const GenOptions&, const GenSink& out) {
    const QString cond = loopCondition(e->firstChild(QStringLiteral("Condition")), e, out);
    line(out, QStringLiteral("while %1:").arg(cond));
    begin(out, QStringLiteral("block-while"));
    // Fresh options carry no break flag: even in a loop within a switch case, a break is written
    // as Python's break and ends the loop.
    generateBody(e->firstChild(QStringLiteral("Source")), e, GenOptions{}, out);
    end(out, QStringLiteral("block-while"));
}

void ModuleGenerator::genDoWhile(GenElement* e, const GenOptions&, const GenSink& out) {
    // The number makes the flag unique, so nested do-while loops do not share one.
    const QString flag = QStringLiteral("s%1_dowhile_1stloop").arg(hex2(++genCounters().contDoWhile));
    const QString cond = loopCondition(e->firstChild(QStringLiteral("Condition")), e, out);
    line(out, QStringLiteral("%1 = True").arg(flag));
    // The flag comes first in the or, so the condition is not evaluated before the first pass. It
    // is cleared at the top of the body, and a continue therefore goes on to the real condition.
    line(out, QStringLiteral("while %1 or %2:").arg(flag, cond));
    begin(out, QStringLiteral("block-while"));
    line(out, QStringLiteral("%1 = False").arg(flag));
    generateBody(e->firstChild(QStringLiteral("Source")), e, GenOptions{}, out);
    end(out, QStringLiteral("block-while"));
}

// for (init; test; step) body, as a loop that runs the step at the top of every
// iteration but the first (so a continue runs it too) and evaluates the test once.
void ModuleGenerator::genFor(GenElement* e, const GenOptions&, const GenSink& out) {
    const QString flag = QStringLiteral("s%1_while_pass").arg(hex2(++genCounters().contFor));
    if (GenElement* init = e->firstChild(QStringLiteral("ForInitialize"))) {
        init->parent = e;
        for (GenElement* c : init->children) {
            QStringList frags = fragments(c, init, GenOptions{}, out);
            // An initialised variable arrives as name, "=" and value and becomes one line. A
            // single text is a value nobody reads, or a variable without a value, and is dropped;
            // children that are statements have already sent their own lines.
            if (frags.size() > 1) line(out, frags.join(QLatin1Char(' ')));
        }
    }
    QStringList steps;
    if (GenElement* inc = e->firstChild(QStringLiteral("ForIncrement"))) {
        inc->parent = e;
        GenOptions so;
        so.plusplusAsInstruction = true;  // each step is a statement of its own
        for (GenElement* c : inc->children)
            parseAst(c, inc, so, [&](const GenItem& it) {
                // The step lines are kept back, since they have to be written inside the loop. The
                // value of a step has no reader and is dropped.
                if (it.kind == ItemKind::Line || it.kind == ItemKind::LinePlus1)
                    steps << it.text;
                else if (it.kind != ItemKind::Expr)
                    out(it);
            });
    }
    // A missing or empty test means an endless loop, and no check is written for it below.
    QString test = QStringLiteral("True");
    if (GenElement* cmp = e->firstChild(QStringLiteral("ForCompare"))) {
        const QString t = loopCondition(cmp, e, out);
        if (!t.isEmpty()) test = t;
    }
    if (!steps.isEmpty()) line(out, QStringLiteral("%1 = True").arg(flag));
    // With i = 0, the test i < 3 and the step i++, the first pass finds the flag True, skips the
    // step, clears the flag and tests 0. Later passes run i += 1 and then test 1, 2 and 3, and the
    // last test leaves the loop after three runs of the body. Without steps there is no flag.
    line(out, QStringLiteral("while True:"));
    begin(out, QStringLiteral("block-for"));
    if (!steps.isEmpty()) {
        line(out, QStringLiteral("if not %1:").arg(flag));
        begin(out, QStringLiteral("block-while_pass"));
        for (const QString& s : steps) line(out, s);
        end(out, QStringLiteral("block-while_pass"));
        line(out, QStringLiteral("%1 = False").arg(flag));
    }
    if (test != QLatin1String("True")) {
        // The parentheses make "not" apply to the whole test; without them "not a and b" would
        // negate a alone.
        line(out, QStringLiteral("if not (%1):").arg(test));
        begin(out, QStringLiteral("block-if"));
        line(out, QStringLiteral("break"));
        end(out, QStringLiteral("block-if"));
    }
    GenOptions bo;
    bo.includePass = false;
    generateBody(e->firstChild(QStringLiteral("Source")), e, bo, out);
    end(out, QStringLiteral("block-for"));
}

void ModuleGenerator::genForIn(GenElement* e, const GenOptions&, const GenSink& out) {
    QStringList texts;
    GenElement* body = nullptr;
    int pos = 0;
    for (GenElement* c : e->children) {
        if (c->tag == QLatin1String("Source")) {
            body = c;
            continue;
        }
        GenElement* target = c;
        // For "for (var k in o)" the declaration sits in a wrapper, so its first child is taken.
        // No value is forced on it, and a bare variable gives just its name, k. The first two
        // texts then are the loop variable and the collection.
        if (c->tag == QLatin1String("ForInitialize") && !c->children.empty()) {
            c->parent = e;
            target = c->children.front();
            texts << argText(target, c, pos++, out);
        } else {
            texts << argText(target, e, pos++, out);
        }
    }
    while (texts.size() < 2) texts << QStringLiteral("unknownarg");
    debug(out, QStringLiteral("FOR-IN: ") + texts.join(QStringLiteral(", ")));
    line(out, QStringLiteral("for %1 in %2:").arg(texts[0], texts[1]));
    begin(out, QStringLiteral("block-for-in"));
    GenOptions bo;
    bo.includePass = false;
    generateBody(body, e, bo, out);
    end(out, QStringLiteral("block-for-in"));
}

void ModuleGenerator::genSwitch(GenElement* e, const GenOptions&, const GenSink& out) {
    // The switch becomes a flat run of ifs over three variables: s01_when holds the value,
    // s01_do_work says that case bodies run at the moment, and s01_work_done says that some label
    // has matched. A matching label sets both flags. Without a break do_work stays True and the
    // next body runs too, which gives the fall-through; a break sets it to False.
    const QString n = hex2(++genCounters().contSwitch);
    const QString when = QStringLiteral("s%1_when").arg(n);
    const QString doWork = QStringLiteral("s%1_do_work").arg(n);
    const QString workDone = QStringLiteral("s%1_work_done").arg(n);
    // The value is taken once, into a variable, so it is not evaluated again for each label. Lines
    // the expression needs beforehand go out ahead of that assignment.
    const ConditionText cond = conditionText(e->firstChild(QStringLiteral("Condition")), e, out, true);
    line(out, QStringLiteral("%1 = %2").arg(when, cond.text));
    for (const QString& l : cond.lines) line(out, l);  // switch (x++): the value is taken first
    line(out, QStringLiteral("%1, %2 = False, False").arg(doWork, workDone));
    auto caseBody = [&](GenElement* c, GenElement* body) {
        line(out, QStringLiteral("if %1:").arg(doWork));
        begin(out, QStringLiteral("block-if"));
        bool any = false;
        GenOptions bo;
        // Turns each break of this case into a Break item, and makes sourceRange put what follows
        // it under the same flag.
        bo.breakFlag = doWork;
        bo.includePass = false;
        if (body)
            parseAst(body, c, bo, [&](const GenItem& it) {
                any = true;
                // The break has reached its switch. Python's own break would leave a loop around
                // the switch, so the flag is cleared instead.
                if (it.kind == ItemKind::Break)
                    line(out, QStringLiteral("%1 = False  # BREAK").arg(doWork));
                else
                    out(it);
            });
        if (!any) line(out, QStringLiteral("pass"));
        end(out, QStringLiteral("block-if"));
    };
    GenElement* deflt = nullptr;
    // Labels are compared by their generated text.
    QSet<QString> labels;
    for (GenElement* c : e->children) {
        if (c->tag == QLatin1String("CaseDefault")) {
            deflt = c;
            continue;
        }
        if (c->tag != QLatin1String("Case")) continue;
        c->parent = e;
        QString label;
        GenElement* body = nullptr;
        for (GenElement* k : c->children) {
            if (k->tag == QLatin1String("Source")) {
                // The first child that is not the body is the label; later ones are ignored, as
                // label is no longer null.
                body = k;
            } else if (label.isNull()) {
                GenOptions vo;
                vo.isolate = false;
                QStringList frags = fragments(k, c, vo, out);
                if (frags.isEmpty()) {
                    debug(out, QStringLiteral("Expression 0 not understood"));
                    debug(out, k->toXml());
                    label = QStringLiteral("False");
                } else {
                    label = frags.join(QLatin1Char(' '));
                }
            }
        }
        if (label.isNull()) label = QStringLiteral("False");
        // When a first "case 1" has ended with a break, a second "case 1" would match again and
        // set do_work back to True. The test of work_done prevents that, and falling into the
        // second body still works because do_work is then True already.
        if (labels.contains(label))  // a repeated label is never where a case starts
            line(out, QStringLiteral("if not %1 and %2 == %3:").arg(workDone, when, label));
        else
            line(out, QStringLiteral("if %1 == %2:").arg(when, label));
        labels.insert(label);
        begin(out, QStringLiteral("block-if"));
        line(out, QStringLiteral("%1, %2 = True, True").arg(doWork, workDone));
        end(out, QStringLiteral("block-if"));
        caseBody(c, body);
    }
    // Whether no label matched is known only after all cases, so default is written last. If a
    // case before it fell through, work_done is True and the if below is skipped, but do_work is
    // still True and the body runs.
    if (deflt) {
        deflt->parent = e;
        line(out, QStringLiteral("if not %1:").arg(workDone));
        begin(out, QStringLiteral("block-if"));
        line(out, QStringLiteral("%1, %2 = True, True").arg(doWork, workDone));
        end(out, QStringLiteral("block-if"));
        caseBody(deflt, deflt->firstChild(QStringLiteral("Source")));
    }
}

void ModuleGenerator::genWith(GenElement* e, const GenOptions& o, const GenSink& out) {
    QString w;
    GenElement* body = nullptr;
    for (GenElement* c : e->children) {
        if (c->tag == QLatin1String("Source")) {
            if (!body) body = c;
        } else if (w.isNull()) {
            // The object's text is generated before its scope is pushed, so names in it are looked
            // up in an outer with-block if there is one, not in this one.
            GenOptions vo;
            vo.isolate = false;
            w = fragments(c, e, vo, out).join(QLatin1Char(' '));
        }
    }
    if (w.isEmpty()) {
        w = QStringLiteral("None");
        debug(out, QStringLiteral("Expression not understood"));
    }
    line(out, QStringLiteral(" #WITH_START"));
    GenOptions bo;
    bo.breakFlag = o.breakFlag;
    WithScope scope{w, {}};
    // Only the nearest function counts: its parameters and variables are not looked up on the
    // with-object. At top level the set stays empty.
    for (const GenElement* p = e->parent; p; p = p->parent)
        if (isFunctionTag(p->tag)) {
            scope.locals = declaredNames(p);
            break;
        }
    // Active only while the body is generated. For nested with-blocks the last entry, the
    // innermost one, is the one withQualified uses.
    with_.push_back(scope);
    generateBody(body, e, bo, [&](const GenItem& it) {
        GenItem copy = it;
        // withQualified has already handled the names it saw as elements; this pass works on the
        // finished text of each item. Items of a nested with-block pass through the rewrite of the
        // inner block and then of the outer one.
        copy.text = withRewrite(it.text, w);
        out(copy);
    });
    with_.pop_back();
    line(out, QStringLiteral(" #WITH_END"));
}

namespace {

// Where a name inside a with-block is looked up on the with-object: read as a value or
// called, not a member after a dot, a declared name or an assignment's target.
bool isWithLookup(const GenElement* e) {
    const GenElement* p = e->parent;
    if (!p) return false;
    // In a.b.c only a is looked up, since b and c belong to what stands before them. In an
    // assignment the first child is the target, and in a dictionary element it is the key, so
    // there the first child is the one left out.
    const bool first = !p->children.empty() && p->children.front() == e;
    if (p->tag == QLatin1String("Member")) return first;
    if (p->tag == QLatin1String("InstructionUpdate") || p->tag == QLatin1String("DictElem")) return !first;
    static const QSet<QString> declaring = {"Variable", "Arguments", "ForIn", "ForInitialize", "InlineUpdate",
                                           "TryCatch", "Function", "FunctionAnon", "Class"};
    return !declaring.contains(p->tag);
}

}  // namespace

// A name inside with (x) { ... } that is no local of the enclosing function: a cursor
// member of the with-object, or looked up on it at run time and then in the script's globals.
QString ModuleGenerator::withQualified(const GenElement* e, const QString& name) const {
    if (with_.empty() || name.isEmpty() || !isWithLookup(e)) return name;
    static const QSet<QString> cursorNames = {
        "Insert",    "Edit",      "Del",           "Browse",       "select",        "first",    "next",
        "prev",      "last",      "setValueBuffer", "valueBuffer", "setTablesList", "setSelect", "setFrom",
        "setWhere",  "setForwardOnly", "setModeAccess", "commitBuffer", "commit", "refreshBuffer", "setNull",
        "setUnLock"};
    static const QSet<QString> fixed = {"self", "None", "True", "False", "super"};
    const WithScope& w = with_.back();
    // The name is already translated here, and so are the locals it is compared with. Names that
    // are fixed in Python, and anything that is not a bare name, stay as they are.
    if (w.locals.contains(name) || fixed.contains(name) || !isPlainName(name)) return name;
    if (cursorNames.contains(name)) return w.expr + QLatin1Char('.') + name;
    // For an object cur and a name total this writes qsa_with_get(cur, "total", globals()). The
    // globals() call is part of the generated text, so it gives the globals of the generated
    // module.
    return QStringLiteral("qsa_with_get(%1, \"%2\", globals())").arg(w.expr, name);
}

void ModuleGenerator::genDeclarationBlock(GenElement* e, const GenOptions&, const GenSink& out) {
    for (GenElement* v : e->children) {
        GenOptions vo;
        // Asks genVariable for a value even where the script gives none: a variable n of type
        // Number becomes n = 0. Python has no declaration without an assignment.
        vo.forceValue = true;
        QStringList frags = fragments(v, e, vo, out);
        if (frags.isEmpty()) continue;
        // The first text is the variable's name, so only the target of the assignment gets the
        // prefix.
        if (e->constructorElement) frags[0] = QStringLiteral("self.") + frags[0];
        // True for a declaration directly in a class body. One that was moved into _class_init has
        // the function between itself and the class, and is an ordinary assignment there.
        const bool classBody = e->parent && e->parent->tag == QLatin1String("Source") && e->parent->parent &&
                               e->parent->parent->tag == QLatin1String("Class");
        if (classBody && frags.size() == 3 &&
            (frags[2].startsWith(QLatin1String("Array(")) || frags[2].startsWith(QLatin1String("Object(")) ||
             frags[2].startsWith(QLatin1Char('{')))) {
            // a container declared in a class is each instance's own, as in the script language
            frags[2] = QStringLiteral("qsa_instance_value(lambda: %1)").arg(frags[2]);
        }
        line(out, frags.join(QLatin1Char(' ')));
    }
}

void ModuleGenerator::genVariable(GenElement* e, const GenOptions& o, const GenSink& out) {
    const QString name = idTranslate(e->attr(QStringLiteral("name")));
    if (name.isEmpty()) throw GenError(QStringLiteral("Variable without name: %1").arg(e->toXml()));
    // Name, "=" and value are sent as separate texts. Callers use their number: one text means no
    // value, three mean an assignment, and genFunction and genFor choose their form by that.
    expr(out, name);
    bool hasValue = false;
    for (GenElement* c : e->children) {
        if (!isValueTag(c->tag)) continue;
        hasValue = true;
        GenOptions vo;
        vo.isolate = false;
        bool nullText = false;
        QString text = fragments(c, e, vo, out, &nullText).join(QLatin1Char(' '));
        // A null text marks a part that could not be named. Joined with others it would vanish
        // from the line, so the conversion fails instead.
        if (nullText) throw GenError(QStringLiteral("Expression without text: %1").arg(c->toXml()));
        // An empty list literal becomes the script namespace's Array, so the variable holds an
        // Array and not a plain Python list.
        if (text == QLatin1String("[]")) text = QStringLiteral("Array()");
        if (text.isEmpty()) text = QStringLiteral("None");
        expr(out, QStringLiteral("="));
        expr(out, text);
    }
    if (!hasValue && o.forceValue) {
        expr(out, QStringLiteral("="));
        // The declared type chooses the default; see typeDefault.
        expr(out, typeDefault(e->attr(QStringLiteral("type"))));
    }
}

namespace {

bool containsTag(const GenElement* e, const QString& tag) {
    // Looks below e at any depth; e's own tag is not tested.
    for (const GenElement* c : e->children)
        if (c->tag == tag || containsTag(c, tag)) return true;
    return false;
}


}  // namespace

void ModuleGenerator::genInstructionUpdate(GenElement* e, const GenOptions&, const GenSink& out) {
    QStringList texts;
    int pos = 0;
    for (GenElement* c : e->children) {
        GenOptions vo;
        vo.isolate = false;
        bool nullText = false;
        QString text;
        // Python evaluates the right-hand side of an assignment before the index on the left. For
        // a[i++] = i the value would then still see the old i. Fixing the object and the key in a
        // line of their own first gives the value the updated i. Without an update in the target
        // the order is left to Python.
        if (pos == 0 && c->tag == QLatin1String("ArrayMember") && c->children.size() == 2 &&
            containsTag(c, QStringLiteral("InlineUpdate"))) {
            // a[i++] = v: the script language takes the target before the value
            c->parent = e;
            line(out, QStringLiteral("qs_target, qs_key = %1, %2")
                          .arg(argText(c->children[0], c, 0, out), argText(c->children[1], c, 1, out)));
            texts << QStringLiteral("qs_target[qs_key]");
            ++pos;
            continue;
        }
        QStringList frags = fragments(c, e, vo, out, &nullText);
        if (nullText) throw GenError(QStringLiteral("Expression without text: %1").arg(c->toXml()));
        if (frags.isEmpty()) {
            debug(out, QStringLiteral("Argument %1 not understood").arg(pos));
            debug(out, c->toXml());
            text = QStringLiteral("unknownarg");
        } else {
            text = frags.join(QLatin1Char(' '));
        }
        if (text == QLatin1String("[]")) text = QStringLiteral("Array()");
        texts << text;
        ++pos;
    }
    // t += v adds or concatenates as the script language's + does
    if (texts.size() == 3 && texts[1] == QLatin1String("+=") && !texts[0].contains(QLatin1Char('(')))
        texts = QStringList{texts[0], QStringLiteral("="), QStringLiteral("qsa_plus(%1, %2)").arg(texts[0], texts[2])};
    // By now total += v has become total = qsa_plus(total, v). A target with a parenthesis in it
    // keeps +=, because the rewrite names the target twice and a call in it would run twice.
    line(out, texts.join(QLatin1Char(' ')));
}

namespace {

int countNames(const GenElement* e, const QString& name) {
    // Counts e itself and everything below it, by the untranslated name.
    int n = e->tag == QLatin1String("Identifier") && e->attr(QStringLiteral("name")) == name ? 1 : 0;
    for (const GenElement* c : e->children) n += countNames(c, name);
    return n;
}

}  // namespace

// An update whose statement evaluates it unconditionally and reads its name nowhere
// else may run as a line before or after the statement.
bool ModuleGenerator::updateStaysOnItsLine(GenElement* update, GenElement* target) const {
    if (target->tag != QLatin1String("Identifier")) return false;
    // Elements that merely pass a value on and evaluate all their children. Anything else on the
    // way up, such as a ternary, a condition or an expression with several operands, might skip
    // the update or read the name around it, so the answer is then false.
    static const QSet<QString> through = {"Value", "ArrayMember", "CallArguments", "FunctionCall", "Variable", "Member"};
    static const QSet<QString> statements = {"InstructionUpdate", "InstructionCall", "DeclarationBlock"};
    for (GenElement* p = update->parent; p; p = p->parent) {
        // The one occurrence is the update's own. In f(x++) there is one, and the update may
        // follow the call; in f(x++, x) there are two, and the second x has to see the new value.
        if (statements.contains(p->tag))
            return countNames(p, target->attr(QStringLiteral("name"))) == 1;
        const bool single = p->children.size() == 1 &&
                            (p->tag == QLatin1String("Expression") || p->tag == QLatin1String("base_expression"));
        if (!through.contains(p->tag) && !single) return false;
    }
    return false;
}

// x++ inside an expression: the old value, with the update made where the script
// language makes it (a name through an assignment expression, a member or an item
// through the namespace's helpers).
void ModuleGenerator::genInlineUpdate(GenElement* e, const GenOptions& o, const GenSink& out) {
    const QString type = e->attr(QStringLiteral("type"));
    const bool known = type == QLatin1String("PLUSPLUS") || type == QLatin1String("MINUSMINUS");
    const QString op = type == QLatin1String("PLUSPLUS")     ? QStringLiteral(" += 1")
                       : type == QLatin1String("MINUSMINUS") ? QStringLiteral(" -= 1")
                                                             : QStringLiteral(" ?= 1");
    GenElement* target = e->children.empty() ? nullptr : e->children.front();
    // Any mode other than update-read yields the old value.
    const bool post = e->attr(QStringLiteral("mode")) != QLatin1String("update-read");
    const bool plus = type == QLatin1String("PLUSPLUS");
    const QString helperArgs = QStringLiteral("%1, %2").arg(plus ? "1" : "-1", post ? "True" : "False");
    // For an item used as a value, a[i]++ becomes qsa_incitem(a, i, 1, True): the object and the
    // key are written once, so calls in them run once. The last argument asks for the old value.
    if (known && !o.plusplusAsInstruction && target && target->tag == QLatin1String("ArrayMember") &&
        target->children.size() == 2) {
        target->parent = e;
        const QString obj = argText(target->children[0], target, 0, out);
        const QString key = argText(target->children[1], target, 1, out);
        expr(out, QStringLiteral("qsa_incitem(%1, %2, %3)").arg(obj, key, helperArgs));
        return;
    }
    QString var;
    if (target) var = argText(target, e, 0, out);
    // As a statement the update is simply x += 1, for names, members and items alike.
    if (o.plusplusAsInstruction) {
        line(out, var + op);
        return;
    }
    // Splits a member into object and attribute at its last dot: self.n gives self and n, and then
    // qsa_incattr(self, "n", 1, True).
    const int dot = var.lastIndexOf(QLatin1Char('.'));
    if (known && isPlainName(var) && !updateStaysOnItsLine(e, target)) {
        // The assignment expression yields the new value, so the postfix form takes the step back
        // again. With x at 5, x++ becomes ( ( x := x + 1 ) - 1 ): x is 6 and the expression gives
        // 5. The prefix form uses the assignment expression alone and gives 6.
        const QString update = QStringLiteral("( %1 := %1 %2 1 )").arg(var, plus ? "+" : "-");
        expr(out, post ? QStringLiteral("( %1 %2 1 )").arg(update, plus ? "-" : "+") : update);
    } else if (known && !isPlainName(var) && dot > 0 && isPlainName(var.mid(dot + 1))) {
        expr(out, QStringLiteral("qsa_incattr(%1, \"%2\", %3)").arg(var.left(dot), var.mid(dot + 1), helperArgs));
    } else if (!post) {
        // the statement reads the name nowhere else: the update goes on a line of its own
        line(out, var + op);
        expr(out, var);
    } else {
        // The statement reads the old value directly, and the update follows it: the LinePlus1
        // travels up to sourceRange, which writes it after the statement's own line.
        expr(out, var);
        out(item(ItemKind::LinePlus1, var + op));
    }
}

void ModuleGenerator::genInstructionCall(GenElement* e, const GenOptions&, const GenSink& out) {
    QStringList texts;
    int pos = 0;
    for (GenElement* c : e->children) texts << argText(c, e, pos++, out);
    line(out, texts.join(QLatin1Char(' ')));
}

void ModuleGenerator::genInstruction(GenElement* e, const GenOptions&, const GenSink& out) {
    // An empty statement leaves no trace; genSource adds a pass if the whole block stays empty.
    if (e->children.empty()) return;
    debug(out, QStringLiteral(
                   "Instruction: Maybe parse-error. This class is only for non-understood instructions or empty ones"));
    QStringList texts;
    int pos = 0;
    for (GenElement* c : e->children) texts << argText(c, e, pos++, out);
    line(out, texts.join(QLatin1Char(' ')));
}

void ModuleGenerator::genInstructionFlow(GenElement* e, const GenOptions& o, const GenSink& out) {
    QStringList values;
    int pos = 0;
    for (GenElement* c : e->children) values << argText(c, e, pos++, out);
    const QString type = e->attr(QStringLiteral("type"));
    const QString joined = values.join(QStringLiteral(", "));
    // Values are joined with commas behind return and inside raise Exception(...). A break becomes
    // a Break item only if the options carry a switch flag; otherwise it is an ordinary line for
    // the enclosing loop.
    if (type == QLatin1String("RETURN"))
        line(out, QStringLiteral("return ") + joined);
    else if (type == QLatin1String("CONTINUE"))
        line(out, QStringLiteral("continue "));
    else if (type == QLatin1String("BREAK"))
        out(item(o.breakFlag.isEmpty() ? ItemKind::Line : ItemKind::Break, QStringLiteral("break ") + joined));
    else if (type == QLatin1String("THROW"))
        line(out, QStringLiteral("raise Exception(") + joined + QLatin1Char(')'));
    else
        line(out, (type + QLatin1Char(' ') + joined));
}

// ---------------------------------------------------------------------------
// expressions

void ModuleGenerator::genFunctionCall(GenElement* e, const GenOptions&, const GenSink& out) {
    QString name = e->attr(QStringLiteral("name"));
    GenElement* args = e->firstChild(QStringLiteral("CallArguments"));
    // Without a name attribute the function is itself an expression and stands as the first child,
    // ahead of the arguments.
    if (name.isEmpty()) {
        GenElement* first = e->children.empty() ? nullptr : e->children.front();
        if (!first || first == args)
            throw GenError(QStringLiteral("typeof cannot be converted: %1").arg(e->toXml()));
        GenOptions fo;
        fo.isolate = false;
        QStringList texts = fragments(first, e, fo, out);
        // Just one text can be called. None or several give the name unknownFn, with debug items
        // that show why.
        if (texts.size() == 1) {
            name = texts.front();
        } else if (texts.isEmpty()) {
            name = QStringLiteral("unknownFn");
            debug(out, QStringLiteral("Function name not understood"));
            debug(out, first->toXml());
        } else {
            name = QStringLiteral("unknownFn");
            debug(out, QStringLiteral("Multiple function names"));
            debug(out, texts.join(QStringLiteral(" | ")));
        }
    } else {
        // Translated first and then looked up in the with-block, since the local names it is
        // checked against are in translated form.
        name = withQualified(e, idTranslate(name));
    }
    // A call that is a whole statement and names the parent of the class around it is the parent's
    // constructor: in a class Sub that extends Base, Base(x) becomes super(Sub, self).__init__(x).
    // Used as a value, the same call stays as it is and creates an object.
    if (e->parent && e->parent->tag == QLatin1String("InstructionCall")) {
        if (GenElement* cls = enclosing(e, QStringLiteral("Class")))
            if (cls->attr(QStringLiteral("extends")) == name)
                name = QStringLiteral("super(%1, self).__init__").arg(cls->attr(QStringLiteral("name")));
    }
    QStringList argTexts;
    if (args) {
        args->parent = e;
        int pos = 0;
        for (GenElement* a : args->children) argTexts << argText(a, args, pos++, out);
    }
    expr(out, QStringLiteral("%1(%2)").arg(name, argTexts.join(QStringLiteral(", "))));
}

namespace {

// The text between the first "(" and the last ")" of a member part.
QString callValue(const QString& part) {
    int open = part.indexOf(QLatin1Char('('));
    int close = part.lastIndexOf(QLatin1Char(')'));
    // A part without a call gives an empty text, and so does a call without arguments.
    if (open < 0 || close <= open) return QString();
    return part.mid(open + 1, close - open - 1);
}

// The arguments of a call's argument text, split at the commas that separate them
// (not those inside nested calls, brackets or string literals).
QStringList splitArguments(const QString& value) {
    // The text f(a, b), "x,y" is split once, at the comma after the closing parenthesis: the
    // others are inside a bracket or a literal. Spaces after a comma stay with the next argument,
    // and an empty text gives one empty argument.
    QStringList args;
    int depth = 0, from = 0;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < value.size() && value[i] != c; ++i)
                if (value[i] == QLatin1Char('\\')) ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args << value.mid(from, i - from);
            from = i + 1;
        }
    }
    args << value.mid(from);
    return args;
}

bool partMatches(const QString& part, const QString& name) {
    // left matches left and left(3) but not leftover(3), because the name must be followed by
    // nothing or by its parenthesis.
    return part == name || part.startsWith(name + QLatin1Char('('));
}

}  // namespace

void ModuleGenerator::genMember(GenElement* e, const GenOptions&, const GenSink& out) {
    QStringList parts;
    int pos = 0;
    // The parts are isolated so that an expression used as one keeps its parentheses, and the dot
    // after it applies to all of it.
    for (GenElement* c : e->children) parts << argText(c, e, pos++, out, true);

    // Calls of the parent interface's methods.
    if (GenElement* fn = enclosing(e, QStringLiteral("Function"))) {
        // The class is taken from the name of the enclosing function, up to its first underscore:
        // sales in sales_init. Anonymous functions are passed over, since enclosing looks for the
        // Function tag.
        const QString prefix = idTranslate(fn->attr(QStringLiteral("name"))).section(QLatin1Char('_'), 0, 0);
        if (prefix.isEmpty()) {
            // no class to name: the call stays as written
        } else if (parts.size() >= 3 && parts[0] == QLatin1String("self") && parts[1] == QLatin1String("iface") &&
            parts[2].startsWith(QLatin1String("__"))) {
            // In sales_init the call self.iface.__init() loses its two underscores and its first
            // two parts and becomes super(sales, self.iface).init(). The branch below does the
            // same for _i.__init(), with _i as the object.
            parts[2] = parts[2].mid(2);
            parts.erase(parts.begin(), parts.begin() + 2);
            parts.prepend(QStringLiteral("super(%1, self.iface)").arg(prefix));
        } else if (parts.size() >= 2 && parts[0] == QLatin1String("_i") && parts[1].startsWith(QLatin1String("__"))) {
            parts[1] = parts[1].mid(2);
            parts[0] = QStringLiteral("super(%1, _i)").arg(prefix);
        }
    }

    // A text's replace with a regular-expression literal (chains included): the literal's
    // flags decide; first, so that the rewrites below take its result.
    for (int n = 1; n < parts.size(); ++n) {
        if (!partMatches(parts[n], QStringLiteral("replace"))) continue;
        const QString value = callValue(parts[n]);
        // A replace whose first argument is no regular expression stays a method call.
        if (!value.startsWith(QLatin1String("RegExp("))) continue;
        const QString prefix = QStringList(parts.mid(0, n)).join(QLatin1Char('.'));
        parts = QStringList{QStringLiteral("qsa_replace(%1, %2)").arg(prefix, value)} + parts.mid(n + 1);
        // The parts up to the call have merged into one, so the search starts over, at index 1
        // after the increment. For s.replace(A).replace(B) with two expressions the second round
        // finds the next replace right behind the merged part and wraps it:
        // qsa_replace(qsa_replace(s, A), B).
        n = 0;
    }

    static const char* const rewrites[] = {"length", "text",  "join",  "push",  "date",   "toString()", "isEmpty()",
                                           "left",   "right", "mid",   "charAt", "charCodeAt", "arg", "substring"};
    // One pass over the parts for each listed name, in the order of the list. A match merges all
    // the parts before it and itself into one text, so name.length becomes qsa_length(name) and
    // whatever followed stays behind it.
    for (const char* rw : rewrites) {
        const QString name = QLatin1String(rw);
        // The loop reads from a copy because parts is rebuilt at each match.
        const QStringList snapshot = parts;
        for (int n = 0; n < snapshot.size(); ++n) {
            const QString part = snapshot[n];
            if (!partMatches(part, name)) continue;
            const QString prefix = QStringList(parts.mid(0, n)).join(QLatin1Char('.'));
            const QString value = callValue(part);
            const QStringList rest = parts.mid(n + 1);
            // In the right case below, max keeps the start from going negative. right(3) on five
            // characters starts at 2; on two characters the plain difference would be -1 and give
            // the last character alone, whereas 0 gives the whole text.
            QString merged;
            if (name == QLatin1String("toString()"))
                merged = QStringLiteral("parseString(%1)").arg(prefix);
            else if (name == QLatin1String("isEmpty()"))
                merged = QStringLiteral("qsa_isEmpty(%1)").arg(prefix);
            else if (name == QLatin1String("left"))
                merged = QStringLiteral("%1[0:%2]").arg(prefix, value);
            else if (name == QLatin1String("right"))
                merged = QStringLiteral("%1[max(0, len(%1) - (%2)):]").arg(prefix, value);
            else if (name == QLatin1String("substring")) {
                // substring(start) runs to the end of the text
                const QStringList args = splitArguments(value);
                merged = QStringLiteral("%1[ %2%3]").arg(prefix, args.join(QLatin1Char(':')),
                                                        args.size() == 1 ? QStringLiteral(":") : QString());
            } else if (name == QLatin1String("length"))
                merged = QStringLiteral("qsa_length(%1)").arg(prefix);
            else if (name == QLatin1String("charAt"))
                merged = QStringLiteral("%1[%2]").arg(prefix, value);
            else if (name == QLatin1String("charCodeAt"))
                merged = QStringLiteral("ord(%1[%2])").arg(prefix, value);
            else if (name == QLatin1String("join"))
                merged = QStringLiteral("%1.join(%2)").arg(value, prefix);
            else if (name == QLatin1String("push"))
                merged = QStringLiteral("%1.append(%2)").arg(prefix, value);
            else if (name == QLatin1String("mid")) {
                // The call itself stays and only the text before it is wrapped: s.mid(2, 3)
                // becomes QString(s).mid(2, 3). As the parts are already set, continue skips the
                // common assignment at the end of the loop.
                parts = QStringList{QStringLiteral("QString(%1)").arg(prefix), part} + rest;
                continue;
            } else if (name == QLatin1String("arg")) {
                // QString's numbered substitution, one call per .arg of the chain
                QString text = QStringLiteral("qsa_arg(%1, %2)").arg(prefix, value);
                // Takes the directly following arg calls along, each around the one before:
                // T.arg(a).arg(b) becomes qsa_arg(qsa_arg(T, a), b), so the substitutions keep
                // their order. Parts after the last arg stay as they are.
                int k = 0;
                for (; k < rest.size() && partMatches(rest[k], name); ++k)
                    text = QStringLiteral("qsa_arg(%1, %2)").arg(text, callValue(rest[k]));
                parts = QStringList{text} + rest.mid(k);
                break;
            } else {  // text, date
                // The text does not change, it is only joined. With nothing before the part, the
                // dot has to be left out.
                merged = prefix.isEmpty() ? part : prefix + QLatin1Char('.') + part;
            }
            parts = QStringList{merged} + rest;
        }
    }
    expr(out, parts.join(QLatin1Char('.')));
}

void ModuleGenerator::genArrayMember(GenElement* e, const GenOptions&, const GenSink& out) {
    QStringList texts;
    int pos = 0;
    for (GenElement* c : e->children) texts << argText(c, e, pos++, out);
    while (texts.size() < 2) texts << QStringLiteral("unknownarg");
    // A missing object or index has been filled with unknownarg, so both texts exist.
    expr(out, QStringLiteral("%1[%2]").arg(texts[0], texts[1]));
}

void ModuleGenerator::genValue(GenElement* e, const GenOptions& o, const GenSink& out) {
    // The parentheses are sent as texts of their own; the caller joins them with the rest.
    if (o.isolate) expr(out, QStringLiteral("("));
    GenOptions co;
    co.isolate = o.isolate;
    for (GenElement* c : e->children) {
        bool nullText = false;
        const QStringList frags = fragments(c, e, co, out, &nullText);
        // Fails for the same reason as in genVariable: a null text would disappear when the texts
        // are joined.
        if (nullText) throw GenError(QStringLiteral("Expression without text: %1").arg(c->toXml()));
        for (const QString& f : frags) expr(out, f);
    }
    if (o.isolate) expr(out, QStringLiteral(")"));
}

void ModuleGenerator::genExpression(GenElement* e, const GenOptions& o, const GenSink& out) {
    // chain regroups the flat run of operands and operators by the script's precedence into a
    // single text and records its kind. If operands and operators do not alternate, it gives the
    // texts as they come.
    const QStringList frags = chain(e, e->children, out);
    if (o.isolate) expr(out, QStringLiteral("("));
    for (const QString& f : frags) expr(out, f);
    if (o.isolate) expr(out, QStringLiteral(")"));
}

void ModuleGenerator::genParentheses(GenElement* e, const GenOptions&, const GenSink& out) {
    QStringList frags;
    if (e->children.size() == 1) {
        GenOptions vo;
        // The parentheses are written here, so a single child must not add its own pair. Several
        // children are an operand and operator run and go through chain as in genExpression.
        vo.isolate = false;
        frags = fragments(e->children.front(), e, vo, out);
    } else {
        frags = chain(e, e->children, out);
    }
    expr(out, QStringLiteral("("));
    for (const QString& f : frags) expr(out, f);
    expr(out, QStringLiteral(")"));
}

void ModuleGenerator::genDelete(GenElement* e, const GenOptions&, const GenSink& out) {
    GenElement* target = e->children.size() == 1 ? e->children.front() : nullptr;
    // Only a delete that is a statement by itself can become a helper call on a line of its own.
    if (target && e->parent && e->parent->tag == QLatin1String("Source")) {
        // delete o.key, delete a[i]: the property or item goes, as in the script language
        target->parent = e;
        if (target->tag == QLatin1String("ArrayMember") && target->children.size() == 2) {
            const QString obj = argText(target->children[0], target, 0, out);
            const QString key = argText(target->children[1], target, 1, out);
            line(out, QStringLiteral("qsa_delete(%1, %2)").arg(obj, key));
            return;
        }
        const QString text = argText(target, e, 0, out);
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        // The text is split at its last dot: o.key gives qsa_delete(o, "key"). The check of the
        // tail rejects texts whose last dot lies inside a call, such as qsa_length(o.x), where the
        // tail would be "x)".
        if (target->tag == QLatin1String("Member") && dot > 0 && isPlainName(text.mid(dot + 1))) {
            line(out, QStringLiteral("qsa_delete(%1, \"%2\")").arg(text.left(dot), text.mid(dot + 1)));
            return;
        }
        expr(out, QStringLiteral("del"));
        expr(out, text);
        return;
    }
    expr(out, QStringLiteral("del"));
    for (GenElement* c : e->children)
        for (const QString& f : fragments(c, e, GenOptions{}, out)) expr(out, f);
}

void ModuleGenerator::genOpTernary(GenElement* e, const GenOptions& o, const GenSink& out) {
    // a ? b : c ? d : e arrives as (a ? b : c) ? d : e; the script language reads
    // it from the right. A parenthesised condition is a Parentheses element.
    GenElement* cond = e->children.empty() ? nullptr : e->children.front();
    if (cond && cond->tag == QLatin1String("OpTernary") && cond->children.size() == 3 && e->children.size() == 3) {
        GenElement* rest = doc_.create(QStringLiteral("OpTernary"));
        // The children (a, b, c), d, e are regrouped so that c, d and e form the inner choice and
        // a and b lead the outer one: a ? b : (c ? d : e). The old elements are reused and only
        // the two new ones come from the document's pool.
        rest->children = {cond->children[2], e->children[1], e->children[2]};
        GenElement* top = doc_.create(QStringLiteral("OpTernary"));
        top->children = {cond->children[0], cond->children[1], rest};
        top->parent = e->parent;
        rest->parent = top;
        // Called directly, so the rebuilt element counts as the same one for depth and trace. The
        // call repeats the check, which unrolls longer runs one level at a time.
        genOpTernary(top, o, out);
        return;
    }
    QStringList texts;
    int pos = 0;
    for (GenElement* c : e->children) texts << argText(c, e, pos++, out, true);
    while (texts.size() < 3) texts << QStringLiteral("unknownarg");
    // Python puts the condition in the middle: the second child comes first, then the first as the
    // condition, then the third.
    for (const QString& f : {QStringLiteral("("), texts[1], QStringLiteral("if"), texts[0], QStringLiteral("else"),
                             texts[2], QStringLiteral(")")})
        expr(out, f);
}

void ModuleGenerator::genDictObject(GenElement* e, const GenOptions&, const GenSink& out) {
    expr(out, QStringLiteral("{"));
    for (GenElement* c : e->children) {
        for (const QString& f : fragments(c, e, GenOptions{}, out)) expr(out, f);
        // The comma also follows the last element, which Python allows in a dictionary.
        expr(out, QStringLiteral(","));
    }
    expr(out, QStringLiteral("}"));
}

void ModuleGenerator::genDictElem(GenElement* e, const GenOptions&, const GenSink& out) {
    if (e->children.empty()) return;
    GenElement* key = e->children.front();
    if (key->tag == QLatin1String("Identifier")) {
        // a bare name as key is the name's text, as in the script language
        key->parent = e;
        // The name is used untranslated and without a with-block lookup, since it is a text here:
        // a key from stays u"from" and does not become from_.
        expr(out, QStringLiteral("u\"%1\"").arg(key->attr(QStringLiteral("name"))));
    } else {
        for (const QString& f : fragments(key, e, GenOptions{}, out)) expr(out, f);
    }
    expr(out, QStringLiteral(":"));
    for (size_t i = 1; i < e->children.size(); ++i)
        for (const QString& f : fragments(e->children[i], e, GenOptions{}, out)) expr(out, f);
}

void ModuleGenerator::genOpUnary(GenElement* e, const GenOptions& o, const GenSink& out) {
    // Checks whether the operand is really a longer run: !a && b may arrive as !(a && b).
    // flattenUnary then returns more than one element, and chain, which flattens e once more,
    // writes the regrouped text.
    std::vector<GenElement*> flat;
    flattenUnary(flat, e);
    if (flat.size() > 1) {
        if (o.isolate) expr(out, QStringLiteral("("));
        for (const QString& f : chain(e, {e}, out)) expr(out, f);
        if (o.isolate) expr(out, QStringLiteral(")"));
        return;
    }
    // With a single element left, this may be a rebuilt copy of e whose operand was taken out of
    // its base_expression wrapper.
    e = flat.front();
    const QString type = e->attr(QStringLiteral("type"));
    expr(out, type == QLatin1String("LNOT")    ? QStringLiteral("not")
              : type == QLatin1String("MINUS") ? QStringLiteral("-")
              : type == QLatin1String("PLUS")  ? QStringLiteral("+")
                                               : type);
    for (GenElement* c : e->children) {
        QStringList frags = fragments(c, e, GenOptions{}, out);
        // - not a is no Python: the inner operator's result is the operand
        if (type != QLatin1String("LNOT") && c->tag == QLatin1String("OpUnary") &&
            c->attr(QStringLiteral("type")) == QLatin1String("LNOT")) {
            frags.prepend(QStringLiteral("("));
            frags.append(QStringLiteral(")"));
        }
        for (const QString& f : frags) expr(out, f);
    }
}

void ModuleGenerator::genNew(GenElement* e, const GenOptions&, const GenSink& out) {
    for (GenElement* c : e->children) {
        QStringList frags = fragments(c, e, GenOptions{}, out);
        // A bare class name has to be called to make an object, so new Array becomes Array(). A
        // function call as the child already has its parentheses.
        if (c->tag == QLatin1String("Identifier") && !frags.isEmpty()) frags.last() += QStringLiteral("()");
        for (const QString& f : frags) expr(out, f);
    }
}

void ModuleGenerator::genConstant(GenElement* e, const GenOptions&, const GenSink& out) {
    const QString type = e->attr(QStringLiteral("type"));
    const QString value = e->attr(QStringLiteral("value"));
    traceLine(depth_, "Constant",
              QStringLiteral("ctype: %1 -> %2").arg(pyrepr(type.isNull() ? QVariant() : QVariant(type)),
                                                     pyrepr(value.isNull() ? QVariant() : QVariant(value))));
    if (type == QLatin1String("String")) {
        const QString delim = e->attr(QStringLiteral("delim"), QStringLiteral("\""));
        // The value is copied as it stands between its own delimiters, so escapes in the script's
        // literal reach Python unchanged.
        expr(out, QStringLiteral("u") + delim + value + delim);
    } else if (type == QLatin1String("Number")) {
        QString v = value;
        // number suffixes (10L, 10u, 1.5f) mean nothing to the target language
        while (!v.isEmpty() && QStringLiteral("uUlLfF").contains(v.back())) v.chop(1);
        // Python rejects a decimal integer with leading zeros: 007 becomes 7. 0.5 becomes .5,
        // which is valid, and a number of zeros alone becomes empty and is written as 0 below.
        int k = 0;
        while (k < v.size() && v[k] == QLatin1Char('0')) ++k;
        v = v.mid(k);
        expr(out, v.isEmpty() ? QStringLiteral("0") : v);
    } else if (!type.isEmpty()) {
        expr(out, value);
    } else if (e->firstChild(QStringLiteral("list_constant"))) {
        expr(out, QStringLiteral("[]"));
    } else if (GenElement* items = e->firstChild(QStringLiteral("CallArguments"))) {
        items->parent = e;
        QStringList texts;
        int pos = 0;
        for (GenElement* c : items->children) texts << argText(c, items, pos++, out);
        expr(out, QStringLiteral("Array([%1])").arg(texts.join(QStringLiteral(", "))));
    } else {
        expr(out, regexValue(e));
    }
}

namespace {

// The text of a value token recorded as NAME:'text' (a quoted literal).
QString tokenText(const QString& recorded) {
    const int colon = recorded.indexOf(QLatin1Char(':'));
    if (colon < 0) return QString();
    const QString lit = recorded.mid(colon + 1);
    if (lit.size() < 2) return QString();
    // The first character after the colon is the quote, and the text ends at its next unescaped
    // occurrence: ID:'gi' gives gi. Without a closing quote the result is null.
    const QChar q = lit[0];
    QString out;
    for (int i = 1; i < lit.size(); ++i) {
        QChar c = lit[i];
        if (c == q) return out;
        if (c != QLatin1Char('\\') || i + 1 >= lit.size()) {
            out += c;
            continue;
        }
        // Moves on to the escaped character, so an escaped quote is added by the default branch
        // and does not end the text.
        const QChar n = lit[++i];
        switch (n.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'x':
            // Two hexadecimal digits follow an x and four a u, so \x41 gives A; i skips the digits
            // that were read.
            out += QChar(lit.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
            break;
        case 'u':
            out += QChar(lit.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
            break;
        default: out += n;
        }
    }
    return QString();
}

}  // namespace

// A regular-expression literal as a RegExp of the script namespace, rebuilt from
// its tokens; what the tokens cannot tell fails the file.
QString ModuleGenerator::regexValue(GenElement* e) {
    static const QHash<QString, QString> texts = {
        {"LPAREN", "("},  {"RPAREN", ")"}, {"COMMA", ","},     {"XOR", "^"},          {"LBRACKET", "["},
        {"RBRACKET", "]"}, {"PLUS", "+"},  {"MINUS", "-"},     {"LBRACE", "{"},       {"RBRACE", "}"},
        {"DOLLAR", "$"},  {"SQOUTE", "'"}, {"DQOUTE", "\""},  {"PERIOD", "."},       {"BACKSLASH", "\\"},
        {"CONDITIONAL1", "?"}, {"EQUALS", "="}, {"OR", "|"},   {"SEMI", ";"}};
    // Builds the error and leaves the throw to the caller, so that each place of failure shows the
    // whole literal.
    auto fail = [&](const QString& why) {
        return GenError(QStringLiteral("A regular-expression literal cannot be converted (%1): %2").arg(why, e->toXml()));
    };
    GenElement* regex = e->firstChild(QStringLiteral("regex"));
    // a literal without flags whose body is one text arrives as that text alone
    if (!regex && e->children.size() == 1 && e->children.front()->tag == QLatin1String("regexchar")) regex = e;
    if (!regex) throw fail(QStringLiteral("its delimiters are unknown"));
    QString body, flags;
    std::function<void(GenElement*)> chars = [&](GenElement* c) {
        if (c->tag == QLatin1String("regexbody")) {
            for (GenElement* k : c->children) chars(k);
            return;
        }
        // Each token element is expected to be a leaf with one attribute that holds the token. Any
        // other form could lose a character of the pattern without notice, so it fails.
        if (c->tag != QLatin1String("regexchar") || !c->children.empty() || c->attributes.size() != 1)
            throw fail(QStringLiteral("unexpected element"));
        const QString token = c->attributes.front().second;
        const QString name = token.section(QLatin1Char(':'), 0, 0);
        // A punctuation token is recorded by its name alone and looked up in the table. Names,
        // numbers and strings carry their text after a colon, which tokenText decodes.
        if (texts.contains(name) && !token.contains(QLatin1Char(':')))
            body += texts.value(name);
        else if (name == QLatin1String("ID") || name == QLatin1String("ICONST") || name == QLatin1String("SCONST"))
            body += tokenText(token);
        else
            throw fail(QStringLiteral("token %1").arg(name));
    };
    for (GenElement* c : regex->children) {
        if (c->tag == QLatin1String("regexflags"))
            flags = tokenText(c->attr(QStringLiteral("arg00")));
        else
            chars(c);
    }
    if (regex->attr(QStringLiteral("arg02")) == QLatin1String("COMMENTCLOSE")) body += QLatin1Char('*');
    // the script language's flags: g, i and m, each once
    for (int i = 0; i < flags.size(); ++i)
        if (!QStringLiteral("gim").contains(flags[i]) || flags.indexOf(flags[i], i + 1) >= 0)
            throw fail(QStringLiteral("flags ") + flags);
    if (body.isEmpty()) throw fail(QStringLiteral("empty"));
    // The body goes into a quoted Python text: \d is written \\d and read back as \d. Backslashes
    // come first; in the other order, the ones added for the quotes would be doubled too.
    body.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // /x/g is the namespace's plain RegExp (every match); any other flags are handed on
    if (flags == QLatin1String("g")) return QStringLiteral("RegExp(u\"%1\")").arg(body);
    return QStringLiteral("RegExp(u\"%1\", u\"%2\")").arg(body, flags);
}

void ModuleGenerator::genIdentifier(GenElement* e, const GenOptions&, const GenSink& out) {
    // A missing name attribute stays null through both calls, and a caller that asked for it then
    // fails the conversion.
    expr(out, withQualified(e, idTranslate(e->attr(QStringLiteral("name")))));
}

namespace {
QString mapped(const QHash<QString, QString>& table, const QString& type, const char* other) {
    auto it = table.constFind(type);
    // An operator that is not in the table is written as a prefix and its type, such as Math.FOO,
    // which keeps it visible in the output.
    return it != table.constEnd() ? *it : QLatin1String(other) + type;
}
}  // namespace

void ModuleGenerator::genOpUpdate(GenElement* e, const GenOptions&, const GenSink& out) {
    static const QHash<QString, QString> ops = {{"EQUALS", "="},     {"PLUSEQUAL", "+="}, {"MINUSEQUAL", "-="},
                                                {"TIMESEQUAL", "*="}, {"DIVEQUAL", "/="}, {"MODEQUAL", "%="}};
    expr(out, mapped(ops, e->attr(QStringLiteral("type")), "OpUpdate."));
}

void ModuleGenerator::genCompare(GenElement* e, const GenOptions&, const GenSink& out) {
    // chain writes operators from their type attribute and uses these texts only when the children
    // do not form a proper operand and operator run. That is why EQQ is a plain == here, while a
    // regrouped chain may write "is".
    static const QHash<QString, QString> ops = {{"GT", ">"},   {"LT", "<"},   {"LE", "<="}, {"GE", ">="},
                                                {"EQ", "=="},  {"NE", "!="},  {"EQQ", "=="}, {"NEQ", "!="},
                                                {"IN", "in"},  {"LOR", "or"}, {"LAND", "and"}};
    expr(out, mapped(ops, e->attr(QStringLiteral("type")), "Compare."));
}

void ModuleGenerator::genOpMath(GenElement* e, const GenOptions&, const GenSink& out) {
    // As with the comparisons, these texts matter when chain leaves a run ungrouped; otherwise it
    // picks the operator or a qsa_ helper itself.
    static const QHash<QString, QString> ops = {{"PLUS", "+"}, {"MINUS", "-"},  {"TIMES", "*"},  {"DIVIDE", "/"},
                                                {"MOD", "%"},  {"XOR", "^"},    {"OR", "|"},     {"LSHIFT", "<<"},
                                                {"RSHIFT", ">>"}, {"AND", "&"}};
    expr(out, mapped(ops, e->attr(QStringLiteral("type")), "Math."));
}

void ModuleGenerator::genUnknown(GenElement* e, const GenOptions&, const GenSink& out) {
    if (e->tag == QLatin1String("typeof_operator"))
        throw GenError(QStringLiteral("typeof cannot be converted: %1").arg(e->toXml()));
    // No Expr item is made, so the caller sees an empty list and puts in its own placeholder,
    // while the element's XML shows up in the debug items.
    debug(out, QStringLiteral("* not-known-seq * ") + e->toXml());
}

}  // namespace corvane::qs
