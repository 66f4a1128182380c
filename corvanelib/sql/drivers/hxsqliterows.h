// SQLite rows: the value of each cell by its column's declared type (the one row
// mapping of xjsqldriver.h) and the binding of parameters to ?1, ?2, ...
#pragma once

#include "sql/xjsqldriver.h"

#include <sqlite3.h>

#include <vector>

namespace corvane::sqlite {

// How a column's values are read, from its declared type (once per statement).
enum class Decl { Plain, Bool, Blob, Float };

std::vector<Decl> declKinds(sqlite3_stmt* st);
// The current row of st; one allocation per row (texts shares equal texts
// down a column).
XJRow readRow(sqlite3_stmt* st, const std::vector<Decl>& kinds, XJColumnTexts& texts);
// False when a value cannot be bound.
bool bindParams(sqlite3_stmt* st, const QVariantList& params);

}  // namespace corvane::sqlite
