// The table widget's filter page: the filter grid, its editors and the condition it builds.
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTime>
#include <cmath>

#include "cursor/hxutil.h"
#include "cursor/xjcursortablemodel.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb.h"
#include "dataaware/hxtabledb_p.h"
#include "dataaware/hxvalidators.h"
#include "legacy/hxcheckbox.h"
#include "legacy/hxdateedit.h"
#include "legacy/hxlineedit.h"
#include "legacy/hxspinbox.h"
#include "legacy/hxtimeedit.h"
#include "legacy/qtable.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"
#include "sql/xjconnection.h"

namespace corvane {

using namespace tabledb;

namespace {

// The array index is the condition number: condText reads the text by that number and
// decodeCondType hands the index back as one, so a new text has to stand at the place of its enum
// value. Equal is at index 4 and Null at index 9, for example.
const char* const kCondTexts[] = {"Todos",           "Contiene Valor",  "Empieza por Valor", "Acaba por Valor",
                                  "Igual a Valor",   "Distinto de Valor", "Mayor que Valor", "Menor que Valor",
                                  "Desde - Hasta",   "Vacío",           "No Vacío"};

QString condText(int cond) { return HXUtil().translate(QStringLiteral("HXTableDB"), QString::fromUtf8(kCondTexts[cond])); }

// The name a condition uses: the query's entry for the field, else table.field.
QString qualifiedName(const HXTableMetaData* mtd, const QString& field, XJConnection* db) {
    // The first query entry that ends in a dot plus the field name wins: for idcliente,
    // clientes.idcliente matches and clientes.otroidcliente does not. Without a manager, a list or
    // a match the name falls back to table.field.
    if (mtd->isQuery()) {
        if (auto* mgr = db ? qobject_cast<HXManager*>(db->manager()) : nullptr)
            if (const auto entries = mgr->queryFieldList(mtd->query()))
                for (const QString& e : *entries)
                    if (e.endsWith(QLatin1Char('.') + field)) return e;
    }
    return mtd->name() + QLatin1Char('.') + field;
}

// Largest whole number of p digits: p = 4 gives 9999 and p = 0 gives 0. The clamp to 15 keeps the
// result within what a double holds exactly.
double tenPower(int p) { return std::pow(10.0, std::max(0, std::min(p, 15))) - 1; }

// The editor of a value column for the field's type; none for pictures.
QWidget* valueEditor(const HXFieldMetaDataPtr& f, const QString& heading, QWidget* parent) {
    const QString t = f->type();
    const int p = f->partInteger();
    if ((isNumericType(t) && t != HXFieldMetaData::Serial) || isTextType(t)) {
        if (f->hasOptionsList()) {
            auto* combo = new QComboBox(parent);
            for (const QString& o : f->optionsList()) combo->addItem(HXUtil().translate(QStringLiteral("Metadata"), o));
            return combo;
        }
        auto* edit = new legacy::HXLineEdit(parent);
        edit->setAlignment(isTextType(t) ? Qt::AlignLeft : Qt::AlignRight);
        // The bottom is 0 but negative amounts still pass, since HXDoubleValidator tries the text
        // after a leading minus against the same range: with p = 3 both 999 and -999 are accepted.
        if (t == QLatin1String("double")) edit->setValidator(new HXDoubleValidator(0, tenPower(p), f->partDecimal(), edit));
        else if (t == QLatin1String("uint")) edit->setValidator(new HXUIntValidator(0, int(std::min(tenPower(p), 2147483647.0)), edit));
        else if (t == QLatin1String("int")) {
            // The limit is applied while the number is still a double, because converting one too
            // large for int is undefined. With p = 9 the top is 999999999; with p = 10 it is
            // 2147483647 instead of 9999999999.
            const int top = int(std::min(tenPower(p), 2147483647.0));
            edit->setValidator(new HXIntValidator(-top, top, edit));
        } else {
            if (f->length() > 0) edit->setMaxLength(f->length());
            if (!f->regExpValidator().isEmpty())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(f->regExpValidator()), edit));
        }
        return edit;
    }
    if (t == HXFieldMetaData::Serial) {
        auto* spin = new legacy::HXSpinBox(parent);
        spin->setMaxValue(int(std::min(tenPower(p), 2147483647.0)));
        return spin;
    }
    if (t == QLatin1String("date")) {
        auto* date = new legacy::HXDateEdit(parent, heading);
        date->setAutoAdvance(true);
        date->setSeparator(QStringLiteral("-"));
        date->setDateText(QDate::currentDate());
        return date;
    }
    if (t == QLatin1String("time")) {
        auto* time = new legacy::HXTimeEdit(parent);
        time->setTime(QTime::currentTime());
        return time;
    }
    if (t == QLatin1String("bool") || t == HXFieldMetaData::Unlock) return new legacy::HXCheckBox(parent);
    // With no editor the grid cell stays empty, and editorValue later reads it as an invalid
    // QVariant.
    return nullptr;
}

