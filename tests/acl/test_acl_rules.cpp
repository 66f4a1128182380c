// Access rules applied to table definitions, forms and main windows.
#include "acl/hxaccesscontrolfactory.h"
#include "acl/hxaccesscontrollists.h"
#include "application/hxapplication.h"
#include "core/logging.h"
#include "dgi/dgi_qt.h"
#include "metadata/hxfieldmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "sql/xjconnection.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace test {

// Stands for the master form class: the factory knows forms by that class name.
class HXFormDB : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// Collects log messages for as long as the object lives. The sink holds the object's address, so
// the destructor has to remove it and the object must stay where it was made.
struct LogLines {
    LogLines() {
        setStderrLogging(false);
        id = addLogSink([this](const LogRecord& r) { lines << r.message; });
    }
    ~LogLines() { removeLogSink(id); }
    QStringList lines;
    int id;
};

// Wraps rule elements in a complete document. The name "demo" is fixed, and the tests check it
// after loading.
QString aclDoc(const QString& rules) {
    return QStringLiteral("<!DOCTYPE ACL><ACL><name>demo</name>%1</ACL>").arg(rules);
}

// Rules are loaded from text passed to init_, so these tests need no stored file or project, only
// a connection whose user name selects the rules.
class AclRules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        conn = connectAs(QStringLiteral("ana"));
        lists.setConnection(conn.get());
    }
    // Each connection opens the same SQLite file. Only the user name differs, and that is the part
    // the rules look at.
    std::unique_ptr<XJConnection> connectAs(const QString& user) {
        return std::make_unique<XJConnection>(dir.filePath(QStringLiteral("acl.sqlite3")), QString(), QString(), user,
                                              QString(), QStringLiteral("SQLite3"));
    }
    // A fresh definition whose three fields start visible and editable, so "VE VE VE" means that
    // no rule touched it.
    static std::unique_ptr<HXTableMetaData> clientes() {
        auto md = std::make_unique<HXTableMetaData>(QStringLiteral("clientes"));
        for (const char* f : {"codigo", "nombre", "precio"})
            md->addFieldMD(std::make_shared<HXFieldMetaData>(QString::fromLatin1(f), QString(), true, false,
                                                             QStringLiteral("string"), 20));
        return md;
    }
    // "vVeE-": per field visible (V) or not (v), editable (E) or not (e).
    static QString flags(const HXTableMetaData& md) {
        QStringList out;
        for (const auto& f : md.fieldList())
            out << QStringLiteral("%1%2").arg(f->visible() ? 'V' : 'v').arg(f->editable() ? 'E' : 'e');
        return out.join(' ');
    }
    QTemporaryDir dir;
    std::unique_ptr<XJConnection> conn;
    // Declared after conn and dir, so it is destroyed before the connection it was given.
    HXAccessControlLists lists;
};

