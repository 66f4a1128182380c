// The field editor's value flow under the Spanish locale: buffer -> editor
// without writing back, editor -> buffer once, setValue and the related fetch.
#include "fielddbfixture.h"

#include <QDate>
#include <QDateEdit>
#include <QSignalSpy>

using namespace corvane;
using namespace corvane::test;

namespace {

using FieldValueTest = FieldDb;

// The buffer writes of one field, counted from the cursor's bufferChanged.
int writesOf(const QSignalSpy& spy, const QString& name) {
    int n = 0;
    // The first signal argument is the field name, so writes to other fields are not counted.
    // value(0) gives an invalid variant instead of asserting if a signal had no arguments.
    for (const QList<QVariant>& args : spy)
        if (args.value(0).toString() == name) ++n;
    return n;
}

TEST_F(FieldValueTest, DoubleShowsInTheLocaleAndTypingWritesOnce) {
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("importe");
    // The spy starts after the editor is built, so writes made while loading it do not count.
    QSignalSpy spy(c, &HXSqlCursor::bufferChanged);
    c->setValueBuffer("importe", 3.5);
    EXPECT_EQ(line(w)->text(), "3,50");
    EXPECT_EQ(writesOf(spy, "importe"), 1);  // the refresh wrote nothing back

    spy.clear();
    // setText() emits textChanged just as typing does, so the buffer is written during this call.
    line(w)->setText("7,25");  // as typed
    EXPECT_DOUBLE_EQ(c->valueBuffer("importe").toDouble(), 7.25);
    EXPECT_EQ(writesOf(spy, "importe"), 1);
    EXPECT_EQ(line(w)->text(), "7,25");  // the quick refresh left the text alone
}

TEST_F(FieldValueTest, DoubleNullClearsTheEditorAndZeroShowsZero) {
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("importe");
    c->setValueBuffer("importe", 5);
    EXPECT_EQ(line(w)->text(), "5,00");
    c->setValueBuffer("importe", QVariant());
    EXPECT_EQ(line(w)->text(), "");
    c->setValueBuffer("importe", 5);
    // The 5 set just before makes sure there is a text to clear; otherwise the empty editor could
    // be left over from the previous step.
    c->bufferSetNull("importe");
    w->refresh();  // a new record without a value
    EXPECT_EQ(line(w)->text(), "");
    // Zero is a value and not a missing one, so it shows as 0,00 where null showed nothing.
    c->setValueBuffer("importe", 0);
    w->refresh();
    EXPECT_EQ(line(w)->text(), "0,00");
}

TEST_F(FieldValueTest, IntNullLeavesTheText) {
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("cantidad");
    c->setValueBuffer("cantidad", 12);
    EXPECT_EQ(line(w)->text(), "12");
    // Unlike the double editor, this one keeps its text on null, so after this line the editor and
    // the buffer disagree.
    c->setValueBuffer("cantidad", QVariant());
    EXPECT_EQ(line(w)->text(), "12");
}

TEST_F(FieldValueTest, MandatoryDateStartsTodayAndClearingWritesEmpty) {
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("fecha");
    // Building the editor on a new record already writes today's date to the buffer, as ISO text.
    EXPECT_EQ(c->valueBuffer("fecha").toString(), QDate::currentDate().toString(Qt::ISODate));
    // The time part is dropped, so the buffer holds only 2024-02-29.
    w->setValue("2024-02-29T00:00:00");
    EXPECT_EQ(c->valueBuffer("fecha").toString(), "2024-02-29");
    auto* de = qobject_cast<QDateEdit*>(w->editor());
    // A QDateEdit always holds some date, so its minimum date stands for no date and is written as
    // an empty string.
    de->setDate(de->minimumDate());  // cleared
    EXPECT_EQ(c->valueBuffer("fecha").toString(), "");
}

TEST_F(FieldValueTest, SetValueByType) {
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* serial = field("id");
    // An empty text in a serial field turns into 0 instead of leaving the editor blank.
    serial->setValue("");
    EXPECT_EQ(line(serial)->text(), "0");

    HXFieldDB* name = field("nombre");
    name->setValue("Pepa");
    EXPECT_EQ(c->valueBuffer("nombre").toString(), "Pepa");
    EXPECT_EQ(name->value().toString(), "Pepa");

    HXFieldDB* tipo = field("tipo");
    // The option is set and stored by its text, but value() returns its position, 1 for B. What
    // value() returns here is not what the buffer contains.
    tipo->setValue("B");
    EXPECT_EQ(c->valueBuffer("tipo").toString(), "B");
    EXPECT_EQ(tipo->value().toInt(), 1);

    HXFieldDB* activo = field("activo");
    activo->setValue(true);
    EXPECT_EQ(c->valueBuffer("activo").toBool(), true);

    HXFieldDB* importe = field("importe");
    EXPECT_EQ(importe->value().toInt(), 0);  // a null double reads 0
    // The value is rounded to the field's two decimals before it reaches the buffer, so 2.456
    // becomes 2.46.
    importe->setValue(2.456);
    EXPECT_DOUBLE_EQ(c->valueBuffer("importe").toDouble(), 2.46);
}

TEST_F(FieldValueTest, TypingACodeFillsTheRelatedName) {
    seedCustomers();
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("nomcliente", [](HXFieldDB* f) {
        f->setForeignField("nombre");
        f->setFieldRelation("codcliente");
    });
    // No editor of codcliente is on the form: the buffer change alone makes this editor fetch the
    // name of 000002 and copy it into its own field.
    c->setValueBuffer("codcliente", "000002");
    EXPECT_EQ(line(w)->text(), "Luis");
    EXPECT_EQ(c->valueBuffer("nomcliente").toString(), "Luis");
    // A quote in the code stays a value.
    c->setValueBuffer("codcliente", "0'1");
    // No customer has this code, and a fetch without a result leaves the previous name in place.
    EXPECT_EQ(c->valueBuffer("nomcliente").toString(), "Luis");
}

TEST_F(FieldValueTest, SetValueWithoutCursorChangesNothing) {
    // The widget is created directly and load() is not called, so it has no cursor. setValue()
    // must cope with that, and value() returns an invalid variant.
    auto* w = new HXFieldDB(form_.get());
    w->setFieldName("nombre");
    w->setValue("x");
    EXPECT_FALSE(w->value().isValid());
}

}  // namespace

