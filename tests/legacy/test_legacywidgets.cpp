// The legacy widget classes and script dialogs as the class library calls them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "core/decorators.h"
#include "dgi/dgiregistry.h"
#include "legacy/dialog.h"
#include "legacy/legacywidgets.h"
#include "legacy/messagebox.h"
#include "legacy/process.h"
#include "legacy/qbytearray.h"
#include "legacy/qcombobox.h"
#include "legacy/qdateedit.h"
#include "legacy/qgroupbox.h"
#include "legacy/qlineedit.h"
#include "legacy/qlistview.h"
#include "legacy/qpushbutton.h"
#include "legacy/qtable.h"
#include "legacy/qtabwidget.h"
#include "legacy/qtextedit.h"
#include "legacy/qtoolbar.h"
#include "legacy/qwidget.h"
#include "legacyfixtures.h"
#include "tests/dgi/fakeprompt.h"
#include "tests/dgi/logcapture.h"

#include <QStandardItemModel>

namespace legacy = corvane::legacy;
namespace test = corvane::test;
namespace Level = corvane::Level;

namespace {

// A column without a header item counts as an empty label, so the list has one entry for each
// column and positions match column numbers.
QStringList headerLabels(const QTableWidget& t) {
    QStringList out;
    for (int c = 0; c < t.columnCount(); ++c) {
        const QTableWidgetItem* h = t.horizontalHeaderItem(c);
        out << (h ? h->text() : QString());
    }
    return out;
}

// Each call to setHeaderLabel() labels the next column to the right, so the order of the calls
// decides which heading goes where.
TEST(LegacyQTable, HeaderLabelsStayAListOfWholeLabels) {
    legacy::QTable t;
    t.setNumCols(2);
    t.setHeaderLabel(QStringLiteral("Código"));
    // The comma belongs to the label. Keeping the labels as one comma-joined text would split this
    // heading into two.
    t.setHeaderLabel(QStringLiteral("Precio, con IVA"));
    EXPECT_EQ(headerLabels(t), (QStringList{"Código", "Precio, con IVA"}));
    t.setNumCols(3);
    // Adding a column keeps the labels already set. Only the first two are compared, leaving open
    // what the new column shows.
    EXPECT_EQ(headerLabels(t).mid(0, 2), (QStringList{"Código", "Precio, con IVA"}));
    EXPECT_EQ(t.numCols(), 3);
    // One comma-joined heading list labels the columns from the left.
    legacy::QTable f;
    // Five headings meet four columns: the first four are used from the left and "Hasta" is
    // dropped without adding a column.
    f.setNumCols(4);
    f.setColumnLabels(QStringLiteral(","), QStringLiteral("Campo,Condición,Valor,Desde,Hasta"));
    EXPECT_EQ(headerLabels(f), (QStringList{"Campo", "Condición", "Valor", "Desde"}));
}

// Read-only is remembered for the whole row or column and not just stamped on the cells that
// exist, so a cell created afterwards must pick it up.
TEST(LegacyQTable, ReadOnlyRowsAndColumnsHoldForLaterCells) {
    legacy::QTable t;
    t.setNumRows(3);
    t.setNumCols(3);
    t.setText(0, 0, QStringLiteral("a"));
    t.setRowReadOnly(0, true);
    t.setColumnReadOnly(2, true);
    t.setText(0, 1, QStringLiteral("made later"));
    t.setText(1, 2, QStringLiteral("made later"));
    t.setText(1, 1, QStringLiteral("free"));
    // Reads the flags through the item, so it may be used only for cells that have been given a
    // text; the others have no item.
    auto editable = [&](int r, int c) { return bool(t.item(r, c)->flags() & Qt::ItemIsEditable); };
    EXPECT_FALSE(editable(0, 0));
    EXPECT_FALSE(editable(0, 1));
    EXPECT_FALSE(editable(1, 2));
    EXPECT_TRUE(editable(1, 1));
    // Releasing the row frees its cell at (0, 0) at once. The read-only mark on column 2 is
    // separate and is not touched by this.
    t.setRowReadOnly(0, false);
    EXPECT_TRUE(editable(0, 0));
    t.setText(0, 1, QStringLiteral("again"));
    EXPECT_TRUE(editable(0, 1));
    // Switching a cell between the two states may change its editable flag only; a read-only row
    // that lost this one could not be selected any more.
    EXPECT_TRUE(t.item(0, 1)->flags() & Qt::ItemIsSelectable);
}

TEST(LegacyQTable, CellsTextsRowsAndSignals) {
    legacy::QTable t;
    // -1 means that no row is current yet, since 0 would already name the first one.
    EXPECT_EQ(t.lineaActual, -1);
    t.setNumRows(2);
    t.setNumCols(2);
    EXPECT_FALSE(t.text(0, 0).isValid()) << "no cell";
    // An empty cell reads the same as a missing one: both give an invalid value, so callers need a
    // single test for "nothing here".
    t.setText(0, 0, QString());
    EXPECT_FALSE(t.text(0, 0).isValid()) << "an empty cell";
    t.setText(1, 1, QStringLiteral("x"));
    EXPECT_EQ(t.text(1, 1), "x");
    // One row is added above row 0, which moves the text from (1, 1) to (2, 1).
    t.insertRows(0);
    EXPECT_EQ(t.numRows(), 3);
    EXPECT_EQ(t.text(2, 1), "x");
    t.setReadOnly(true);
    EXPECT_EQ(t.editTriggers(), QAbstractItemView::NoEditTriggers);
    t.setReadOnly(false);
    // Only the difference from NoEditTriggers is checked, so the exact triggers that come back
    // with editing may vary.
    EXPECT_NE(t.editTriggers(), QAbstractItemView::NoEditTriggers);
    // The legacy signals are named by text, so their signature is matched at run time and not by
    // the compiler. A renamed signal would show up as a missing emission.
    QSignalSpy current(&t, SIGNAL(currentChanged(int, int)));
    QSignalSpy doubled(&t, SIGNAL(doubleClicked(int, int)));
    // One move of the current cell must give exactly one signal, with the new row and column and
    // not the former ones.
    t.setCurrentCell(2, 1);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.first(), (QVariantList{2, 1}));
    emit t.cellDoubleClicked(1, 0);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.first(), (QVariantList{1, 0}));
}

