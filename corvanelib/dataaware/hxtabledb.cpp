/*
 * Shows the rows of a cursor in a grid, with a search line, a filter page and buttons around it.
 * On the first show load() takes the cursor of the enclosing form, initCursor() may put a separate
 * one for tableName_ in its place, and showWidget() builds the grid and fills it; this order
 * matters, since the grid is bound to whatever cursor_ holds. Afterwards typed searches and new
 * master records lead to refresh(), which sets columns, order and the joined filter. Restrictions
 * are kept both as requested and as applied, because they may be asked for before the grid exists.
 */
#include "dataaware/hxtabledb.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/decorators.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/utils.h"
#include "cursor/hxcursorservices.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb_p.h"
#include "metadata/hxmanager.h"
#include "metadata/hxrelationmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "sql/xjconnection.h"

namespace corvane {

using namespace tabledb;


HXTableDB::HXTableDB(QWidget* parent, const QString& name) : QWidget(parent) {
    if (!name.isEmpty()) setObjectName(name);
    for (QWidget* w = parent; w; w = w->parentWidget())
        if (derivesFrom(w, "HXFormDB")) {
            topWidget_ = w;
            break;
        }
    auto* main = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(tr("Buscar"), this));
    lineEditSearch_ = new QLineEdit(this);
    lineEditSearch_->setObjectName(QStringLiteral("lineEditSearch"));
    searchRow->addWidget(lineEditSearch_);
    searchRow->addWidget(new QLabel(tr("en"), this));
    comboBoxFieldToSearch_ = new QComboBox(this);
    comboBoxFieldToSearch_->setObjectName(QStringLiteral("comboBoxFieldToSearch"));
    comboBoxFieldToSearch2_ = new QComboBox(this);
    comboBoxFieldToSearch2_->setObjectName(QStringLiteral("comboBoxFieldToSearch2"));
    searchRow->addWidget(comboBoxFieldToSearch_);
    searchRow->addWidget(comboBoxFieldToSearch2_);
    main->addLayout(searchRow);
    auto* pages = new QHBoxLayout;
    tabData_ = new QGroupBox(this);
    tabData_->setObjectName(QStringLiteral("tabData"));
    // Built on the box, the layout belongs to it at once; tableRecords() and showWidget() add to
    // tabData_->layout() and count on it being there.
    new QVBoxLayout(tabData_);
    tabFilter_ = new QGroupBox(this);
    tabFilter_->setObjectName(QStringLiteral("tabFilter"));
    new QVBoxLayout(tabFilter_);
    tabFilter_->hide();
    pages->addWidget(tabData_);
    pages->addWidget(tabFilter_);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* obj, const char* icon, const QString& tip) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(obj));
        b->setIcon(QIcon(QStringLiteral(":/share/icons/") + QLatin1String(icon)));
        b->setToolTip(tip);
        b->setWhatsThis(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(22, 22);
        buttons->addWidget(b);
        return b;
    };
    pbData_ = button("pbData", "hxtable-data.png", tr("Mostrar registros"));
    pbFilter_ = button("pbFilter", "hxtable-filter.png", tr("Mostrar filtros"));
    pbOdf_ = button("pbOdf", "hxtable-odf.png", tr("Exportar a hoja de cálculo"));
    // The setting switches the export off: true disables the button, and a missing setting leaves
    // it enabled.
    pbOdf_->setEnabled(!HXSettings().boolValue(QStringLiteral("rucomportamiento/HXTableExport2Calc"), false));
    buttons->addStretch();
    pages->addLayout(buttons);
    main->addLayout(pages);
    pbClean_ = new QPushButton(tabFilter_);
    pbClean_->setObjectName(QStringLiteral("pbClean"));
    pbClean_->setIcon(QIcon(QStringLiteral(":/share/icons/hxtable-clean.png")));
    pbClean_->setToolTip(tr("Limpiar filtros"));
    pbClean_->setWhatsThis(tr("Limpiar filtros"));
    pbClean_->setFocusPolicy(Qt::NoFocus);
    pbClean_->setMinimumSize(22, 22);
    pbClean_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tabFilter_->layout()->addWidget(pbClean_);
    connect(pbData_, &QPushButton::clicked, this, &HXTableDB::activeTabData);
    connect(pbFilter_, &QPushButton::clicked, this, &HXTableDB::activeTabFilter);
    connect(pbOdf_, &QPushButton::clicked, this, &HXTableDB::exportToOds);
    connect(pbClean_, &QPushButton::clicked, this, &HXTableDB::tdbFilterClear);
    connect(lineEditSearch_, &QLineEdit::textChanged, this, &HXTableDB::filterRecords);
    // refresh() empties and refills both combos, which also fires this signal; combosFilling_
    // separates that from a choice by the user, which alone may reach putFirstCol.
    connect(comboBoxFieldToSearch_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!combosFilling_) putFirstCol(comboVisual(i));
    });
    connect(comboBoxFieldToSearch2_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (!combosFilling_) putSecondCol(comboVisual(i));
    });
    lineEditSearch_->installEventFilter(this);
}

