#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "core/logging.h"
#include "core/package.h"
#include "core/userprompt.h"
#include "core/userprompt.h"
#include "core/utils.h"

using namespace corvane;

namespace {

struct FakeProject : IProjectFiles {
    QMap<QString, QString> files;
    QString tmp, db = "ventas";
    std::optional<QString> filePath(const QString& name) const override {
        // An unknown name must give no value at all; QMap would return an empty string, which
        // looks like a found path.
        if (!files.contains(name)) return std::nullopt;
        return files.value(name);
    }
    QString tmpdir() const override { return tmp; }
    QString dbname() const override { return db; }
};

// Title and text are joined with a bar, so one comparison covers both. Turning desktop off
// imitates a session that cannot show dialogs.
struct FakePrompt : LogUserPrompt {
    bool desktop = true;
    QStringList boxes;
    bool localDesktop() const override { return desktop; }
    void warning(QWidget*, const QString& title, const QString& text) override { boxes << title + "|" + text; }
};

struct Logs {
    QStringList lines;
    int id;
    Logs() {
        setStderrLogging(false);
        // The sink keeps the address of this object, so a Logs must stay where it was created
        // until its destructor removes the sink.
        id = addLogSink([this](const LogRecord& r) { lines << r.formatted; });
    }
    ~Logs() { removeLogSink(id); }
};

// Installs a project for one test and removes it again.
struct WithProject {
    FakeProject project;
    QTemporaryDir dir;
    WithProject() {
        // The cache files of a test land in the temporary folder and vanish with it.
        project.tmp = dir.path();
        package().project = &project;
    }
    // The package holds the address of a member of this struct, which is about to disappear.
    ~WithProject() { package().project = nullptr; }
};

}  // namespace

// Text is trimmed and lowercased before it is compared, so "  SI" is true. An invalid QVariant is
// false, but an empty text is not understood, and neither is "o", though both "on" and "off" start
// with it.
TEST(Utils, Text2Bool) {
    struct Case { QVariant value; int want; } cases[] = {  // -1: not understood
        {" yes ", 1}, {"Sí", 1}, {"None", 0}, {"on", 1}, {"off", 0}, {"True", 1}, {"false", 0},
        {"1", 1}, {"0", 0}, {"no", 0}, {true, 1}, {false, 0}, {QVariant(), 0}, {1, 1}, {0, 0},
        {1.0, 1}, {"  SI", 1}, {"", -1}, {"2", -1}, {"maybe", -1}, {"o", -1},
    };
    for (const Case& c : cases) {
        QString error;
        std::optional<bool> b = text2bool(c.value, &error);
        if (c.want < 0) {
            EXPECT_FALSE(b.has_value()) << pyrepr(c.value).toStdString();
            // The error quotes the text after trimming and lowercasing, not as it was passed.
            EXPECT_EQ(error, QString("Valor booleano no comprendido '%1'").arg(c.value.toString().trimmed().toLower()));
        } else {
            ASSERT_TRUE(b.has_value()) << pyrepr(c.value).toStdString();
            EXPECT_EQ(*b, c.want == 1) << pyrepr(c.value).toStdString();
        }
    }
    QString error;
    text2bool("", &error);
    EXPECT_EQ(error, "Valor booleano no comprendido ''");
}

