/*
 * Checks the local display interface dgi_qt and its base dgi_schema, the choice of an interface by
 * name through load_dgi, and the registry of main-form modules. Settings, registered modules and
 * logger levels outlive a single test object, so helpers set them up and take them back:
 * MobileSetting for the stored key, DgiSelection for the extra interface modules. LogCapture
 * collects what load_dgi logs, so that the tests can check messages as well as results and
 * exceptions.
 */
#include "core/hxsettings.h"
#include "core/systemexit.h"
#include "dgi/dgi_qt.h"
#include "dgi/dgiregistry.h"
#include "dgi/mainformmodule.h"
#include "tests/dgi/logcapture.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace corvane;
using corvane::test::LogCapture;

namespace {

const QString kMobileKey = QStringLiteral("rucomportamiento/mobileMode");

// Declared before the interface in a test, so the value is in place whenever the interface reads
// it and is cleared only after the interface is gone.
class MobileSetting {
public:
    explicit MobileSetting(const QVariant& value) {
        HXSettings s;
        // An invalid variant writes nothing, so the "absent" case relies on the key having no
        // value beforehand.
        if (value.isValid()) s.writeEntry(kMobileKey, value);
    }
    // Writes an invalid variant and does not bring back an earlier value.
    ~MobileSetting() { HXSettings().writeEntry(kMobileKey, QVariant()); }
};

}  // namespace

TEST(DgiQt, AnswersOfTheLocalInterface) {
    MobileSetting none{QVariant()};
    dgi_qt dgi;
    EXPECT_EQ(dgi.name(), "qt");
    EXPECT_EQ(dgi.alias(), "Qt5");
    EXPECT_TRUE(dgi.useDesktop());
    EXPECT_TRUE(dgi.useMLDefault());
    EXPECT_TRUE(dgi.localDesktop());
    EXPECT_FALSE(dgi.mobilePlatform());
    EXPECT_FALSE(dgi.isDeployed());  // no launcher mark in a test
    EXPECT_EQ(dgi.iconSize(), QSize(22, 22));
    EXPECT_EQ(dgi.mainForm(), nullptr);
    EXPECT_FALSE(dgi.alternativeMain({}).isValid());
}

TEST(DgiSchema, BaseFieldsAfterConstruction) {
    dgi_schema base;
    EXPECT_EQ(base.name(), "dgi_shema");
    EXPECT_EQ(base.alias(), "Default Schema");
    EXPECT_TRUE(base.useDesktop());
    EXPECT_TRUE(base.useMLDefault());
    EXPECT_TRUE(base.localDesktop());
    base.setLocalDesktop(false);
    base.setUseMLDefault(false);
    base.setUseDesktop(false);
    EXPECT_FALSE(base.localDesktop() || base.useMLDefault() || base.useDesktop());
}

// An invalid QVariant in stored stands for a key that is not written at all.
struct MobileCase {
    const char* label;
    QVariant stored;
    bool mobile;
    QSize icons;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MobileCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MobileCase& c, std::ostream* os) { *os << c.label; }

class DgiMobile : public ::testing::TestWithParam<MobileCase> {};

TEST_P(DgiMobile, SettingDecidesMobilePlatformAndIconSize) {
    MobileSetting setting{GetParam().stored};
    dgi_qt dgi;
    EXPECT_EQ(dgi.mobilePlatform(), GetParam().mobile);
    EXPECT_EQ(dgi.iconSize(), GetParam().icons);
}

// The text rows pin that a stored "false" counts as false although the string is not empty. The
// last argument turns the label into the test name, so labels must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Settings, DgiMobile,
                         ::testing::Values(MobileCase{"absent", QVariant(), false, QSize(22, 22)},
                                           MobileCase{"false", QVariant(false), false, QSize(22, 22)},
                                           MobileCase{"falseText", QVariant(QStringLiteral("false")), false, QSize(22, 22)},
                                           MobileCase{"true", QVariant(true), true, QSize(60, 60)},
                                           MobileCase{"trueText", QVariant(QStringLiteral("true")), true, QSize(60, 60)}),
                         [](const auto& info) { return std::string(info.param.label); });

class SampleWidget : public QTimer {};  // any class with a meta object

TEST(DgiQt, NameLookupAnswersOnlyTheInterfacesOwnNames) {
    registerDgiInterfaces();
    dgi_qt qt;
    dgi_schema base;
    EXPECT_EQ(qt.resolveObject(QStringLiteral("dgi_qt")), &dgi_qt::staticMetaObject);
    EXPECT_EQ(base.resolveObject(QStringLiteral("dgi_schema")), &dgi_schema::staticMetaObject);
    EXPECT_EQ(base.resolveObject(QStringLiteral("dgi_qt")), nullptr);
    EXPECT_EQ(qt.resolveObject(QStringLiteral("NoSuchWidget")), nullptr);

    // The first argument is the interface that owns the entry: the alias is then found through
    // dgi_qt but not through the base.
    dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("QTimerAlias"), &QTimer::staticMetaObject);
    EXPECT_EQ(qt.resolveObject(QStringLiteral("QTimerAlias")), &QTimer::staticMetaObject);
    EXPECT_EQ(base.resolveObject(QStringLiteral("QTimerAlias")), nullptr);
}

TEST(DgiQt, RemoteOperationsGiveNothingLocally) {
    dgi_qt dgi;
    EXPECT_FALSE(dgi.exec_().has_value());
    // The local interface has no request parser, unlike the JSON-RPC one, so callers of _par must
    // be ready for null.
    EXPECT_EQ(dgi._par(), nullptr);
    EXPECT_FALSE(dgi.loadUI(QStringLiteral("form.ui"), nullptr));
    EXPECT_FALSE(dgi.showWidget(nullptr));
}

