/*
 * Computes the LALR(1) action and goto tables from the grammar at run time. Builder expands the
 * rules into LR(0) states, finds which nonterminals can be empty, and then derives the lookaheads
 * of completed rules, a step that needs the results of the other two. The ParseTables constructor
 * walks the items of each state, settles conflicts by precedence or rule order, and copies the
 * outcome into flat arrays. Builder is then dropped, so lookups touch just those arrays.
 */
#include "qs/qsparsetables.h"

#include "qs/qsgrammar.h"

#include <bitset>
#include <functional>
#include <map>
#include <stdexcept>

namespace corvane::qs {

namespace {

using TermSet = std::bitset<128>;
static_assert(TerminalCount <= 128, "terminal set too small");

// LR(0) items are (rule, dot) pairs numbered consecutively rule by rule.
struct Items {
    // Rule r with the dot before symbol d is item base[r] + d, so moving the dot means adding 1.
    // Rule 0 has one symbol and takes items 0 and 1; rule 1 has two and takes 2 to 4.
    std::vector<int> base;  // first item of each rule
    std::vector<int> rule;
    std::vector<int> dot;
    explicit Items(const Grammar& g)
    {
        for (const Rule& r : g.rules()) {
            base.push_back(int(rule.size()));
            // The bound is inclusive because the completed item needs its own number; an empty
            // rule has only that one.
            for (int d = 0; d <= int(r.rhs.size()); ++d) {
                rule.push_back(r.number);
                dot.push_back(d);
            }
        }
    }
};

class Builder {
public:
    explicit Builder(const Grammar& g) : g_(g), items_(g)
    {
        byLhs_.resize(size_t(g.symbolCount()));
        for (const Rule& r : g.rules())
            if (r.number > 0) byLhs_[size_t(r.lhs)].push_back(r.number);
        mark_.assign(g.rules().size(), 0);
    }

    int next(int item) const
    {
        const Rule& r = g_.rules()[size_t(items_.rule[size_t(item)])];
        int d = items_.dot[size_t(item)];
        return d < int(r.rhs.size()) ? r.rhs[size_t(d)] : -1;
    }

    // Kernel items first, then the added items in the order they are found.
    std::vector<int> closure(const std::vector<int>& kernel)
    {
        // A new stamp makes the marks of earlier calls stale without clearing mark_, whose initial
        // 0 lies below the first stamp.
        ++stamp_;
        std::vector<int> j = kernel;
        // Needs an index, since j grows during the loop. Kernel items are not marked, yet no
        // duplicate arises: apart from the start item their dot is past 0, while added items have
        // it at 0.
        for (size_t k = 0; k < j.size(); ++k) {
            int s = next(j[k]);
            if (s < 0 || g_.isTerminal(s)) continue;
            for (int r : byLhs_[size_t(s)]) {
                if (mark_[size_t(r)] == stamp_) continue;
                mark_[size_t(r)] = stamp_;
                j.push_back(items_.base[size_t(r)]);
            }
        }
        return j;
    }

    // States are told apart by their ordered kernel.
    void buildStates()
    {
        std::map<std::vector<int>, int> known;
        std::vector<int> k0{items_.base[0]};
        known[k0] = 0;
        states_.push_back(closure(k0));
        const int nsym = g_.symbolCount();
        for (size_t i = 0; i < states_.size(); ++i) {
            std::vector<int> order;
            std::vector<char> seen(size_t(nsym), 0);
            for (int it : states_[i]) {
                int s = next(it);
                if (s >= 0 && !seen[size_t(s)]) {
                    seen[size_t(s)] = 1;
                    order.push_back(s);
                }
            }
            for (int s : order) {
                std::vector<int> kernel;
                for (int it : states_[i])
                    if (next(it) == s) kernel.push_back(it + 1);
                auto found = known.find(kernel);
                int target;
                if (found == known.end()) {
                    target = int(states_.size());
                    known.emplace(kernel, target);
                    states_.push_back(closure(kernel));
                } else {
                    target = found->second;
                }
                trans_[{int(i), s}] = target;
            }
        }
    }

