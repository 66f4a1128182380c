// The static-loading dialog built from the system module's form: folders added,
// changed, switched off and deleted are written on accept, nothing on cancel.
#include "fakeprompt.h"

#include "core/hxsettings.h"
#include "core/package.h"
#include "dgi/dgi_qt.h"
#include "legacy/legacywidgets.h"
#include "formloader/createui.h"
#include "project/hxstaticloader.h"
#include "project/hxstaticloaderdialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Each test starts with two stored folders for "empresa", /src/a active and /src/b inactive, and
// loading disabled. run() opens the dialog on them, lets the test act on its widgets, and the test
// then compares what the settings hold.
class StaticLoaderDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The legacy widget set builds the form's widgets.
        static dgi_qt qt;
        // The pointer stays in package() after the test ends, which is why the object is static.
        // An interface installed earlier is kept.
        if (!package().dgi) package().dgi = &qt;
        legacy::registerLegacyClasses();
        // This has to come before the first settings access, so that the test reads and writes in
        // its temporary folder and not in the user's configuration.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        KZStaticBdInfo info(QStringLiteral("empresa"));
        info.enabled_ = false;
        info.dirs_ = {{true, QStringLiteral("/src/a")}, {false, QStringLiteral("/src/b")}};
        info.writeSettings();
    }
    // The dialog of the form, with the prompt's answers; the hook acts on it.
    bool run(std::function<void(QDialog*)> act, int result) {
        QDialog form;
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and run() returns
        // a bool.
        EXPECT_TRUE(formloader::createUI(QStringLiteral(CORVANE_SHARE_DIR "/corvane/forms/HXStaticLoaderUI.ui"), &form));
        KZStaticBdInfo info(QStringLiteral("empresa"));
        HXStaticLoaderDialog dialog(info, &form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Configuración de carga estática de ficheros"));
        struct Acting : FakePrompt {
            std::function<void(QDialog*)> act;
            int execDialog(QDialog* d) override {
                FakePrompt::execDialog(d);
                // The test's actions run inside the dialog's execution: the form is already
                // filled, and the result that decides about writing has not been returned yet.
                act(d);
                return dialogResult;
            }
        } prompt;
        prompt.act = std::move(act);
        prompt.dialogResult = result;
        // The folder the add button receives, hence the /src/c row in the accept test.
        prompt.folder = QStringLiteral("/src/c");
        prompt.answer = QMessageBox::Ok;
        // Declared after prompt and so destroyed before it; the pointer it was given stays valid
        // for its whole life.
        Installed installed(&prompt);
        return dialog.exec();
    }
    QStringList stored() { return HXSettings().readListEntry(QStringLiteral("StaticLoader/empresa/dirs")); }
    QTemporaryDir dir;
};

TEST_F(StaticLoaderDialog, ShowsTheSettingsAndWritesOnAccept) {
    // Copied out as text because the form and its widgets are gone once run() returns. A "+"
    // stands for a ticked box.
    QStringList rows;
    QString label;
    const bool accepted = run(
        [&](QDialog* d) {
            auto* table = d->findChild<QTableWidget*>(QStringLiteral("tblDirs"));
            // A failure here leaves the lambda, not the test, so the expectations after run() are
            // still checked.
            ASSERT_TRUE(table);
            for (int r = 0; r < table->rowCount(); ++r)
                rows << table->item(r, 0)->text() + (qobject_cast<QCheckBox*>(table->cellWidget(r, 1))->isChecked() ? "+" : "-");
            label = d->findChild<QLabel*>(QStringLiteral("lblBdTop"))->text();
            d->findChild<QAbstractButton*>(QStringLiteral("chkEnabled"))->setChecked(true);
            d->findChild<QAbstractButton*>(QStringLiteral("pbAddDir"))->click();           // /src/c, active
            qobject_cast<QCheckBox*>(table->cellWidget(0, 1))->setChecked(false);          // /src/a off
            // Row order matters. After the add the rows are a, b, c; a is unticked in row 0, and
            // making row 1 current aims the delete button at b. What remains is a off and c on.
            table->setCurrentCell(1, 0);
            d->findChild<QAbstractButton*>(QStringLiteral("pbDelDir"))->click();           // /src/b gone
        },
        QDialog::Accepted);
    EXPECT_TRUE(accepted);
    // The rows were collected before the edits, so they show the settings as loaded.
    EXPECT_EQ(rows, (QStringList{"/src/a+", "/src/b-"}));
    EXPECT_EQ(label, QStringLiteral("empresa"));
    EXPECT_TRUE(HXSettings().boolValue(QStringLiteral("StaticLoader/empresa/enabled")));
    EXPECT_EQ(stored(), (QStringList{"False", "/src/a", "True", "/src/c"}));
    EXPECT_EQ(HXSettings().readEntry(QStringLiteral("StaticLoader/empresa/activeDirs")).toString(), QStringLiteral("/src/c"));
}

TEST_F(StaticLoaderDialog, CancelWritesNothing) {
    // The folder is really added in the dialog; the rejected result is what must keep it out of
    // the settings.
    EXPECT_FALSE(run([](QDialog* d) { d->findChild<QAbstractButton*>(QStringLiteral("pbAddDir"))->click(); },
                     QDialog::Rejected));
    EXPECT_EQ(stored(), (QStringList{"True", "/src/a", "False", "/src/b"}));
    EXPECT_FALSE(HXSettings().boolValue(QStringLiteral("StaticLoader/empresa/enabled")));
}

}  // namespace
}  // namespace corvane::test