TEST_F(AclRules, TableRulesSetTheFieldFlags) {
    struct Case {
        const char* what;
        QString rules;
        QString user;  // the connection's user
        QString expected;  // codigo nombre precio
    };
    const QString ana = QStringLiteral("ana");
    // The first character of a permission controls visibility and the second editing,
    // independently for table fields, so "-w" gives a hidden but editable field. The global
    // permission reaches the fields without a sub-object, and an empty one leaves them alone. With
    // equal keys the later rule replaces the earlier one whole: in that case codigo gets "rw" and
    // the others "r-", with nothing left of the first "--".
    const Case cases[] = {
        {"r- without sub-objects: all visible, read-only",
         "<table perm=\"r-\"><name>clientes</name><user>ana</user></table>", ana, "Ve Ve Ve"},
        {"rw with precio --: only precio hidden and read-only",
         "<table perm=\"rw\"><name>clientes</name><user>ana</user><aco perm=\"--\">precio</aco></table>", ana,
         "VE VE ve"},
        {"no global, precio -w: precio hidden and editable, the rest as it was",
         "<table perm=\"\"><name>clientes</name><user>ana</user><aco perm=\"-w\">precio</aco></table>", ana,
         "VE VE vE"},
        {"no global, no sub-objects: nothing",
         "<table perm=\"\"><name>clientes</name><user>ana</user></table>", ana, "VE VE VE"},
        {"a later rule with an equal key wins",
         "<table perm=\"--\"><name>clientes</name><user>ana</user></table>"
         "<table perm=\"r-\"><name>clientes</name><user>ana</user><aco perm=\"rw\">codigo</aco></table>",
         ana, "VE Ve Ve"},
        {"another user's rule: nothing",
         "<table perm=\"--\"><name>clientes</name><user>luis</user></table>", ana, "VE VE VE"},
        {"another table's rule: nothing",
         "<table perm=\"--\"><name>pedidos</name><user>ana</user></table>", ana, "VE VE VE"},
        {"a connection without user: nothing",
         "<table perm=\"--\"><name>clientes</name><user></user></table>", QString(), "VE VE VE"},
        {"unknown kinds and other elements are skipped",
         "<query perm=\"--\"><name>clientes</name><user>ana</user></query><note/>", ana, "VE VE VE"},
    };
    for (const Case& c : cases) {
        // The user belongs to the connection, so each case opens its own. It is declared before
        // the lists object so that it outlives it.
        std::unique_ptr<XJConnection> other = connectAs(c.user);
        HXAccessControlLists l;
        l.setConnection(other.get());
        l.init_(aclDoc(c.rules));
        EXPECT_EQ(l.name(), "demo") << c.what;
        // process changes the definition in place, so each call gets a new one, free of flags from
        // the call before.
        auto md = clientes();
        l.process(md.get());
        EXPECT_EQ(flags(*md), c.expected) << c.what;
        // The same through the generic entry, as the definition is a QObject.
        auto md2 = clientes();
        // The cast selects the overload for a plain QObject, which has to find out the kind
        // itself. Passing md2.get() directly would choose the typed overload again.
        l.process(static_cast<QObject*>(md2.get()));
        EXPECT_EQ(flags(*md2), c.expected) << c.what;
    }
}

TEST_F(AclRules, BadDocumentLogsAndKeepsNoRules) {
    lists.init_(aclDoc("<table perm=\"--\"><name>clientes</name><user>ana</user></table>"));
    // A rule is loaded first so that the later size of 0 proves that bad text drops the old rules
    // and does not just fail to add new ones.
    ASSERT_EQ(lists.size(), 1);
    // Created after the good document was loaded, so the lines come from the bad one.
    LogLines log;
    lists.init_(QStringLiteral("<ACL><table>"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("HXAccessControlList : Lista de control de acceso errónea")))
        << log.lines.join('\n').toStdString();
    EXPECT_EQ(lists.size(), 0);
    auto md = clientes();
    lists.process(md.get());
    EXPECT_EQ(flags(*md), "VE VE VE");
}