TEST(LegacyQTabWidget, PagesByIndexOrNameInAnyCase) {
    test::LogCapture logs;
    legacy::QTabWidget tabs;
    // Object name and tab label are the same here, so the lookups below do not tell which of the
    // two is matched.
    for (const char* name : {"page1", "page2"}) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        tabs.addTab(page, QString::fromLatin1(name));
    }
    // The argument is either a name, matched without regard to case, or an index, as in the next
    // call.
    tabs.setTabEnabled(QStringLiteral("PAGE2"), false);
    EXPECT_FALSE(tabs.isTabEnabled(1));
    tabs.setTabEnabled(1, true);
    EXPECT_TRUE(tabs.isTabEnabled(1));
    tabs.showPage(QStringLiteral("Page2"));
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(tabs.indexByName(QStringLiteral("page1")), 0);
    // An unknown name is logged as an error and otherwise ignored, so a script with a wrong page
    // name keeps running.
    tabs.setTabEnabled(QStringLiteral("nopage"), false);
    EXPECT_TRUE(logs.has(Level::Error, QStringLiteral("ERROR: Tab not found:: QTabWidget, tab name = 'nopage'")));
    // 1.5 is neither a name nor a whole index. The result is an invalid value, which cannot be
    // mistaken for page 0.
    EXPECT_FALSE(tabs.indexByName(1.5).isValid());
    EXPECT_TRUE(logs.has(Level::Error, QStringLiteral("ERROR: Unknown type tab name or index:: QTabWidget 1.5")));
    tabs.removePage(QStringLiteral("page1"));
    EXPECT_EQ(tabs.count(), 2) << "only an index removes";
    tabs.removePage(0);
    EXPECT_EQ(tabs.count(), 1);
}

