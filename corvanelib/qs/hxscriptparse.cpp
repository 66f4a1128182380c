/*
 * Runs a table-driven shift-reduce parse over QS text, then condenses its reduction records into a
 * simplified tree. parse() builds a Parser that keeps a state stack and a symbol stack in step; a
 * shift appends a token, and a reduction that yields a value appends a record whose entries point
 * at tokens or earlier records by index. calctree() walks those records from the root, renames
 * symbols according to the mode and splices children into their parents. The simplified tree keeps
 * shared ownership of the ParseTree, because its items still refer to tokens stored there.
 */
#include "qs/hxscriptparse.h"

#include "qs/qsgrammar.h"
#include "qs/qsparsetables.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::qs {

namespace {

// One entry of the symbol stack, paired with the state at the same index. A shift sets token, a
// reduction with a value sets record, and a nonterminal that derived nothing leaves both at -1 and
// valued false.
struct StackSym {
    int symbol = 0;
    int token = -1;
    int record = -1;
    int lexpos = 0;
    // Equals lexpos for a token; a reduction copies it from its last symbol.
    int endlexpos = 0;
    int line = 1;
    bool valued = false;
};

// Good for one run, since run() moves the result out. The scanner's callback captures this, so the
// object has to stay where it was built.
class Parser {
public:
    explicit Parser(const QString& data)
        : g_(Grammar::instance()), t_(ParseTables::instance()), tree_(std::make_shared<ParseTree>()),
          scanner_(data, [this](const QString& m) { result_.messages.append(m); })
    {
        tree_->text = data;
        // One slot more than there are characters, so that an empty reduction at the very end of
        // the text still has a slot. 0 means no line recorded yet.
        firstLine_.assign(size_t(data.size()) + 1, 0);
    }

    ParseResult run();

private:
    void reduce(int rule);
    void syntaxError(const Token& tok);
    void endOfInput();
    void printContext(const Token& tok);
    QString tokenForm(const Token& tok) const;

    const Grammar& g_;
    const ParseTables& t_;
    std::shared_ptr<ParseTree> tree_;
    Scanner scanner_;
    ParseResult result_;
    std::vector<int> states_;
    std::vector<StackSym> syms_;
    std::vector<int> firstLine_;  // scanner line at the first reduction starting at an offset