// A whole double loses its ".0" here, so 12.0 gives 12, where pystr would keep it. Negative zero
// loses its sign, 1e20 is written out in full, and 1e-7 keeps its exponent.
TEST(Utils, UstrWritesNumbersAsScriptsDo) {
    struct Case { QVariant value; const char* want; } cases[] = {
        {QString("abc"), "abc"}, {3, "3"}, {2.7, "2.7"}, {12.0, "12"}, {12.75, "12.75"}, {0.1, "0.1"},
        {-3.0, "-3"}, {-0.0, "0"}, {1e20, "100000000000000000000"}, {1e-7, "1e-07"}, {2.5e-3, "0.0025"},
        {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"}, {QVariant(), "None"}, {true, "True"}, {qlonglong(1) << 40, "1099511627776"},
    };
    for (const Case& c : cases) EXPECT_EQ(ustr1(c.value), c.want) << c.want;
    // The parts are joined without a separator and nothing is added up: "3" followed by "2.7"
    // reads 32.7.
    EXPECT_EQ(ustr("total: ", 3, 2.7), "total: 32.7");
    EXPECT_EQ(ustr("x", 3, 2.0), "x32");
}

// The last quoted argument replaces the whole text, so the x and y around the call are lost and
// "b" wins over "a". A blank after the comma or a single argument means no match, and the text
// stays as it is.
TEST(Utils, AutoQtTranslateText) {
    struct Case { QVariant value; const char* want; } cases[] = {
        {QVariant(), "None"},
        {"Plain text", "Plain text"},
        {"QT_TRANSLATE_NOOP(\"MetaData\",\"Código\")", "Código"},
        {"QT_TRANSLATE_NOOP('MetaData','Nombre')", "Nombre"},
        {"x QT_TRANSLATE(\"ctx\",\"a\",\"b\") y", "b"},
        {"QT_TRANSLATE_NOOP(\"M\", \"x\")", "QT_TRANSLATE_NOOP(\"M\", \"x\")"},
        {"QT_TRANSLATE_NOOP(\"MetaData\")", "QT_TRANSLATE_NOOP(\"MetaData\")"},
        {12, "12"},
    };
    for (const Case& c : cases) EXPECT_EQ(auto_qt_translate_text(c.value), QString::fromUtf8(c.want)) << c.want;
}

// Takes the first list item or the first character of a text. Empty input gives the default, or an
// invalid QVariant if none was passed.
TEST(Utils, One) {
    EXPECT_EQ(one(QVariantList{}, "def"), QVariant("def"));
    EXPECT_EQ(one(QVariantList{}), QVariant());
    EXPECT_EQ(one(QVariantList{1, 2}), QVariant(1));
    EXPECT_EQ(one(QString("hola")), QVariant("h"));
    EXPECT_EQ(one(QString(), 7), QVariant(7));
}

TEST(Utils, FormatNumbers) {
    // The argument names the decimal separator; thousands are grouped with the other sign, so ","
    // gives dots.
    EXPECT_EQ(format_int(1234567, ","), QVariant("1.234.567"));
    EXPECT_EQ(format_int("1234567", "."), QVariant("1,234,567"));
    EXPECT_EQ(format_int(-1234, ","), QVariant("-1.234"));
    EXPECT_EQ(format_int(123, ","), QVariant("123"));
    EXPECT_FALSE(format_int(QVariant(), ",").isValid());

    // Exact ties go to the even digit: 0.125 becomes 0,12 and 1234.5 without decimals becomes
    // 1.234. 2.675 gives 2,67 because the nearest double lies just below it. A value that rounds
    // to zero loses its minus sign, and text that is not a number comes back unchanged.
    struct Case { QVariant value; int decimals; const char* sep; const char* want; } cases[] = {
        {1234.5678, 2, ",", "1.234,57"}, {1234.5, 3, ".", "1,234.500"}, {0.125, 2, ",", "0,12"},
        {2.675, 2, ",", "2,67"}, {1234.5, 0, ",", "1.234"}, {-1234.5, 1, ",", "-1.234,5"},
        {-0.001, 2, ",", "0,00"}, {5, 2, ",", "5,00"}, {"1234", 2, ",", "1.234,00"}, {"", 2, ",", ""},
        {"abc", 2, ",", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_double(c.value, 0, c.decimals, c.sep), c.want) << c.want;
}

TEST(Utils, ConvertToQDate) {
    EXPECT_EQ(convert_to_qdate("2018-12-31"), QVariant(QDate(2018, 12, 31)));
    // The time part is dropped, here and for a QDateTime.
    EXPECT_EQ(convert_to_qdate("2018-12-31T10:20:00"), QVariant(QDate(2018, 12, 31)));
    EXPECT_EQ(convert_to_qdate("31-12-2018"), QVariant(QDate(2018, 12, 31)));
    EXPECT_EQ(convert_to_qdate(QDateTime(QDate(2020, 2, 29), QTime(8, 0))), QVariant(QDate(2020, 2, 29)));
    EXPECT_EQ(convert_to_qdate(QDate(2001, 1, 2)), QVariant(QDate(2001, 1, 2)));
    // A value that is neither text nor date passes through untouched, while unreadable text ends
    // up without a valid date.
    EXPECT_EQ(convert_to_qdate(42), QVariant(42));
    EXPECT_FALSE(convert_to_qdate("nonsense").toDate().isValid());
    EXPECT_EQ(dateAMDtoDMA("20181225"), "25-12-2018");
    EXPECT_EQ(dateAMDtoDMA("2018/12/25"), "25-12-2018");
}

TEST(Utils, Versions) {
    // Trailing zero parts are dropped, so 5.11.0 equals 5.11 and 3.0.0 is just 3. The 10 in 5.10
    // is a whole part and keeps its zero.
    EXPECT_EQ(version_normalize("5.11.0"), (QList<int>{5, 11}));
    EXPECT_EQ(version_normalize("5.10"), (QList<int>{5, 10}));
    EXPECT_EQ(version_normalize("1.7.3"), (QList<int>{1, 7, 3}));
    EXPECT_EQ(version_normalize("3.0.0"), (QList<int>{3}));
    EXPECT_FALSE(version_normalize("???").has_value());
    Logs logs;
    // Parts compare as numbers: 9 is less than 11, so this warns, although as text "5.9.2" would
    // sort after "5.11". The unreadable version of ply gives no warning.
    version_check("PyQt5", "5.9.2", "5.11");
    version_check("PyQt5", "5.15.2", "5.11");
    version_check("ply", "???", "3.9");
    EXPECT_EQ(logs.lines, QStringList{"WARNING: La version de <PyQt5> es 5.9.2. La mínima recomendada es 5.11."});
}

TEST(Utils, CheckDependencies) {
    Logs logs;
    FakePrompt prompt;
    UserPrompt::install(&prompt);
    // Each helper builds a probe that returns a fixed answer, so the test does not depend on what
    // is installed.
    auto ok = [](const char* v) { return [v] { return DependencyProbe{true, v, {}}; }; };
    auto missing = [](const char* e) { return [e] { return DependencyProbe{false, {}, e}; }; };

    DependencyCheck r = checkDependencies({{"ply", "python3-ply", ok("3.11"), "3.9"}, {"Qt", "qt", ok("5.15.8"), "5.11"}});
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.exitStatus);
    EXPECT_TRUE(logs.lines.isEmpty());

    package().frozen = false;
    // The missing entry comes first and zint last, so the run reaches the last name despite the
    // failure. An empty minimum asks for no particular version.
    r = checkDependencies({{"fpdf", "python3-fpdf", missing("No module named 'fpdf'"), ""}, {"zint", "libzint", ok(""), ""}});
    EXPECT_FALSE(r.ok);
    // A missing dependency asks for an exit only when the program is not frozen and stopping is
    // allowed, which is the default.
    EXPECT_EQ(r.exitStatus, 32);
    EXPECT_EQ(logs.lines, (QStringList{"WARNING: HINT: Dependencias incumplidas:",
                                       "WARNING: HINT: Instale el paquete python3-fpdf"}));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes[0],
              "Corvane - Dependencias Incumplidas -|Instale el paquete python3-fpdf.\n[\"No module named 'fpdf'\"]");

    // once the table's last name is checked, no more hints for it
    logs.lines.clear();
    r = checkDependencies({{"fpdf", "python3-fpdf", missing("x"), ""}, {"zint", "libzint", ok(""), ""}});
    // The result is still a failure although no exit is asked for, so a missing exit status does
    // not mean that all dependencies were found.
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.exitStatus);
    EXPECT_TRUE(logs.lines.isEmpty());

    // frozen: no exit; without a desktop the box is logged as not shown; without stop no box at all
    package().frozen = true;
    prompt.desktop = false;
    // New names are used because the hints for the earlier table are already spent.
    r = checkDependencies({{"a", "pkg-a", missing("e"), ""}, {"b", "pkg-b", missing("f"), ""}});
    EXPECT_FALSE(r.exitStatus);
    EXPECT_TRUE(logs.lines.contains("ERROR: No se puede mostrar el diálogo de dependecias incumplidas"));
    prompt.boxes.clear();
    r = checkDependencies({{"c", "pkg-c", missing("e"), ""}}, false);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(prompt.boxes.isEmpty());
    // The installed prompt is a local of this test and must not stay registered after it.
    UserPrompt::install(nullptr);
}

