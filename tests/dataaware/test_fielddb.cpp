// The field editor's binding, editors by type, enabled state, keys and the
// relation search, on SQLite fixtures.
#include "fielddbfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimeEdit>
#include <QtTest/QTest>

#include "core/decorators.h"
#include "core/package.h"
#include "dgi/dgi_schema.h"
#include "metadata/hxaction.h"

using namespace corvane;
using namespace corvane::test;

namespace {

using FieldDbTest = FieldDb;

// The asterisk and the coloured background mark a mandatory field that can be written. In Browse
// the same field turns read only and grey.
TEST_F(FieldDbTest, MandatoryStringInInsertAndBrowse) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("nombre");
    EXPECT_EQ(w->label()->text(), "Nombre*");
    EXPECT_TRUE(line(w)->styleSheet().contains("#ffe9ad")) << line(w)->styleSheet().toStdString();
    EXPECT_FALSE(line(w)->isReadOnly());

    // The second cursor replaces the first one in the host, so the editor made next is bound to a
    // record in Browse.
    cursorIn(HXSqlCursor::Browse);
    HXFieldDB* b = field("nombre");
    EXPECT_TRUE(line(b)->isReadOnly());
    EXPECT_EQ(line(b)->styleSheet(), "background-color: #f0f0f0");
}

TEST_F(FieldDbTest, EditorByType) {
    cursorIn(HXSqlCursor::Insert);
    struct Expect {
        const char* field;
        const char* className;
        bool button;
    };
    // The button column is true just for codcliente, the field here whose related table can be
    // searched.
    const Expect cases[] = {
        {"nombre", "corvane::legacy::HXLineEdit", false}, {"importe", "corvane::legacy::HXLineEdit", false},
        {"cantidad", "corvane::legacy::HXLineEdit", false}, {"unidades", "corvane::legacy::HXLineEdit", false},
        {"id", "corvane::legacy::HXLineEdit", false},     {"fecha", "corvane::legacy::HXDateEdit", false},
        {"hora", "corvane::legacy::HXTimeEdit", false},   {"notas", "QTextEdit", false},
        {"activo", "corvane::legacy::HXCheckBox", false}, {"tipo", "QComboBox", false},
        {"codcliente", "corvane::legacy::HXLineEdit", true},
    };
    for (const Expect& e : cases) {
        HXFieldDB* w = field(QString::fromLatin1(e.field));
        ASSERT_TRUE(w->editor()) << e.field;
        EXPECT_STREQ(w->editor()->metaObject()->className(), e.className) << e.field;
        // The form is not shown in this test, so isVisible would be false throughout; isHidden
        // tells whether the button itself was hidden.
        EXPECT_EQ(!w->pushButton()->isHidden(), e.button) << e.field;
    }
    // The list holds the three options of tipo. The check box gets no separate label, and foto has
    // an image view in place of an editor.
    EXPECT_EQ(qobject_cast<QComboBox*>(field("tipo")->editor())->count(), 3);
    EXPECT_TRUE(field("activo")->label()->isHidden());
    HXFieldDB* foto = field("foto");
    EXPECT_FALSE(foto->editor());
    EXPECT_TRUE(foto->pixmapView());
}

TEST_F(FieldDbTest, SerialIsAlwaysDisabled) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("id");
    EXPECT_FALSE(w->editor()->isEnabled());
    // An explicit request to enable must not open a serial field, whose number is not typed in by
    // the user.
    w->setEnabled(true);
    EXPECT_FALSE(w->editor()->isEnabled());
}

TEST_F(FieldDbTest, NarrowWidgetShowsOnlyTheLabel) {
    cursorIn(HXSqlCursor::Insert);
    // The limit has to be in place before load and refresh, which decide what is shown.
    HXFieldDB* w = field("nombre", [](HXFieldDB* f) { f->setMaximumWidth(70); });
    EXPECT_TRUE(w->editor()->isHidden());
    EXPECT_FALSE(w->label()->isHidden());
}

TEST_F(FieldDbTest, DisablingThroughAPlainWidgetPointerKeepsTheWidgetEnabled) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("nombre");
    // QWidget::setEnabled is not virtual, so a call through the base pointer bypasses any method
    // of that name in HXFieldDB. The outcome must still be an enabled widget whose line is read
    // only.
    static_cast<QWidget*>(w)->setEnabled(false);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(line(w)->isReadOnly());
    EXPECT_EQ(line(w)->styleSheet(), "background-color: #f0f0f0");
    w->setDisabled(false);
    EXPECT_FALSE(line(w)->isReadOnly());
}