namespace {

TEST_F(FieldValueTest, DetailFieldShowsTheFirstDetailDate) {
    seedCustomers();
    // The two invoices belong to different customers, so the date shown tells whether the detail
    // was restricted to the master's customer.
    exec("INSERT INTO facturas (idfactura, codcliente, fecha, total) VALUES (1, '000001', '2024-03-15', 4)");
    exec("INSERT INTO facturas (idfactura, codcliente, fecha, total) VALUES (2, '000002', '2023-01-09', 4)");
    // The form is the parent and deletes this cursor. It is already on customer 000001 when the
    // editor is created.
    auto* master = new HXSqlCursor("clientes", true, db(), nullptr, nullptr, form_.get());
    master->setModeAccess(HXSqlCursor::Browse);
    host.cursor = master;
    ASSERT_TRUE(master->select("codcliente = '000001'"));
    ASSERT_TRUE(master->first());
    HXFieldDB* w = field("fecha", [](HXFieldDB* f) {
        f->setTableName("facturas");
        f->setFieldRelation("codcliente");
        f->setForeignField("codcliente");
    });
    form_->show();
    auto* de = qobject_cast<QDateEdit*>(w->editor());
    ASSERT_TRUE(de);
    EXPECT_EQ(de->date(), QDate(2024, 3, 15));
}

}  // namespace

namespace {

TEST_F(FieldValueTest, MapValueTakesTheRelatedKeyOfAnotherEditor) {
    seedCustomers();
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* name = field("nomcliente", [](HXFieldDB* f) { f->setForeignField("nombre"); });
    HXFieldDB* code = field("codcliente");
    // Setting the name emits textChanged, and setMapValue() looks up the customer with that name
    // and stores its key in the other editor's field: Luis gives 000002.
    QObject::connect(name, &HXFieldDB::textChanged, code, &HXFieldDB::setMapValue);
    name->setValue("Luis");
    EXPECT_EQ(c->valueBuffer("codcliente").toString(), "000002");
    // The whole text is compared as one value. No customer has that name, so the code stays as it
    // was and the table keeps its two rows.
    name->setValue("Nadie'); DROP TABLE clientes; --");
    EXPECT_EQ(c->valueBuffer("codcliente").toString(), "000002");
    EXPECT_EQ(scalar("SELECT count(*) FROM clientes").toInt(), 2);
}

}  // namespace