TEST(Paths, FiledirResolvesAgainstTheWorkingCopyWhenFrozen) {
    QTemporaryDir tmp;
    const QString old = QDir::currentPath();
    // filedir resolves links in its result, and the temporary folder may itself lie behind one, so
    // expected paths start from the canonical form.
    const QString real = QDir(tmp.path()).canonicalPath();
    // The working directory belongs to the whole process, hence the restore at the end.
    QDir::setCurrent(tmp.path());
    package().base_dir.reset();
    package().frozen = true;
    // Relative names start at corvanelib inside the working directory, so one step up leads to
    // share. None of these paths exists yet, and that is no obstacle.
    EXPECT_EQ(filedir("../share/icons"), real + "/share/icons");
    EXPECT_EQ(filedir("forms", "a.ui"), real + "/corvanelib/forms/a.ui");
    EXPECT_EQ(filedir("."), real + "/corvanelib");

    QDir().mkpath("realshare/x");
    QFile::link(real + "/realshare", real + "/share");
    // The link is followed although f.png does not exist; the existing folder above it is enough.
    EXPECT_EQ(filedir("../share/x/f.png"), real + "/realshare/x/f.png");

    package().base_dir = real + "/base";
    // One step up from base gives share, which is the link made above, so the result is realshare
    // again.
    EXPECT_EQ(filedir("../share"), real + "/realshare");
    package().base_dir = QString();  // empty: the package folder again
    EXPECT_EQ(filedir("a"), real + "/corvanelib/a");
    package().base_dir.reset();
    QDir::setCurrent(old);
}