TEST_F(AclRules, RuleWritesWhatItReads) {
    QDomDocument doc;
    // A rule appends its element to the document's root, so a root has to exist before get is
    // called.
    doc.appendChild(doc.createElement(QStringLiteral("ACL")));
    auto rule = HXAccessControlFactory::create(QStringLiteral("form"));
    ASSERT_TRUE(rule);
    rule->setName(QStringLiteral("formclientes"));
    rule->setUser(QStringLiteral("ana"));
    rule->setPerm(QStringLiteral("r-"));
    // A repeated name keeps its first position but takes the last permission: zeta stays ahead of
    // alfa and changes from "--" to "r-". The order is that of insertion, not alphabetical.
    rule->setAcos(QStringList{"zeta", "--", "alfa", "rw", "zeta", "r-"});
    EXPECT_EQ(rule->getAcos(), (QStringList{"zeta", "r-", "alfa", "rw"}));
    rule->setAcos(std::nullopt);  // none leaves them
    // The list is flat, so four entries are the two pairs from before.
    EXPECT_EQ(rule->getAcos().size(), 4);
    rule->get(&doc);
    HXAccessControl base;
    base.get(&doc);  // the base kind writes nothing
    const QDomElement e = doc.documentElement().firstChildElement();
    // One child after two get calls: the form rule wrote its element and the base kind added none.
    EXPECT_EQ(doc.documentElement().childNodes().size(), 1);
    EXPECT_EQ(e.tagName(), "form");
    // Reading the written element into an empty rule must restore name, user, permission and
    // sub-objects in the same order.
    auto back = HXAccessControlFactory::create(QStringLiteral("form"));
    back->set(e);
    EXPECT_EQ(back->name(), "formclientes");
    EXPECT_EQ(back->user(), "ana");
    EXPECT_EQ(back->perm(), "r-");
    EXPECT_EQ(back->getAcos(), rule->getAcos());
    back->clear();
    EXPECT_TRUE(back->name().isEmpty() && back->getAcos().isEmpty());
}

// The reverse of applying a rule: each field becomes a sub-object whose permission is built from
// its two flags. Hidden but editable precio gives "-w", visible but read-only nombre gives "r-".
TEST_F(AclRules, TableRuleReadsTheFlagsBack) {
    auto md = clientes();
    md->field(QStringLiteral("precio"))->setVisible(false);
    md->field(QStringLiteral("nombre"))->setEditable(false);
    HXAccessControlTable rule;
    rule.setFromObject(md.get());
    EXPECT_EQ(rule.getAcos(), (QStringList{"codigo", "rw", "nombre", "r-", "precio", "-w"}));
}

TEST_F(AclRules, FactoryKinds) {
    EXPECT_EQ(HXAccessControlFactory::create(QStringLiteral("mainwindow"))->type(), "mainwindow");
    EXPECT_EQ(HXAccessControlFactory::create(QStringLiteral("form"))->type(), "form");
    EXPECT_EQ(HXAccessControlFactory::create(QStringLiteral("table"))->type(), "table");
    // An unknown or empty kind gives a null pointer, so callers have to test the result before
    // they use it.
    EXPECT_FALSE(HXAccessControlFactory::create(QStringLiteral("query")));
    EXPECT_FALSE(HXAccessControlFactory::create(QString()));
    QMainWindow window;
    HXFormDB form;
    QWidget widget;
    auto md = clientes();
    // The main window and the form are widgets too, so the kind has to come from the more specific
    // class. A plain widget, like a null pointer, gives an empty string.
    EXPECT_EQ(HXAccessControlFactory::type(&window), "mainwindow");
    EXPECT_EQ(HXAccessControlFactory::type(&form), "form");
    EXPECT_EQ(HXAccessControlFactory::type(md.get()), "table");
    EXPECT_EQ(HXAccessControlFactory::type(&widget), "");
    EXPECT_EQ(HXAccessControlFactory::type(nullptr), "");
}

// A form "formclientes": direct children codigo, nombre, precio (a line edit
// each) and a frame holding the label "aviso".
struct FormTree {
    FormTree() {
        form.setObjectName(QStringLiteral("formclientes"));
        for (const char* n : {"codigo", "nombre", "precio"}) {
            // The parent owns the child, so the children are deleted together with the form. The
            // object name is what a rule's sub-object is matched against.
            auto* e = new QLineEdit(&form);
            e->setObjectName(QString::fromLatin1(n));
        }
        auto* frame = new QWidget(&form);
        frame->setObjectName(QStringLiteral("marco"));
        auto* label = new QLabel(QStringLiteral("aviso"), frame);
        label->setObjectName(QStringLiteral("aviso"));
        // Qt marks a new child as hidden until its parent is shown, so without this call every
        // child would read 'h' before a rule is applied.
        form.show();
    }
    // Per widget: shown (S) or hidden (h), enabled (E) or disabled (d).
    QString state() const {
        QStringList out;
        for (const char* n : {"codigo", "nombre", "precio", "marco", "aviso"}) {
            auto* w = form.findChild<QWidget*>(QString::fromLatin1(n));
            // The two flags behave differently for nested widgets. isHidden reports the widget's
            // own state, so aviso still reads 'S' inside a hidden marco, whereas isEnabled follows
            // the parent, so aviso reads 'd' once marco is disabled.
            out << QStringLiteral("%1%2").arg(w->isHidden() ? 'h' : 'S').arg(w->isEnabled() ? 'E' : 'd');
        }
        return out.join(' ');
    }
    HXFormDB form;
};

