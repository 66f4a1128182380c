// The row writer of table rebuilds: an insert cursor over the new table.
//
// Contract:
// - The cursor works on the rebuild's new definition (given as text, or the
//   manager's), on the rebuild's own connection, so every row joins the rebuild's
//   nesting level.
// - Rows are put into the buffer as read (no script hooks, counters or serials
//   are asked) and written by the table model's insert; a refused insert answers
//   false and the rebuild rolls back.
#pragma once

namespace corvane {

// Installs the writer as the rebuild's row writer (maintenance::XJRowWriter).
void installRebuildWriter();

}  // namespace corvane