HXTableDB::~HXTableDB() = default;

// Before load() there is no cursor and the name is only stored; afterwards the cursor is set up
// again at once. The two setters below work the same way.
void HXTableDB::setTableName(const QString& name) {
    tableName_ = name;
    if (topWidget_ && cursor_) initCursor();
}

void HXTableDB::setForeignField(const QString& name) {
    foreignField_ = name;
    if (topWidget_ && cursor_) initCursor();
}

void HXTableDB::setFieldRelation(const QString& name) {
    fieldRelation_ = name;
    if (topWidget_ && cursor_) initCursor();
}

void HXTableDB::setFunctionGetColor(const QString& name) {
    functionGetColor_ = name;
    // A bare name is taken as a function of the form: colour on a form named orders becomes
    // orders.colour, while a name with a point stays as given.
    if (!name.isEmpty() && !name.contains(QLatin1Char('.')) && topWidget_)
        functionGetColor_ = topWidget_->objectName() + QLatin1Char('.') + name;
    if (tableRecords_) tableRecords_->setFunctionGetColor(functionGetColor_);
}

void HXTableDB::setAutoSortColumn(bool on) {
    autoSortColumn_ = on;
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXTableDB.setAutoSortColumn"), {}, QStringLiteral("None"));
}

// Each setter stores the request first and stops there without a grid; applyRestrictions() carries
// it out once refresh() has made one. The changed signal goes out only when the grid was set, and
// setOnlyTable has none.
#define HX_FLAG_SETTER(fn, req, applied, gridSetter, sig)      \
    void HXTableDB::fn(bool on) {                              \
        req = on;                                              \
        if (!tableRecords_) return;                            \
        tableRecords_->gridSetter(on);                         \
        applied = on;                                          \
        sig;                                                   \
    }
HX_FLAG_SETTER(setReadOnly, reqReadOnly_, readonly_, setHXReadOnly, emit readOnlyChanged(on))
HX_FLAG_SETTER(setEditOnly, reqEditOnly_, editonly_, setEditOnly, emit editOnlyChanged(on))
HX_FLAG_SETTER(setInsertOnly, reqInsertOnly_, insertonly_, setInsertOnly, emit insertOnlyChanged(on))
HX_FLAG_SETTER(setOnlyTable, reqOnlyTable_, onlyTable_, setOnlyTable, (void)0)
#undef HX_FLAG_SETTER

bool HXTableDB::load() {
    // Once loaded, further calls end here. A failed try leaves loaded_ false, so the next show
    // event tries again.
    if (loaded_) return true;
    HXSqlCursor* c = formCursor(topWidget_);
    if (!c) {
        out(QStringLiteral("HXTableDB : Uno de los padres o antecesores de HXTableDB deber ser de la clase HXFormDB o "
                           "heredar de ella"));
        return false;
    }
    cursor_ = c;
    initCursor();
    if (objectName().isEmpty()) setObjectName(QStringLiteral("HXTableDB"));
    loaded_ = true;
    showWidget();
    return true;
}

void HXTableDB::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
}

