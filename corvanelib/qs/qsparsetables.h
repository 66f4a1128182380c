// LALR(1) tables of the QS grammar, built once per process at first use.
#pragma once

#include <climits>
#include <cstddef>
#include <vector>

namespace corvane::qs {

class Grammar;
enum class Assoc;

// A shift/reduce conflict on a lookahead token: reduce when the token's level is below the
// rule's, or equal and the rule is left-associative; an error when equal and non-associative;
// shift otherwise. A token without listed precedence has level 0.
enum class Resolution { Shift, Reduce, Error };
Resolution resolveShiftReduce(int tokenLevel, int ruleLevel, Assoc ruleAssoc);

class ParseTables {
public:
    static constexpr int Error = 0;
    static constexpr int Accept = INT_MAX;

    static const ParseTables& instance();
    explicit ParseTables(const Grammar& g);

    int stateCount() const { return states_; }
    // 0 error, > 0 shift to that state, < 0 reduce by rule -value, Accept.
    int action(int state, int terminal) const { return action_[std::size_t(state * terms_ + terminal)]; }
    // Target state after reducing to `nonterminal` (a symbol number), -1 when none.
    int gotoState(int state, int nonterminal) const
    {
        return goto_[std::size_t(state * nonterms_ + nonterminal - terms_)];
    }
    // A state whose only action is one reduction reduces without reading ahead: -rule, or 0.
    int defaultedReduce(int state) const { return defaulted_[std::size_t(state)]; }

private:
    int states_ = 0;
    int terms_ = 0;
    int nonterms_ = 0;
    std::vector<int> action_;
    std::vector<int> goto_;
    std::vector<int> defaulted_;
};

}  // namespace corvane::qs