    // Diagnostics of the last reduction.
    int lastStart_ = -1, lastEnd_ = -1, lastLine_ = 0, lastSymbol_ = -1;
};

ParseResult Parser::run()
{
    states_.reserve(256);
    syms_.reserve(256);
    tree_->tokens.reserve(size_t(tree_->text.size() / 4) + 16);
    // State 0 and a blank symbol form the bottom of both stacks. They keep the sizes equal, so
    // reduce() can drop the same number from each and still find a state below.
    states_.push_back(0);
    syms_.push_back(StackSym{});
    Token la;
    bool haveLa = false;
    int state = 0;
    for (;;) {
        // A state with a defaulted reduction acts without asking for a token. Otherwise a token is
        // read once and kept through the following reductions until it is shifted or dropped.
        int act = t_.defaultedReduce(state);
        if (!act) {
            if (!haveLa) {
                la = scanner_.next();
                haveLa = true;
            }
            act = t_.action(state, la.type);
        }
        // Accept is a number too, so it must be tested before the sign tests below would take it
        // for a shift or a reduction.
        if (act == ParseTables::Accept) {
            const StackSym& top = syms_.back();
            // An input whose start symbol derived nothing has no record: the result then has a
            // null tree and ok() is false even with no errors counted.
            if (top.record >= 0) {
                tree_->root = top.record;
                result_.tree = tree_;
            }
            break;
        }
        // A positive action is the state to shift to, a negative one the rule to reduce (-12
        // reduces rule 12), and 0 an error.
        if (act > 0) {
            StackSym s;
            s.symbol = la.type;
            s.token = int(tree_->tokens.size());
            tree_->tokens.push_back(la);
            s.lexpos = s.endlexpos = la.pos;
            s.line = la.line;
            s.valued = true;
            syms_.push_back(s);
            states_.push_back(act);
            state = act;
            haveLa = false;
            continue;
        }
        if (act < 0) {
            reduce(-act);
            state = states_.back();
            continue;
        }
        // Syntax error: the offending token is dropped and parsing goes on in the same state.
        if (la.type == TokEnd) {
            // Action 0 can only come from the table lookup, so la holds the token in question. The
            // end token cannot be skipped like others, so the parse stops here.
            endOfInput();
            result_.tree.reset();
            break;
        }
        syntaxError(la);
        haveLa = false;
    }
    if (result_.errorCount > 0) result_.messages.append(QStringLiteral("ERRORS (%1)").arg(result_.errorCount));
    return std::move(result_);
}

// Replaces the right-hand symbols on the stacks by the rule's left-hand symbol. A record is
// written only if at least one of them carries a value.
void Parser::reduce(int ruleNo)
{
    const Rule& rule = g_.rules()[size_t(ruleNo)];
    const size_t plen = rule.rhs.size();
    StackSym sym;
    sym.symbol = rule.lhs;
    int start, end;
    bool anyValue = false;
    int maxEnd = -1;
    if (plen) {
        const size_t base = syms_.size() - plen;
        // Both references point into syms_, so everything needed from them is copied before the
        // resize below.
        const StackSym& first = syms_[base];
        const StackSym& last = syms_.back();
        sym.lexpos = first.lexpos;
        sym.line = first.line;
        sym.endlexpos = last.endlexpos;
        for (size_t i = base; i < syms_.size(); ++i) {
            const StackSym& s = syms_[i];
            if (!s.valued) continue;
            anyValue = true;
            // Ends are inclusive: a token at offset 10 with length 3 ends at 12. Symbols without
            // value do not widen the span.
            int e = s.token >= 0 ? s.lexpos + tree_->tokens[size_t(s.token)].len - 1 : s.endlexpos;
            maxEnd = std::max(maxEnd, e);
        }
        start = sym.lexpos;
        if (anyValue) {
            end = maxEnd;
            ParseTree::Record rec;
            rec.symbol = rule.lhs;
            rec.start = start;
            rec.end = end;
            rec.first = int(tree_->entries.size());
            rec.count = int(plen);
            // Valueless symbols get an entry too, so count equals the length of the rule. Nested
            // records were written by earlier reductions and have lower indexes than this one.
            for (size_t i = base; i < syms_.size(); ++i) {
                const StackSym& s = syms_[i];
                tree_->entries.push_back(ParseTree::Entry{s.symbol, s.token, s.record});
            }
            sym.record = int(tree_->records.size());
            sym.valued = true;
            tree_->records.push_back(rec);
        } else {
            end = start;
        }
        syms_.resize(base);
        states_.resize(states_.size() - plen);
    } else {
        // An empty rule has no symbols to take a position from, so it uses the scanner's, which is
        // already past the lookahead if one was read.
        sym.lexpos = sym.endlexpos = scanner_.position();
        sym.line = scanner_.line();
        start = end = sym.lexpos;
    }
    lastStart_ = start;
    lastEnd_ = end;
    lastLine_ = scanner_.line();
    lastSymbol_ = rule.lhs;
    // The first reduction at an offset wins; later ones starting there keep its line. endOfInput()
    // looks it up for its hint.
    if (start >= 0 && size_t(start) < firstLine_.size() && !firstLine_[size_t(start)])
        firstLine_[size_t(start)] = scanner_.line();
    syms_.push_back(sym);
    // The goto starts from the state uncovered by the pops above, so the order cannot be changed.
    states_.push_back(t_.gotoState(states_.back(), rule.lhs));
}

QString Parser::tokenForm(const Token& tok) const
{
    return QStringLiteral("%1 %2 line %3 offset %4")
        .arg(QString::fromLatin1(tokenName(tok.type)), pythonRepr(scanner_.tokenText(tok)))
        .arg(tok.line)
        .arg(tok.pos);
}

void Parser::printContext(const Token& tok)
{
    // A hostile file can hold thousands of errors on one long line: each report shows
    // at most kContextWidth characters on either side of the token.
    constexpr int kContextWidth = 160;
    const QString& text = tree_->text;
    // At offset 0 the search is skipped, because lastIndexOf takes -1 as the last character. No
    // newline found gives -1 + 1 = 0, the start of the text.
    int lineStart = tok.pos > 0 ? text.lastIndexOf('\n', tok.pos - 1) + 1 : 0;
    int from = lineStart;
    // Adds earlier lines until 16 characters stand before the token. With lines starting at 0, 10
    // and 18 and a token at 20, from goes 18, 10, 0. Searching from from - 2 steps over the
    // newline that ends the previous line.
    while (tok.pos - from < 16 && from > 0)
        from = from >= 2 ? text.lastIndexOf('\n', from - 2) + 1 : 0;
    int to = text.indexOf('\n', tok.pos);
    if (to < 0) to = text.size();
    from = std::max(from, tok.pos - kContextWidth);
    to = std::min(to, tok.pos + kContextWidth);
    QString context = text.mid(from, to - from);
    context.replace('\t', ' ');
    const int column = tok.pos - lineStart + 1;
    // The caret counts from the line start or from the cut, whichever is later. A token at column
    // 500 is padded by 160 while the report still says 500. Tabs became single spaces above, so
    // one character is one column.
    const int shown = tok.pos - std::max(lineStart, from);
    result_.messages.append(context);
    result_.messages.append(QString(shown, ' ') + QStringLiteral("^ %1 #ERROR# %2").arg(column).arg(tokenForm(tok)));
}

void Parser::syntaxError(const Token& tok)
{
    // Every error counts; only the first kReportedErrors are shown.
    constexpr int kReportedErrors = 100;
    ++result_.errorCount;
    if (result_.errorCount <= kReportedErrors)
        printContext(tok);
    else if (result_.errorCount == kReportedErrors + 1)
        result_.messages.append(QStringLiteral("ERROR: more than %1 errors; the rest are counted, not shown.")
                                    .arg(kReportedErrors));
}

void Parser::endOfInput()
{
    ++result_.errorCount;
    result_.messages.append(QStringLiteral("ERROR: End of the file reached."));
    // Still -1 when the input ended before the first reduction.
    const QString what = lastSymbol_ >= 0 ? g_.name(lastSymbol_) : QStringLiteral("None");
    result_.messages.append(
        QStringLiteral("Last data: line %1, span (%2, %3), %4").arg(lastLine_).arg(lastStart_).arg(lastEnd_).arg(what));
    if (lastStart_ >= 0) {
        result_.messages.append(QStringLiteral("HINT: Last lexspan: (%1, %2)").arg(lastStart_).arg(lastEnd_));
        if (size_t(lastStart_) < firstLine_.size() && firstLine_[size_t(lastStart_)])
            result_.messages.append(QStringLiteral("HINT: Last line: %1").arg(firstLine_[size_t(lastStart_)]));
        else
            result_.messages.append(QStringLiteral("ERROR: no line recorded for offset %1").arg(lastStart_));
    }
}

}  // namespace