// Decides which cursor the table shows. Without a table name, or with the form's own table and no
// relation, the form's cursor is shared; another table without relation gets its own cursor; with
// both relation fields set a master and detail pair is built.
void HXTableDB::initCursor() {
    if (!topWidget_ || !cursor_ || !cursor_->metadata()) return;
    if (sortField_.isEmpty()) sortField_ = cursor_->metadata()->primaryKey();
    if (tableName_.isEmpty()) return;
    HXManager* mgr = cursor_->manager();
    if (!mgr) return;
    if (!mgr->existsTable(tableName_)) mgr->createTable(tableName_);
    HXTableMetaDataPtr detail = mgr->metadata(tableName_);
    if (!detail) return;
    if (foreignField_.isEmpty() || fieldRelation_.isEmpty()) {
        if (cursor_->table() == tableName_) return;
        QObject* ctx = cursor_->context();
        cursor_ = new HXSqlCursor(tableName_, true, cursor_->connectionName(), nullptr, nullptr, this);
        cursor_->setContext(ctx);
        return;
    }
    if (!cursorAux_) initMasterDetail(detail.get());
}

void HXTableDB::initMasterDetail(HXTableMetaData* detail) {
    HXSqlCursor* formC = formCursor(topWidget_);
    // The form's cursor is the master unless it already stands on the detail table; then the
    // present cursor_ serves. The form is asked again because initCursor() may have replaced
    // cursor_ in an earlier call, before both relation names were known.
    HXSqlCursor* master = formC && formC->table() != tableName_ ? formC : cursor_.data();
    cursorAux_ = master;
    HXTableMetaData* mmd = master->metadata();
    const QString mtable = mmd->name();
    HXFieldMetaDataPtr mfield = mmd->field(foreignField_);
    HXFieldMetaDataPtr dfield = detail->field(fieldRelation_);
    // A relation counts only if both its table and its field match; the general list is searched
    // before the M1 relation.
    auto find = [](const HXFieldMetaDataPtr& f, const QString& table, const QString& field) -> HXRelationMetaDataPtr {
        if (!f) return nullptr;
        for (const auto& r : f->relationList())
            if (r->foreignTable() == table && r->foreignField() == field) return r;
        if (f->relationM1() && f->relationM1()->foreignTable() == table && f->relationM1()->foreignField() == field)
            return f->relationM1();
        return nullptr;
    };
    HXRelationMetaDataPtr masterSide = find(mfield, tableName_, fieldRelation_);
    HXRelationMetaDataPtr detailSide = find(dfield, mtable, foreignField_);
    if (!masterSide && mfield) {
        // The last flag is set only when the detail side declares an M1 relation and the detail is
        // a table, not a query; this is why both sides are looked up before the first is added.
        const bool check = detailSide && detailSide->cardinality() == HXRelationMetaData::RELATION_M1 && !detail->isQuery();
        mfield->addRelationMD(std::make_shared<HXRelationMetaData>(tableName_, fieldRelation_,
                                                                   HXRelationMetaData::RELATION_1M, false, false, check));
        out(QStringLiteral("HXTableDB : La relación entre la tabla del formulario %1 y esta tabla %2 de este campo no "
                           "existe, pero sin embargo se han indicado los campos de relación( %3, %4 )")
                .arg(mtable, tableName_, fieldRelation_, foreignField_));
        out(QStringLiteral("HXTableDB : Creando automáticamente %1.%2 --1M--> %3.%4")
                .arg(mtable, foreignField_, tableName_, fieldRelation_));
    } else if (!mfield) {
        out(QStringLiteral("HXTableDB : El campo ( %1 ) indicado en la propiedad foreignField no se encuentra en la "
                           "tabla ( %2 )")
                .arg(foreignField_, mtable));
    }
    // The new cursor below is given the detail side relation, so a missing one is created first.
    // With master orders.id and detail lines.orderid, it points from orderid to orders.id.
    if (!detailSide && dfield) {
        detailSide = std::make_shared<HXRelationMetaData>(mtable, foreignField_, HXRelationMetaData::RELATION_1M, false,
                                                         false, false);
        dfield->addRelationMD(detailSide);
    }
    cursor_ = new HXSqlCursor(tableName_, true, master->connectionName(), master, detailSide, this);
    cursor_->setContext(master->context());
    // The flag keeps the master's signal connected once, so one new record in the master gives one
    // refresh.
    if (!masterLinked_) {
        masterLinked_ = true;
        connect(master, &HXSqlCursor::newBuffer, this, [this] { refresh(); });
    }
}