TEST(Paths, ProjectFiles) {
    Logs logs;
    EXPECT_FALSE(_path("x.qs", false));  // no project yet
    WithProject w;
    // Filling the map after the project is installed works because the package points at this very
    // object.
    w.project.files = {{"a.qs", "/c/a.qs"}, {"b.ui", "/c/b.ui"}};
    EXPECT_EQ(_path("a.qs"), QString("/c/a.qs"));
    logs.lines.clear();
    EXPECT_FALSE(_path("zz.qs"));
    EXPECT_EQ(logs.lines, QStringList{"ERROR: Fichero zz.qs no encontrado en el proyecto."});
    logs.lines.clear();
    // The second argument turns off the error line, not the lookup.
    EXPECT_FALSE(_path("zz.qs", false));
    EXPECT_TRUE(logs.lines.isEmpty());

    // Order decides: n1 is missing and skipped without a log line, and b.ui wins over a.qs, which
    // exists too.
    EXPECT_EQ(coalesce_path({"n1", "b.ui", "a.qs"}), QString("/c/b.ui"));
    EXPECT_FALSE(coalesce_path({"n1", QString(), "a.qs"}));  // a none ends the search
    EXPECT_TRUE(logs.lines.isEmpty());
    // Only when every name fails is there an error, and it is a single line listing them all.
    EXPECT_FALSE(coalesce_path({"n1", "n2"}));
    EXPECT_EQ(logs.lines, QStringList{
        "ERROR: Ninguno de los ficheros especificados ha sido encontrado en el proyecto: ['n1', 'n2']"});
    EXPECT_EQ(_dir("cache", "ventas"), w.dir.path() + "/cache/ventas");
}

TEST(Paths, CacheXPMWritesOnceAndNeverSharesAName) {
    WithProject w;
    // Both images declare the same name, icon, and differ in one colour, so a file name taken from
    // the declaration alone would make them collide.
    const QString a = "/* XPM */\nstatic char * icon[] = {\"1 1 1 1\", \"a c #fff\", \"a\"};\n";
    const QString b = "/* XPM */\nstatic char * icon[] = {\"1 1 1 1\", \"a c #000\", \"a\"};\n";
    std::optional<QString> pa = cacheXPM(a);
    ASSERT_TRUE(pa);
    EXPECT_TRUE(pa->startsWith(w.dir.path() + "/cache/ventas/cacheXPM/"));
    EXPECT_TRUE(pa->endsWith(".xpm"));
    QFile f(*pa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), a);
    f.close();
    // Taken after closing, to be compared once the same image has been requested again. An
    // unchanged time and the same path show that the existing file was reused.
    const QDateTime written = QFileInfo(*pa).lastModified();
    QFile::setPermissions(*pa, QFileDevice::ReadOwner);  // a second write would fail
    EXPECT_EQ(cacheXPM(a), pa);
    EXPECT_EQ(QFileInfo(*pa).lastModified(), written);

    std::optional<QString> pb = cacheXPM(b);
    ASSERT_TRUE(pb);
    EXPECT_NE(*pb, *pa);
    // Three calls with two different images leave two files.
    EXPECT_EQ(QDir(w.dir.path() + "/cache/ventas/cacheXPM").entryList(QDir::Files).size(), 2);

    // The declared name contains steps to parent folders. They must not act as a path: the file
    // still has to land directly in the cache folder.
    const QString evil = "static char * ../../../../evil[] = {\"1 1 1 1\"};";
    std::optional<QString> pe = cacheXPM(evil);
    ASSERT_TRUE(pe);
    EXPECT_EQ(QFileInfo(*pe).path(), w.dir.path() + "/cache/ventas/cacheXPM");
    // Empty image data gives no path.
    EXPECT_FALSE(cacheXPM(""));
}
