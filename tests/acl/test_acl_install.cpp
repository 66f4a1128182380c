// installACL over the access tables, the stored "acl.xml", and the rules the
// project's lists apply to the definitions the manager caches.
#include "tests/acl/userproject.h"

#include "acl/hxaccesscontrollists.h"
#include "metadata/hxfieldmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "project/hxmanagermodules.h"
#include "script/pycall.h"
#include "tests/dgi/fakeprompt.h"

namespace corvane {
namespace test {
namespace {

const char* kClientes = R"(<!DOCTYPE TMD>
<TMD>
  <name>clientes</name>
  <alias>Clientes</alias>
  <field><name>codigo</name><alias>Código</alias><pk>true</pk><type>string</type><length>6</length></field>
  <field><name>nombre</name><alias>Nombre</alias><pk>false</pk><type>string</type><length>40</length></field>
  <field><name>precio</name><alias>Precio</alias><pk>false</pk><type>double</type></field>
</TMD>
)";

// Rules start as rows in hxacs and hxacos, installACL turns them into the stored "acl.xml", and
// init_ or a new run loads that document. The tests check each stage apart: rows in, document
// stored, field flags out.
class AclInstall : public UserProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a project that failed to start.
        if (HasFatalFailure()) return;
        registerAccessControl();
        // The order matters: the module names its area and the file names its module, so each has
        // to exist before the next one refers to it.
        addArea(QStringLiteral("a"));
        addModule(QStringLiteral("a"), QStringLiteral("ventas"));
        addFile(QStringLiteral("ventas"), QStringLiteral("clientes.mtd"), QString::fromUtf8(kClientes));
        exec(QStringLiteral("CREATE TABLE clientes (codigo VARCHAR(6) PRIMARY KEY, nombre VARCHAR(40), precio DOUBLE)"));
        // One row is one rule for an object of kind tipo called nombre. It addresses a single user
        // through iduser or, with degroup true, the users whose idgroup matches. idacl says which
        // list the row belongs to and prioridad orders the rows within it.
        exec(QStringLiteral("CREATE TABLE hxacs (idac INTEGER PRIMARY KEY, idacl VARCHAR(15), tipo VARCHAR(30), "
                            "nombre VARCHAR(50), iduser VARCHAR(30), idgroup VARCHAR(30), degroup BOOLEAN, "
                            "permiso VARCHAR(50), prioridad INTEGER)"));
        // Sub-objects of a rule, joined by idac. For a table rule nombre is a field name and
        // permiso the permission for that field alone.
        exec(QStringLiteral("CREATE TABLE hxacos (idaco INTEGER PRIMARY KEY, idac INTEGER, nombre VARCHAR(100), "
                            "permiso VARCHAR(50))"));
        // Two users share the group ventas and eva is in another one, so a rule for ventas must
        // become exactly two rules, for ana and luis, with none for eva.
        for (const char* u : {"ana", "luis"})
            exec(QStringLiteral("INSERT INTO hxusers (iduser, idgroup, descripcion) VALUES (?1, 'ventas', '')"),
                 {QString::fromLatin1(u)});
        exec(QStringLiteral("INSERT INTO hxusers (iduser, idgroup, descripcion) VALUES ('eva', 'compras', '')"));
        // The connecting user decides which rules apply, so the tests start as ana, whom most of
        // the rows address.
        runAs(QStringLiteral("ana"));
    }
    void addAc(int idac, const QString& acl, const QString& tipo, const QString& nombre, const QString& iduser,
               const QString& idgroup, bool degroup, const QString& permiso, int prioridad,
               const QStringList& acos = {}) {
        exec(QStringLiteral("INSERT INTO hxacs (idac, idacl, tipo, nombre, iduser, idgroup, degroup, permiso, prioridad) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
             {idac, acl, tipo, nombre, iduser, idgroup, degroup, permiso, prioridad});
        // acos is a flat list of name and permission pairs: {"precio", "--", "nombre", "r-"}
        // inserts two rows. The bound i + 1 < size leaves out a last name that has no permission.
        // idaco is left to the database.
        for (int i = 0; i + 1 < acos.size(); i += 2)
            exec(QStringLiteral("INSERT INTO hxacos (idac, nombre, permiso) VALUES (?1, ?2, ?3)"),
                 {idac, acos[i], acos[i + 1]});
    }
    HXManagerModules* modules() { return qobject_cast<HXManagerModules*>(project->conn->managerModules()); }
    HXAccessControlLists* lists() { return qobject_cast<HXAccessControlLists*>(project->acl()); }
    // Each row adds four strings, so a size of 4 means exactly one "acl.xml" row, 8 would mean a
    // duplicate and 0 none. The indexes are 0 module, 1 name, 2 sha and 3 text.
    QStringList storedRows() {
        auto cur = project->conn->cursor();
        // This is EXPECT and not ASSERT because a fatal assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(cur->execute(QStringLiteral("SELECT idmodulo, nombre, sha, contenido FROM hxfiles WHERE nombre = 'acl.xml'")));
        QStringList out;
        for (const XJRow& r : cur->fetchAll()) {
            out << r.value(0).toString() << r.value(1).toString() << r.value(2).toString() << r.value(3).toString();
        }
        return out;
    }
    // The fields' flags of the cached definition: "VE" visible and editable, lower case for not.
    QString flags(const QString& table) {
        // A definition that cannot be had gives "none", so a comparison fails with a readable
        // value in place of a null dereference. The flags follow the definition's field order:
        // codigo, nombre, precio.
        HXTableMetaDataPtr md = metadata(table);
        if (!md) return QStringLiteral("none");
        QStringList out;
        for (const auto& f : md->fieldList())
            out << QStringLiteral("%1%2").arg(f->visible() ? 'V' : 'v').arg(f->editable() ? 'E' : 'e');
        return out.join(' ');
    }
};

// Rows are written from the highest prioridad down to the lowest. When two rules have the same
// kind, name and user the later one wins on loading, so the rule with the lowest number is the one
// in force.
TEST_F(AclInstall, StoresOneRulePerUserInPriorityOrder) {
    addAc(1, "demo", "table", "clientes", "ana", "", false, "r-", 2);
    addAc(2, "demo", "table", "clientes", "", "ventas", true, "rw", 1, {"precio", "--", "nombre", "r-"});
    addAc(3, "demo", "form", "formclientes", "", "", false, "--", 3);  // no user: no rule
    addAc(4, "demo", "query", "clientes", "ana", "", false, "--", 4);   // unknown kind: skipped
    addAc(5, "otra", "table", "clientes", "ana", "", false, "--", 5);   // another list
    FakePrompt prompt;
    Installed installed(&prompt);
    HXAccessControlLists acl;
    ASSERT_TRUE(acl.installACL(QStringLiteral("demo")));
    // The total is 4 because rows 1 to 4 belong to "demo" and row 5 to another list. The progress
    // also steps for rows 3 and 4, which produce no rule.
    EXPECT_EQ(prompt.asked, (QStringList{"progress:Instalando ACL:4", "step:1", "step:2", "step:3", "step:4", "end"}));

    const QStringList row = storedRows();
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0], "sys");
    EXPECT_EQ(row[1], "acl.xml");
    // The sha column must match the text stored beside it, so both have to be written together.
    EXPECT_EQ(row[2], HXUtil::sha1(row[3]));
    EXPECT_EQ(modules()->content(QStringLiteral("acl.xml")), row[3]);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(row[3]));
    QStringList rules;
    // Each element is flattened to one line that can be compared, such as "table:rw name=clientes
    // user=ana aco=precio/--". The slash part is added only for children that carry a perm
    // attribute.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString text = e.tagName() + ":" + e.attribute("perm");
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            text += " " + c.tagName() + "=" + c.text() + (c.hasAttribute("perm") ? "/" + c.attribute("perm") : "");
        rules << text;
    }
    EXPECT_EQ(rules, (QStringList{"name:",  // the list's identifier element has no perm
                                  "table:r- name=clientes user=ana",
                                  "table:rw name=clientes user=ana aco=precio/-- aco=nombre/r-",
                                  "table:rw name=clientes user=luis aco=precio/-- aco=nombre/r-"}))
        << row[3].toStdString();
    EXPECT_EQ(doc.documentElement().firstChildElement("name").text(), "demo");

    // Not reloaded by installing; after init_ the rule of the lowest prioridad holds.
    EXPECT_EQ(lists()->size(), 0);
    // The local acl object wrote the document, while the project's own lists object still holds no
    // rules, so the definition keeps all its flags.
    EXPECT_EQ(flags("clientes"), "VE VE VE");
    // Without an argument init_ reads the stored "acl.xml".
    lists()->init_();
    EXPECT_EQ(lists()->name(), "demo");
    // For ana the group rule of prioridad 1 beats her own "r-" of prioridad 2: codigo takes the
    // global "rw", nombre its "r-" and precio its "--".
    EXPECT_EQ(flags("clientes"), "VE Ve ve");
}