// A cursor that stands on no row although its model has some is asked to refresh its buffer before
// it is handed out.
HXSqlCursor* HXTableDB::cursor() {
    if (cursor_ && cursor_->at() < 0 && cursor_->model() && cursor_->model()->rowCount() > 0) cursor_->refreshBuffer();
    return cursor_;
}

// Creates the grid on the first call and binds it to cursor_ on each call, so a cursor replaced by
// initCursor() is picked up the next time the grid is asked for.
HXDataTable* HXTableDB::tableRecords() {
    if (!tableRecords_) {
        tableRecords_ = new HXDataTable(tabData_, QStringLiteral("tableRecords"));
        tableRecords_->setFocusPolicy(Qt::StrongFocus);
        tabData_->layout()->addWidget(tableRecords_);
        setFocusProxy(tableRecords_);
        setTabOrder(tableRecords_, lineEditSearch_);
        setTabOrder(lineEditSearch_, comboBoxFieldToSearch_);
        setTabOrder(comboBoxFieldToSearch_, comboBoxFieldToSearch2_);
        tableRecords_->installEventFilter(this);
        connect(tableRecords_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            if (autoSortColumn_) switchSortOrder(section);
        });
        connect(tableRecords_, &HXDataTable::recordChoosed, this, &HXTableDB::recordChosen);
        connect(tableRecords_, &QAbstractItemView::clicked, tableRecords_, [this](const QModelIndex& i) {
            if (checkColumnEnabled_) tableRecords_->setChecked(i);
        });
    }
    bindGrid();
    return tableRecords_;
}

void HXTableDB::bindGrid() {
    if (!tableRecords_ || !cursor_ || tableRecords_->cursor() == cursor_) return;
    // The old cursor is let go before the new one is set; otherwise its record changes would still
    // call currentChanged for rows the grid no longer shows.
    if (HXSqlCursor* old = tableRecords_->cursor()) disconnect(old, &HXSqlCursor::newBuffer, this, &HXTableDB::currentChanged);
    tableRecords_->setHXSqlCursor(cursor_);
    connect(cursor_, &HXSqlCursor::newBuffer, this, &HXTableDB::currentChanged, Qt::UniqueConnection);
}

void HXTableDB::showWidget() {
    if (showed_) return;
    if (!topWidget_) {
        if (!propertyBox_) {
            auto* box = new QTextEdit(tabData_);
            box->setFocusPolicy(Qt::StrongFocus);
            tabData_->layout()->addWidget(box);
            setFocusProxy(box);
            propertyBox_ = box;
        }
        QStringList lines;
        if (!tableName_.isEmpty()) lines << QStringLiteral("tableName: %1").arg(tableName_);
        if (!foreignField_.isEmpty()) lines << QStringLiteral("foreignField: %1").arg(foreignField_);
        if (!fieldRelation_.isEmpty()) lines << QStringLiteral("fieldRelation: %1").arg(fieldRelation_);
        static_cast<QTextEdit*>(propertyBox_)->setPlainText(lines.join(QLatin1Char('\n')));
        return;
    }
    if (!cursor_ || !cursor_->metadata()) return;
    if (!tableName_.isEmpty()) {
        HXManager* mgr = cursor_->manager();
        if (!mgr) return;
        if (!mgr->existsTable(tableName_)) mgr->createTable(tableName_);
        if (!mgr->metadata(tableName_)) return;
    }
    // Set only after the checks above, so a call that found no cursor, manager or metadata can be
    // repeated.
    showed_ = true;
    HXDataTable* grid = tableRecords();
    const bool detail = cursorAux_ != nullptr;
    // Without a search text a plain table is filled at once; with one (or as a
    // detail without one) the data comes again when the first pass showed nothing.
    // (Asked before the refresh, which clears the search text.)
    const bool once = detail == !initSearch_.isEmpty();
    refresh(true, true);
    // once is true for a plain table without search text and for a detail with one. Scrolling
    // waits for the event loop, and naming grid as the context drops the call if the grid is
    // destroyed first.
    if (once) QTimer::singleShot(0, grid, [grid] { grid->ensureRowSelectedVisible(); });
    else if (grid->numRows() <= 0) refresh(false, true);
    else refreshDelayed();
    const bool recordForm = derivesFrom(topWidget_, "HXFormRecordDB");
    if (!detail && !recordForm) lineEditSearch_->setFocus();
    // A named table on a record form opened for browsing follows the form: it can be looked at but
    // not edited. As setReadOnly stores the request, later refreshes keep it.
    if (recordForm && !detail && !tableName_.isEmpty() && cursor_->modeAccess() == HXSqlCursor::Browse &&
        !cursor_->metadata()->isQuery()) {
        cursor_->setEdition(false);
        setReadOnly(true);
    }
}

