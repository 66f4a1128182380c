// QS parser: the reduction records of a parse and their simplified tree.
#pragma once

#include "qs/qsscanner.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace corvane::qs {

// The record of every reduction. Entries refer to tokens or to nested records by index.
struct ParseTree {
    struct Entry {
        int symbol = 0;   // token type or nonterminal symbol
        int token = -1;   // index into tokens, or -1
        int record = -1;  // index into records, or -1 (a nonterminal that derived nothing)
    };
    struct Record {
        int symbol = 0;   // the nonterminal reduced
        int start = 0;    // span: first and last (inclusive) character offsets
        int end = 0;
        int first = 0;    // entries [first, first + count)
        int count = 0;
    };
    QString text;
    std::vector<Token> tokens;
    std::vector<Record> records;
    std::vector<Entry> entries;
    int root = -1;

    QString tokenText(int token) const
    {
        const Token& t = tokens[size_t(token)];
        return text.mid(t.pos, t.len);
    }
};

struct ParseResult {
    std::shared_ptr<const ParseTree> tree;  // null when the parser gave no result
    int errorCount = 0;                     // syntax errors of this parse
    QStringList messages;                   // what the parser reports, in order
    bool ok() const { return tree && errorCount == 0; }
};

// Parses QS text (cleanNoPython is the caller's). Every call starts from a clean state: all
// syntax errors are counted and reported, and no earlier parse changes the outcome.
ParseResult parse(const QString& data);

// Simplified tree: same-kind chains spliced into one node.
struct SimpleTree {
    struct Item {
        int name = 0;    // symbol number (aliased in mode 1)
        int token = -1;  // a token's text, or
        int node = -1;   // a nested node; both -1: an entry without value
    };
    struct Node {
        int kind = 0;    // the name its parent holds it under ("source" for the root)
        int start = 0;
        int end = 0;
        int first = 0;   // items [first, first + count)
        int count = 0;
        int hasData = 0;
        int hasObjects = 0;
    };
    std::shared_ptr<const ParseTree> parse;
    std::vector<Node> nodes;
    std::vector<Item> items;
    int root = -1;

    const Node& node(int i) const { return nodes[size_t(i)]; }
    const Item& item(const Node& n, int k) const { return items[size_t(n.first + k)]; }
    QString text(const Item& it) const { return parse->tokenText(it.token); }
    QString name(int symbol) const;
};

// alias_mode 0: no renaming (the converter); 1: member/variable/funccall/instruction/
// vardeclaration aliases and nodes without data spliced (the developer output).
SimpleTree calctree(std::shared_ptr<const ParseTree> tree, int aliasMode);

}  // namespace corvane::qs
