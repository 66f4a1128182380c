/*
 * Turns a grammar written as text into the numbered symbols and rules that the table builder
 * indexes. Terminals are numbered by `TokenType`, nonterminals follow in line order, and an added
 * start symbol comes last. The constructor reads the rule text twice, first to number the
 * left-hand sides and then to resolve the right-hand sides, because rules refer to names defined
 * further down. Each rule also gets a level and an associativity, which later settle shift/reduce
 * conflicts.
 */
#include "qs/qsgrammar.h"

#include <QHash>
#include <stdexcept>

namespace corvane::qs {

namespace {

// Indexed by token type, so the order must match `TokenType` entry for entry. The constructor also
// registers these spellings as the terminal names that kRules may use; `error` is 77 and `$end` is
// 78.
const char* const kTokenNames[TerminalCount] = {
    "BREAK", "CASE", "CONST", "STATIC", "CONTINUE", "DEFAULT", "DO", "ELSE", "FOR", "IF", "IN",
    "RETURN", "SWITCH", "WHILE", "CLASS", "VAR", "FUNCTION", "EXTENDS", "NEW", "WITH", "TRY",
    "CATCH", "THROW", "DELETE", "TYPEOF",
    "ID", "ICONST", "FCONST", "SCONST", "CCONST",
    "PLUS", "MINUS", "TIMES", "DIVIDE", "MOD", "OR", "AND", "AT", "XOR", "LSHIFT", "RSHIFT", "LOR",
    "LAND", "LNOT", "LT", "LE", "GT", "GE", "EQ", "NE", "EQQ", "NEQ", "EQUALS", "TIMESEQUAL",
    "DIVEQUAL", "MODEQUAL", "PLUSEQUAL", "MINUSEQUAL", "PLUSPLUS", "MINUSMINUS", "CONDITIONAL1",
    "LPAREN", "RPAREN", "LBRACKET", "RBRACKET", "LBRACE", "RBRACE", "COMMA", "PERIOD", "SEMI",
    "COLON", "DOCSTRINGOPEN", "COMMENTCLOSE", "DOLLAR", "SQOUTE", "DQOUTE", "BACKSLASH",
    "error", "$end"};

// One line per nonterminal, alternatives in rule order; an empty alternative derives nothing;
// "%prec X" gives the alternative the precedence of X.
const char* const kRules = R"(
inlinestoreinstruction : PLUSPLUS variable | MINUSMINUS variable | variable PLUSPLUS | variable MINUSMINUS
exprval : constant | variable | funccall | error
identifier : ID
dictobject_value : LBRACE RBRACE | LBRACE dictobject_value_elemlist RBRACE
dictobject_value_elemlist : dictobject_value_elem | dictobject_value_elemlist COMMA dictobject_value_elem
dictobject_value_elem : exprval COLON expression
base_expression : ternary_operator | inlinestoreinstruction | parentheses | unary_operator | new_operator | typeof_operator | dictobject_value | exprval | base_expression mathoperator base_expression %prec MATHEXPRESSION | base_expression cmp_symbol base_expression %prec MATHEXPRESSION | base_expression boolcmp_symbol base_expression %prec MATHEXPRESSION
parentheses : LPAREN base_expression RPAREN | LPAREN variable_1 RPAREN
unary_operator : LNOT base_expression | MINUS base_expression | PLUS base_expression
new_operator : NEW funccall_1 | NEW identifier
typeof_operator : TYPEOF variable | TYPEOF base_expression
expression : base_expression | funcdeclaration_anon | funcdeclaration_anon_exec | LPAREN expression RPAREN | error
case_cblock_list : case_block | case_cblock_list case_block
case_block : CASE expression COLON statement_list
case_default : DEFAULT COLON statement_list
case_block_list : empty | case_default | case_cblock_list | case_cblock_list case_default
source_element : docstring | vardeclaration | classdeclaration | funcdeclaration | funcdeclaration_anon | funcdeclaration_anon_exec
source : source_element | source source_element | statement_list
basicsource : statement_list | empty
statement : instruction | vardeclaration | ifstatement | whilestatement | dowhilestatement | withstatement | forstatement | forinstatement | switch | trycatch
statement_list : statement_list statement | statement | LBRACE statement_list RBRACE | LBRACE RBRACE | empty
optvartype : COLON ID | empty
vardeclaration : VAR vardecl_list SEMI | CONST vardecl_list SEMI | VAR vardecl_list | CONST vardecl_list | STATIC VAR vardecl_list
vardecl : ID optvartype EQUALS expression | vardecl EQUALS expression | ID optvartype
vardecl_list : vardecl | vardecl_list COMMA vardecl
arglist : vardecl_list |
funcdeclaration : FUNCTION ID LPAREN arglist RPAREN optvartype LBRACE basicsource RBRACE | STATIC FUNCTION ID LPAREN arglist RPAREN optvartype LBRACE basicsource RBRACE
funcdeclaration_anon : FUNCTION LPAREN arglist RPAREN LBRACE basicsource RBRACE | FUNCTION LPAREN RPAREN LBRACE basicsource RBRACE
funcdeclaration_anon_exec : funcdeclaration_anon LPAREN RPAREN | funcdeclaration_anon LPAREN arglist RPAREN
callarg : expression
callargs : callarg | callargs COMMA callarg | empty
varmemcall : variable_1 | funccall_1 | member_call | member_var | base_expression
member_var : varmemcall PERIOD variable_1
member_call : LPAREN member_var RPAREN PERIOD funccall_1 | varmemcall PERIOD funccall_1 | LPAREN member_call RPAREN PERIOD funccall_1
funccall : funccall_1 | member_call | LPAREN member_call RPAREN | LPAREN funccall_1 RPAREN | LPAREN error RPAREN
funccall_1 : ID LPAREN callargs RPAREN | ID LPAREN RPAREN | TYPEOF LPAREN callargs RPAREN | array_member LPAREN callargs RPAREN | array_member LPAREN RPAREN
mathoperator : PLUS | MINUS | TIMES | DIVIDE | MOD | XOR | OR | LSHIFT | RSHIFT | AND
variable : variable_1 | member_var | LPAREN variable_1 RPAREN | LPAREN member_var RPAREN
variable_1 : identifier | array_member
array_member : variable_1 LBRACKET expression RBRACKET | funccall_1 LBRACKET expression RBRACKET
updateoperator : EQUALS | PLUSEQUAL | MINUSEQUAL | MODEQUAL | DIVEQUAL | TIMESEQUAL
updateinstruction : variable updateoperator expression | variable updateoperator updateinstruction
deleteinstruction : DELETE variable
storeinstruction : inlinestoreinstruction | updateinstruction | deleteinstruction
flowinstruction : RETURN expression | RETURN expression COMMA | THROW expression | RETURN | BREAK | CONTINUE
instruction : base_instruction SEMI | SEMI | base_instruction | funcdeclaration | error SEMI
callinstruction : funccall | variable
base_instruction : storeinstruction | callinstruction | flowinstruction
varorcall : variable | funccall | base_expression
optextends : EXTENDS ID | empty
classdeclaration : CLASS ID optextends LBRACE classdeclarationsource RBRACE
classdeclarationsource : vardeclaration | funcdeclaration | classdeclarationsource vardeclaration | classdeclarationsource funcdeclaration | SEMI | classdeclarationsource SEMI
docstring : DOCSTRINGOPEN AT ID COMMENTCLOSE | DOCSTRINGOPEN AT ID ID COMMENTCLOSE
list_constant : LBRACKET callargs RBRACKET | LBRACKET callargs COMMA RBRACKET
constant : ICONST | FCONST | CCONST | SCONST | regex | list_constant
regex : DIVIDE regexbody DIVIDE regexflags | DIVIDE regexbody COMMENTCLOSE regexflags
regexbody : regexchar | regexbody regexchar
regexchar : LPAREN | RPAREN | ID | COMMA | XOR | LBRACKET | RBRACKET | ICONST | PLUS | MINUS | LBRACE | RBRACE | DOLLAR | SQOUTE | DQOUTE | PERIOD | BACKSLASH | CONDITIONAL1 | EQUALS | OR | SCONST | SEMI | error
regexflags : ID | empty
statement_block : statement | LBRACE statement_list RBRACE | LBRACE RBRACE
optelse : ELSE statement_block | empty
cmp_symbol : LT | LE | GT | GE | EQ | NE | EQQ | NEQ | IN
boolcmp_symbol : LOR | LAND
condition : expression | error
ifstatement : IF LPAREN condition RPAREN statement_block optelse
whilestatement : WHILE LPAREN condition RPAREN statement_block
dowhilestatement : DO statement_block WHILE LPAREN condition RPAREN SEMI | DO statement_block WHILE LPAREN condition RPAREN
withstatement : WITH LPAREN variable RPAREN statement_block | error
storeormember : storeinstruction | member_var
for_initialize : storeinstruction | VAR vardecl | vardecl | for_initialize COMMA for_initialize | empty
for_compare : expression | empty
for_increment : storeormember | for_increment COMMA for_increment | empty
forstatement : FOR LPAREN for_initialize SEMI for_compare SEMI for_increment RPAREN statement_block | error
forinstatement : FOR LPAREN for_initialize IN varorcall RPAREN statement_block | FOR LPAREN variable IN varorcall RPAREN statement_block | error
switch : SWITCH LPAREN condition RPAREN LBRACE case_block_list RBRACE
optid : ID | empty
trycatch : TRY statement_block CATCH LPAREN optid RPAREN statement_block
ternary_operator : base_expression CONDITIONAL1 base_expression COLON base_expression %prec TERNARY
empty :
)";

// A level is the line's 1-based position in kPrecedence, so inserting a line renumbers those below
// it. MATHEXPRESSION (2) and TERNARY (3) are not tokens but `%prec` marks; no token has level 2 or
// 3, so a rule marked this way never ties with a token. With `a - b` read and `-` next, 7 against
// 2 means shift, and the chain nests as `a - (b - c)`.
struct PrecLine {
    Assoc assoc;
    const char* names;
};
// Lowest level first.
const PrecLine kPrecedence[] = {
    {Assoc::NonAssoc, "EQUALS TIMESEQUAL DIVEQUAL MODEQUAL PLUSEQUAL MINUSEQUAL"},
    {Assoc::NonAssoc, "MATHEXPRESSION"},
    {Assoc::NonAssoc, "TERNARY"},
    {Assoc::Left, "LOR LAND"},
    {Assoc::Right, "LT LE GT GE EQ NE EQQ NEQ"},
    {Assoc::Right, "LNOT"},
    {Assoc::Left, "PLUS MINUS"},
    {Assoc::Left, "TIMES DIVIDE MOD"},
    {Assoc::Left, "OR AND XOR LSHIFT RSHIFT"},
};

// The position is the token value that reservedWord returns, so the words must keep the enum's
// order from BREAK to TYPEOF.
const char* const kReserved[] = {
    "break", "case", "const", "static", "continue", "default", "do", "else", "for", "if", "in",
    "return", "switch", "while", "class", "var", "function", "extends", "new", "with", "try",
    "catch", "throw", "delete", "typeof"};

}  // namespace

