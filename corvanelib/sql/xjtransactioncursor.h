// What the connection's transaction nesting needs of a record cursor. The record
// cursor (cursor/) implements it; tests use a fake.
#pragma once

#include <QList>

namespace corvane {

class XJTransactionCursor {
public:
    enum Mode { Insert = 0, Edit = 1, Del = 2, Browse = 3 };

    virtual ~XJTransactionCursor() = default;

    // The levels this cursor opened, oldest first (`transactionsOpened_`).
    virtual QList<int>& transactionsOpened() = 0;
    virtual int modeAccess() const = 0;
    virtual void setModeAccess(int mode) = 0;
    virtual bool askForCancelChanges() const = 0;
    virtual bool isModifiedBuffer() const = 0;
    // Re-runs the cursor's query after edits were cancelled.
    virtual void select() = 0;
    // Emits the cursor's `autoCommit` signal.
    virtual void emitAutoCommit() = 0;
};

}  // namespace corvane