TEST_F(AclInstall, ASecondInstallReplacesTheRow) {
    addAc(1, "demo", "table", "clientes", "ana", "", false, "r-", 1);
    HXAccessControlLists acl;
    ASSERT_TRUE(acl.installACL(QStringLiteral("demo")));
    const QStringList first = storedRows();
    // Changing the permission changes the generated text, and with it the sha, so the two
    // snapshots can be told apart.
    exec(QStringLiteral("UPDATE hxacs SET permiso = '--'"));
    ASSERT_TRUE(acl.installACL(QStringLiteral("demo")));
    const QStringList second = storedRows();
    ASSERT_EQ(second.size(), 4);  // still one row
    EXPECT_NE(first[2], second[2]);
    EXPECT_TRUE(second[3].contains("perm=\"--\""));
}

// The list identifier is compared as plain text, whatever characters it holds.
TEST_F(AclInstall, QuotesInTheIdentifierStayInTheLiteral) {
    addAc(1, "o'neil", "table", "clientes", "ana", "", false, "r-", 1);
    addAc(2, "demo", "table", "clientes", "ana", "", false, "--", 1);
    HXAccessControlLists acl;
    ASSERT_TRUE(acl.installACL(QStringLiteral("o'neil")));
    lists()->init_();
    EXPECT_EQ(lists()->name(), "o'neil");
    // "r-" comes from the row of o'neil. Had the row of "demo" been taken, its "--" would have
    // given "ve" for each field.
    EXPECT_EQ(flags("clientes"), "Ve Ve Ve");
    // Read as a condition this text would match both rows. As a plain value it matches no idacl,
    // and a list without rows still installs with success as an empty document, hence size 0.
    ASSERT_TRUE(acl.installACL(QStringLiteral("x' OR '1'='1")));
    lists()->init_();
    EXPECT_EQ(lists()->size(), 0);
    ASSERT_TRUE(acl.installACL(QStringLiteral("x'; DROP TABLE hxacs; --")));
    EXPECT_TRUE(project->conn->existsTable(QStringLiteral("hxacs")));
}