TEST(LegacyQComboBox, CurrentItemSelectsAndListsAppend) {
    legacy::QComboBox combo;
    combo.insertStringList({"uno", "dos"});
    combo.insertStringList({"tres"});
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), "tres");
    combo.setCurrentItem(2);
    combo.setCurrentItem(0);
    EXPECT_EQ(combo.currentIndex(), 0);
    // An invalid value leaves the selection alone. Converted to a number it would become 0 and
    // select the first entry, so it needs its own case.
    combo.setCurrentItem(QVariant());
    EXPECT_EQ(combo.currentIndex(), 0) << "nothing is ignored";
}

// Texts and other values follow different rules: the number 1 checks the box, but the text "1"
// does not, because only the exact text "true" counts.
TEST(LegacyQCheckBox, CheckedByFlagOrExactlyTrue) {
    struct Case {
        QVariant value;
        bool checked;
    } cases[] = {{QStringLiteral("true"), true}, {QStringLiteral("True"), false}, {true, true},
                 {false, false},             {QStringLiteral("1"), false},  {1, true}};
    for (const Case& c : cases) {
        legacy::QCheckBox box;
        // The box starts in the opposite state, so a value that was merely ignored would fail the
        // test as well.
        box.setChecked(!c.checked);
        box.setCheckedValue(c.value);
        EXPECT_EQ(box.isChecked(), c.checked) << c.value.toString().toStdString();
    }
}

TEST(LegacyWidgets, MarkedOperationsOnlyLog) {
    // The marker messages are throttled across the program. The state is reset so that earlier
    // tests cannot swallow a message counted below.
    corvane::resetMarkerThrottle();
    test::LogCapture logs;
    corvane::Logger& markers = corvane::Logger::get(QStringLiteral("corvanelib.decorators"));
    const int level = markers.level();
    // The level is lowered so that the marker messages get through, and put back before the
    // checks, because the logger is shared with the other tests.
    markers.setLevel(Level::Debug);
    legacy::QListView list;
    list.addItem(QStringLiteral("a"));
    list.setClickable(true);
    list.setItemMargin(2);
    // Unlike the marked calls around it, clear() really works: the entry added above is gone
    // afterwards.
    list.clear();
    EXPECT_EQ(list.itemModel()->rowCount(), 0);
    legacy::QToolButton tool;
    tool.setUsesBigPixmap(true);
    legacy::HXTable hx;
    hx.setVScrollBarMode(0);
    // Nothing is called on this object; creating it is what logs the marker.
    legacy::QDataView view;
    markers.setLevel(level);
    const QStringList m = logs.messages();
    // filter() picks the messages containing the text, and the count of 1 catches a marker that is
    // missing as well as one logged twice.
    EXPECT_TRUE(m.filter("Not yet impl.: setClickable").size() == 1) << m.join("\n").toStdString();
    EXPECT_TRUE(m.filter("WARN: Deprecated: setItemMargin").size() == 1);
    EXPECT_TRUE(m.filter("WARN: Deprecated: setUsesBigPixmap").size() == 1);
    EXPECT_TRUE(m.filter("Not yet impl.: setVScrollBarMode").size() == 1);
    EXPECT_TRUE(m.filter("Not yet impl.: QDataView").size() == 1);
}

