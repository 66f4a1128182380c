// The demo in French: its catalogue translates the definitions' captions; the
// real program installs the translators (and says which catalogues it lacks).
#include "tests/acl/demorun.h"

#include "metadata/hxfieldmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "tests/translator/translatorview.h"
#include "translator/hxtranslator.h"

namespace corvane {
namespace test {
namespace {

class TranslatorDemo : public DemoFixture {
protected:
    void SetUp() override {
        DemoFixture::SetUp();
        registerTranslations();
        view.project = &project;
        kzApp()->setProject(&view);
    }
    void TearDown() override {
        dropTranslators();
        DemoFixture::TearDown();
    }
    ProjectView view;
};

TEST_F(TranslatorDemo, CaptionsInTheUsersLanguage) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    runAs(QString());
    HXTableMetaDataPtr md = metadata(QStringLiteral("clientes"));
    ASSERT_TRUE(md);
    EXPECT_EQ(md->alias(), "Clients");
    EXPECT_EQ(md->field(QStringLiteral("saldo"))->alias(), "Solde");
    EXPECT_EQ(HXUtil().translate(QStringLiteral("scripts"), QStringLiteral("Clientes: ")), "Clients : ");
}

TEST_F(TranslatorDemo, TheProgramInstallsTheTranslators) {
    QString out;
    ASSERT_EQ(runProgram({QStringLiteral("LANG=fr_FR.UTF-8"), QStringLiteral("LC_ALL=fr_FR.UTF-8")}, &out), 0)
        << out.toStdString();
    // The demo's French catalogue and the system module's load.
    EXPECT_FALSE(out.contains(QStringLiteral("agenda.fr"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("translations/sys.fr.ts'"))) << out.toStdString();
}

}  // namespace
}  // namespace test
}  // namespace corvane
