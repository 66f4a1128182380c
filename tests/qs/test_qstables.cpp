// The LALR(1) tables checked against the grammar: the test builds the LR(0)
// automaton and the lookaheads itself (closure and goto on items, follow sets of
// the nonterminal transitions), then compares every state's actions and gotos,
// with the conflict rules of the grammar; and the example sentences parse.
#include "qs/hxscriptparse.h"
#include "qs/qsgrammar.h"
#include "qs/qsparsetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <set>
#include <vector>

using namespace corvane::qs;

namespace {

using Terms = std::bitset<128>;
using Item = std::pair<int, int>;  // rule, dot
using ItemList = std::vector<Item>;  // in the order the construction meets them

// The automaton of the grammar, made here independently of the table builder.
struct Automaton {
    const Grammar& g;
    std::vector<bool> nullable;
    std::vector<Terms> first;
    std::vector<ItemList> states;                   // closed item lists; 0 is the start
    std::vector<std::map<int, int>> go;             // state -> symbol -> state
    std::map<std::pair<int, int>, Terms> follow;    // (state, nonterminal) transition -> terminals
    std::map<std::pair<int, int>, Terms> lookahead; // (state, rule) of a complete item -> terminals

    explicit Automaton(const Grammar& grammar) : g(grammar) {
        firstSets();
        build();
        lookaheads();
    }

    int symbolAfter(const Item& it) const {
        const Rule& r = g.rules()[size_t(it.first)];
        return it.second < int(r.rhs.size()) ? r.rhs[size_t(it.second)] : -1;
    }

    void firstSets() {
        nullable.assign(size_t(g.symbolCount()), false);
        first.assign(size_t(g.symbolCount()), Terms());
        for (int t = 0; t < TerminalCount; ++t) first[size_t(t)].set(size_t(t));
        for (bool changed = true; changed;) {
            changed = false;
            for (const Rule& r : g.rules()) {
                Terms f = first[size_t(r.lhs)];
                bool allNull = true;
                for (int s : r.rhs) {
                    f |= first[size_t(s)];
                    if (!nullable[size_t(s)]) {
                        allNull = false;
                        break;
                    }
                }
                if (f != first[size_t(r.lhs)]) first[size_t(r.lhs)] = f, changed = true;
                if (allNull && !nullable[size_t(r.lhs)]) nullable[size_t(r.lhs)] = true, changed = true;
            }
        }
    }

    // FIRST of rhs[from..]; *allNull when every symbol there can be empty.
    Terms firstOf(const Rule& r, size_t from, bool* allNull) const {
        Terms f;
        for (size_t k = from; k < r.rhs.size(); ++k) {
            f |= first[size_t(r.rhs[k])];
            if (!nullable[size_t(r.rhs[k])]) {
                *allNull = false;
                return f;
            }
        }
        *allNull = true;
        return f;
    }

    // The kernel first, then each added item in the order it is found (rules of
    // one nonterminal in the order written).
    ItemList closure(const ItemList& kernel) const {
        ItemList j = kernel;
        std::set<int> added;
        for (size_t k = 0; k < j.size(); ++k) {
            const int sym = symbolAfter(j[k]);
            if (sym < 0 || g.isTerminal(sym)) continue;
            for (const Rule& r : g.rules())
                if (r.number > 0 && r.lhs == sym && added.insert(r.number).second) j.push_back({r.number, 0});
        }
        return j;
    }

    // States are told apart by their kernel in that order (so one item set may be
    // two states, as the grammar's conflict rules were written for); transitions
    // in the order their symbols first appear.
    void build() {
        std::map<ItemList, int> known;
        const ItemList start{{0, 0}};
        known[start] = 0;
        states.push_back(closure(start));
        go.emplace_back();
        for (size_t s = 0; s < states.size(); ++s) {
            std::vector<int> order;
            for (const Item& it : states[s]) {
                const int sym = symbolAfter(it);
                if (sym >= 0 && std::find(order.begin(), order.end(), sym) == order.end()) order.push_back(sym);
            }
            for (int sym : order) {
                ItemList kernel;
                for (const Item& it : states[s])
                    if (symbolAfter(it) == sym) kernel.push_back({it.first, it.second + 1});
                auto found = known.find(kernel);
                int target;
                if (found == known.end()) {
                    target = int(states.size());
                    known[kernel] = target;
                    states.push_back(closure(kernel));
                    go.emplace_back();
                } else {
                    target = found->second;
                }
                go[s][sym] = target;
            }
        }
    }

    // Walks every rule from each state that holds it with the dot first: the
    // nonterminal transitions met get FIRST of the rest, and the follow of the
    // rule's own transition when the rest can be empty; the end state of the walk
    // gets that follow as the lookahead of the complete item.
    void lookaheads() {
        follow[{0, g.startSymbol()}].set(TokEnd);
        for (bool changed = true; changed;) {
            changed = false;
            auto add = [&changed](Terms& to, const Terms& from) {
                const Terms before = to;
                to |= from;
                if (to != before) changed = true;
            };
            for (size_t p = 0; p < states.size(); ++p) {
                for (const Item& it : states[p]) {
                    if (it.second != 0) continue;
                    const Rule& r = g.rules()[size_t(it.first)];
                    const Terms own = follow[{int(p), r.lhs}];
                    int cur = int(p);
                    for (size_t k = 0; k < r.rhs.size(); ++k) {
                        const int sym = r.rhs[k];
                        if (!g.isTerminal(sym)) {
                            bool restNull = false;
                            const Terms f = firstOf(r, k + 1, &restNull);
                            Terms& into = follow[{cur, sym}];
                            add(into, f);
                            if (restNull) add(into, own);
                        }
                        cur = go[size_t(cur)].at(sym);
                    }
                    add(lookahead[{cur, r.number}], own);
                }
            }
        }
    }