TEST(DgiSchema, InitBannerFramesTheAlias) {
    const QStringList lines = dgi_schema::initBanner(QStringLiteral("Qt5")).split(QLatin1Char('\n'));
    // Stops the test here on a wrong count, because the indexing below would run past the end of
    // the list.
    ASSERT_EQ(lines.size(), 7);  // six lines and the end of the last
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], QString(45, QLatin1Char('=')));
    // 17 spaces, 8 characters and 15 spaces make 40 columns between rules of 45, so the title line
    // does not have the width of the rules.
    EXPECT_EQ(lines[2], QString(17, QLatin1Char(' ')) + "Qt5 MODE" + QString(15, QLatin1Char(' ')));
    EXPECT_EQ(lines[3], QString(45, QLatin1Char('=')));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
}

// Selection by name.

class BrokenDgi : public dgi_schema {
public:
    // Throws while the entry point is building the object, so the exception passes through
    // load_dgi, which has to deal with it.
    BrokenDgi() { throw std::runtime_error("display not reachable"); }
};

// Modules are registered with the "dgi_" prefix, but load_dgi is given the name without it:
// "broken" leads to "dgi_broken".
class DgiSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty entry point: the module is known but has nothing to call.
        registerDgiModule(QStringLiteral("dgi_noentry"), DgiEntryPoint());
        registerDgiModule(QStringLiteral("dgi_broken"), [] { return std::make_unique<BrokenDgi>(); });
    }
    void TearDown() override {
        unregisterDgiModule(QStringLiteral("dgi_noentry"));
        unregisterDgiModule(QStringLiteral("dgi_broken"));
    }
};

struct ImportCase {
    const char* name;
    const char* message;
};

// Two separate failures: "nope" was not registered at all, while "noentry" is registered without a
// usable entry point. Both must arrive as a StartError of type ImportError, told apart by the
// message.
TEST_F(DgiSelection, ImportErrorsNameTheModulePath) {
    const ImportCase cases[] = {
        {"nope", "No se ha encontrado el módulo DGI corvanelib.plugins.dgi.dgi_nope"},
        {"noentry", "Fallo al cargar el punto de entrada al módulo DGI corvanelib.plugins.dgi.dgi_noentry"},
    };
    for (const ImportCase& c : cases) {
        try {
            load_dgi(QString::fromUtf8(c.name));
            // Reached only when load_dgi returns; without this line a missing exception would let
            // the test pass.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const StartError& e) {
            EXPECT_EQ(e.type, "ImportError");
            EXPECT_EQ(e.message, QString::fromUtf8(c.message));
        }
    }
}

// An exception from the constructor does not reach the caller as it is: it is logged with its text
// and replaced by SystemExit with code 32.
TEST_F(DgiSelection, FailingConstructorLogsAndExits32) {
    LogCapture log;
    try {
        load_dgi(QStringLiteral("broken"));
        ADD_FAILURE() << "loaded";
    } catch (const SystemExit& e) {
        EXPECT_EQ(e.code, QVariant(32));
    }
    EXPECT_TRUE(log.has(Level::Error,
                        QStringLiteral("Error inesperado al cargar el módulo DGI corvanelib.plugins.dgi.dgi_broken")));
    EXPECT_TRUE(log.has(Level::Error, QStringLiteral("display not reachable")));
}

TEST_F(DgiSelection, QtIsFoundByNameAndLogged) {
    LogCapture log;
    // Lets the Info record through to the sink whatever level the logger would otherwise inherit.
    Logger::get(QStringLiteral("corvane.__main__")).setLevel(Level::Info);
    std::unique_ptr<dgi_schema> dgi = load_dgi(QStringLiteral("qt"));
    // Reset before the ASSERT, which leaves the function on failure and would skip a reset placed
    // after it.
    Logger::get(QStringLiteral("corvane.__main__")).setLevel(Level::NotSet);
    ASSERT_TRUE(dgi);
    EXPECT_EQ(dgi->name(), "qt");
    EXPECT_TRUE(log.has(Level::Info, QStringLiteral("DGI loaded: qt")));
}

// Main-window style modules.

class CountingModule : public HXMainFormModule {
public:
    // Counts constructions and is not lowered when a module goes away, so a rebuild after
    // unloading shows as 2.
    static int made;
    CountingModule() { ++made; }
    HXMainWindow* mainWindow() override { return nullptr; }
    void clearMainWindow() override {}
    void setDebugLevel(int) override {}
};
int CountingModule::made = 0;

TEST(MainFormModules, ModuleIsMadeOnceOnFirstUse) {
    // Registering only stores the factory; the count of 0 below proves that it has not been called
    // yet.
    registerMainFormModule(QStringLiteral("corvanelib.plugins.mainform.count.count"),
                           [] { return new CountingModule; });
    EXPECT_EQ(CountingModule::made, 0);
    HXMainFormModule* first = mainFormModule(QStringLiteral("corvanelib.plugins.mainform.count.count"));
    HXMainFormModule* second = mainFormModule(QStringLiteral("corvanelib.plugins.mainform.count.count"));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(CountingModule::made, 1);
    EXPECT_EQ(mainFormModule(QStringLiteral("corvanelib.plugins.mainform.none.none")), nullptr);
    // Drops the instance but keeps the registration, so the next lookup calls the factory again.
    unloadMainFormModules();
    EXPECT_NE(mainFormModule(QStringLiteral("corvanelib.plugins.mainform.count.count")), nullptr);
    EXPECT_EQ(CountingModule::made, 2);  // made anew after the unload
}
