/*
 * Keeps the three things a render needs, the renderer, the data document and the template text,
 * and refuses to render while one is missing. Data should be set before the template, because the
 * template lookup uses the connection of the current query. Each successful render replaces the
 * held report with the one the renderer returns, and that one is passed in again next time.
 */
#include "reports/hxreportengine.h"

#include "core/decorators.h"
#include "core/logging.h"
#include "cursor/hxsqlquery.h"
#include "reports/parsertools.h"
#include "reports/pdfdocument.h"
#include "reports/reportservices.h"
#include "reports/xjkugarplugins.h"

namespace corvane {

namespace {
const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports")); }
}  // namespace

HXReportEngine::HXReportEngine(QObject*) : QObject(nullptr) {
    XJKugarPlugins& plugins = XJKugarPlugins::instance();
    const QString name =
        services().setting(QStringLiteral("rucomportamiento/kugarParser"), plugins.defaultParser()).toString();
    parser_ = plugins.loadParser(name);
}

HXReportEngine::~HXReportEngine() = default;

HXSqlQuery* HXReportEngine::rptQueryData() const { return qobject_cast<HXSqlQuery*>(query_.data()); }

std::optional<bool> HXReportEngine::setReportData(QObject* data) {
    if (!data) return std::nullopt;
    // The cast pointer has the static type HXSqlQuery*, so this call reaches the other overload
    // and does not recurse.
    if (auto* q = qobject_cast<HXSqlQuery*>(data)) return setReportData(q);
    return false;
}

bool HXReportEngine::setReportData(HXSqlQuery* q) {
    if (!q) return false;
    QDomDocument doc(QStringLiteral("QUERY_DATA"));
    QDomDocumentFragment rows = doc.createDocumentFragment();
    query_ = q;
    fieldList_ = q->fieldList();
    groups_ = q->groupDict();
    int n = groups_.size();
    // With 12 groups only levels 0 to 9 produce group rows, and the detail rows then carry level
    // 10.
    if (n > kMaxGroupLevels) {
        log().warning(QStringLiteral("HXReportEngine: la consulta tiene %s niveles de grupo; se usan %s"), n,
                      kMaxGroupLevels);
        n = kMaxGroupLevels;
    }
    auto addRow = [&](int level) {
        if (!q->isValid()) return;
        QDomElement row = doc.createElement(QStringLiteral("Row"));
        row.setAttribute(QStringLiteral("level"), level);
        // Attributes are keyed by field name, so of two select items with the same name the later
        // value remains.
        for (int i = 0; i < fieldList_.size(); ++i) row.setAttribute(fieldList_[i], kut::valueText(q->value(i, false)));
        rows.appendChild(row);
    };
    // Set before exec_(), as Qt requires for this mode to take effect; the loop below moves with
    // next() alone.
    q->setForwardOnly(true);
    const bool ran = q->exec_();
    if (ran && q->next()) {
        QVector<QString> recorded(kMaxGroupLevels, QStringLiteral("None"));
        do {
            if (n == 0) {
                addRow(0);
                // In a do-while, continue jumps to the condition, so next() still advances.
                continue;
            }
            // Finds the outermost group whose value changed; that level and all inner ones start
            // anew. With two groups and the rows (A,1), (A,2), (B,2), the levels written are 0 1
            // 2, then 1 2, then 0 1 2: the last row repeats level 1 although its value is still 2.
            int level = 0;
            while (level < n && kut::valueText(q->value(groups_.value(level), false)) == recorded[level]) ++level;
            for (int l = level; l < n; ++l) {
                addRow(l);
                recorded[l] = kut::valueText(q->value(groups_.value(l), false));
            }
            addRow(n);
        } while (q->next());
    }
    QDomElement root = doc.createElement(QStringLiteral("queryData"));
    // Appending a fragment moves its children into root and leaves the fragment empty.
    root.appendChild(rows);
    doc.appendChild(root);
    // Stored even when the query failed, so the rows of an earlier query cannot be rendered by
    // mistake.
    rd_ = doc;
    return ran;
}

bool HXReportEngine::setHXReportData(const QDomNode& node) {
    query_ = nullptr;
    fieldList_.clear();
    groups_.clear();
    QDomDocument doc(QStringLiteral("QUERY_DATA"));
    // A DOM node belongs to its document, so a deep copy is imported and the caller's tree stays
    // untouched.
    doc.appendChild(doc.importNode(node, true));
    rd_ = doc;
    return true;
}

bool HXReportEngine::setHXReportTemplate(const QString& name) {
    name_ = name;
    HXSqlQuery* q = rptQueryData();
    std::optional<QString> text = services().moduleFile(name + QStringLiteral(".kut"), q ? q->db() : nullptr);
    if (!text || text->isEmpty()) {
        log().error(QStringLiteral("HXReportEngine::No se ha podido cargar %s.kut"), name);
        // Dropping the old text makes renderReport() fail instead of printing the previous
        // template under the new name.
        rt_.reset();
        return false;
    }
    rt_ = *text;
    return true;
}

bool HXReportEngine::renderReport(int, int, const QVariantList& flags, const QVariant&) {
    if (!rt_ || !rt_->contains(QLatin1String("KugarTemplate")) || !parser_ || !rd_) return false;
    std::shared_ptr<HXPdfDocument> doc = parser_->parse(name_, *rt_, rd_->toString(1), report_, flags);
    // On failure report_ keeps the document of the last successful render.
    if (!doc) return false;
    report_ = std::move(doc);
    return true;
}

int HXReportEngine::number_pages() const { return parser_ ? parser_->number_pages() : 0; }

QVariant HXReportEngine::reportTemplate() const { return rt_ ? QVariant(*rt_) : QVariant(QString()); }

void HXReportEngine::setReportTemplate(const QVariant& tpl) {
    CORVANE_MARK(BetaImplementation, [] {}, tpl);
}

QVariant HXReportEngine::exportToOds(const QVariant& pages) {
    return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, pages);
}

}  // namespace corvane
