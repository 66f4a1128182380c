// Operator chains: the flat operand/operator lists of the element tree regrouped by the
// script language's precedence and written with the parentheses Python needs.
#include "qs/generator.h"

#include <QHash>
#include <functional>
#include <utility>

namespace corvane::qs {

namespace {

bool isSingleton(const QString& text) {
    return text == QLatin1String("None") || text == QLatin1String("True") || text == QLatin1String("False");
}

bool isOperator(const GenElement* el) {
    return el->tag == QLatin1String("OpMath") || el->tag == QLatin1String("Compare");
}

// Binding strength in the script language (higher binds tighter); 0: not a binary operator.
int scriptPrecedence(const QString& type) {
    static const QHash<QString, int> prec = {
        {"TIMES", 13}, {"DIVIDE", 13}, {"MOD", 13}, {"PLUS", 12}, {"MINUS", 12}, {"LSHIFT", 11}, {"RSHIFT", 11},
        {"LT", 10},    {"GT", 10},     {"LE", 10},  {"GE", 10},   {"IN", 10},    {"EQ", 9},      {"NE", 9},
        {"EQQ", 9},    {"NEQ", 9},     {"AND", 8},  {"XOR", 7},   {"OR", 6},     {"LAND", 5},    {"LOR", 4}};
    return prec.value(type, 0);
}

// Binding strength of the Python text an operator becomes.
enum PyPrec { PyOr = 1, PyAnd, PyNot, PyCompare, PyBitOr, PyBitXor, PyBitAnd, PyShift, PyAdd, PyMul, PyUnary, PyAtom };

int pythonPrecedence(const QString& type) {
    switch (scriptPrecedence(type)) {
    case 13: return PyMul;
    case 12: return PyAdd;
    case 11: return PyShift;
    case 10:
    case 9: return PyCompare;
    case 8: return PyBitAnd;
    case 7: return PyBitXor;
    case 6: return PyBitOr;
    case 5: return PyAnd;
    default: return PyOr;
    }
}

struct Emitted {
    QString text;
    ValueKind kind = ValueKind::Unknown;
    int py = PyAtom;
    bool constant = false;  // a text or number literal
    bool concat = false;    // an open ustr( ... ) concatenation
    bool int32 = false;     // a 32-bit integer by construction (a small literal, a bitwise result)
};

QString paren(const QString& t) { return QStringLiteral("( ") + t + QStringLiteral(" )"); }

// The operand text as a child of an operator of Python precedence py.
QString operand(const Emitted& c, int py, bool right) {
    const bool wrap = c.py < py || (c.py == py && (right || py == PyCompare));
    return wrap ? paren(c.text) : c.text;
}

bool isNumericType(ValueKind k) { return k == ValueKind::Number || k == ValueKind::Bool; }

// A decimal integer literal well inside 32 bits (Python's integer operators give the same).
bool isSmallInteger(const Emitted& e) {
    if (!e.constant || e.kind != ValueKind::Number) return false;
    const QString digits = e.text.startsWith(QLatin1Char('-')) ? e.text.mid(1) : e.text;
    if (digits.isEmpty() || digits.size() > 9) return false;
    for (QChar c : digits)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

ValueKind ModuleGenerator::kindOf(const GenElement* el) const {
    const QString type = el->attr(QStringLiteral("type"));
    if (el->tag == QLatin1String("Constant")) {
        if (type == QLatin1String("Number")) return ValueKind::Number;
        if (type == QLatin1String("String")) return ValueKind::String;
        return ValueKind::Unknown;
    }
    if (el->tag == QLatin1String("Identifier")) {
        const QString n = el->attr(QStringLiteral("name"));
        return n == QLatin1String("true") || n == QLatin1String("false") ? ValueKind::Bool : ValueKind::Unknown;
    }
    if (el->tag == QLatin1String("InlineUpdate")) return ValueKind::Number;
    if (el->tag == QLatin1String("OpUnary"))
        return type == QLatin1String("LNOT") ? ValueKind::Bool : ValueKind::Number;
    if ((el->tag == QLatin1String("Value") || el->tag == QLatin1String("Parentheses")) && el->children.size() == 1)
        return kindOf(el->children.front());
    return exprKinds_.value(el, ValueKind::Unknown);
}

namespace {

bool isLiteral(const GenElement* el) {
    if (el->tag == QLatin1String("Value") && el->children.size() == 1) return isLiteral(el->children.front());
    if (el->tag == QLatin1String("OpUnary") && el->children.size() == 1 &&
        el->attr(QStringLiteral("type")) == QLatin1String("MINUS"))
        return isLiteral(el->children.front()) &&
               el->children.front()->attr(QStringLiteral("type")) == QLatin1String("Number");
    if (el->tag != QLatin1String("Constant")) return false;
    const QString t = el->attr(QStringLiteral("type"));
    return t == QLatin1String("Number") || t == QLatin1String("String");
}

GenElement* unaryOperand(GenElement* u) {
    return u->tag == QLatin1String("OpUnary") && u->children.size() == 1 ? u->children.front() : nullptr;
}

}  // namespace

// A unary operator binds tighter than every binary one: operators whose operand arrives
// as a chain (!-a * b arrives as !(-(a * b))) apply to the chain's first operand only,
// and the rest of the chain continues around them.
void ModuleGenerator::flattenUnary(std::vector<GenElement*>& into, GenElement* el) {
    std::vector<GenElement*> ops;
    GenElement* inner = el;
    while (GenElement* c = unaryOperand(inner)) {
        ops.push_back(inner);
        inner = c;
    }
    if (ops.empty() || inner->tag != QLatin1String("base_expression")) {
        into.push_back(el);
        return;
    }
    std::vector<GenElement*> flat;
    for (GenElement* c : inner->children) flattenUnary(flat, c);
    if (flat.empty()) {
        into.push_back(el);
        return;
    }
    GenElement* operandEl = flat.front();
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        GenElement* u = doc_.create((*it)->tag);
        u->attributes = (*it)->attributes;
        u->parent = (*it)->parent;
        u->children.push_back(operandEl);
        operandEl = u;
    }
    into.push_back(operandEl);
    into.insert(into.end(), flat.begin() + 1, flat.end());
}

namespace {

// One binary operation of the script language as Python text.
Emitted emitBinary(const QString& type, Emitted l, const Emitted& r) {
    Emitted res;
    const int py = pythonPrecedence(type);
    res.py = py;
    auto plain = [&](const QString& op) {
        return operand(l, py, false) + QLatin1Char(' ') + op + QLatin1Char(' ') + operand(r, py, true);
    };
    auto call = [](const QString& fn, const Emitted& a, const Emitted& b) {
        return QStringLiteral("%1(%2, %3)").arg(fn, a.text, b.text);
    };
    if (type == QLatin1String("PLUS")) {
        if (l.concat) {
            // a concatenation already running takes the next operand in (in place: long chains stay linear)
            res = std::move(l);
            res.text.chop(1);
            res.text += QStringLiteral(", ") + r.text + QStringLiteral(" )");
        } else if (l.kind == ValueKind::String || r.kind == ValueKind::String) {
            res.text = QStringLiteral("ustr( %1 , %2 )").arg(l.text, r.text);
            res.kind = ValueKind::String;
            res.py = PyAtom;
            res.concat = true;
        } else if (isNumericType(l.kind) && isNumericType(r.kind)) {
            res.text = plain(QStringLiteral("+"));
            res.kind = ValueKind::Number;
        } else {
            res.text = call(QStringLiteral("qsa_plus"), l, r);
            res.py = PyAtom;
        }
        return res;
    }
    static const QHash<QString, QString> arithmetic = {{"MINUS", "-"}, {"TIMES", "*"}, {"DIVIDE", "/"}};
    // The bitwise operators work on 32-bit integers: other operands go through ToInt32.
    static const QHash<QString, QPair<QString, QString>> bitwise = {
        {"AND", {"&", "qsa_bitand"}},      {"OR", {"|", "qsa_bitor"}},      {"XOR", {"^", "qsa_bitxor"}},
        {"LSHIFT", {"<<", "qsa_lshift"}}, {"RSHIFT", {">>", "qsa_rshift"}}};
    const auto bit = bitwise.constFind(type);
    if (bit != bitwise.constEnd()) {
        res.kind = ValueKind::Number;
        res.int32 = true;
        if ((l.int32 || isSmallInteger(l)) && (r.int32 || isSmallInteger(r)) && !type.endsWith(QLatin1String("SHIFT"))) {
            res.text = plain(bit->first);
        } else {
            res.text = call(bit->second, l, r);
            res.py = PyAtom;
        }
        return res;
    }
    if (type == QLatin1String("MOD")) {
        res.kind = ValueKind::Number;
        // Python's % takes the divisor's sign; the script language keeps the dividend's
        const bool nonNegative = l.constant && r.constant && l.kind == ValueKind::Number &&
                                 r.kind == ValueKind::Number && !l.text.startsWith(QLatin1Char('-')) &&
                                 !r.text.startsWith(QLatin1Char('-'));
        if (nonNegative) {
            res.text = plain(QStringLiteral("%"));
        } else {
            res.text = call(QStringLiteral("qsa_mod"), l, r);
            res.py = PyAtom;
        }
        return res;
    }
    if (arithmetic.contains(type)) {
        res.text = plain(arithmetic.value(type));
        res.kind = ValueKind::Number;
        return res;
    }
    if (type == QLatin1String("LAND") || type == QLatin1String("LOR")) {
        res.text = plain(type == QLatin1String("LAND") ? QStringLiteral("and") : QStringLiteral("or"));
        res.kind = l.kind == r.kind ? l.kind : ValueKind::Unknown;
        return res;
    }
    res.kind = ValueKind::Bool;
    if (type == QLatin1String("EQQ") || type == QLatin1String("NEQ")) {
        // identity only against the singletons; otherwise plain equality
        const bool identity = isSingleton(l.text) || isSingleton(r.text);
        const bool eq = type == QLatin1String("EQQ");
        res.text = plain(identity ? (eq ? "is" : "is not") : (eq ? "==" : "!="));
        return res;
    }
    if (type == QLatin1String("IN")) {
        res.text = plain(QStringLiteral("in"));
        return res;
    }
    static const QHash<QString, QPair<QString, QString>> compare = {
        {"EQ", {"==", "qsa_eq"}}, {"NE", {"!=", "qsa_ne"}}, {"LT", {"<", "qsa_lt"}},
        {"LE", {"<=", "qsa_le"}}, {"GT", {">", "qsa_gt"}},  {"GE", {">=", "qsa_ge"}}};
    const auto c = compare.value(type);
    // A literal against an operand of another or unknown type compares as the script
    // language does (a text and a number as numbers); two literals or two unknowns stay.
    const Emitted* lit = l.constant ? &l : r.constant ? &r : nullptr;
    const Emitted* other = lit == &l ? &r : &l;
    const bool helper = lit && !other->constant && other->kind != lit->kind && !isSingleton(other->text);
    if (helper) {
        res.text = call(c.second, l, r);
        res.py = PyAtom;
    } else {
        res.text = plain(c.first);
    }
    return res;
}

}  // namespace

QStringList ModuleGenerator::chain(GenElement* e, const std::vector<GenElement*>& elems, const GenSink& out) {
    std::vector<GenElement*> flat;
    for (GenElement* c : elems) flattenUnary(flat, c);
    struct Operand {
        GenElement* el;
        Emitted value;
    };
    std::vector<Operand> parts;
    bool alternates = !flat.empty();
    for (size_t i = 0; i < flat.size(); ++i) {
        GenElement* c = flat[i];
        const bool op = isOperator(c);
        if (op != (i % 2 == 1) || (op && !scriptPrecedence(c->attr(QStringLiteral("type"))))) alternates = false;
        Emitted v;
        v.text = fragments(c, e, GenOptions{}, out).join(QLatin1Char(' '));
        if (!op) {
            v.kind = kindOf(c);
            v.constant = isLiteral(c);
            if (c->tag == QLatin1String("OpUnary"))
                v.py = c->attr(QStringLiteral("type")) == QLatin1String("LNOT") ? PyNot : PyUnary;
        }
        parts.push_back(Operand{c, v});
    }
    if (!alternates || flat.size() % 2 == 0) {
        // not an operand/operator sequence: the texts as they come
        QStringList texts;
        for (const Operand& p : parts) texts << p.value.text;
        return texts;
    }

    // Precedence climbing over operand indexes 0, 2, 4, ... and operators 1, 3, 5, ...
    size_t pos = 0;
    std::function<Emitted(int)> parse;
    parse = [&](int minPrec) -> Emitted {
        Emitted left = parts[pos].value;
        pos += 1;
        while (pos < parts.size()) {
            const QString type = parts[pos].el->attr(QStringLiteral("type"));
            const int prec = scriptPrecedence(type);
            if (prec < minPrec) break;
            pos += 1;
            Emitted right = parse(prec + 1);
            left = emitBinary(type, std::move(left), right);
        }
        return left;
    };
    Emitted all = parse(0);
    exprKinds_.insert(e, all.kind);
    return QStringList{all.text};
}

}  // namespace corvane::qs