const char* tokenName(int type)
{
    return type >= 0 && type < TerminalCount ? kTokenNames[type] : "?";
}

int reservedWord(const QChar* text, int len)
{
    // The shortest words have 2 letters (`do`, `if`, `in`) and the longest 8 (`continue`,
    // `function`); a longer reserved word needs a higher limit. The check also keeps text[0] from
    // being read when len is 0.
    if (len < 2 || len > 8) return -1;
    for (int i = 0; i <= TYPEOF; ++i) {
        const char* w = kReserved[i];
        if (w[0] != text[0].unicode()) continue;
        int k = 1;
        while (k < len && w[k] && ushort(w[k]) == text[k].unicode()) ++k;
        // Both must end together. `int` stops at k = 2 against `in` while len is 3, and `defaul`
        // reaches k = 6 with a `t` still left in `default`, so neither matches.
        if (k == len && !w[k]) return i;
    }
    return -1;
}

const Grammar& Grammar::instance()
{
    // Built on the first call and kept until the program ends; C++ makes this initialisation
    // thread-safe. If the constructor throws, the next call tries again.
    static const Grammar g;
    return g;
}

int Grammar::symbol(const QString& name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    return -1;
}

Grammar::Grammar()
{
    QHash<QString, int> index;
    for (int t = 0; t < TerminalCount; ++t) {
        names_.push_back(QString::fromLatin1(kTokenNames[t]));
        index.insert(names_.back(), t);
    }
    QHash<QString, std::pair<int, Assoc>> prec;
    int level = 0;
    for (const PrecLine& line : kPrecedence) {
        ++level;
        for (const QString& n : QString::fromLatin1(line.names).split(' '))
            prec.insert(n, {level, line.assoc});
    }
    // Unlisted tokens stay at level 0. Against a rule that also has level 0 and the default Right,
    // the tie means shift: with ELSE next after an inner `if` body, it is shifted instead of
    // reducing an empty `optelse`, so the `else` joins the nearest `if`.
    tokLevel_.assign(TerminalCount, 0);
    tokAssoc_.assign(TerminalCount, Assoc::Right);
    for (int t = 0; t < TerminalCount; ++t) {
        auto it = prec.constFind(names_[size_t(t)]);
        if (it != prec.constEnd()) {
            tokLevel_[size_t(t)] = it->first;
            tokAssoc_[size_t(t)] = it->second;
        }
    }

    // The colon and the bar can serve as separators because the rules spell those tokens COLON and
    // OR.
    const QStringList lines = QString::fromLatin1(kRules).split('\n', Qt::SkipEmptyParts);
    // Left-hand sides first, so that symbol numbers follow the order of the lines.
    for (const QString& line : lines) {
        QString lhs = line.section(':', 0, 0).trimmed();
        // names_.size() is the number the name receives from the push_back below, starting at
        // TerminalCount (79). A nonterminal must keep to a single line: a second one would take a
        // new number and redirect the name to it.
        index.insert(lhs, int(names_.size()));
        names_.push_back(lhs);
    }
    startSym_ = int(names_.size());
    names_.push_back(QStringLiteral("S'"));
    // Rule 0, `S' : source`, must be pushed first, since later numbers come from rules_.size() and
    // the table builder takes 0 as the accepting rule. It holds no `$end`; the lookahead
    // computation adds the end of input.
    rules_.push_back(Rule{0, startSym_, {index.value(QStringLiteral("source"))}, 0, Assoc::Right});

    for (const QString& line : lines) {
        const int lhs = index.value(line.section(':', 0, 0).trimmed());
        const QStringList alts = line.section(':', 1).split('|');
        for (const QString& alt : alts) {
            Rule r;
            // Keeps number and index in rules_ equal. The number also ranks the rules: in a
            // reduce/reduce conflict the lower one wins, so moving a line or an alternative can
            // change the parse.
            r.number = int(rules_.size());
            r.lhs = lhs;
            // An empty alternative, as in `arglist : vardecl_list |` or `empty :`, yields no
            // symbols and becomes a rule with an empty right-hand side.
            QStringList syms = alt.simplified().split(' ', Qt::SkipEmptyParts);
            QString mark;
            int at = syms.indexOf(QStringLiteral("%prec"));
            if (at >= 0) {
                // The mark is cut off before the lookup below, because a name such as
                // MATHEXPRESSION is not in index and would throw.
                mark = syms.value(at + 1);
                syms = syms.mid(0, at);
            }
            for (const QString& s : syms) {
                auto it = index.constFind(s);
                if (it == index.constEnd()) throw std::logic_error("unknown grammar symbol");
                r.rhs.push_back(*it);
            }
            if (!mark.isEmpty()) {
                // The ternary rule has no listed token of its own. The mark gives it level 3, so
                // with `?` (level 0) next it reduces, and `a ? b : c ? d : e` groups as `(a ? b :
                // c) ? d : e`.
                r.precLevel = prec.value(mark).first;
                r.assoc = prec.value(mark).second;
            } else {
                // The last token that has a listed precedence.
                for (auto s = r.rhs.rbegin(); s != r.rhs.rend(); ++s) {
                    // Unlisted tokens are passed over instead of ending the search: in `DIVIDE
                    // regexbody COMMENTCLOSE regexflags`, COMMENTCLOSE has no level, so DIVIDE
                    // supplies 8 and Left. A rule without a listed token keeps 0 and Right.
                    if (*s < TerminalCount && tokLevel_[size_t(*s)] > 0) {
                        r.precLevel = tokLevel_[size_t(*s)];
                        r.assoc = tokAssoc_[size_t(*s)];
                        break;
                    }
                }
            }
            rules_.push_back(std::move(r));
        }
    }
}

}  // namespace corvane::qs
