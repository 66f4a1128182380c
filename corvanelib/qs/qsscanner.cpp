#include "qs/qsscanner.h"

#include <QRegularExpression>
#include <vector>

namespace corvane::qs {

namespace {

inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
inline bool isIdStart(QChar c)
{
    ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}
// Word characters: letters and digits of any script, and the underscore.
inline bool isWord(QChar c)
{
    ushort u = c.unicode();
    if (u < 128) return isIdStart(c) || isDigit(c);
    return c.isLetterOrNumber();
}

struct Op {
    const char* text;
    int type;
};
// Longer texts first where one begins another.
const Op kOps[] = {
    {"===", EQQ}, {"!==", NEQ},
    {"<<", LSHIFT}, {">>", RSHIFT}, {"||", LOR}, {"&&", LAND}, {"<=", LE}, {">=", GE},
    {"==", EQ}, {"!=", NE}, {"*=", TIMESEQUAL}, {"/=", DIVEQUAL}, {"%=", MODEQUAL},
    {"+=", PLUSEQUAL}, {"-=", MINUSEQUAL}, {"++", PLUSPLUS}, {"--", MINUSMINUS},
    {"*/", COMMENTCLOSE},
    {"+", PLUS}, {"-", MINUS}, {"*", TIMES}, {"/", DIVIDE}, {"%", MOD}, {"|", OR}, {"&", AND},
    {"@", AT}, {"^", XOR}, {"!", LNOT}, {"<", LT}, {">", GT}, {"=", EQUALS}, {"?", CONDITIONAL1},
    {"(", LPAREN}, {")", RPAREN}, {"[", LBRACKET}, {"]", RBRACKET}, {"{", LBRACE}, {"}", RBRACE},
    {",", COMMA}, {".", PERIOD}, {";", SEMI}, {":", COLON}, {"$", DOLLAR}, {"'", SQOUTE},
    {"\"", DQOUTE}, {"\\", BACKSLASH}};

}  // namespace

Scanner::Scanner(const QString& text, MessageSink sink)
    : text_(text), d_(text_.constData()), n_(text_.size()), sink_(std::move(sink))
{
}

// "/*" ... "*/" (shortest) or "//" to the end of the line; 0 when no comment starts here.
int Scanner::matchComment() const
{
    if (pos_ + 1 >= n_ || d_[pos_] != '/') return 0;
    if (d_[pos_ + 1] == '/') {
        int e = pos_ + 2;
        while (e < n_ && d_[e] != '\n') ++e;
        return e - pos_;
    }
    if (d_[pos_ + 1] == '*' && pos_ < unclosedCommentFrom_) {
        for (int e = pos_ + 2; e + 1 < n_; ++e)
            if (d_[e] == '*' && d_[e + 1] == '/') return e + 2 - pos_;
        // No "*/" follows: no later "/*" can close either.
        unclosedCommentFrom_ = pos_;
    }
    return 0;
}

int Scanner::matchNumber(int& type) const
{
    int p = pos_;
    while (p < n_ && isDigit(d_[p])) ++p;
    if (p == pos_) return 0;
    const int intEnd = p;
    auto exponent = [&](int at) -> int {  // "e", optional sign, digits; end or -1
        if (at >= n_ || d_[at] != 'e') return -1;
        int q = at + 1;
        if (q < n_ && (d_[q] == '+' || d_[q] == '-')) ++q;
        int digits = q;
        while (q < n_ && isDigit(d_[q])) ++q;
        return q > digits ? q : -1;
    };
    int fend = -1;
    if (p + 1 < n_ && d_[p] == '.' && isDigit(d_[p + 1])) {
        int q = p + 1;
        while (q < n_ && isDigit(d_[q])) ++q;
        int e = exponent(q);
        fend = e > 0 ? e : q;
    } else {
        fend = exponent(p);
    }
    if (fend > 0) {
        if (fend < n_) {
            ushort u = d_[fend].unicode();
            if (u == 'l' || u == 'L' || u == 'f' || u == 'F') ++fend;
        }
        type = FCONST;
        return fend - pos_;
    }
    p = intEnd;
    if (p < n_) {
        ushort u = d_[p].unicode();
        if (u == 'u' || u == 'U' || u == 'l' || u == 'L') ++p;  // u/U is tried before the pairs
    }
    type = ICONST;
    return p - pos_;
}

// A quoted text with backslash escapes; no bare line feed inside. 0 when not closed.
int Scanner::matchQuoted(QChar quote) const
{
    if (d_[pos_] != quote) return 0;
    // A quote inside a run that an earlier quote failed to close was escaped in that
    // run, so its own run ends unclosed at the same place.
    int& failedUpTo = quote == '"' ? unclosedDoubleTo_ : unclosedSingleTo_;
    if (pos_ < failedUpTo) return 0;
    int p = pos_ + 1;
    while (p < n_) {
        QChar c = d_[p];
        if (c == quote) return p + 1 - pos_;
        if (c == '\\') {
            if (p + 1 >= n_) break;
            p += 2;
            continue;
        }
        if (c == '\n') break;
        ++p;
    }
    failedUpTo = p;
    return 0;
}

int Scanner::matchOperator(int& type) const
{
    // Candidates by first character, longer texts first.
    static const std::vector<std::vector<const Op*>> byFirst = [] {
        std::vector<std::vector<const Op*>> v(128);
        for (const Op& op : kOps) v[size_t(op.text[0])].push_back(&op);
        return v;
    }();
    const ushort first = d_[pos_].unicode();
    if (first >= 128) return 0;
    for (const Op* op : byFirst[first]) {
        int k = 1;
        while (op->text[k] && pos_ + k < n_ && d_[pos_ + k].unicode() == ushort(op->text[k])) ++k;
        if (!op->text[k]) {
            type = op->type;
            return k;
        }
    }
    return 0;
}

// A regular-expression literal may start where an operand may: at the start, after an
// operator, an opening bracket, a separator or a keyword; after an operand a slash divides.
static bool regexMayStart(int previous)
{
    switch (previous) {
    case ID: case ICONST: case FCONST: case SCONST: case CCONST: case RPAREN: case RBRACKET: case RBRACE:
    case PLUSPLUS: case MINUSMINUS:
        return false;
    default:
        return true;
    }
}

// The longest literal body looked for: a line of slashes then costs each slash at most this.
constexpr int kMaxRegexLength = 2000;

// The length of /body/flags at pos_, the body's end in *bodyEnd; 0 when it is none (a line
// ends first, the body is empty, begins with "*" or is longer than kMaxRegexLength).
int Scanner::matchRegex(int* bodyEnd) const
{
    // "/*" opens a comment, never a literal, even when the comment is not closed
    if (pos_ + 1 < n_ && d_[pos_ + 1] == '*') return 0;
    int p = pos_ + 1;
    bool inClass = false;
    const int limit = qMin(n_, pos_ + 1 + kMaxRegexLength);
    while (p < limit) {
        const QChar c = d_[p];
        if (c == '\\') {
            p += 2;
            continue;
        }
        if (c == '\n') return 0;
        if (c == '[') inClass = true;
        else if (c == ']') inClass = false;
        else if (c == '/' && !inClass) break;
        ++p;
    }
    if (p >= limit || p == pos_ + 1) return 0;
    *bodyEnd = p;
    int e = p + 1;
    while (e < n_ && isWord(d_[e])) ++e;
    return e - pos_;
}

Token Scanner::next()
{
    if (!pending_.empty()) {
        Token t = pending_.front();
        pending_.erase(pending_.begin());
        return t;
    }
    Token t = scan();
    if (pending_.empty()) previous_ = t.type;
    return t;
}

Token Scanner::scan()
{
    while (pos_ < n_) {
        const QChar c = d_[pos_];
        const ushort u = c.unicode();
        if (u == ' ' || u == '\r' || u == '\t' || u == '\f') {
            ++pos_;
            continue;
        }
        if (u == '\n') {
            ++line_;
            ++pos_;
            continue;
        }
        Token t;
        t.pos = pos_;
        t.line = line_;
        if (isIdStart(c)) {
            int e = pos_ + 1;
            while (e < n_ && isWord(d_[e])) ++e;
            t.len = e - pos_;
            int kw = reservedWord(d_ + pos_, t.len);
            t.type = kw >= 0 ? kw : ID;
            pos_ = e;
            return t;
        }
        if (int len = matchComment()) {
            for (int i = pos_; i < pos_ + len; ++i)
                if (d_[i] == '\n') ++line_;
            pos_ += len;
            continue;
        }
        if (u == '/' && pos_ + 3 < n_ && d_[pos_ + 1] == '*' && d_[pos_ + 2] == '*' && d_[pos_ + 3] == ' ') {
            int e = pos_ + 3;
            while (e < n_ && d_[e] == ' ') ++e;
            t.type = DOCSTRINGOPEN;
            t.len = e - pos_;
            pos_ = e;
            return t;
        }
        if (u == '#') {
            int e = pos_ + 1;
            while (e < n_ && d_[e] != '\n') ++e;
            if (e < n_) {  // the rule takes the line feed with it
                ++line_;
                pos_ = e + 1;
                continue;
            }
        }
        int bodyEnd = 0;
        if (u == '/' && regexMayStart(previous_)) {
            if (int len = matchRegex(&bodyEnd)) {
                // the literal as the grammar takes it: its body one text, blanks and quotes kept
                auto token = [&](int type, int from, int to) {
                    Token k;
                    k.type = type;
                    k.pos = from;
                    k.len = to - from;
                    k.line = line_;
                    return k;
                };
                t = token(DIVIDE, pos_, pos_ + 1);
                pending_.push_back(token(SCONST, pos_ + 1, bodyEnd));
                pending_.push_back(token(DIVIDE, bodyEnd, bodyEnd + 1));
                if (bodyEnd + 1 < pos_ + len) pending_.push_back(token(ID, bodyEnd + 1, pos_ + len));
                previous_ = ID;  // what follows the literal divides
                pos_ += len;
                return t;
            }
        }
        int type = 0;
        int len = matchNumber(type);
        if (!len && (len = matchQuoted('"'))) type = SCONST;
        if (!len && (len = matchQuoted('\''))) type = CCONST;
        if (!len) len = matchOperator(type);
        if (len) {
            t.type = type;
            t.len = len;
            pos_ += len;
            return t;
        }
        if (sink_) sink_(QStringLiteral("Illegal character %1").arg(pythonRepr(QString(c))));
        ++pos_;
    }
    Token end;
    end.type = TokEnd;
    end.pos = pos_;
    end.line = line_;
    return end;
}

QList<Token> Scanner::tokenize(const QString& text, QStringList* messages)
{
    Scanner s(text, [messages](const QString& m) {
        if (messages) messages->append(m);
    });
    QList<Token> out;
    for (Token t = s.next(); t.type != TokEnd; t = s.next()) out.append(t);
    return out;
}

QString pythonRepr(const QString& s)
{
    const QChar q = (s.contains('\'') && !s.contains('"')) ? QChar('"') : QChar('\'');
    QString out(q);
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == '\\') out += QLatin1String("\\\\");
        else if (c == q) out += QString('\\') + c;
        else if (u == '\n') out += QLatin1String("\\n");
        else if (u == '\r') out += QLatin1String("\\r");
        else if (u == '\t') out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0xa0) || u == 0xad)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QChar('0'));
        else if (u > 0xff && !c.isPrint() && !c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QChar('0'));
        else out += c;
    }
    return out + q;
}

QString cleanNoPython(const QString& data)
{
    static const QRegularExpression re(QStringLiteral("\\/\\/___NOPYTHON\\[\\[.*?\\/\\/\\]\\]___NOPYTHON\\s*"),
                                       QRegularExpression::DotMatchesEverythingOption);
    QString out = data;
    out.remove(re);
    return out;
}

}  // namespace corvane::qs
