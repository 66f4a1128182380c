// The table widget's check column, columns, filter page and pictures in its export.
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>

#include "core/hxsettings.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb.h"
#include "dataaware/hxvalidators.h"
#include "legacy/hxcheckbox.h"
#include "legacy/hxdateedit.h"
#include "legacy/hxlineedit.h"
#include "legacy/hxspinbox.h"
#include "legacy/hxtimeedit.h"
#include "tabledbfixture.h"

namespace corvane::test {
namespace {

// Loads table widgets over a form and its cursor and checks what reaches the grid, the cursor's
// sort order, the filter text and the exported spreadsheet. Most cases use the customers form of
// the base fixture; the filter page and the pictures use a second form over fichas, which has more
// field types. Tests that need settings in place before load() build their widget by hand instead
// of calling a helper. Exports are real files, read back with the unzip program and removed by the
// test.
class TableCols : public TableDB {
protected:
    // A loaded widget over the form's cursor.
    HXTableDB* widget(bool check = false) {
        // The form is the parent and deletes the widget. The check column and its caption are set
        // before load(), so the first load already works with them.
        auto* w = new HXTableDB(form_.get());
        w->setCheckColumnEnabled(check);
        w->setAliasCheckColumn("Marca");
        EXPECT_TRUE(w->load());
        return w;
    }
    // A form over a fichas cursor with one row (a picture in it when given).
    HXTableDB* fichasWidget(const QString& xpm = QString()) {
        EXPECT_TRUE(mgr()->createTable("fichas"));
        // formatValue turns the picture text into an SQL literal; pasted in raw, its line breaks
        // and quotes would depend on the statement around it. The second row leaves foto out, so
        // an export has one picture at most.
        exec("INSERT INTO fichas (id, nombre, importe, cantidad, fecha, activo, foto) VALUES "
             "(1, 'abc', 1.5, 4, '2024-01-02', true, " + (xpm.isEmpty() ? QString("NULL") : db()->formatValue("string", xpm)) + ")");
        exec("INSERT INTO fichas (id, nombre, importe, cantidad, fecha, activo) VALUES (2, 'xyz', 2.25, 12, '2024-01-03', false)");
        // The form's constructor takes the cursor, so the cursor is created first and handed to
        // the form as a child afterwards. From then on, resetting fichasForm_ frees the cursor and
        // the table widget too.
        auto* c = new HXSqlCursor(QStringLiteral("fichas"));
        fichasForm_ = std::make_unique<fakeforms::HXFormDB>(c);
        c->setParent(fichasForm_.get());
        auto* w = new HXTableDB(fichasForm_.get());
        EXPECT_TRUE(w->load());
        return w;
    }
    void TearDown() override {
        // The fichas form goes before the base tears down, so its cursor and widget are gone while
        // what the base set up still stands.
        fichasForm_.reset();
        TableDB::TearDown();
    }
    static QString contentXml(const QString& ods) {
        // unzip -p writes the member to standard output. If the program is absent or the file is
        // bad, the text is simply empty, so callers see a failed content check and not a separate
        // error.
        QProcess unzip;
        unzip.start("unzip", {"-p", ods, "content.xml"});
        unzip.waitForFinished(10000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }
    static QStringList entries(const QString& ods) {
        QProcess unzip;
        // -Z1 lists the archive's member names, one to a line.
        unzip.start("unzip", {"-Z1", ods});
        unzip.waitForFinished(10000);
        return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    std::unique_ptr<fakeforms::HXFormDB> fichasForm_;
};

TEST_F(TableCols, CheckColumnComesFirstInTheWidgetsOwnDefinition) {
    HXTableDB* w = widget(true);
    HXDataTable* grid = w->tableRecords();
    // logicalIndex(0) turns the first place on screen into a model column. The two differ here:
    // the check column is shown first, but model column 1 is still the name, as the last check
    // confirms.
    const int logical = grid->horizontalHeader()->logicalIndex(0);
    EXPECT_EQ(grid->model()->headerData(logical, Qt::Horizontal).toString(), "Marca");
    EXPECT_EQ(grid->viewMetadata()->fieldList().at(logical)->name(), "clientes_check_column");
    EXPECT_EQ(w->fieldNameCheckColumn(), "clientes_check_column");
    // The check column takes visual place 0, so the three sort columns move one to the right and
    // start at 1, where codcliente now stands.
    EXPECT_EQ((QList<int>{w->sortColumn(0), w->sortColumn(1), w->sortColumn(2)}), (QList<int>{1, 2, 3}));
    // The search columns kept their fields: the first is still the key.
    EXPECT_EQ(grid->visual_index_to_field(1)->name(), "codcliente");
    // The shared definition and other grids on the table stay as they were.
    EXPECT_FALSE(mgr()->metadata("clientes")->field("clientes_check_column"));
    EXPECT_FALSE(cursor_->metadata()->field("clientes_check_column"));
    HXSqlCursor other(QStringLiteral("clientes"));
    other.select();
    // The table has five fields. Only the widget's own grid counts six, because the check field
    // was added to its own definition and not to the shared one.
    EXPECT_EQ(other.model()->columnCount(), 5);
    EXPECT_EQ(grid->model()->columnCount(), 6);
    // Rows still read: the check field is never selected.
    EXPECT_EQ(grid->numRows(), 2);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), "Ana");
}

TEST_F(TableCols, CheckingARowTogglesOncePerRealChange) {
    HXTableDB* w = widget(true);
    HXDataTable* grid = w->tableRecords();
    QSignalSpy spy(grid, &HXDataTable::primaryKeyToggled);
    const int checkCol = grid->horizontalHeader()->logicalIndex(0);
    const QModelIndex cell = grid->model()->index(0, checkCol);
    // setChecked flips the cell, while setPrimaryKeyChecked sets a given state. The sequence is
    // therefore on (signal), on again (silent), off (signal), which gives the two signals checked
    // below.
    grid->setChecked(cell);
    EXPECT_EQ(grid->model()->data(cell, Qt::CheckStateRole).toInt(), Qt::Checked);
    w->setPrimaryKeyChecked("000001", true);  // already checked: no signal
    grid->setChecked(cell);
    EXPECT_EQ(grid->model()->data(cell, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0), (QVariantList{"000001", true}));
    EXPECT_EQ(spy.at(1), (QVariantList{"000001", false}));
    grid->setChecked(grid->model()->index(1, 1));  // not the check column
    EXPECT_EQ(spy.count(), 2);
    w->setPrimaryKeyChecked("000002", true);
    EXPECT_EQ(w->primarysKeysChecked(), QStringList{"000002"});
    // Clearing must empty the list of keys and also the state the model reports for the cell, or
    // the grid would still draw a tick for a key no longer held.
    w->clearChecked();
    EXPECT_TRUE(w->primarysKeysChecked().isEmpty());
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, checkCol), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(TableCols, DescendingOrderSurvivesTheRefreshesResort) {
    HXTableDB* w = widget();
    w->switchSortOrder(w->tableRecords()->horizontalHeader()->logicalIndex(0));
    ASSERT_FALSE(w->isSortOrderAscending());
    w->refresh(true, true);
    // The condition is never true, so this waits out its whole 150 ms, long enough for the delayed
    // re-sort to run. Checking at once would miss a re-sort that put the order back to ascending.
    waitFor([] { return false; }, 150);  // the re-sort 50 ms after every refresh
    EXPECT_TRUE(cursor_->model()->getSortOrder().contains("DESC")) << cursor_->model()->getSortOrder().toStdString();
    EXPECT_EQ(cursor_->model()->value(0, "codcliente").toString(), "000002");
}

TEST_F(TableCols, TheSortHooksOrderIsNotUndoneByTheResort) {
    // The module and its canned answer are registered before the widget loads, because loading is
    // when the sort hook is asked. With "nombre DESC", Luis comes before Ana.
    services.modules.insert("clientes.mtd", "gestion");
    services.answers["gestion.tabeDB_setSort_clientes"] = answer(QStringList{"nombre DESC"});
    widget();
    waitFor([] { return false; }, 150);
    EXPECT_EQ(cursor_->model()->getSortOrder(), "nombre DESC");
    EXPECT_EQ(cursor_->model()->value(0, "nombre").toString(), "Luis");
}

TEST_F(TableCols, PutFirstColMovesTheSearchColumn) {
    HXTableDB* w = widget();
    // The cursor has to stand on a record, since putFirstCol copies that record's value into the
    // search line.
    ASSERT_TRUE(cursor_->first());
    auto* combo = w->findChild<QComboBox*>("comboBoxFieldToSearch");
    auto* line = w->findChild<QLineEdit*>("lineEditSearch");
    ASSERT_TRUE(w->putFirstCol(QVariant(QStringLiteral("nombre"))));
    HXDataTable* grid = w->tableRecords();
    EXPECT_EQ(grid->visual_index_to_field(0)->name(), "nombre");
    EXPECT_EQ(combo->currentText(), "Nombre");
    EXPECT_EQ(line->text(), "Ana");  // the current record's value, selected, not searched
    EXPECT_TRUE(w->searchCondition().isEmpty());
    EXPECT_FALSE(w->putFirstCol(QVariant(QStringLiteral("nada"))));
    // A column may be given by field name or by position. An unknown name and a position past the
    // last column both return false.
    EXPECT_FALSE(w->putFirstCol(99));
    ASSERT_TRUE(w->putSecondCol(QVariant(QStringLiteral("saldo"))));
    EXPECT_EQ(grid->visual_index_to_field(1)->name(), "saldo");
    // Moving a column changes the sort as well, and the delayed re-sort must keep it: the order
    // has to start with the new first column.
    waitFor([] { return false; }, 150);
    EXPECT_TRUE(cursor_->model()->getSortOrder().startsWith("nombre")) << cursor_->model()->getSortOrder().toStdString();
}

TEST_F(TableCols, SetOrderColsPutsTheNamedFieldsFirst) {
    HXTableDB* w = widget();
    // The unknown name takes up no place, so nombre lands at position 1 and not 2. orderCols()
    // then answers with the captions in field order, where Saldo is last although it is shown
    // first.
    w->setOrderCols({"saldo", "nada", "nombre"});
    HXDataTable* grid = w->tableRecords();
    EXPECT_EQ(grid->visual_index_to_field(0)->name(), "saldo");
    EXPECT_EQ(grid->visual_index_to_field(1)->name(), "nombre");
    EXPECT_EQ(w->orderCols(), (QStringList{"Código", "Nombre", "País", "Bloqueo", "Saldo"}));
}

TEST_F(TableCols, InitSearchGoesIntoTheSearchLineOnce) {
    auto* w = new HXTableDB(form_.get());
    // The text is set before load(), which moves it to the search line and empties initSearch().
    // The widget() helper loads at once, so it can't be used here.
    w->setInitSearch("Lu");
    ASSERT_TRUE(w->load());
    EXPECT_EQ(w->findChild<QLineEdit*>("lineEditSearch")->text(), "Lu");
    EXPECT_TRUE(w->initSearch().isEmpty());
}

TEST_F(TableCols, OwnTableInABrowsingRecordFormIsReadOnly) {
    fakeforms::HXFormRecordDB record(cursor_);
    // The widget shows a table other than its form's, so it works on a cursor of its own; that is
    // the cursor whose edition is checked. The same table under the master form stays editable,
    // which shows that the record form causes the read-only state.
    auto* w = new HXTableDB(&record);
    w->setTableName("facturas");
    ASSERT_TRUE(w->load());
    EXPECT_TRUE(w->readOnly());
    EXPECT_FALSE(w->cursor()->edition());
    auto* master = new HXTableDB(form_.get());
    master->setTableName("facturas");
    ASSERT_TRUE(master->load());
    EXPECT_FALSE(master->readOnly());
}

TEST_F(TableCols, ARecordChosenInARunningSearchFormAcceptsIt) {
    fakeforms::HXFormSearchDB search(cursor_);
    auto* w = new HXTableDB(&search);
    search.show();  // the search form's loop runs while it is shown
    ASSERT_TRUE(w->load());
    int chosen = 0;
    QObject::connect(cursor_, &HXSqlCursor::recordChoosed, [&] { ++chosen; });
    // The grid's signal is emitted by hand in place of a double click or key. While the search
    // form is shown, the choice accepts the form; once it is hidden, the same signal goes on to
    // the cursor, so each counter ends at 1.
    emit w->tableRecords()->recordChoosed();
    EXPECT_EQ(search.accepted, 1);
    EXPECT_EQ(chosen, 0);  // not through the cursor's choice, which opens the record form
    search.hide();
    emit w->tableRecords()->recordChoosed();
    EXPECT_EQ(search.accepted, 1);
    EXPECT_EQ(chosen, 1);
}

TEST_F(TableCols, PopupGrowsToItsFirstColumn) {
    QFrame frame;
    frame.resize(40, 30);
    auto* grid = new HXDataTable(&frame, QString(), true);
    grid->setHXSqlCursor(cursor_);
    // Forty wide letters need far more than the frame's 40 pixels, so the column must push the
    // frame wider. Events are then processed so that pending resizes are done before measuring;
    // the height must not move.
    grid->resize_column(0, QString(40, QLatin1Char('W')));
    QCoreApplication::processEvents();
    EXPECT_GT(frame.width(), 40);
    EXPECT_EQ(frame.height(), 30);
    EXPECT_EQ(frame.width(), grid->columnWidth(0));
}

TEST_F(TableCols, ConditionTextsAndTheirValues) {
    const QStringList texts = HXTableDB::mapCondType();
    ASSERT_EQ(texts.size(), 11);
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"Todos", HXTableDB::All},         {"Contiene Valor", HXTableDB::Contains},
                 {"Acaba por Valor", HXTableDB::End}, {"Desde - Hasta", HXTableDB::FromTo},
                 {"No Vacío", HXTableDB::NotNull},   {"otra cosa", HXTableDB::All}};
    // A text that matches no condition decodes to All, so an unknown entry means no restriction.
    for (const Case& c : cases) EXPECT_EQ(HXTableDB::decodeCondType(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(TableCols, FilterGridHasAnEditorPerFieldType) {
    HXTableDB* w = fichasWidget();
    w->activeTabFilter();
    QTableWidget* grid = w->tdbFilter();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(w->tabFilterLoaded());
    // Rows are looked up by their caption, so the checks don't depend on field order. Two equal
    // captions would share one entry, and the size check of 16 would then fail.
    QHash<QString, int> rowOf;
    for (int r = 0; r < grid->rowCount(); ++r) rowOf.insert(grid->item(r, 0)->text(), r);
    EXPECT_EQ(rowOf.size(), 16) << QStringList(rowOf.keys()).join(QLatin1Char(',')).toStdString();
    // Column 1 holds the condition list and column 2 the single value. QHash::value gives 0 for a
    // missing caption, so a mistyped name would quietly look at row 0.
    auto conds = [&](const char* h) { return qobject_cast<QComboBox*>(grid->cellWidget(rowOf.value(h), 1)); };
    auto editor = [&](const char* h) { return grid->cellWidget(rowOf.value(h), 2); };
    ASSERT_TRUE(conds("Nombre"));
    EXPECT_EQ(conds("Nombre")->count(), 11);
    // A yes/no field offers 5 conditions against the 11 of a text field. A picture field gets
    // neither a condition list nor an editor.
    EXPECT_EQ(conds("Activo")->count(), 5);
    EXPECT_FALSE(conds("Foto"));
    EXPECT_FALSE(editor("Foto"));
    EXPECT_TRUE(qobject_cast<legacy::HXSpinBox*>(editor("Id")));
    EXPECT_TRUE(qobject_cast<legacy::HXDateEdit*>(editor("Fecha")));
    EXPECT_TRUE(qobject_cast<legacy::HXTimeEdit*>(editor("Hora")));
    EXPECT_TRUE(qobject_cast<legacy::HXCheckBox*>(editor("Activo")));
    auto* importe = qobject_cast<legacy::HXLineEdit*>(editor("Importe"));
    ASSERT_TRUE(importe);
    EXPECT_TRUE(qobject_cast<const HXDoubleValidator*>(importe->validator()));
    EXPECT_TRUE(importe->alignment() & Qt::AlignRight);
    EXPECT_EQ(qobject_cast<legacy::HXLineEdit*>(editor("Nombre"))->maxLength(), 20);
    auto* tipo = qobject_cast<QComboBox*>(editor("Tipo"));
    ASSERT_TRUE(tipo);
    EXPECT_EQ(tipo->count(), 3);
}

TEST_F(TableCols, FilterGridConditionFiltersTheData) {
    HXTableDB* w = fichasWidget();
    w->activeTabFilter();
    QTableWidget* grid = w->tdbFilter();
    QHash<QString, int> rowOf;
    for (int r = 0; r < grid->rowCount(); ++r) rowOf.insert(grid->item(r, 0)->text(), r);
    auto set = [&](const char* h, int cond, int col, const QString& v) {
        // The condition is found by its text and not by its number, because the lists differ in
        // length between field types. A range uses columns 3 and 4 for its two ends, and a col of
        // 0 would set the condition alone.
        qobject_cast<QComboBox*>(grid->cellWidget(rowOf.value(h), 1))->setCurrentIndex(
            qobject_cast<QComboBox*>(grid->cellWidget(rowOf.value(h), 1))->findText(HXTableDB::mapCondType().at(cond)));
        if (col) qobject_cast<QLineEdit*>(grid->cellWidget(rowOf.value(h), col))->setText(v);
    };
    set("Nombre", HXTableDB::Contains, 2, "b");
    // The typed value is put in capitals to match the UPPER() around the field, so "b" finds
    // "abc". The text starts with a blank, which the comparison includes.
    EXPECT_EQ(w->tdbFilterBuildWhere(), " UPPER(fichas.nombre) LIKE '%B%'");
    set("Cantidad", HXTableDB::FromTo, 3, "1");
    set("Cantidad", HXTableDB::FromTo, 4, "9");
    EXPECT_EQ(w->tdbFilterBuildWhere(),
              " UPPER(fichas.nombre) LIKE '%B%' AND fichas.cantidad >= 1 AND fichas.cantidad <= 9");
    w->activeTabData();
    EXPECT_EQ(w->findFilter(), w->tdbFilterBuildWhere());
    // Row 1 has "abc" and 4, so it contains a B and lies between 1 and 9. Row 2 has "xyz" and 12
    // and fails both conditions.
    EXPECT_EQ(w->tableRecords()->numRows(), 1);
    // Cleared: every row back to "Todos"; the condition holds until the data page shows again.
    w->tdbFilterClear();
    EXPECT_EQ(w->tdbFilterBuildWhere(), "");
    EXPECT_FALSE(w->findFilter().isEmpty());
    w->activeTabData();
    EXPECT_EQ(w->tableRecords()->numRows(), 2);
}

// An XPM of 4 by 2 pixels in 2 colours, with one character per pixel. The 4 is the width that the
// export's size check relies on.
const char* const kXpm =
    "/* XPM */\nstatic char *p[] = {\n\"4 2 2 1\",\n\"a c #ff0000\",\n\"b c #0000ff\",\n\"abab\",\n\"baba\"};\n";

TEST_F(TableCols, ExportEmbedsPictures) {
    HXTableDB* w = fichasWidget(QString::fromLatin1(kXpm));
    // The temporary directory is compared before and after the export instead of being expected
    // empty, so files from other runs don't matter.
    const QStringList before = QDir::temp().entryList({"fichas_foto_*.png"});
    const QString file = w->exportOds();
    ASSERT_FALSE(file.isEmpty());
    const QStringList pictures = entries(file).filter(QRegularExpression("^Pictures/.+\\.png$"));
    EXPECT_EQ(pictures.size(), 1) << entries(file).join(' ').toStdString();
    const QString content = contentXml(file);
    // The content must point to the very entry stored in the archive; value(0) is an empty string
    // if there is none, so a missing picture fails here without a crash.
    EXPECT_TRUE(content.contains("<draw:image xlink:href=\"" + pictures.value(0) + "\"")) << content.toStdString();
    EXPECT_TRUE(content.contains("svg:width=\"0.103673cm\"")) << content.toStdString();  // 4 px * 2.54 / 98
    EXPECT_EQ(QDir::temp().entryList({"fichas_foto_*.png"}), before);  // no file left behind
    QFile::remove(file);
}

// A cancel in the progress ends the rows; the heading so far is still written and opened.
TEST_F(TableCols, ACancelledExportWritesTheRowsSoFar) {
    HXTableDB* w = widget();
    prompt.cancelProgress = true;
    const QString file = w->exportOds();
    // Switched back before the first assertion, because a failing ASSERT leaves the test at once.
    prompt.cancelProgress = false;
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(prompt.asked.contains("cancel:Cancelar"));
    const QString content = contentXml(file);
    EXPECT_TRUE(content.contains("Código")) << content.toStdString();
    // A single row element is the heading; neither of the two customers was written.
    EXPECT_EQ(content.count("<table:table-row"), 1) << content.toStdString();
    QFile::remove(file);
}

TEST_F(TableCols, ExportOfAFixtureGridPassesTheSpreadsheetChecks) {
    HXTableDB* w = widget();
    const QString file = w->exportOds();
    ASSERT_FALSE(file.isEmpty());
    const QString content = contentXml(file);
    ASSERT_FALSE(content.isEmpty());
    // The heading row on E7E7E7, bold and centred; the unlock column in italics.
    QRegularExpression headingStyle("<style:style style:name=\"(stylecell_0_0)\"[^>]*>.*?</style:style>");
    // The dot doesn't match a line break by default, so the pattern finds the style only when it
    // is written on one line.
    const auto m = headingStyle.match(content);
    ASSERT_TRUE(m.hasMatch()) << content.toStdString();
    EXPECT_TRUE(m.captured(0).contains("fo:background-color=\"#e7e7e7\"")) << m.captured(0).toStdString();
    EXPECT_TRUE(content.contains("<text:span text:style-name=\"Bold\">Código</text:span>"));
    EXPECT_TRUE(content.contains("<text:span text:style-name=\"Italic\">Sí</text:span>")) << content.toStdString();
    EXPECT_TRUE(content.contains("<text:span text:style-name=\"Italic\">No</text:span>"));
    // Two cells with different texts use the italic style, yet it may be declared just once.
    EXPECT_EQ(content.count("style:name=\"Italic\""), 1);
    QFile::remove(file);
    // Switched off: the box, and no file.
    HXSettings().writeEntry("rucomportamiento/HXTableExport2Calc", "true");
    const QStringList before = QDir::temp().entryList({"clientes*.ods"});
    // These are EXPECT checks, which carry on after a failure, so the next line still switches the
    // export back on for later tests.
    EXPECT_TRUE(w->exportOds().isEmpty());
    HXSettings().writeEntry("rucomportamiento/HXTableExport2Calc", "false");
    EXPECT_EQ(QDir::temp().entryList({"clientes*.ods"}), before);
    EXPECT_TRUE(prompt.asked.contains("info:Opción deshabilitada:Esta opción ha sido deshabilitada por el administrador"));
}

}  // namespace
}  // namespace corvane::test