TEST_F(FieldDbTest, PropertyBoxOutsideAForm) {
    auto* lone = new HXFieldDB(nullptr);
    // Without a parent no form deletes the widget, so the test owns it. The field() helper is not
    // used because it would place the widget on the form.
    std::unique_ptr<HXFieldDB> owner(lone);
    lone->setFieldName("nombre");
    lone->setTableName("clientes");
    lone->load();
    ASSERT_TRUE(line(lone));
    // With no form there is no cursor to bind to: the line shows the table name as a property
    // text, and the label falls back to the field name because no alias is known.
    EXPECT_EQ(line(lone)->text(), "tN:CLIENTES,");
    EXPECT_FALSE(lone->isEnabled());
    EXPECT_EQ(lone->label()->text(), "nombre");
}

TEST_F(FieldDbTest, F2SearchesTheRelatedTableAndTakesTheChoice) {
    seedCustomers();
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("codcliente", [](HXFieldDB* f) { f->setFilter("nombre <> 'x'"); });
    int clicks = 0;
    QObject::connect(w->pushButton(), &QPushButton::clicked, [&] { ++clicks; });
    // The answer must be set before the key press, because the search asks the host for it while
    // the key is being handled.
    host.answer = QVariant("000002");
    QTest::keyClick(w->editor(), Qt::Key_F2);
    // F2 works through the button, so the click is counted, and waited for because it may arrive
    // after keyClick returns.
    ASSERT_TRUE(waitFor([&] { return clicks == 1; }));
    EXPECT_EQ(host.searched, QStringList{"clientes:codcliente:nombre <> 'x'"});
    EXPECT_EQ(c->valueBuffer("codcliente").toString(), "000002");

    // A search left without a choice must leave the value of the earlier one in the buffer.
    host.answer.reset();  // Esc
    w->searchValue();
    EXPECT_EQ(c->valueBuffer("codcliente").toString(), "000002");
}

TEST_F(FieldDbTest, SearchWorksOnACopyOfTheCachedAction) {
    seedCustomers();
    cursorIn(HXSqlCursor::Insert);
    // The action series belongs to the table series, yet the search has to run on clientes. Were
    // the manager's own action changed for that, later users of series would get the wrong table,
    // which the last check rules out.
    HXFieldDB* w = field("codcliente", [](HXFieldDB* f) { f->setActionName("series"); });
    host.answer.reset();
    w->searchValue();
    EXPECT_EQ(host.searched, QStringList{"clientes:codcliente:"});
    ASSERT_TRUE(mgr()->action("series"));
    EXPECT_EQ(mgr()->action("series")->table(), "series");
}

// With no value in the buffer there is no related record to open, so the click ends in a message
// that names the field by its alias.
TEST_F(FieldDbTest, LabelClickWithoutValueAsksForIt) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("codcliente");
    QTest::mouseClick(w->label(), Qt::LeftButton);
    ASSERT_FALSE(prompt.asked.isEmpty());
    EXPECT_TRUE(prompt.asked.last().contains("Debe indicar un valor para Cliente")) << prompt.asked.last().toStdString();
}

TEST_F(FieldDbTest, LabelClickOpensTheRelatedRecordInEdit) {
    seedCustomers();
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("codcliente");
    // The value goes into the buffer before the click, since it selects the record: 000001 is the
    // customer Ana.
    c->setValueBuffer("codcliente", "000001");
    QTest::mouseClick(w->label(), Qt::LeftButton);
    EXPECT_EQ(services.opened, QStringList{"clientes"});
    // The cursor on the related record is a child of the editor, which is how the test gets hold
    // of it; exactly one may exist after one click.
    const auto opened = w->findChildren<HXSqlCursor*>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first()->modeAccess(), HXSqlCursor::Edit);
    EXPECT_EQ(opened.first()->valueBuffer("nombre").toString(), "Ana");
}

}  // namespace

namespace {

TEST_F(FieldDbTest, AnEmptyAssociatedFieldStopsTheSearch) {
    seedCustomers();
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    // codcli2 depends on codpais. While that is empty the search stops with a warning and the host
    // is not asked at all.
    HXFieldDB* w = field("codcli2");
    w->searchValue();
    EXPECT_TRUE(host.searched.isEmpty());
    ASSERT_FALSE(prompt.asked.isEmpty());
    EXPECT_EQ(prompt.asked.last(), "warning:Aviso:Debe indicar un valor para País");

    // The value holds a quote on purpose: the filter built from it must carry 'E''S', with the
    // quote doubled, or the SQL literal would end early.
    c->setValueBuffer("codpais", "E'S");
    host.answer = QVariant("000001");
    w->searchValue();
    ASSERT_EQ(host.searched.size(), 1);
    EXPECT_TRUE(host.searched.first().startsWith("clientes:codcliente:")) << host.searched.first().toStdString();
    EXPECT_TRUE(host.searched.first().contains("'E''S'")) << host.searched.first().toStdString();
    EXPECT_EQ(c->valueBuffer("codcli2").toString(), "000001");
}

}  // namespace

