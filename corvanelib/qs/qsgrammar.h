// The QS language: token names, reserved words, rules and precedence levels.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace corvane::qs {

// Token types, in their fixed order. Terminal symbol numbers of the grammar are these values;
// `TokError` and `TokEnd` follow the 77 tokens.
enum TokenType : int {
    BREAK, CASE, CONST, STATIC, CONTINUE, DEFAULT, DO, ELSE, FOR, IF, IN, RETURN, SWITCH, WHILE,
    CLASS, VAR, FUNCTION, EXTENDS, NEW, WITH, TRY, CATCH, THROW, DELETE, TYPEOF,
    ID, ICONST, FCONST, SCONST, CCONST,
    PLUS, MINUS, TIMES, DIVIDE, MOD, OR, AND, AT, XOR, LSHIFT, RSHIFT, LOR, LAND, LNOT,
    LT, LE, GT, GE, EQ, NE, EQQ, NEQ, EQUALS, TIMESEQUAL, DIVEQUAL, MODEQUAL, PLUSEQUAL,
    MINUSEQUAL, PLUSPLUS, MINUSMINUS, CONDITIONAL1, LPAREN, RPAREN, LBRACKET, RBRACKET,
    LBRACE, RBRACE, COMMA, PERIOD, SEMI, COLON, DOCSTRINGOPEN, COMMENTCLOSE, DOLLAR, SQOUTE,
    DQOUTE, BACKSLASH,
    TokenCount,            // 77
    TokError = TokenCount, // the grammar's error symbol
    TokEnd,                // end of input
    TerminalCount
};

const char* tokenName(int type);
// The 25 reserved words map to their token; anything else gives -1 (exact spelling only).
int reservedWord(const QChar* text, int len);
// ID, ICONST, FCONST, SCONST and CCONST: the tokens that carry a value.
inline bool isValueToken(int type) { return type >= ID && type <= CCONST; }

enum class Assoc { Left, Right, NonAssoc };

struct Rule {
    int number = 0;           // 1-based, in the order written; 0 is the added start rule
    int lhs = 0;              // symbol number
    std::vector<int> rhs;     // symbol numbers
    int precLevel = 0;
    Assoc assoc = Assoc::Right;
};

// Symbols: 0 .. TerminalCount-1 are terminals, then the nonterminals in order of first
// appearance as a left-hand side; the last nonterminal is the added start symbol.
class Grammar {
public:
    static const Grammar& instance();

    int symbolCount() const { return int(names_.size()); }
    int nonterminalCount() const { return symbolCount() - TerminalCount; }
    bool isTerminal(int sym) const { return sym < TerminalCount; }
    const QString& name(int sym) const { return names_[size_t(sym)]; }
    int symbol(const QString& name) const;  // -1 when unknown
    const std::vector<Rule>& rules() const { return rules_; }  // index = rule number
    int tokenLevel(int terminal) const { return tokLevel_[size_t(terminal)]; }
    Assoc tokenAssoc(int terminal) const { return tokAssoc_[size_t(terminal)]; }
    int startSymbol() const { return startSym_; }

private:
    Grammar();
    std::vector<QString> names_;
    std::vector<Rule> rules_;
    std::vector<int> tokLevel_;
    std::vector<Assoc> tokAssoc_;
    int startSym_ = 0;
};

}  // namespace corvane::qs
