// Query definitions (".qry"): the select list the table reader asks for, and the
// free query made from a definition.
#include "fuzztarget.h"

#include "cursor/hxsqlquery.h"
#include "metadata/hxmtdreader.h"

#include <memory>

CORVANE_FUZZ_READER(qry) {
    const QString text = QString::fromUtf8(corvane::fuzz::bytes(data, size));
    (void)corvane::mtd::parseQueryFieldList(text);
    std::unique_ptr<corvane::HXSqlQuery> q(corvane::HXSqlQuery::fromDefinition(nullptr, text));
    if (q) (void)q->sql();
    return 0;
}
