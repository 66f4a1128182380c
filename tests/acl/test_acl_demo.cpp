// The demo's table under an access list: the definition the manager caches
// follows the connecting user's rule; the real program loads the stored list.
#include "tests/acl/demorun.h"

#include "acl/hxaccesscontrollists.h"
#include "metadata/hxfieldmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "project/hxmanagermodules.h"

namespace corvane {
namespace test {
namespace {

// Each test stores an access list through the project's current connection and then starts a new
// run, since a list only takes effect for a run that begins after it was stored.
class AclDemo : public DemoFixture {
protected:
    void SetUp() override {
        DemoFixture::SetUp();
        registerAccessControl();
    }
    void storeAcl(const QString& text) {
        auto* mm = qobject_cast<HXManagerModules*>(project->conn->managerModules());
        ASSERT_TRUE(mm->setContent(QStringLiteral("acl.xml"), QStringLiteral("sys"), text));
    }
};

// The table is "rw" for ana and the sub-object narrows saldo to "r-", so saldo is visible but not
// editable while fields that are not named, such as nombre, stay editable.
const char* kSaldoReadOnly =
    "<!DOCTYPE ACL><ACL><name>demo</name>"
    "<table perm=\"rw\"><name>clientes</name><user>ana</user><aco perm=\"r-\">saldo</aco></table>"
    "</ACL>";

TEST_F(AclDemo, OneFieldReadOnlyForTheConnectingUserOnly) {
    storeAcl(QString::fromLatin1(kSaldoReadOnly));
    runAs(QStringLiteral("ana"));
    HXTableMetaDataPtr md = metadata(QStringLiteral("clientes"));
    ASSERT_TRUE(md);
    EXPECT_FALSE(md->field(QStringLiteral("saldo"))->editable());
    EXPECT_TRUE(md->field(QStringLiteral("saldo"))->visible());
    EXPECT_TRUE(md->field(QStringLiteral("nombre"))->editable());
    // Served again from the cache: the rule still holds.
    md->field(QStringLiteral("saldo"))->setEditable(true);
    // The flag was just switched on in the object returned earlier, so a false here shows that a
    // later metadata() call does not hand out that change.
    EXPECT_FALSE(metadata(QStringLiteral("clientes"))->field(QStringLiteral("saldo"))->editable());

    // The list names only ana, so for luis no rule matches and saldo keeps the editable flag of
    // its own definition.
    runAs(QStringLiteral("luis"));
    EXPECT_TRUE(metadata(QStringLiteral("clientes"))->field(QStringLiteral("saldo"))->editable());
}

TEST_F(AclDemo, TheProgramLoadsTheStoredList) {
    // Neither tag is closed, so the text cannot be parsed as XML. The program must report that and
    // still end with exit code 0.
    storeAcl(QStringLiteral("<ACL><table>"));
    QString out;
    ASSERT_EQ(runProgram({}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("HXAccessControlList : Lista de control de acceso errónea"))) << out.toStdString();
    runAs(QString());
    storeAcl(QString::fromLatin1(kSaldoReadOnly));
    ASSERT_EQ(runProgram({}, &out), 0) << out.toStdString();
    // With a well-formed list in the same place the message is gone, which ties the earlier one to
    // the stored text.
    EXPECT_FALSE(out.contains(QStringLiteral("HXAccessControlList"))) << out.toStdString();
}

}  // namespace
}  // namespace test
}  // namespace corvane
