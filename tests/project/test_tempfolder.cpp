// The temporary folder: a folder of the user's is never marked nor swept; the
// program works in its own marked subfolder "corvane-tmp".
#include "projectfixture.h"

namespace corvane::test {
namespace {

class TempFolder : public ProjectFixture {};

TEST_F(TempFolder, UserFolderKeepsItsFiles) {
    struct Case {
        const char* what;
        std::function<QString()> prepare;  // the stored folder
        bool subfolder;
    };
    const Case cases[] = {
        {"empty folder of the user's", [&] { QString f = dir.filePath("vacia"); QDir().mkpath(f); return f; }, true},
        {"folder with files", [&] { QString f = dir.filePath("llena"); writeBytes(f + "/carta.odt", "mine"); return f; }, true},
        {"missing folder the program makes", [&] { return dir.filePath("nueva"); }, false},
        {"folder already marked", [&] { QString f = dir.filePath("marcada"); writeBytes(f + "/.corvane-tempdir", ""); return f; }, false},
    };
    for (const Case& c : cases) {
        const QString folder = c.prepare();
        HXSettings().writeEntry("rucomportamiento/kugar_temp_dir", folder);
        makeProject();
        const QString expected = c.subfolder ? folder + "/corvane-tmp" : folder;
        EXPECT_EQ(project->tmpdir(), expected) << c.what;
        if (c.subfolder) {
            EXPECT_FALSE(QFileInfo::exists(folder + "/.corvane-tempdir")) << c.what;
        }
        // A file the user puts there later survives the next start.
        writeBytes(folder + "/nota.txt", "mine");
        writeBytes(expected + "/informe.pdf", "ours");
        makeProject();
        ASSERT_TRUE(project->run()) << c.what;
        EXPECT_EQ(project->tmpdir(), expected) << c.what;
        EXPECT_EQ(readBytes(folder + "/nota.txt"), QByteArray(c.subfolder ? "mine" : "")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(expected + "/informe.pdf")) << c.what;
    }
}

}  // namespace
}  // namespace corvane::test
