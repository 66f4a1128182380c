// Table definitions (".mtd") as the manager reads them from the cache: the depth
// check, Qt's DOM, the reader.
#include "fuzztarget.h"

#include "core/xmltree.h"
#include "metadata/hxmtdreader.h"

#include <QDomDocument>

namespace {

class Context : public corvane::HXMtdReaderContext {
public:
    corvane::HXTableMetaDataPtr metadata(const QString&, bool) override { return nullptr; }
    std::optional<QStringList> queryFieldList(const QString&) override {
        return QStringList{QStringLiteral("a.b"), QStringLiteral("c.d")};
    }
    corvane::HXAccessRules* accessRules() override { return nullptr; }
};

}  // namespace

CORVANE_FUZZ_READER(mtd) {
    QDomDocument doc;
    if (!corvane::setDomContent(doc, QString::fromUtf8(corvane::fuzz::bytes(data, size)))) return 0;
    Context ctx;
    (void)corvane::mtd::readTable(doc.documentElement(), false, ctx);
    (void)corvane::mtd::readTable(doc.documentElement(), true, ctx);
    return 0;
}