    int go(int state, int sym) const
    {
        auto it = trans_.find({state, sym});
        return it == trans_.end() ? -1 : it->second;
    }

    void computeNullable()
    {
        nullable_.assign(size_t(g_.symbolCount()), false);
        bool changed = true;
        // Repeats until a pass changes nothing, as a rule may depend on one written later. `empty`
        // is the last line, so `statement_list` becomes nullable in the second pass and `source`,
        // written above it, in the third.
        while (changed) {
            changed = false;
            for (const Rule& r : g_.rules()) {
                if (nullable_[size_t(r.lhs)]) continue;
                bool all = true;
                for (int s : r.rhs)
                    if (g_.isTerminal(s) || !nullable_[size_t(s)]) { all = false; break; }
                if (all) { nullable_[size_t(r.lhs)] = true; changed = true; }
            }
        }
    }

    // Lookaheads of each completed item per state, by the relations DR, reads, includes and
    // lookback over the nonterminal transitions.
    void computeLookaheads()
    {
        // Numbers each (state, nonterminal) transition; the relations below are indexed by that
        // number, and tindex finds it again.
        std::vector<std::pair<int, int>> ntrans;
        std::map<std::pair<int, int>, int> tindex;
        for (size_t st = 0; st < states_.size(); ++st) {
            for (int it : states_[st]) {
                int s = next(it);
                if (s >= 0 && !g_.isTerminal(s) && !tindex.count({int(st), s})) {
                    tindex[{int(st), s}] = int(ntrans.size());
                    ntrans.push_back({int(st), s});
                }
            }
        }
        const size_t n = ntrans.size();
        std::vector<TermSet> dr(n);
        std::vector<std::vector<int>> reads(n), includes(n);
        std::vector<std::vector<std::pair<int, int>>> lookback(n);
        for (size_t x = 0; x < n; ++x) {
            auto [st, nt] = ntrans[x];
            int j = go(st, nt);
            for (int it : states_[size_t(j)]) {
                int a = next(it);
                if (a < 0) continue;
                // dr takes the terminals that can be shifted right after nt. A nonterminal that
                // can be empty goes into reads, since what may follow it can then also come right
                // after nt.
                if (g_.isTerminal(a)) dr[x].set(size_t(a));
                else if (nullable_[size_t(a)]) reads[x].push_back(tindex.at({j, a}));
            }
            // Rule 0 holds no `$end`, so the end of input enters here as a follower of `source`.
            // Without this no lookahead set would contain it.
            if (st == 0 && nt == g_.rules()[0].rhs[0]) dr[x].set(TokEnd);
        }
        for (size_t x = 0; x < n; ++x) {
            auto [st, nt] = ntrans[x];
            for (int it : states_[size_t(st)]) {
                const Rule& r = g_.rules()[size_t(items_.rule[size_t(it)])];
                if (r.lhs != nt) continue;
                // Walk the rule from its dot to the end through the automaton.
                int j = st;
                for (size_t k = size_t(items_.dot[size_t(it)]); k < r.rhs.size(); ++k) {
                    int t = r.rhs[k];
                    auto ti = tindex.find({j, t});
                    if (ti != tindex.end()) {
                        // If everything after t can be empty, what follows nt also follows t.
                        // `optelse` can be empty, so the followers of `ifstatement` pass to the
                        // `statement_block` before it.
                        bool restNullable = true;
                        for (size_t l = k + 1; l < r.rhs.size(); ++l)
                            if (g_.isTerminal(r.rhs[l]) || !nullable_[size_t(r.rhs[l])]) {
                                restNullable = false;
                                break;
                            }
                        if (restNullable) includes[size_t(ti->second)].push_back(int(x));
                    }
                    j = go(j, t);
                }
                // j is now the state where the whole right-hand side has been read, which is where
                // the reduction happens.
                if (items_.dot[size_t(it)] == 0) lookback[x].push_back({j, r.number});
            }
        }
        // reads must come first: it adds the terminals seen past empty nonterminals, and includes
        // then passes those sets from enclosing rules inwards. The union over all transitions that
        // lead to one (state, rule) pair is what makes the tables LALR.
        std::vector<TermSet> readSet = digraph(n, reads, dr);
        std::vector<TermSet> follow = digraph(n, includes, readSet);
        for (size_t x = 0; x < n; ++x)
            for (auto [j, rule] : lookback[x]) la_[{j, rule}] |= follow[x];
    }