TEST(LegacyWidgets, SmallAdditions) {
    legacy::QToolButton tool;
    tool.setToggleButton(true);
    EXPECT_TRUE(tool.toggleButton());
    // An id never set is an invalid value, which keeps it apart from a real id of 0.
    EXPECT_FALSE(tool.buttonGroupId().isValid());
    tool.setButtonGroupId(3);
    EXPECT_EQ(tool.buttonGroupId(), 3);
    legacy::QAction action;
    // The legacy activated() signal follows each trigger of the action, so two triggers must give
    // two signals.
    QSignalSpy activated(&action, SIGNAL(activated()));
    action.trigger();
    action.trigger();
    EXPECT_EQ(activated.count(), 2);
    legacy::QSignalMapper mapper(nullptr, QStringLiteral("mapper"));
    EXPECT_EQ(mapper.objectName(), "mapper");
    legacy::QGroupBox group;
    // The style text is compared in full, including its trailing space.
    EXPECT_EQ(group.styleSheet(), "QGroupBox { font-weight: bold; } ");
    EXPECT_EQ(group.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(group.selectedId(), 0);
    legacy::QTextEdit text;
    // The log format also makes the editor read-only, so no separate call is needed.
    text.setTextFormat(legacy::QTextEdit::LogText);
    EXPECT_TRUE(text.isReadOnly());
    // The 0 asks for no automatic formatting, but the call has no effect and the mode still reads
    // AutoAll.
    text.setAutoFormatting(0);
    EXPECT_EQ(text.autoFormatting(), QTextEdit::AutoAll);
    legacy::QWidget form;
    // An unnamed widget sits between the form and the target, so child() finds it only by
    // searching below the direct children. The form owns the whole chain and deletes it.
    auto* inner = new QWidget(new QWidget(&form));
    inner->setObjectName(QStringLiteral("deep"));
    EXPECT_EQ(form.child(QStringLiteral("deep")), inner);
    EXPECT_EQ(form.child(QStringLiteral("none")), nullptr);
}

TEST(LegacyQByteArray, Sha1AndString) {
    legacy::QByteArray bytes;
    // Two appends build up one value. The hex digest and the text are both returned in upper case,
    // although the text went in as lower case.
    bytes.appendString(QStringLiteral("ab"));
    bytes.appendString(QStringLiteral("c"));
    EXPECT_EQ(bytes.sha1(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(bytes.string(), "ABC");
}

TEST(LegacyWidgets, PostTheirChangesOnARemoteDesktop) {
    test::RemoteDgi remote;
    test::LoadedDgi loaded(&remote);
    QWidget form;
    // The editors without a name of their own post under the name of their parent, here "form".
    // The combo box and the tabs have names and use those.
    form.setObjectName(QStringLiteral("form"));
    legacy::QLineEdit line(&form);
    line.setTextValue(QStringLiteral("hola"));
    legacy::QCheckBox check(&form);
    check.setCheckedValue(QStringLiteral("true"));
    legacy::QTextEdit text(&form);
    text.setTextValue(QStringLiteral("<b>x</b>"));
    legacy::QComboBox combo(&form);
    combo.setObjectName(QStringLiteral("combo"));
    combo.insertStringList({"a", "b"});
    combo.setCurrentItem(1);
    legacy::QTabWidget tabs(&form);
    tabs.setObjectName(QStringLiteral("tabs"));
    tabs.addTab(new QWidget, QStringLiteral("p"));
    // On a remote desktop the change is only posted. The local tab stays enabled, which the next
    // line checks.
    tabs.setTabEnabled(0, false);
    EXPECT_TRUE(tabs.isTabEnabled(0)) << "nothing changes here";
    legacy::QDateEdit date(&form);
    // Events are keyed by name and operation, so editors sharing "form" overwrite each other: the
    // text edit's setText replaces the "hola" posted by the line edit.
    const QVariantMap& e = remote.queue.events;
    EXPECT_EQ(e.value("form_CreateWidget"), "QDateEdit") << "the later change replaces the line edit's";
    EXPECT_EQ(e.value("form_setText"), "<b>x</b>");
    EXPECT_EQ(e.value("form_setChecked"), true);
    EXPECT_EQ(e.value("combo_insertStringList"), (QStringList{"a", "b"}));
    EXPECT_EQ(e.value("combo_setCurrentIndex"), 1);
    // An operation with several arguments posts them as a list, in the order of the call.
    EXPECT_EQ(e.value("tabs_setTabEnabled"), (QVariantList{0, false}));
}

TEST(MessageBox, AsksThroughTheUserPrompt) {
    test::FakePrompt prompt;
    test::Installed installed(&prompt);
    // The answer is one that the first box does not offer. Getting it back shows that the prompt's
    // reply is returned as it is.
    prompt.answer = QMessageBox::Yes;
    const int answer = legacy::MessageBox::msgbox(QMessageBox::Information, QStringLiteral("Hecho"), QMessageBox::Ok);
    EXPECT_EQ(answer, QMessageBox::Yes);
    EXPECT_EQ(prompt.lastIcon, QMessageBox::Information);
    EXPECT_EQ(prompt.asked.last(), "question:Corvane:Hecho");
    EXPECT_EQ(prompt.lastButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    test::LogCapture logs;
    // The invalid value leaves the third button unused. The last argument, a form, is not used for
    // anything but the warning checked below.
    legacy::MessageBox::msgbox(QMessageBox::Warning, QStringLiteral("¿Seguro?"), QMessageBox::Yes, QMessageBox::No,
                               QVariant(), QStringLiteral("Título"), QStringLiteral("form"));
    EXPECT_EQ(prompt.lastIcon, QMessageBox::Warning);
    EXPECT_EQ(prompt.asked.last(), "question:Título:¿Seguro?");
    EXPECT_EQ(prompt.lastButtons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(logs.has(Level::Warning, QStringLiteral("MessageBox: Se intentó usar form, y no está implementado.")));
}

TEST(Dialog, CustomButtonsAnswerOneAndZero) {
    legacy::Dialog dialog(QStringLiteral("Opciones"));
    EXPECT_EQ(dialog.windowTitle(), "Opciones");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    dialog.add(new QLineEdit);
    dialog.newTab(QStringLiteral("General"));
    EXPECT_EQ(dialog.tabWidget()->count(), 1);
    // The texts are plain fields, set before the dialog runs. The buttons are checked after
    // execDialog(), by which time they must carry these texts.
    dialog.okButtonText = QStringLiteral("Sí");
    dialog.cancelButtonText = QStringLiteral("No");
    // The dialog runs through the user prompt, which answers here.
    test::FakePrompt prompt;
    test::Installed installed(&prompt);
    prompt.dialogResult = 1;
    EXPECT_EQ(dialog.execDialog(), 1);
    EXPECT_EQ(prompt.asked.last(), "dialog:Opciones");
    EXPECT_EQ(dialog.okButton()->text(), "Sí");
    EXPECT_EQ(dialog.cancelButton()->text(), "No");
    prompt.dialogResult = 0;
    EXPECT_EQ(dialog.execDialog(), 0);
    // Its buttons accept and reject it.
    dialog.okButton()->click();
    // The buttons also work on a dialog that is not running: a click sets the result directly,
    // without going through the prompt.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(Dialog, NobodyWaitsOffScreen) {
    // Without an answering prompt the dialog is not run: rejected at once.
    legacy::Dialog dialog(QStringLiteral("Opciones"));
    test::LogCapture logs;
    // With nobody to answer, running the dialog would block for good. It returns 0, the same as a
    // rejection, and logs a warning that tells the two apart.
    EXPECT_EQ(dialog.execDialog(), 0);
    EXPECT_TRUE(logs.has(Level::Warning, QStringLiteral("the dialog is not shown")));
}

TEST(FileDialog, ExistingDirectoryEndsInASlash) {
    QTemporaryDir dir;
    const QString chosen = QDir(dir.path()).absolutePath();
    test::FakePrompt prompt;
    test::Installed installed(&prompt);
    prompt.folder = chosen;
    // The folder goes in without a final slash and comes back with one, so scripts can append a
    // file name directly.
    EXPECT_EQ(legacy::FileDialog::getExistingDirectory(chosen, QStringLiteral("Carpeta")).toString(), chosen + "/");
    EXPECT_EQ(prompt.asked.last(), "folder:Carpeta");
    // An empty optional stands for a cancelled choice. The result is then a valid but empty text
    // with no slash added, since "/" would name the root folder.
    prompt.folder.reset();
    const QVariant cancelled = legacy::FileDialog::getExistingDirectory(chosen);
    EXPECT_TRUE(cancelled.isValid());
    EXPECT_EQ(cancelled.toString(), "");
    test::RemoteDgi remote;
    // From here on the remote interface is in force, and the result is invalid instead of empty.
    // Callers can thus tell "not available" from "cancelled".
    test::LoadedDgi loaded(&remote);
    EXPECT_FALSE(legacy::FileDialog::getExistingDirectory(chosen).isValid()) << "nothing on a remote desktop";
}

TEST(FileDialog, OpenFileNameTakesOneToFourTexts) {
    // No texts at all and more than four are refused with an invalid value; both calls come before
    // a prompt is installed.
    EXPECT_FALSE(legacy::FileDialog::getOpenFileName({}).isValid());
    EXPECT_FALSE(legacy::FileDialog::getOpenFileName({"a", "b", "c", "d", "e"}).isValid());
    test::FakePrompt prompt;
    test::Installed installed(&prompt);
    // The prompt has no file to give yet, which counts as cancelled and yields an empty text.
    EXPECT_EQ(legacy::FileDialog::getOpenFileName({"Abrir", QDir::tempPath()}), "");
    prompt.file = QStringLiteral("/tmp/x.txt");
    EXPECT_EQ(legacy::FileDialog::getOpenFileName({"Abrir", QDir::tempPath(), "*.txt", "*.txt"}), "/tmp/x.txt");
    EXPECT_EQ(prompt.asked.last(), "file:Abrir");
}

TEST(Process, ExecuteLeavesTheOutputInTheClassFields) {
    legacy::Process::execute(QStringLiteral("echo hola"));
    EXPECT_EQ(legacy::Process::classStdout(), "hola\n");
    EXPECT_EQ(legacy::Process::classStderr(), "");
    // The list is passed on argument by argument, so the shell gets the redirection as part of its
    // command and the text ends up on stderr.
    legacy::Process::execute(QStringList{"sh", "-c", "echo mal >&2"});
    // Each run replaces both fields, so the "hola" of the run before must not linger when a
    // command prints nothing to stdout.
    EXPECT_EQ(legacy::Process::classStdout(), "");
    EXPECT_EQ(legacy::Process::classStderr(), "mal\n");
    // A program that cannot be started raises nothing here; the caller finds an empty stdout.
    legacy::Process::execute(QStringLiteral("/no/such/program"));
    EXPECT_EQ(legacy::Process::classStdout(), "");
}

TEST(Process, InstanceOutputAsItComes) {
    legacy::Process p({"cat"});
    // Before any output the text is invalid and not empty, so a process that has printed nothing
    // yet can be recognised.
    EXPECT_FALSE(p.stdoutText().isValid());
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.running());
    p.writeToStdin(QStringLiteral("eco"));
    // Marks the end of the input. cat exits only then, and without it the wait below would time
    // out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.stdoutText(), "eco");
    EXPECT_EQ(p.exitcode(), 0);
    EXPECT_FALSE(p.running());
}

TEST(LegacyRegistry, NamesResolveToTheLegacyClasses) {
    // The interfaces and the legacy classes are registered before the first lookup, as the names
    // are found through that registry.
    corvane::registerDgiInterfaces();
    legacy::registerLegacyClasses();
    corvane::dgi_qt qt;
    EXPECT_EQ(qt.resolveObject(QStringLiteral("QTable")), &legacy::QTable::staticMetaObject);
    EXPECT_EQ(qt.resolveObject(QStringLiteral("QLineEdit")), &legacy::QLineEdit::staticMetaObject);
    EXPECT_EQ(qt.resolveBinding(QStringLiteral("QTable")), "_corvane.QTable");
    // A plain value class resolves to a dotted Python path only. It has no meta-object, so
    // resolveObject() gives null for it while resolveBinding() still answers.
    EXPECT_EQ(qt.resolveBinding(QStringLiteral("QPixmap")), "PyQt5.QtGui.QPixmap");
    EXPECT_EQ(qt.resolveObject(QStringLiteral("QPixmap")), nullptr) << "not a QObject";
    EXPECT_EQ(qt.resolveBinding(QStringLiteral("exec_")), "");
    corvane::dgi_schema base;
    // The basic interface does not offer the widget classes: the same name that dgi_qt resolves
    // gives null here.
    EXPECT_EQ(base.resolveObject(QStringLiteral("QTable")), nullptr);
    // The form loader can make a widget from the class entered.
    QWidget parent;
    // newInstance() finds only constructors marked invokable and matches the argument type by
    // name, so it must be given as QWidget*. The new table becomes a child of parent, which
    // deletes it.
    QObject* made = qt.resolveObject(QStringLiteral("QTable"))->newInstance(Q_ARG(QWidget*, &parent));
    EXPECT_NE(qobject_cast<legacy::QTable*>(made), nullptr);
}

}  // namespace