TEST_F(AclRules, FormRulesHideAndDisableWidgets) {
    struct Case {
        const char* what;
        QString rule;
        QString expected;  // codigo nombre precio marco aviso
    };
    // The global permission works on the form's direct children and only when the rule has
    // sub-objects, so "--" alone changes nothing. A child with a sub-object of its own is left out
    // of it: under "-w" with nombre "rw", nombre stays "SE" and its siblings become "hd". Unlike a
    // table field, a widget without "r" is disabled as well as hidden. Sub-objects are found at
    // any depth, as aviso inside marco shows.
    const Case cases[] = {
        {"-w with nombre rw: the other direct children hidden and disabled",
         "<form perm=\"-w\"><name>formclientes</name><user>ana</user><aco perm=\"rw\">nombre</aco></form>",
         "hd SE hd hd Sd"},
        {"-- without sub-objects: nothing",
         "<form perm=\"--\"><name>formclientes</name><user>ana</user></form>", "SE SE SE SE SE"},
        {"r- with a nested sub-object --: children disabled, aviso hidden",
         "<form perm=\"r-\"><name>formclientes</name><user>ana</user><aco perm=\"--\">aviso</aco></form>",
         "Sd Sd Sd Sd hd"},
        {"no global, precio r- and codigo --",
         "<form perm=\"\"><name>formclientes</name><user>ana</user><aco perm=\"r-\">precio</aco>"
         "<aco perm=\"--\">codigo</aco></form>",
         "hd SE Sd SE SE"},
        {"another form's name: nothing",
         "<form perm=\"--\"><name>formpedidos</name><user>ana</user><aco perm=\"--\">codigo</aco></form>",
         "SE SE SE SE SE"},
    };
    for (const Case& c : cases) {
        // Hidden and disabled states stay on a widget, so each case needs a new form. init_
        // replaces the rules of the previous case.
        FormTree tree;
        lists.init_(aclDoc(c.rule));
        lists.process(&tree.form);
        EXPECT_EQ(tree.state(), c.expected) << c.what;
    }
}

TEST_F(AclRules, FormPaletteOnTheLocalDesktopOnly) {
    dgi_qt dgi;
    kzApp()->setDgi(&dgi);
    const QString rule = "<form perm=\"\"><name>formclientes</name><user>ana</user><aco perm=\"--\">precio</aco></form>";
    // The colour of the window background, taken from the active group. A field whose text and
    // base both have it blends into the form.
    const QColor bg = QApplication::palette().color(QPalette::Active, QPalette::Window);
    {
        FormTree tree;
        lists.init_(aclDoc(rule));  // rules made on a local desktop hold the palette
        lists.process(&tree.form);
        auto* precio = tree.form.findChild<QWidget*>(QStringLiteral("precio"));
        EXPECT_EQ(precio->palette().color(QPalette::Text), bg);
        EXPECT_EQ(precio->palette().color(QPalette::Base), bg);
    }
    // The rules are loaded again after this switch, since the ones made before it still hold the
    // palette.
    dgi.setLocalDesktop(false);
    {
        FormTree tree;
        lists.init_(aclDoc(rule));
        lists.process(&tree.form);
        auto* precio = tree.form.findChild<QWidget*>(QStringLiteral("precio"));
        EXPECT_TRUE(precio->isHidden());
        // Qt sets this attribute on a widget that has been given a palette of its own, so false
        // shows that the rule only hid the widget here.
        EXPECT_FALSE(precio->testAttribute(Qt::WA_SetPalette));
    }
    // dgi is a local object, so the application must let go of it before the test ends.
    kzApp()->setDgi(nullptr);
}