// The module is looked up by the metadata file of the table, clientes.mtd for the table clientes.
// An empty answer makes the callers skip their hook.
QString HXTableDB::hookModule() const {
    HXCursorServices* s = HXCursorServices::instance();
    if (!s || !cursor_) return QString();
    return s->idModuleOfFile(cursor_->table() + QStringLiteral(".mtd")).value_or(QString());
}

// The three conditions are kept apart, so a new search text replaces only its own part.
QString HXTableDB::composedFilter() const { return andJoin({filter_, searchCondition_, tdbFilterLastWhere_}); }

// refreshHead rebuilds column visibility, order and the search combos; refreshData sets the filter
// and reads the rows. The head comes first, so the rows are read in the new order.
void HXTableDB::refresh(bool refreshHead, bool refreshData) {
    if (!cursor_ || !cursor_->metadata()) return;
    HXDataTable* grid = tableRecords();
    showCheckColumn();
    HXTableMetaData* mtd = viewMetadata();
    QHeaderView* head = grid->horizontalHeader();
    const auto& fields = mtd->fieldList();
    if (refreshHead) {
        for (int i = 0; i < fields.size(); ++i)
            grid->setColumnHidden(i, !fields.at(i)->visibleGrid() ||
                                         (fields.at(i)->type() == QLatin1String("check") && !checkColumnEnabled_));
        if (autoSortColumn_) {
            QStringList sortList;
            QVariantList hookArgs;
            // These are visual positions, counted from the left as the user sees them, and must be
            // mapped to field numbers: if column 2 has been dragged to the front, position 0 gives
            // field 2. Positions without a field are left out.
            const int positions[] = {sortColumn_, sortColumn2_, sortColumn3_};
            const bool dirs[] = {orderAsc_, orderAsc2_, orderAsc3_};
            QVariantList extra;
            for (int k = 0; k < 3; ++k) {
                const int logical = head->logicalIndex(positions[k]);
                if (logical < 0 || logical >= fields.size()) continue;
                sortList << fields.at(logical)->name() + (dirs[k] ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
                extra << fields.at(logical)->name() << dirs[k];
            }
            const QString module = hookModule();
            hookSorted_ = false;
            if (!module.isEmpty()) {
                // The spelling tabeDB is part of the function name that is called, so changing it
                // would miss the existing hooks.
                const QString fn = module + QStringLiteral(".tabeDB_setSort_") + cursor_->table();
                // The names and directions follow the list as separate arguments: an order by a
                // and b gives (["a ASC", "b DESC"], "a", true, "b", false).
                hookArgs << QVariant(sortList) << extra;
                const HXCallResult r = HXCursorServices::instance()->call(fn, hookArgs, this, true);
                // None, a boolean or an error keeps the current order.
                if (!r.raised && r.value.isValid() && r.value.type() != QVariant::Bool) {
                    const QStringList answer = r.value.toStringList();
                    if (!answer.isEmpty()) sortList = answer, hookSorted_ = true;
                    Logger::get(QStringLiteral("corvanelib.hxlegacy.hxtabledb")).log(Level::Debug, QStringLiteral("functionQSA: %1 %2").arg(fn, sortList.join(QStringLiteral(", "))));
                } else {
                    Logger::get(QStringLiteral("corvanelib.hxlegacy.hxtabledb")).log(Level::Debug, QStringLiteral("functionQSA: %1 -> NULL").arg(fn));
                }
            }
            grid->setSort(sortList.join(QStringLiteral(", ")));
        }
        combosFilling_ = true;
        comboBoxFieldToSearch_->clear();
        comboBoxFieldToSearch2_->clear();
        // The combos follow the visual order, so their entries run from left to right like the
        // headings. Hidden fields have no entry, which is why combo indexes are converted by
        // visualCombo and comboVisual.
        for (int v = 0; v < head->count(); ++v) {
            const int logical = head->logicalIndex(v);
            if (logical < fields.size() && fields.at(logical)->visibleGrid()) {
                const QString h = cursor_->model() ? cursor_->model()->headerData(logical, Qt::Horizontal).toString()
                                                   : fields.at(logical)->alias();
                comboBoxFieldToSearch_->addItem(h);
                comboBoxFieldToSearch2_->addItem(h);
            }
        }
        comboBoxFieldToSearch_->addItem(QStringLiteral("*"));
        comboBoxFieldToSearch2_->addItem(QStringLiteral("*"));
        comboBoxFieldToSearch_->setCurrentIndex(visualCombo(sortColumn_));
        comboBoxFieldToSearch2_->setCurrentIndex(visualCombo(sortColumn2_));
        combosFilling_ = false;
    }
    // sender() is set while a signal reaches this object, so a refresh started that way reads the
    // rows even if only the head was asked for.
    const bool fromSignal = sender() != nullptr;
    if (refreshData || fromSignal) {
        grid->setPersistentFilter(composedFilter());
        grid->setShowAllPixmaps(showAllPixmaps_);
        grid->setFunctionGetColor(functionGetColor_);
        grid->refresh();
    }
    if (!initSearch_.isEmpty()) {
        // Blocked, because setting the text would otherwise start filterRecords(). The text is
        // then dropped, so it is put in once.
        const QSignalBlocker block(lineEditSearch_);
        lineEditSearch_->setText(initSearch_);
        lineEditSearch_->selectAll();
        initSearch_.clear();
    }
    applyRestrictions();
    if (grid->isHidden()) grid->show();
    // The current direction, not the default: a descending order chosen by a
    // heading click survives the next refresh.
    QTimer::singleShot(50, this, [this] { sortFirstVisible(); });
}

// Compares each request with both the last applied value and the grid's own state, and sets again
// what differs. The hxApplied property is missing on a new grid, so its first pass calls
// setReadOnly even when nothing differs.
void HXTableDB::applyRestrictions() {
    if (!tableRecords_) return;
    if (readonly_ != reqReadOnly_ || tableRecords_->hxReadOnly() != reqReadOnly_ || !tableRecords_->property("hxApplied").isValid())
        setReadOnly(reqReadOnly_);
    if (editonly_ != reqEditOnly_ || tableRecords_->editOnly() != reqEditOnly_) setEditOnly(reqEditOnly_);
    if (insertonly_ != reqInsertOnly_ || tableRecords_->insertOnly() != reqInsertOnly_) setInsertOnly(reqInsertOnly_);
    if (onlyTable_ != reqOnlyTable_ || tableRecords_->onlyTable() != reqOnlyTable_) setOnlyTable(reqOnlyTable_);
    tableRecords_->setProperty("hxApplied", true);
}

void HXTableDB::refreshDelayed(int msec, bool /* the delayed pass always reads the data */) {
    // Only a cursor in browse mode is read again later; a record being edited or inserted is left
    // alone.
    if (!cursor_ || cursor_->modeAccess() != HXSqlCursor::Browse) return;
    QTimer::singleShot(msec, this, [this] { refresh(false, true); });
    seekCursor();
}

// Turns the typed text into one SQL condition that depends on the field's type. An empty result
// means no condition, also for text that cannot be read as a number in a numeric field.
QString HXTableDB::searchConditionFor(const HXFieldMetaDataPtr& field, const QString& qualified, const QString& text,
                                      XJConnection* db) {
    if (!field || text.isEmpty() || !db) return QString();
    const QString t = field->type();
    if (isNumericType(t)) {
        QString raw = text;
        if (raw.endsWith(QLatin1Char('%'))) raw.chop(1);
        bool ok = false;
        // The user's locale is tried first and the C locale second, so in a locale with a decimal
        // comma 3,5 gives 3.5.
        const double n = QLocale().toDouble(raw.trimmed(), &ok);
        if (!ok) {
            const double c = QLocale::c().toDouble(raw.trimmed(), &ok);
            if (!ok) return QString();
            return qualified + QStringLiteral(" = ") + QString::number(c, 'g', 17);
        }
        if (t != QLatin1String("double")) return qualified + QStringLiteral(" = ") + QString::number(qint64(n));
        // Seventeen significant digits keep the exact double: 0.1 becomes 0.10000000000000001.
        return qualified + QStringLiteral(" = ") + QString::number(n, 'g', 17);
    }
    if (isTextType(t)) {
        // The percent sign added by filterRecords() stays in the literal, so ab% matches what
        // begins with it.
        const QString literal = db->formatValue(QStringLiteral("string"), text, true);
        if (literal.isEmpty()) return QString();
        return QStringLiteral("upper(%1) LIKE %2").arg(qualified, literal);
    }
    // Other types are compared for equality, so the trailing percent sign is cut off first.
    const QString literal = db->formatValue(t, text.endsWith(QLatin1Char('%')) ? text.chopped(1) : text, true);
    return literal.isEmpty() ? QString() : qualified + QStringLiteral(" = ") + literal;
}

// Searches the column at visual position sortColumn_. The condition is stored now and the rows are
// read later; earlier timers are not cancelled, but each refresh uses the latest searchCondition_.
void HXTableDB::filterRecords(const QString& typed) {
    if (!cursor_ || !cursor_->model() || !tableRecords_) return;
    const QString text = typed.isEmpty() ? typed : typed + QLatin1Char('%');
    const auto& fields = viewMetadata()->fieldList();
    const int logical = tableRecords_->horizontalHeader()->logicalIndex(sortColumn_);
    if (logical < 0 || logical >= fields.size()) return;
    const HXFieldMetaDataPtr f = fields.at(logical);
    const QString qualified = f->name() == cursor_->metadata()->primaryKey() ? cursor_->metadata()->primaryKey(true) : f->name();
    QString cond = searchConditionFor(f, qualified, text, cursor_->db());
    const QString module = hookModule();
    int delay = 400;
    if (!module.isEmpty()) {
        delay = 200;
        const QString fn = module + QStringLiteral(".tableDB_filterRecords_") + cursor_->table();
        const HXCallResult r =
            HXCursorServices::instance()->call(fn, {cursor_->table(), text, f->name(), cond}, this, true);
        // A text answered by the hook replaces the condition; an error, an invalid value or a
        // boolean keeps the one built here.
        if (!r.raised && r.value.isValid() && r.value.type() != QVariant::Bool) cond = r.value.toString();
    }
    if (typed.isEmpty()) cond.clear();
    searchCondition_ = cond;
    QTimer::singleShot(delay, this, [this] { refresh(false, true); });
}

// A refusal stops only calls made by a signal from another object, which is disabled if it is a
// widget. Direct calls and those coming from the grid or this widget go on to the cursor.
bool HXTableDB::actionRefused(bool refused) {
    if (!refused) return false;
    QObject* s = sender();
    if (!s || s == tableRecords_ || s == this) return false;
    if (auto* w = qobject_cast<QWidget*>(s)) w->setEnabled(false);
    return true;
}

// Unlike the actions below, a refused insert is stopped for every sender, the grid included; only
// a direct call without a sender goes on.
void HXTableDB::insertRecord() {
    const bool locked = cursor_ && cursor_->cursorRelation() && cursor_->cursorRelation()->isLocked();
    const bool refused = !cursor_ || reqReadOnly_ || reqEditOnly_ || reqOnlyTable_ || locked;
    QObject* s = sender();
    if (refused && s) {
        if (auto* w = qobject_cast<QWidget*>(s); w && s != this) w->setEnabled(false);
        return;
    }
    if (cursor_) cursor_->insertRecord();
}

// Shared body of the four actions below. locked is worked out for each, and the void cast avoids
// an unused variable warning where the condition does not need it, as in browseRecord.
#define HX_ACTION(fn, cond)                                                                      \
    void HXTableDB::fn() {                                                                       \
        const bool locked = cursor_ && cursor_->cursorRelation() && cursor_->cursorRelation()->isLocked(); \
        (void)locked;                                                                            \
        if (actionRefused(!cursor_ || (cond))) return;                                           \
        if (cursor_) cursor_->fn();                                                              \
    }
HX_ACTION(editRecord, reqReadOnly_ || reqEditOnly_ || reqOnlyTable_ || locked)
HX_ACTION(copyRecord, reqReadOnly_ || reqEditOnly_ || reqOnlyTable_ || locked)
HX_ACTION(deleteRecord, reqReadOnly_ || reqInsertOnly_ || reqEditOnly_ || reqOnlyTable_ || locked)
HX_ACTION(browseRecord, reqOnlyTable_)
#undef HX_ACTION

void HXTableDB::recordChosen() {
    // A search form running its loop takes the record; no record form opens.
    if (topWidget_ && topWidget_->isVisible() && derivesFrom(topWidget_, "HXFormSearchDB")) {
        // Called by name, so the search form's class need not be known here; accept must therefore
        // stay a slot or an invokable method.
        QMetaObject::invokeMethod(topWidget_, "accept");
        return;
    }
    if (cursor_) cursor_->chooseRecord();
}

void HXTableDB::exportToOds() { exportOds(); }

void HXTableDB::seekCursor() {
    markerReport(Marker::BetaImplementation, QStringLiteral("HXTableDB.seekCursor"), {}, QStringLiteral("None"));
}
void HXTableDB::setColumnWidth(const QString&, int) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXTableDB.setColumnWidth"), {}, QStringLiteral("None"));
}
int HXTableDB::columnWidth(const QString&) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXTableDB.columnWidth"), {}, QStringLiteral("None"));
    return 0;
}
void HXTableDB::setRowHeight(int, int) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXTableDB.setRowHeight"), {}, QStringLiteral("None"));
}
int HXTableDB::rowHeight(int) {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXTableDB.rowHeight"), {}, QStringLiteral("None"));
    return 0;
}
void HXTableDB::setFindHidden(bool) {
    markerReport(Marker::Deprecated, QStringLiteral("HXTableDB.setFindHidden"), {}, QStringLiteral("None"));
}
void HXTableDB::setFilterHidden(bool) {
    markerReport(Marker::Deprecated, QStringLiteral("HXTableDB.setFilterHidden"), {}, QStringLiteral("None"));
}

void HXTableDB::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Disabled means read-only, also when the access rules disable a plain QWidget*.
    if (event->type() == QEvent::EnabledChange) setReadOnly(!isEnabled());
}

bool HXTableDB::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !tableRecords_ || !cursor_) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == tableRecords_ && key->key() == Qt::Key_F2) {
        comboBoxFieldToSearch_->showPopup();
        return true;
    }
    if (watched == lineEditSearch_) {
        // Enter and Down lead from the search line into the grid, Up to the field combo; returning
        // true keeps the line edit from seeing the key.
        switch (key->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Down: tableRecords_->setFocus(); return true;
        case Qt::Key_Up: comboBoxFieldToSearch_->setFocus(); return true;
        case Qt::Key_F2: comboBoxFieldToSearch_->showPopup(); return true;
        default:
            // A typed quote or backslash is swallowed and does not reach the search text.
            if (key->text() == QLatin1String("'") || key->text() == QLatin1String("\\")) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