// installACL runs one query for the rules and further ones for their sub-objects. A failure at
// either stage must return false and leave the stored row untouched.
TEST_F(AclInstall, FailingQueryKeepsTheOldDocument) {
    addAc(1, "demo", "table", "clientes", "ana", "", false, "r-", 1);
    FakePrompt prompt;
    Installed installed(&prompt);
    HXAccessControlLists acl;
    ASSERT_TRUE(acl.installACL(QStringLiteral("demo")));
    const QStringList before = storedRows();
    exec(QStringLiteral("DROP TABLE hxacos"));  // the sub-object query fails half-way
    prompt.asked.clear();
    EXPECT_FALSE(acl.installACL(QStringLiteral("demo")));
    // The rule query still works, so the progress opens with its total of 1. The sub-object query
    // then fails before the first step, and "end" must still come so that the progress does not
    // stay open.
    EXPECT_EQ(prompt.asked, (QStringList{"progress:Instalando ACL:1", "end"}));
    // Now the first query fails, before a total is known, so no progress is opened at all.
    exec(QStringLiteral("DROP TABLE hxacs"));
    prompt.asked.clear();
    EXPECT_FALSE(acl.installACL(QStringLiteral("demo")));
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(storedRows(), before);
}

TEST_F(AclInstall, RulesHoldForTheConnectingUserOnly) {
    addAc(1, "demo", "table", "clientes", "ana", "", false, "rw", 1, {"precio", "r-"});
    ASSERT_TRUE(HXAccessControlLists().installACL(QStringLiteral("demo")));
    // The next run loads the stored document.
    runAs(QStringLiteral("ana"));
    // The global "rw" leaves codigo and nombre as they were and the "r-" of precio takes away its
    // editing only.
    EXPECT_EQ(flags("clientes"), "VE VE Ve");
    runAs(QStringLiteral("luis"));
    EXPECT_EQ(flags("clientes"), "VE VE VE");
    // A connection without a user matches no rule, so the definition comes through unchanged.
    runAs(QString());
    EXPECT_EQ(flags("clientes"), "VE VE VE");
}

