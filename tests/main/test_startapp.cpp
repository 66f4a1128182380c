/*
 * Runs create_app on the QApplication that already exists and checks the style, font and package
 * state it leaves behind, then looks up embedded files and the splash image. Settings are written
 * before create_app, which reads them. Settings, application font, style and package().dgi outlive
 * a test, so the fixture restores the first three and each test that calls create_app sets the
 * pointer back to null.
 */
#include "core/hxsettings.h"
#include "dgi/dgi_qt.h"
#include "core/package.h"
#include "main/startapp.h"
#include "tests/dgi/logcapture.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSplashScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::LogCapture;

namespace {

// Clears the settings create_app reads, before and after each test.
class CreateApp : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    // clear() touches only the settings; font and style belong to the whole process, and later
    // tests would inherit them.
    void TearDown() override {
        clear();
        QApplication::setFont(font_);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    // Writes an invalid QVariant over each key, which the test of the defaults relies on being
    // read as no setting.
    static void clear() {
        HXSettings s;
        for (const char* key : {"application/style", "application/font", "rucomportamiento/mobileMode"})
            s.writeEntry(QString::fromLatin1(key), QVariant());
    }
    // Initialised when gtest constructs the fixture, before the test body, so it holds the font
    // from before create_app.
    QFont font_ = QApplication::font();
};

}  // namespace

TEST_F(CreateApp, DefaultsToFusionAndNotoSansNinePoints) {
    LogCapture log;
    dgi_qt dgi;
    QApplication* app = create_app(dgi, {QStringLiteral("corvane")});
    EXPECT_EQ(app, QCoreApplication::instance());  // the one already made is kept
    EXPECT_EQ(QApplication::style()->objectName(), "fusion");
    // The font the application draws with, resolved among the fonts it has.
    const QFontInfo font(QApplication::font());
    EXPECT_EQ(font.family(), "Noto Sans");
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    // package() now points at a local object, which is why the last line of the test clears it.
    EXPECT_EQ(package().dgi, &dgi);
    EXPECT_EQ(loadedDgi(), &dgi);
    EXPECT_TRUE(package().base_dir.has_value());
    EXPECT_FALSE(log.has(Level::Warning, QStringLiteral("cannot be loaded")));
    // The four faces are application fonts of the family (ids count from 0).
    int faces = 0;
    // An id that was not handed out gives an empty list, so counting past the last font does no
    // harm.
    for (int id = 0; id < 64; ++id)
        if (QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Noto Sans"))) ++faces;
    EXPECT_GE(faces, 4);
    package().dgi = nullptr;
}

TEST_F(CreateApp, StyleFromTheSetting) {
    HXSettings().writeEntry(QStringLiteral("application/style"), QStringLiteral("Windows"));
    dgi_qt dgi;
    create_app(dgi, {});
    // Qt's style factory names the style in lower case, so "Windows" comes back as "windows".
    EXPECT_EQ(QApplication::style()->objectName(), "windows");
    package().dgi = nullptr;
}

TEST_F(CreateApp, MobilePlatformGetsFourteenPoints) {
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/mobileMode"), true);
    dgi_qt dgi;
    // Shows that the setting reached the dgi; without it the font size below would prove nothing
    // about mobile mode.
    ASSERT_TRUE(dgi.mobilePlatform());
    create_app(dgi, {});
    EXPECT_EQ(QApplication::font().pointSize(), 14);
    package().dgi = nullptr;
}

struct FontCase {
    const char* label;
    QStringList stored;
    QString family;
    int points;
    bool bold;
    bool italic;
    bool warned;
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of CreateApp.
class FontSetting : public CreateApp, public ::testing::WithParamInterface<FontCase> {};

// The setting decides the face the application resolves among its own fonts
// (the four embedded faces), not only the family name it asks for.
TEST_P(FontSetting, ListOfFamilySizeWeightItalic) {
    const FontCase& c = GetParam();
    HXSettings().writeEntryList(QStringLiteral("application/font"), c.stored);
    LogCapture log;
    dgi_qt dgi;
    create_app(dgi, {});
    const QFontInfo font(QApplication::font());
    EXPECT_EQ(font.family(), c.family);
    EXPECT_EQ(font.pointSize(), c.points);
    EXPECT_EQ(font.bold(), c.bold);
    EXPECT_EQ(font.italic(), c.italic);
    // Compared both ways: a usable list must also stay silent.
    EXPECT_EQ(log.has(Level::Warning, QStringLiteral("application/font")), c.warned);
    package().dgi = nullptr;
}

// The stored list is family, size, weight and italic. {"Noto Sans", "12", "75", "false"} gives 12
// points, bold and upright. A list that is too short or has an unreadable size is dropped whole:
// shortList gets the default 9 points, not its 11, and a warning.
INSTANTIATE_TEST_SUITE_P(
    Settings, FontSetting,
    ::testing::Values(FontCase{"boldItalic", {"Noto Sans", "11", "75", "true"}, "Noto Sans", 11, true, true, false},
                      FontCase{"bold", {"Noto Sans", "12", "75", "false"}, "Noto Sans", 12, true, false, false},
                      FontCase{"italic", {"Noto Sans", "10", "50", "true"}, "Noto Sans", 10, false, true, false},
                      FontCase{"shortList", {"Noto Sans", "11"}, "Noto Sans", 9, false, false, true},
                      FontCase{"badSize", {"Noto Sans", "big", "50", "false"}, "Noto Sans", 9, false, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SharePath, EmbeddedTreeOutsideADeployedBuild) {
    dgi_qt dgi;
    // The embedded path is expected only for a build that is not deployed, so this is a
    // precondition.
    ASSERT_FALSE(dgi.isDeployed());
    for (const char* font : {"NotoSans-BoldItalic.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-Regular.ttf"}) {
        const QString path = sharePath(dgi, QStringLiteral("fonts/Noto_Sans/") + QLatin1String(font));
        EXPECT_EQ(path, QStringLiteral(":/share/fonts/Noto_Sans/") + QLatin1String(font));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(sharePath(dgi, QStringLiteral("splashscreen/splash.png"))));
}

TEST(SplashImage, DatabaseImageWinsWhenPresent) {
    QTemporaryDir dir;
    for (const char* name : {"splash.png", "splash_demo.png"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // Empty files are enough, since the image is chosen by file name and not by content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // "demo" has its own splash_demo.png. There is no splash_other.png, so "other" falls back to
    // splash.png, as does an empty database name.
    const struct {
        const char* database;
        const char* file;
    } cases[] = {{"demo", "splash_demo.png"}, {"other", "splash.png"}, {"", "splash.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(splashImagePath(dir.path(), QString::fromLatin1(c.database)), dir.filePath(QString::fromLatin1(c.file)))
            << c.database;
}

TEST(SplashImage, SplashStaysOnTopWithTheEmbeddedImage) {
    dgi_qt dgi;
    // The caller owns the returned splash screen, so the pointer is held here for deletion.
    std::unique_ptr<QSplashScreen> splash(show_splashscreen(dgi, nullptr));
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->pixmap().isNull());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    // A widget without a mask returns an empty region, so this shows that one was set.
    EXPECT_FALSE(splash->mask().isEmpty());
}
