// The block file of a QS script (".blocks"): one line per block in file order,
// "first\tend\tname" with 0-based lines, end excluded. Named blocks carry the
// block listing's "kind:name"; the stretches between them are runs of one line
// type named "#..type:description".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::merge {

struct Block {
    int first = 0;
    int end = 0;  // excluded
    QString name;
};

// Builds the block file from a script's text and its block listing (".hash"
// of hxscriptparse: depth, hash, start, end, kind:name, length; start and end
// are character positions, end included). Messages for the user (blocks off
// line boundaries, duplicated tree positions) are appended to `messages`.
QList<Block> premergeBlocks(const QString& script, const QString& listing, QStringList* messages);

QString formatBlocks(const QList<Block>& blocks);
// Reads a block file; a malformed line sets `error` (the line) and stops.
QList<Block> parseBlocks(const QString& text, QString* error);

// A named block is a function, class or declaration; the rest are gap runs.
bool isNamedBlock(const QString& name);
// Gap runs of comments ("#..comment_inline", "#..comment_block", ...).
bool isCommentRun(const QString& name);
bool isSeparatorRun(const QString& name);

// The script's lines, each with its line break.
QStringList splitLinesKeepEnds(const QString& text);

}  // namespace corvane::merge