TEST_F(AclInstall, SetContentUpdatesOrInsertsTheRow) {
    HXManagerModules* mm = modules();
    ASSERT_TRUE(mm->setContent(QStringLiteral("notas.xml"), QStringLiteral("ventas"), QStringLiteral("<a>€</a>")));
    EXPECT_EQ(mm->content(QStringLiteral("notas.xml")), QStringLiteral("<a>€</a>"));
    EXPECT_EQ(mm->idModuleOfFile(QStringLiteral("notas.xml")), QStringLiteral("ventas"));
    // The name alone identifies the file: a second call with another module updates the same row
    // and moves it from ventas to sys.
    ASSERT_TRUE(mm->setContent(QStringLiteral("notas.xml"), QStringLiteral("sys"), QStringLiteral("<b o='1'/>")));
    EXPECT_EQ(mm->content(QStringLiteral("notas.xml")), QStringLiteral("<b o='1'/>"));
    EXPECT_EQ(mm->idModuleOfFile(QStringLiteral("notas.xml")), QStringLiteral("sys"));
    // A file's text is stored as it is, translation wrappers included.
    const QString wrapped = QStringLiteral("<alias>QT_TRANSLATE_NOOP(\"MetaData\",\"Nombre\")</alias>");
    ASSERT_TRUE(mm->setContent(QStringLiteral("otro.xml"), QStringLiteral("sys"), wrapped));
    EXPECT_EQ(mm->content(QStringLiteral("otro.xml")), wrapped);
    ASSERT_TRUE(mm->setContent(QStringLiteral("notas.xml"), QStringLiteral("sys"), QStringLiteral("<b o='1'/>")));
    auto cur = project->conn->cursor();
    // One query answers both questions: count(*) shows that three writes of this name left a
    // single row, and max(sha) reads the hash of that row.
    ASSERT_TRUE(cur->execute(QStringLiteral("SELECT count(*), max(sha) FROM hxfiles WHERE nombre = 'notas.xml'")));
    const XJRow r = cur->fetchOne();
    EXPECT_EQ(r.value(0).toInt(), 1);
    EXPECT_EQ(r.value(1).toString(), HXUtil::sha1(QStringLiteral("<b o='1'/>")));
    // Equality with its own upper-case form shows that the hexadecimal digits are stored in upper
    // case.
    EXPECT_EQ(r.value(1).toString(), r.value(1).toString().toUpper());
}

TEST_F(AclInstall, ScriptsInstallThroughTheBinding) {
    addAc(1, "demo", "table", "clientes", "ana", "", false, "r-", 1);
    // The lock must be held for every Python call here. It is declared before the PyRef, so the
    // reference is released while the lock is still held.
    script::GilLock gil;
    // PyImport_AddModule returns a borrowed reference, so it is not wrapped in a PyRef.
    // PyRun_String below returns a new one, which steal takes over.
    PyObject* main = PyImport_AddModule("__main__");
    PyRef r = PyRef::steal(PyRun_String(
        "import _corvane\n"
        "acl = _corvane.HXAccessControlLists()\n"
        "ok = acl.installACL('demo')\n"
        "acl.init_()\n"
        "stored = acl.name()\n"
        "acl.init_(None)\n"
        "acl.init_('<ACL><name>otra</name></ACL>')\n"
        "given = acl.name()\n",
        Py_file_input, PyModule_GetDict(main), PyModule_GetDict(main)));
    ASSERT_TRUE(r) << script::takeError().traceback.toStdString();
    PyObject* d = PyModule_GetDict(main);
    // The binding must return a real bool, as the comparison is by identity with Py_True.
    EXPECT_EQ(PyDict_GetItemString(d, "ok"), Py_True);
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "stored")), "demo");
    // Text passed to init_ replaces the list loaded from the store, so the name changes from
    // "demo" to "otra".
    EXPECT_STREQ(PyUnicode_AsUTF8(PyDict_GetItemString(d, "given")), "otra");
}

}  // namespace
}  // namespace test
}  // namespace corvane
