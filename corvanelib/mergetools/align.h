// Alignment of three versions of a QS script by their block files: for each
// version a copy whose blocks stand in one agreed order, so a plain three-way
// merge of the copies only sees real changes.
//
// Each copy is one walk over two name-list differences, A (the base) against B
// and against C, emitting the preferred version's block where both call it
// common, inserting the blocks B or C add, dropping the ones they delete. A named
// block inserted twice is a conflict and written once. Blocks are taken from
// their own file; classes are rechained so each extends the one written before.
#pragma once

#include "mergetools/blocks.h"

#include <QStringList>

namespace corvane::merge {

struct BlockedFile {
    QString path;
    QStringList lines;  // with their line breaks
    QList<Block> blocks;
};

struct AlignOptions {
    bool swap = false;
    bool debug = false;
};

// Computes one aligned copy; `prefer` is 0 (a), 1 (b) or 2 (c). Messages (the
// conflict report, errors, debug steps) are appended to `messages`.
QString alignVersion(const BlockedFile& a, const BlockedFile& b, const BlockedFile& c, int prefer,
                     const AlignOptions& options, QStringList* messages);

// The text of the aligned copies, in the order base, local, remote.
struct AlignedSet {
    QString base, local, remote;
};
AlignedSet alignAll(const BlockedFile& base, const BlockedFile& local, const BlockedFile& remote, bool debug,
                    QStringList* messages);

// Makes each class block after the first extend the class written before it.
void rechainClasses(QStringList& classLines, const QString& className, const QString& previous, QStringList* messages);

}  // namespace corvane::merge
