// Scanner of QS text: the first rule that matches at a position wins.
#pragma once

#include "qs/qsgrammar.h"

#include <QString>
#include <climits>
#include <QStringList>
#include <functional>
#include <vector>

namespace corvane::qs {

struct Token {
    int type = TokEnd;
    int pos = 0;   // character offset in the input
    int len = 0;
    int line = 1;  // 1-based
};

class Scanner {
public:
    // Receives the messages the scanner reports ("Illegal character ...").
    using MessageSink = std::function<void(const QString&)>;

    explicit Scanner(const QString& text, MessageSink sink = {});

    // The next token; type TokEnd at the end of the input (repeatable).
    Token next();
    int line() const { return line_; }
    int position() const { return pos_; }
    const QString& text() const { return text_; }
    QString tokenText(const Token& t) const { return text_.mid(t.pos, t.len); }

    // Every token of a text, the end excluded (for tests and tools).
    static QList<Token> tokenize(const QString& text, QStringList* messages = nullptr);

private:
    int matchComment() const;
    int matchNumber(int& type) const;
    int matchQuoted(QChar quote) const;
    int matchOperator(int& type) const;
    int matchRegex(int* bodyEnd) const;
    Token scan();

    QString text_;
    const QChar* d_;
    int n_;
    int pos_ = 0;
    int line_ = 1;
    MessageSink sink_;
    int previous_ = TokEnd;       // type of the last token returned by scan()
    std::vector<Token> pending_;  // the rest of a regular-expression literal
    // Where unclosed comments and strings were found, so a long run of them is scanned once.
    mutable int unclosedCommentFrom_ = INT_MAX;
    mutable int unclosedDoubleTo_ = -1;
    mutable int unclosedSingleTo_ = -1;
};

// Python's repr() of a text, as the diagnostics and the ".qs.xml" value attributes write it.
QString pythonRepr(const QString& s);

// Removes every "//___NOPYTHON[[" ... "//]]___NOPYTHON" block and the white space after it.
QString cleanNoPython(const QString& data);

}  // namespace corvane::qs