TEST_F(AclRules, FormWidgetMissingIsReportedAndTheRestApplied) {
    FormTree tree;
    // The missing widget is named first, so codigo being disabled afterwards proves that the loop
    // goes on after the warning.
    lists.init_(aclDoc("<form perm=\"\"><name>formclientes</name><user>ana</user><aco perm=\"--\">fantasma</aco>"
                       "<aco perm=\"r-\">codigo</aco></form>"));
    // Capturing starts after the rules are loaded, so the exact comparison covers only what
    // process prints.
    testing::internal::CaptureStdout();
    lists.process(&tree.form);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "WARN: HXAccessControlFactory: No se encuentra el control fantasma para procesar ACLS.\n");
    EXPECT_EQ(tree.state(), "Sd SE SE SE SE");
}

TEST_F(AclRules, NotImplementedSetFromObjectLines) {
    FormTree tree;
    QMainWindow window;
    testing::internal::CaptureStdout();
    HXAccessControlForm().setFromObject(&tree.form);
    HXAccessControlMainWindow().setFromObject(&window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "HXAccessControlform::setFromObject No implementado todavía.\n"
              "HXAccessControlMainWindow::setFromObject No implementado todavía.\n");
}

TEST_F(AclRules, MainWindowRulesHideActions) {
    struct Case {
        const char* what;
        QString rule;
        QString expected;  // per action: shown (S) or hidden (h)
    };
    // An action has only one state to control, and it depends on "r": "-w" hides pedidos just as
    // "--" would. As with forms, the global permission needs at least one sub-object, and actions
    // named in one follow their own permission.
    const Case cases[] = {
        {"-- with clientes rw: every other action hidden",
         "<mainwindow perm=\"--\"><name>agenda</name><user>ana</user><aco perm=\"rw\">clientes</aco></mainwindow>",
         "S h h"},
        {"rw with pedidos -w: only pedidos hidden",
         "<mainwindow perm=\"rw\"><name>agenda</name><user>ana</user><aco perm=\"-w\">pedidos</aco></mainwindow>",
         "S h S"},
        {"-- without sub-objects: nothing",
         "<mainwindow perm=\"--\"><name>agenda</name><user>ana</user></mainwindow>", "S S S"},
    };
    for (const Case& c : cases) {
        QMainWindow window;
        window.setObjectName(QStringLiteral("agenda"));
        // The menu is a child of the window, so an action owned by it is a grandchild and is
        // reached only by a recursive search.
        QMenu* menu = new QMenu(&window);  // actions anywhere below the window count
        QStringList names{"clientes", "pedidos", "informes"};
        QList<QAction*> actions;
        for (const QString& n : names) {
            // The cast gives both branches of the conditional a common pointer type. informes goes
            // below the menu, the other two directly below the window.
            auto* a = new QAction(n, n == "informes" ? static_cast<QObject*>(menu) : &window);
            a->setObjectName(n);
            actions << a;
        }
        // The connection's user is ana throughout, so the rule is picked by the window's object
        // name "agenda", which has to be set before process is called.
        lists.init_(aclDoc(c.rule));
        lists.process(&window);
        QStringList state;
        for (QAction* a : actions) state << (a->isVisible() ? "S" : "h");
        EXPECT_EQ(state.join(' '), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace test
}  // namespace corvane

#include "test_acl_rules.moc"