    // Solves f(x) = base(x) joined with f(y) for every y related to x, in one depth-first walk
    // that gives all members of a cycle the same set.
    static std::vector<TermSet> digraph(size_t n, const std::vector<std::vector<int>>& rel,
                                        const std::vector<TermSet>& base)
    {
        std::vector<TermSet> f(n);
        std::vector<int> mark(n, 0);
        std::vector<int> stack;
        std::function<void(int)> traverse = [&](int x) {
            stack.push_back(x);
            const int d = int(stack.size());
            // 0 means unvisited, a stack depth means in progress, INT_MAX means finished. The
            // minimum below thus ignores finished nodes and drops only for links back into the
            // stack.
            mark[size_t(x)] = d;
            f[size_t(x)] = base[size_t(x)];
            for (int y : rel[size_t(x)]) {
                if (mark[size_t(y)] == 0) traverse(y);
                mark[size_t(x)] = std::min(mark[size_t(x)], mark[size_t(y)]);
                f[size_t(x)] |= f[size_t(y)];
            }
            // True when no link reached below x's own depth. If x and y point at each other, y
            // drops from 2 to 1 and stays stacked; x keeps 1, pops both and gives y its full set.
            if (mark[size_t(x)] == d) {
                for (;;) {
                    int top = stack.back();
                    stack.pop_back();
                    mark[size_t(top)] = INT_MAX;
                    f[size_t(top)] = f[size_t(x)];
                    if (top == x) break;
                }
            }
        };
        for (size_t x = 0; x < n; ++x)
            if (mark[x] == 0) traverse(int(x));
        return f;
    }