namespace {

// Both settings are tried on two paths: given before load, when the editor does not exist yet, and
// changed afterwards on the live editor.
TEST_F(FieldDbTest, TextFormatAndEchoModeReachTheEditor) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* secret = field("nombre", [](HXFieldDB* f) { f->setProperty("echoMode", int(HXFieldDB::Password)); });
    EXPECT_EQ(line(secret)->echoMode(), QLineEdit::Password);
    secret->setEchoMode(QLineEdit::Normal);
    EXPECT_EQ(line(secret)->echoMode(), QLineEdit::Normal);
    HXFieldDB* notas = field("notas", [](HXFieldDB* f) { f->setTextFormat(Qt::PlainText); });
    EXPECT_FALSE(qobject_cast<QTextEdit*>(notas->editor())->acceptRichText());
    notas->setTextFormat(Qt::AutoText);
    EXPECT_TRUE(qobject_cast<QTextEdit*>(notas->editor())->acceptRichText());
    // The name of the editor as the remote interface asks for it.
    EXPECT_EQ(secret->property("editor").value<QObject*>(), secret->editor());
    secret->setName("fdbNombre");
    EXPECT_EQ(secret->objectName(), "fdbNombre");
}

TEST_F(FieldDbTest, StatusAndMarkersLog) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("nombre");
    QStringList lines;
    Logger& own = Logger::get(QStringLiteral("corvanelib.dataaware.hxfielddb"));
    // The logger is shared by the whole process, so its level is kept here and put back below;
    // otherwise later tests would run with Info.
    const int level = own.level();
    own.setLevel(Level::Info);
    setStderrLogging(false);
    const int sink = addLogSink([&](const LogRecord& r) { lines << r.message; });
    // Clears what earlier calls may have left in the throttle, so that the three markers below are
    // written whatever ran before.
    resetMarkerThrottle();
    w->status();
    w->insertAccel();
    w->removeAccel();
    w->pixmap();
    removeLogSink(sink);
    setStderrLogging(true);
    own.setLevel(level);
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.first(), "****************STATUS**************");
    EXPECT_TRUE(lines.contains("HXField: nombre"));
    EXPECT_TRUE(lines.contains("Cursor: fichas"));
    EXPECT_TRUE(lines.contains("************************************"));
    // Each marker has to appear exactly once, so a missing line and a repeated one both fail.
    for (const char* op : {"insertAccel", "removeAccel", "pixmap"})
        EXPECT_TRUE(lines.filter(QStringLiteral("Not yet impl.: HXFieldDB.%1").arg(QLatin1String(op))).size() == 1) << op;
}

}  // namespace

