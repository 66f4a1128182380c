// Static folders: settings per database, the first active folder wins, a copy
// equal to the stored file is not used, notices are collected once.
#include "projectfixture.h"
#include "project/hxmanagermodules.h"
#include "project/hxstaticloader.h"

namespace corvane::test {
namespace {

// Each test starts from a project whose settings list the inactive folder b ahead of the active
// folder a, plus a stored "clientes.qs" with the text "stored". SetUp puts no file in either
// folder, so a test decides which copies exist.
class StaticLoader : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        a = dir.filePath("estatico/a");
        b = dir.filePath("estatico/b");
        // Built from the connection here but by the name "fixture" in the tests; both must lead to
        // the same settings keys.
        KZStaticBdInfo info(project->conn.get());
        info.enabled_ = true;
        info.dirs_ = {{false, b}, {true, a}};
        info.writeSettings();
        addFile("m", "clientes.qs", "stored");
        mm = qobject_cast<HXManagerModules*>(project->conn->managerModules());
        ASSERT_TRUE(mm);
        mm->loadKeyFiles();
        // The notices outlive a test, so leftovers from an earlier one would upset the counts
        // below.
        HXStaticLoaderWarning::instance().warns_.clear();
    }
    QString a, b;
    HXManagerModules* mm = nullptr;
};

TEST_F(StaticLoader, SettingsRoundTrip) {
    KZStaticBdInfo info(QStringLiteral("fixture"));
    info.readSettings();
    EXPECT_TRUE(info.enabled_);
    ASSERT_EQ(info.dirs_.size(), 2);
    EXPECT_FALSE(info.dirs_[0].active_);
    EXPECT_EQ(info.dirs_[1].path_, a);
    EXPECT_EQ(HXSettings().readEntry("StaticLoader/fixture/activeDirs").toString(), a);
    // The list is flat, a flag followed by its path, in folder order; activeDirs leaves out b
    // because its flag is False.
    EXPECT_EQ(HXSettings().readListEntry("StaticLoader/fixture/dirs"), (QStringList{"False", b, "True", a}));
    // An inactive folder is still found, but the parent of the listed folders is not.
    EXPECT_TRUE(info.findPath(b));
    EXPECT_FALSE(info.findPath(dir.path()));
}

TEST_F(StaticLoader, FirstActiveFolderWinsUnlessEqualToStored) {
    ASSERT_TRUE(mm->staticBdInfo());
    writeBytes(b + "/clientes.qs", "inactive");
    EXPECT_EQ(mm->contentStatic("clientes.qs"), std::nullopt);  // only the inactive folder has it
    writeBytes(a + "/clientes.qs", "stored");
    EXPECT_EQ(mm->contentStatic("clientes.qs"), std::nullopt);  // same as the stored file
    // The byte f1 is ñ in ISO 8859-1 and is not valid UTF-8 here, so the expected text holds only
    // if the file is decoded as single-byte text.
    writeBytes(a + "/clientes.qs", "edited \xf1");
    EXPECT_EQ(mm->contentCached("clientes.qs"), QString::fromUtf8("edited ñ"));
    // The key must follow the static text, not the stored one.
    EXPECT_EQ(mm->dictKeyFiles().value("clientes.qs"), HXUtil::sha1(QString::fromUtf8("edited ñ")));
    EXPECT_EQ(mm->staticBdInfo()->pathStatic("clientes.qs"), a + "/clientes.qs");
    writeBytes(a + "/clientes.qs.py", "x = 1\n");
    EXPECT_EQ(mm->staticBdInfo()->pathStatic("clientes.qs.py"), a + "/clientes.qs.py");
    // This path would resolve to a file that exists in a, yet a name climbing out with ".." gives
    // no path.
    EXPECT_EQ(mm->staticBdInfo()->pathStatic("../a/clientes.qs"), std::nullopt);
    EXPECT_EQ(HXStaticLoaderWarning::instance().warns_.count("clientes.qs -> ..." + a.left(40)), 1);

    // Written straight to the settings, without telling mm: the next lookup must notice it, and
    // the edited text must not linger in the cache.
    HXSettings().writeEntry("StaticLoader/fixture/enabled", false);
    EXPECT_EQ(mm->contentStatic("clientes.qs"), std::nullopt);
    EXPECT_EQ(mm->contentCached("clientes.qs"), QString("stored"));
}

TEST_F(StaticLoader, PopupListsTheNoticesOnce) {
    QStringList shown;
    projectServices().popupWarn = [&](const QString& m) { shown << m; };
    writeBytes(a + "/clientes.qs", "edited");
    mm->contentStatic("clientes.qs");
    mm->contentStatic("clientes.qs");
    HXStaticLoaderWarning::instance().popupWarnings();
    HXStaticLoaderWarning::instance().popupWarnings();
    // The hook holds a reference to the local list, so it is removed before an ASSERT can leave
    // the test early.
    projectServices().popupWarn = nullptr;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "<p><img source=\"about.png\" align=\"right\"><b><u>CARGA ESTATICA ACTIVADA</u></b><br><br>"
                        "<font face=\"Monospace\">clientes.qs -> ..." + a.left(40) + "<br></font><br></p>");
}

}  // namespace
}  // namespace corvane::test