// The value an editor holds, as the condition builder reads it.
QVariant editorValue(QWidget* w, const QString& type) {
    if (!w) return QVariant();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* edit = qobject_cast<legacy::HXLineEdit*>(w)) return isTextType(type) ? edit->text() : edit->valueText();
    if (auto* spin = qobject_cast<legacy::HXSpinBox*>(w)) return spin->value();
    if (auto* date = qobject_cast<legacy::HXDateEdit*>(w)) return date->date().toString(QStringLiteral("dd-MM-yyyy"));
    if (auto* time = qobject_cast<legacy::HXTimeEdit*>(w)) return time->time().toString(QStringLiteral("hh:mm:ss"));
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked();
    return QVariant();
}

}  // namespace

QStringList HXTableDB::mapCondType() {
    QStringList texts;
    for (int c = All; c <= NotNull; ++c) texts << condText(c);
    return texts;
}

int HXTableDB::decodeCondType(const QString& text) {
    // The lookup is by translated text, because the order in a row's combo is not the enum order.
    // Should two texts translate alike, the lower number wins. An unknown text counts as All and
    // so adds no condition.
    const int i = mapCondType().indexOf(text);
    return i < 0 ? All : i;
}

QTableWidget* HXTableDB::tdbFilter() const { return tdbFilter_; }

void HXTableDB::activeTabData() {
    tabFilter_->hide();
    tabData_->show();
    refreshTabData();
}

// Coming back to this page keeps what was entered, because refreshTabFilter builds the grid only
// while tabFilterLoaded_ is false.
void HXTableDB::activeTabFilter() {
    tabData_->hide();
    tabFilter_->show();
    refreshTabFilter();
}

// Clearing is a full rebuild: the new rows start on All with fresh editors. tdbFilterLastWhere_
// keeps the old condition until refreshTabData runs.
void HXTableDB::tdbFilterClear() {
    if (!topWidget_) return;
    tabFilterLoaded_ = false;
    buildFilterGrid();
}

void HXTableDB::refreshTabFilter() {
    if (!tabFilterLoaded_) buildFilterGrid();
}

void HXTableDB::refreshTabData() {
    tdbFilterLastWhere_ = tdbFilterBuildWhere();
    refresh(false, true);
}

void HXTableDB::buildFilterGrid() {
    HXTableMetaData* mtd = viewMetadata();
    // Leaving here does not set tabFilterLoaded_, so the next refreshTabFilter tries again.
    if (!tableRecords_ || !mtd) return;
    QHeaderView* head = tableRecords_->horizontalHeader();
    const int n = head->count() - sortColumn_;
    if (!tdbFilter_) {
        auto* table = new legacy::QTable(tabFilter_);
        table->setObjectName(QStringLiteral("tdbFilter"));
        tabFilter_->layout()->addWidget(table);
        tdbFilter_ = table;
    }
    auto* grid = static_cast<legacy::QTable*>(tdbFilter_);
    // The table widget is reused on a rebuild, so the old rows have to go first, and the entered
    // values go with them.
    grid->setNumRows(0);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setNumCols(5);
    grid->setColumnLabels(QStringLiteral(","), tr("Campo,Condición,Valor,Desde,Hasta"));
    grid->setColumnReadOnly(0, true);
    // These come first in the combo and are the only ones offered for bool and Unlock fields.
    // Combo position and condition number therefore differ: Null is condition 9 but sits at
    // position 3.
    const QStringList boolConds = {condText(All), condText(Equal), condText(Dist), condText(Null), condText(NotNull)};
    const QStringList moreConds = {condText(Contains), condText(Starts), condText(End),
                                   condText(Greater),  condText(Less),   condText(FromTo)};
    int row = 0;
    for (int v = sortColumn_; v < sortColumn_ + n; ++v) {
        const int logical = head->logicalIndex(v);
        const QString heading = tableRecords_->model()->headerData(logical, Qt::Horizontal).toString();
        // The heading is the field's alias, and filterRows maps it back the same way from column
        // 0. A heading that resolves to no field gets no row.
        const QString name = mtd->fieldAliasToName(heading);
        const HXFieldMetaDataPtr f = name.isEmpty() ? nullptr : mtd->field(name);
        if (!f || !f->visibleGrid() || f->isCheck()) continue;
        grid->setNumRows(row + 1);
        grid->setText(row, 0, heading);
        const QString t = f->type();
        // A picture keeps its row but gets no condition combo, which is how filterRows knows to
        // pass over it.
        if (t == QLatin1String("pixmap")) {
            grid->setRowReadOnly(row, true);
        } else {
            auto* conds = new QComboBox(grid);
            conds->addItems(boolConds);
            if (t != QLatin1String("bool") && t != HXFieldMetaData::Unlock) conds->addItems(moreConds);
            grid->setCellWidget(row, 1, conds);
            for (int c = 2; c <= 4; ++c)
                if (QWidget* e = valueEditor(f, heading, grid)) grid->setCellWidget(row, c, e);
        }
        ++row;
    }
    for (int c = 0; c < 5; ++c) grid->adjustColumn(c);
    tabFilterLoaded_ = true;
}