namespace {

TEST_F(FieldDbTest, EnabledStateByModeAndRules) {
    seedCustomers();
    struct Case {
        const char* table;
        int mode;
        const char* field;
        bool keepDisabled;
        bool writable;
    };
    // A field is writable when the mode allows it, keepDisabled is off and it is not the primary
    // key of a record in Edit. The key stays open in Insert, where it is still to be chosen.
    const Case cases[] = {
        {"fichas", HXSqlCursor::Insert, "nombre", false, true},
        {"fichas", HXSqlCursor::Browse, "nombre", false, false},
        {"fichas", HXSqlCursor::Insert, "nombre", true, false},
        {"clientes", HXSqlCursor::Edit, "nombre", false, true},
        {"clientes", HXSqlCursor::Edit, "codcliente", false, false},  // a primary key in Edit
        {"clientes", HXSqlCursor::Insert, "codcliente", false, true},
    };
    for (const Case& k : cases) {
        // The cursor starts in Browse so that an Edit case can first move to a real record; the
        // mode and the buffer follow, and the editor is built last.
        HXSqlCursor* c = cursorIn(HXSqlCursor::Browse, QString::fromLatin1(k.table));
        if (k.mode == HXSqlCursor::Edit) {
            ASSERT_TRUE(c->select(QString()) && c->first());
        }
        c->setModeAccess(k.mode);
        c->refreshBuffer();
        HXFieldDB* w = field(QString::fromLatin1(k.field), [&](HXFieldDB* f) { f->setKeepDisabled(k.keepDisabled); });
        ASSERT_TRUE(line(w)) << k.table << "." << k.field;
        EXPECT_EQ(!line(w)->isReadOnly(), k.writable) << k.table << "." << k.field << " mode " << k.mode;
        // The lock sits on the line, not on the widget, which stays enabled even in the read only
        // cases.
        EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(FieldDbTest, KeysOfTheEditorAndTheLabel) {
    cursorIn(HXSqlCursor::Insert);
    // Creation order matters: Qt's focus chain follows it, so Return in nombre goes on to cantidad
    // and Up comes back.
    HXFieldDB* first = field("nombre");
    HXFieldDB* second = field("cantidad");
    form_->show();
    QApplication::setActiveWindow(form_.get());
    // Focus is given only within an active window, so the hasFocus checks below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    int returns = 0, f4 = 0, labels = 0;
    QObject::connect(first, &HXFieldDB::keyReturnPressed, [&] { ++returns; });
    QObject::connect(first, &HXFieldDB::keyF4Pressed, [&] { ++f4; });
    QObject::connect(first, &HXFieldDB::labelClicked, [&] { ++labels; });
    first->editor()->setFocus();
    QTest::keyClick(first->editor(), Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(second->editor()->hasFocus());
    QTest::keyClick(second->editor(), Qt::Key_Up);
    EXPECT_TRUE(first->editor()->hasFocus());
    QTest::keyClick(first->editor(), Qt::Key_F4);
    EXPECT_EQ(f4, 1);
    QTest::mouseClick(first->label(), Qt::LeftButton);
    EXPECT_EQ(labels, 1);
}

// A display interface that is not local: widgets post their changes.
class RemoteQueue : public dgi_schema, public DgiRemoteQueue {
public:
    // Declares the desktop as not local, the condition under which widgets post their changes to
    // the queue.
    RemoteQueue() { _localDesktop = false; }
    DgiRemoteQueue* _par() override { return this; }
    // A map keeps one value for each name, so a later post replaces an earlier one and the test
    // sees the last state.
    void addQueque(const QString& name, const QVariant& value) override { queue.insert(name, value); }
    QVariantMap queue;
};

TEST_F(FieldDbTest, ARemoteInterfaceGetsTheEditorsEvents) {
    // The package holds just the address of this local object, so it is in place while the editors
    // are built and changed, and is cleared before the checks.
    RemoteQueue remote;
    package().dgi = &remote;
    cursorIn(HXSqlCursor::Insert);
    // The object name is set before load because it is the first half of the queue's keys, as in
    // fdbCod_setType.
    HXFieldDB* cod = field("codcliente", [](HXFieldDB* f) { f->setObjectName("fdbCod"); });
    HXFieldDB* tipo = field("tipo", [](HXFieldDB* f) { f->setObjectName("fdbTipo"); });
    cod->setDisabled(true);
    package().dgi = nullptr;
    EXPECT_EQ(remote.queue.value("fdbCod_setType").toString(), "string");
    EXPECT_EQ(remote.queue.value("fdbCod_setAlias").toString(), "Cliente");
    EXPECT_EQ(remote.queue.value("fdbCod_setHasPushButton").toBool(), true);
    EXPECT_EQ(remote.queue.value("fdbCod_setDisabled").toBool(), true);
    EXPECT_EQ(remote.queue.value("fdbTipo_setOptionsList").toStringList(), (QStringList{"A", "B", "C"}));
    // tipo has no search button, so no entry for one may be posted.
    EXPECT_FALSE(remote.queue.contains("fdbTipo_setHasPushButton"));
    EXPECT_TRUE(tipo->editor());
}

}  // namespace

namespace {

TEST_F(FieldDbTest, AStringWithARegularExpressionAcceptsOnlyItsShape) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("matricula");
    const QValidator* v = line(w)->validator();
    ASSERT_TRUE(v);
    struct Case {
        const char* text;
        QValidator::State state;
    };
    // 12 can still grow into a match and is Intermediate, which lets the user go on typing. A
    // starts wrong and 1234ABCD has one letter too many, so both are refused at once.
    for (const Case& c : {Case{"1234ABC", QValidator::Acceptable}, Case{"12", QValidator::Intermediate},
                          Case{"A", QValidator::Invalid}, Case{"1234ABCD", QValidator::Invalid}}) {
        // validate takes text and position by reference and may change them, so each case gets
        // fresh variables.
        QString t = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(v->validate(t, pos), c.state) << c.text;
    }
    EXPECT_EQ(line(w)->maxLength(), 7);
}

}  // namespace