    // The entry the grammar asks for (state, terminal), with its conflict rules:
    // shift/reduce by precedence, reduce/reduce for the rule written first.
    int expectedAction(int s, int t, const std::vector<int>& toBuilder) const {
        int reduceRule = -1;
        for (const Item& it : states[size_t(s)]) {
            if (symbolAfter(it) >= 0) continue;
            if (it.first == 0) {
                if (t == TokEnd) return ParseTables::Accept;
                continue;
            }
            auto la = lookahead.find({s, it.first});
            if (la != lookahead.end() && la->second.test(size_t(t)) && (reduceRule < 0 || it.first < reduceRule))
                reduceRule = it.first;
        }
        auto shift = go[size_t(s)].find(t);
        if (shift == go[size_t(s)].end()) return reduceRule < 0 ? ParseTables::Error : -reduceRule;
        const int shiftTo = toBuilder[size_t(shift->second)];
        if (reduceRule < 0) return shiftTo;
        const Rule& r = g.rules()[size_t(reduceRule)];
        switch (resolveShiftReduce(g.tokenLevel(t), r.precLevel, r.assoc)) {
        case Resolution::Shift: return shiftTo;
        case Resolution::Reduce: return -reduceRule;
        case Resolution::Error: return ParseTables::Error;
        }
        return ParseTables::Error;
    }
};

TEST(LalrTables, EveryActionAndGotoIsTheGrammars) {
    const Grammar& g = Grammar::instance();
    const ParseTables& tables = ParseTables::instance();
    const Automaton a(g);
    ASSERT_EQ(tables.stateCount(), int(a.states.size()));

    // Our states to the builder's: follow the gotos from the start state (the
    // shifts that precedence removed are reached through another road or are
    // checked as removed below).
    std::vector<int> toBuilder(a.states.size(), -1);
    toBuilder[0] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t s = 0; s < a.states.size(); ++s) {
            if (toBuilder[s] < 0) continue;
            for (const auto& [sym, target] : a.go[s]) {
                const int b = g.isTerminal(sym) ? tables.action(toBuilder[s], sym) : tables.gotoState(toBuilder[s], sym);
                if (b <= 0 || b == ParseTables::Accept) continue;
                if (toBuilder[size_t(target)] < 0) {
                    toBuilder[size_t(target)] = b;
                    changed = true;
                }
                ASSERT_EQ(toBuilder[size_t(target)], b) << "state " << s << " on " << g.name(sym).toStdString();
            }
        }
    }
    std::set<int> images;
    for (size_t s = 0; s < a.states.size(); ++s) {
        ASSERT_GE(toBuilder[s], 0) << "state " << s << " is not reached in the tables";
        images.insert(toBuilder[s]);
    }
    ASSERT_EQ(images.size(), a.states.size());  // one to one

    int shiftReduceResolved = 0;
    for (size_t s = 0; s < a.states.size(); ++s) {
        const int b = toBuilder[s];
        int present = 0, only = 0;
        for (int t = 0; t < TerminalCount; ++t) {
            const int want = a.expectedAction(int(s), t, toBuilder);
            ASSERT_EQ(tables.action(b, t), want) << "state " << s << " on " << tokenName(t);
            if (want != ParseTables::Error) ++present, only = want;
            if (a.go[s].count(t) && want <= 0) ++shiftReduceResolved;
        }
        EXPECT_EQ(tables.defaultedReduce(b), present == 1 && only < 0 ? only : 0) << "state " << s;
        for (int nt = TerminalCount; nt < g.symbolCount(); ++nt) {
            auto go = a.go[s].find(nt);
            const int want = go == a.go[s].end() ? -1 : toBuilder[size_t(go->second)];
            ASSERT_EQ(tables.gotoState(b, nt), want) << "state " << s << " on " << g.name(nt).toStdString();
        }
    }
    // The grammar's operators are ambiguous: precedence must have decided some shifts.
    EXPECT_GT(shiftReduceResolved, 0);
}

// Sentences of the language: each parses without an error.
TEST(LalrTables, ExampleSentencesParse) {
    const char* const sentences[] = {
        "/** @file */ function f() { return 1; }",
        "switch (x) {}",
        "switch (x) { case 1: y = 2; break; default: y = 3; }",
        "var x = a - b - c;",
        "var s = cond ? \"si\" : \"no\";",
        "class oficial extends interna { function oficial(context) { interna(context); } }",
        "for (var i = 0; i < 10; i++) { if (i % 2 == 0) continue; else total += i; }",
        "while (!hecho) { hecho = util.sqlSelect(\"t\", \"c\", \"1 = 1\") != false; }",
        "try { throw x; } catch (e) { debug(e); }",
        "var o = new Object(); delete o.campo; var t = typeof o;",
        "do { n--; } while (n > 0);",
        "var l = [1, 2, 3]; l[0] = l.length;",
    };
    for (const char* text : sentences) {
        const ParseResult r = parse(QString::fromUtf8(text));
        EXPECT_TRUE(r.ok()) << text << "\n" << r.messages.join('\n').toStdString();
    }
}

}  // namespace