QList<HXTableDB::FilterRow> HXTableDB::filterRows() const {
    QList<FilterRow> rows;
    HXTableMetaData* mtd = viewMetadata();
    if (!tdbFilter_ || !mtd) return rows;
    auto* grid = static_cast<legacy::QTable*>(tdbFilter_);
    for (int r = 0; r < grid->numRows(); ++r) {
        const QString name = mtd->fieldAliasToName(grid->text(r, 0).toString());
        const HXFieldMetaDataPtr f = name.isEmpty() ? nullptr : mtd->field(name);
        auto* conds = qobject_cast<QComboBox*>(grid->cellWidget(r, 1));
        if (!f || !conds) continue;
        FilterRow row;
        row.field = f->name();
        row.cond = decodeCondType(conds->currentText());
        row.value = editorValue(grid->cellWidget(r, 2), f->type());
        row.from = editorValue(grid->cellWidget(r, 3), f->type());
        row.to = editorValue(grid->cellWidget(r, 4), f->type());
        rows << row;
    }
    return rows;
}

QString HXTableDB::tdbFilterBuildWhere() {
    if (!topWidget_ || !tdbFilter_ || tdbFilter_->rowCount() == 0 || !cursor_ || !viewMetadata()) return QString();
    return buildWhere(viewMetadata(), filterRows(), cursor_->db());
}

QString HXTableDB::buildWhere(const HXTableMetaData* mtd, const QList<FilterRow>& rows, XJConnection* db) {
    if (!mtd || !db) return QString();
    QStringList parts;
    for (const FilterRow& row : rows) {
        const HXFieldMetaDataPtr f = mtd->field(row.field);
        if (!f || row.cond == All || f->type() == QLatin1String("pixmap")) continue;
        const QString t = f->type();
        const QString qualified = qualifiedName(mtd, f->name(), db);
        const QString expr = isTextType(t) ? QStringLiteral("UPPER(%1)").arg(qualified) : qualified;
        // A number is parsed and written out anew, so only the text made by QString::number
        // reaches the SQL: 12.50 becomes 12.5. Seventeen significant digits keep the double exact.
        // Text that is no number gives an empty literal, and the cases below then drop the
        // condition.
        auto literal = [&](const QVariant& v) -> QString {
            if (isNumericType(t)) {
                bool ok = false;
                const double n = QLocale::c().toDouble(v.toString().trimmed(), &ok);
                return ok ? QString::number(n, 'g', 17) : QString();
            }
            return db->formatValue(t, v, true);
        };
        // LIKE goes through the driver's literal; numbers compare as text.
        auto like = [&](const QString& pre, const QString& post) -> QString {
            // The value is raised to upper case to match the UPPER around text fields: ana under
            // Contains gives the pattern %ANA%. An empty value gives %%, which still leaves out
            // nulls.
            const QString lit = db->formatValue(QStringLiteral("string"), pre + row.value.toString().toUpper() + post, true);
            // For a number the cast makes the digits searchable, so Contains with 12 finds 3125.
            const QString left = isTextType(t) ? expr : QStringLiteral("CAST(%1 AS TEXT)").arg(qualified);
            return lit.isEmpty() ? QString() : QLatin1Char(' ') + left + QStringLiteral(" LIKE ") + lit;
        };
        QString text;
        switch (row.cond) {
        case Contains: text = like(QStringLiteral("%"), QStringLiteral("%")); break;
        case Starts: text = like(QString(), QStringLiteral("%")); break;
        case End: text = like(QStringLiteral("%"), QString()); break;
        case Null: text = QLatin1Char(' ') + expr + QStringLiteral(" IS NULL "); break;
        case NotNull: text = QLatin1Char(' ') + expr + QStringLiteral(" IS NOT NULL "); break;
        case FromTo: {
            const QString a = literal(row.from), b = literal(row.to);
            // Both ends are included and both must be present: with only one filled in, the row
            // adds no condition at all.
            if (!a.isEmpty() && !b.isEmpty())
                text = QLatin1Char(' ') + expr + QStringLiteral(" >= ") + a + QStringLiteral(" AND ") + expr +
                       QStringLiteral(" <= ") + b;
            break;
        }
        default: {
            // Indexed by the condition number. The four empty slots belong to All and the LIKE
            // conditions, which never get here, and the test against 8 keeps the index inside the
            // array. Condition 6 with 10 on field a of table t gives " t.a > 10".
            static const char* const ops[] = {"", "", "", "", " = ", " <> ", " > ", " < "};
            const QString v = literal(row.value);
            if (!v.isEmpty() && row.cond < 8) text = QLatin1Char(' ') + expr + QLatin1String(ops[row.cond]) + v;
        }
        }
        if (!text.isEmpty()) parts << text;
    }
    // Each part starts with a space, so " AND" is enough as a separator: " t.a = 5" and " t.b > 3"
    // become " t.a = 5 AND t.b > 3".
    const QString where = parts.join(QStringLiteral(" AND"));
    out(QStringLiteral("where-devuelto %1").arg(where));
    return where;
}


}  // namespace corvane