ParseResult parse(const QString& data)
{
    Parser p(data);
    return p.run();
}

QString SimpleTree::name(int symbol) const
{
    const Grammar& g = Grammar::instance();
    // The number just past the grammar's own symbols stands for "member", which calctree() uses as
    // an alias target in mode 1.
    if (symbol == g.symbolCount()) return QStringLiteral("member");
    return g.name(symbol);
}

// Returns a tree with root -1 for a null or rootless parse and throws std::invalid_argument for a
// mode other than 0 or 1.
SimpleTree calctree(std::shared_ptr<const ParseTree> tree, int aliasMode)
{
    if (aliasMode != 0 && aliasMode != 1) throw std::invalid_argument("alias_mode unknown");
    const Grammar& g = Grammar::instance();
    SimpleTree out;
    out.parse = tree;
    if (!tree || tree->root < 0) return out;

    std::vector<int> alias(size_t(g.symbolCount()));
    for (int s = 0; s < g.symbolCount(); ++s) alias[size_t(s)] = s;
    if (aliasMode == 1) {
        const int member = g.symbolCount();
        // The names must exist in the grammar, since the number found is used as an index without
        // a check.
        auto set = [&](const char* from, int to) { alias[size_t(g.symbol(QString::fromLatin1(from)))] = to; };
        auto sym = [&](const char* n) { return g.symbol(QString::fromLatin1(n)); };
        set("member_var", member);
        set("member_call", member);
        set("variable_1", sym("variable"));
        set("funccall_1", sym("funccall"));
        set("flowinstruction", sym("instruction"));
        set("vardecl", sym("vardeclaration"));
    }

    // Depth-first without recursion: a child's items are gathered after its parent's on one
    // scratch list; a child that is spliced simply leaves them there.
    struct Frame {
        int record;
        int next = 0;
        int name;
        size_t scratchStart;
        int hasData = 0;
        int hasObjects = 0;
    };
    std::vector<SimpleTree::Item> scratch;
    std::vector<Frame> stack;
    out.nodes.reserve(tree->records.size() / 2 + 1);
    out.items.reserve(tree->entries.size());
    const int sourceSym = g.symbol(QStringLiteral("source"));
    // The root is named "source" whatever symbol its record carries.
    stack.push_back(Frame{tree->root, 0, alias[size_t(sourceSym)], 0});

    // Moves the frame's items from the end of scratch to one contiguous run in out.items. Children
    // are finished first, so they have lower node indexes than their parent.
    auto materialize = [&](const Frame& f) {
        const ParseTree::Record& rec = tree->records[size_t(f.record)];
        SimpleTree::Node n;
        n.kind = f.name;
        n.start = rec.start;
        n.end = rec.end;
        n.first = int(out.items.size());
        n.count = int(scratch.size() - f.scratchStart);
        n.hasData = f.hasData;
        n.hasObjects = f.hasObjects;
        out.items.insert(out.items.end(), scratch.begin() + long(f.scratchStart), scratch.end());
        scratch.resize(f.scratchStart);
        out.nodes.push_back(n);
        return int(out.nodes.size()) - 1;
    };

    while (!stack.empty()) {
        Frame& f = stack.back();
        const ParseTree::Record& rec = tree->records[size_t(f.record)];
        if (f.next < rec.count) {
            const ParseTree::Entry& e = tree->entries[size_t(rec.first + f.next++)];
            const int name = alias[size_t(e.symbol)];
            if (e.record >= 0) {
                // May reallocate the stack and leave f dangling, so f is not touched again in this
                // round.
                stack.push_back(Frame{e.record, 0, name, scratch.size()});
            } else {
                scratch.push_back(SimpleTree::Item{name, e.token, -1});
                // Entries that derived nothing are counted here as well as tokens.
                ++f.hasData;
            }
            continue;
        }
        // Copied because f refers to the slot about to be popped.
        Frame done = f;
        stack.pop_back();
        if (stack.empty()) {
            out.root = materialize(done);
            break;
        }
        Frame& parent = stack.back();
        // A child with its parent's name is spliced, as is one without data in mode 1. For
        // A(A(A(x) y) z) the count of data grows 1, 2, 3 and a single A with x, y, z remains, in
        // source order.
        const bool keep = (aliasMode == 0 || done.hasData > 0) && done.name != parent.name;
        if (keep) {
            int node = materialize(done);
            scratch.push_back(SimpleTree::Item{done.name, -1, node});
            ++parent.hasObjects;
        } else {
            parent.hasData += done.hasData;
            parent.hasObjects += done.hasObjects;
        }
    }
    return out;
}

}  // namespace corvane::qs