    const Grammar& g_;
    Items items_;
    std::vector<std::vector<int>> byLhs_;
    std::vector<int> mark_;
    int stamp_ = 0;
    std::vector<std::vector<int>> states_;
    std::map<std::pair<int, int>, int> trans_;
    std::vector<bool> nullable_;
    std::map<std::pair<int, int>, TermSet> la_;
};

// Entries while resolving: absent, an explicit error from equal non-associative levels (which
// a later item may still fill), or an action.
constexpr int kAbsent = INT_MIN;
constexpr int kNonAssoc = INT_MIN + 1;
// Positive entries are target states, negative ones are rule numbers. Zero cannot occur: no
// transition leads back to state 0, and rule 0 becomes kAcceptEntry.
constexpr int kAcceptEntry = INT_MAX;

}  // namespace

// `!a` with `==` next compares 5 with 6 and reduces, giving `(!a) == b`; with `+` next, 7 against
// 6 shifts, giving `!(a + b)`.
Resolution resolveShiftReduce(int tokenLevel, int ruleLevel, Assoc ruleAssoc)
{
    if (tokenLevel < ruleLevel || (tokenLevel == ruleLevel && ruleAssoc == Assoc::Left)) return Resolution::Reduce;
    if (tokenLevel == ruleLevel && ruleAssoc == Assoc::NonAssoc) return Resolution::Error;
    return Resolution::Shift;
}

const ParseTables& ParseTables::instance()
{
    static const ParseTables tables(Grammar::instance());
    return tables;
}

ParseTables::ParseTables(const Grammar& g)
{
    Builder b(g);
    b.buildStates();
    b.computeNullable();
    b.computeLookaheads();

    states_ = int(b.states_.size());
    terms_ = TerminalCount;
    nonterms_ = g.nonterminalCount();
    action_.assign(size_t(states_ * terms_), Error);
    goto_.assign(size_t(states_ * nonterms_), -1);
    defaulted_.assign(size_t(states_), 0);

    const auto& rules = g.rules();
    std::vector<int> entry(static_cast<size_t>(terms_));
    for (int st = 0; st < states_; ++st) {
        std::fill(entry.begin(), entry.end(), kAbsent);
        auto has = [&](int a) { return entry[size_t(a)] != kAbsent && entry[size_t(a)] != kNonAssoc; };
        for (int it : b.states_[size_t(st)]) {
            const int ruleNo = b.items_.rule[size_t(it)];
            const Rule& p = rules[size_t(ruleNo)];
            const int sym = b.next(it);
            if (sym < 0) {
                if (ruleNo == 0) {
                    entry[TokEnd] = kAcceptEntry;
                    continue;
                }
                auto la = b.la_.find({st, ruleNo});
                if (la == b.la_.end()) continue;
                for (int a = 0; a < terms_; ++a) {
                    if (!la->second.test(size_t(a))) continue;
                    if (!has(a)) {
                        entry[size_t(a)] = -ruleNo;
                        continue;
                    }
                    int r = entry[size_t(a)];
                    // kAcceptEntry is positive too and must be kept out; a reduction that meets it
                    // ends in the throw below.
                    if (r > 0 && r != kAcceptEntry) {
                        Resolution res = resolveShiftReduce(g.tokenLevel(a), p.precLevel, p.assoc);
                        if (res == Resolution::Reduce) entry[size_t(a)] = -ruleNo;
                        else if (res == Resolution::Error) entry[size_t(a)] = kNonAssoc;
                    } else if (r < 0) {
                        // Reduce/reduce: the rule written first.
                        if (-r > ruleNo) entry[size_t(a)] = -ruleNo;
                    } else {
                        throw std::logic_error("unknown conflict in the QS grammar");
                    }
                }
            } else if (g.isTerminal(sym)) {
                const int j = b.go(st, sym);
                if (j < 0) continue;
                if (!has(sym)) {
                    entry[size_t(sym)] = j;
                    continue;
                }
                int r = entry[size_t(sym)];
                if (r > 0) {
                    if (r != j) throw std::logic_error("shift/shift conflict in the QS grammar");
                } else if (r < 0) {
                    // The same test as in the reduce branch with the roles swapped, so a shift and
                    // a reduction give one result whichever comes first among the items.
                    const Rule& red = rules[size_t(-r)];
                    Resolution res = resolveShiftReduce(g.tokenLevel(sym), red.precLevel, red.assoc);
                    if (res == Resolution::Shift) entry[size_t(sym)] = j;
                    else if (res == Resolution::Error) entry[size_t(sym)] = kNonAssoc;
                }
            }
        }
        // Counts terminals with an entry, not rules: a state that reduces by one rule on two
        // lookaheads has present = 2 and is not defaulted. kNonAssoc counts as well and, being
        // negative, has to be ruled out separately.
        int present = 0, only = 0;
        for (int a = 0; a < terms_; ++a) {
            int e = entry[size_t(a)];
            if (e == kAbsent) continue;
            ++present;
            only = e;
            int& cell = action_[size_t(st * terms_ + a)];
            if (e == kNonAssoc) cell = Error;
            else if (e == kAcceptEntry) cell = Accept;
            else cell = e;
        }
        if (present == 1 && only < 0 && only != kNonAssoc) defaulted_[size_t(st)] = only;
        // Columns start at the first nonterminal, so symbol 79 goes to column 0, matching
        // gotoState. Without a transition the initial -1 stays.
        for (int nt = TerminalCount; nt < g.symbolCount(); ++nt) {
            int j = b.go(st, nt);
            if (j >= 0) goto_[size_t(st * nonterms_ + nt - terms_)] = j;
        }
    }
}

}  // namespace corvane::qs
