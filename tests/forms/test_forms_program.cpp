// The real program on the demo database. The master form of "clientes" opens
// through -a; the forms' test module (hxtesttest, a fixture module stored beside
// the demo) drives them from the notifications they send: it inserts a customer
// through the record form, choosing its province in the search form behind the
// field editor, edits it (its name, balance and registration date typed in their
// editors, another province chosen), and ends the program. The rows are read from the file
// after the process has ended. The access rules stored in the database reach the
// record form of the connecting user only.
#include "../mainform/demorun.h"

#include "project/hxmanagermodules.h"
#include "sql/xjconnection.h"

namespace {

using namespace corvane;
using namespace corvane::test;

// The demo and the forms' test module in one database.
struct DrivenDemo : Demo {
    DrivenDemo() {
        ok = ok &&
             QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(CORVANE_TESTMODULE_DIR),
                                                      work.filePath(QStringLiteral("hxtesttest"))}) == 0 &&
             loadModule(work.path(), QStringLiteral("demo.sqlite3"), QStringLiteral("hxtesttest"));
    }
    QString database() const { return work.filePath(QStringLiteral("demo.sqlite3")); }
    // Runs corvane on the clientes action with the test module's plan, to its end,
    // as a Spanish user (a comma before the decimals).
    Outcome run(const QString& plan, const QString& user = QString()) {
        const QString conn = user.isEmpty() ? QStringLiteral("demo.sqlite3")
                                            : user + QStringLiteral("::SQLite3@localhost:0/demo.sqlite3");
        return runCorvane(work.path(), {QStringLiteral("-c"), conn, QStringLiteral("-a"), QStringLiteral("clientes")},
                          {{QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config"))},
                           {QStringLiteral("HXTESTTEST_PLAN"), plan},
                           {QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8")},
                           {QStringLiteral("LC_ALL"), QStringLiteral("es_ES.UTF-8")}},
                          120000);
    }
    QList<QStringList> rows(const QString& sql) {
        XJConnection conn(database(), QString(), QString(), QString(), QString(), QStringLiteral("SQLite3"));
        QList<QStringList> out;
        auto st = conn.cursor();
        if (!st || !st->execute(sql)) return out;
        for (XJRow r = st->fetchOne(); !r.isEmpty(); r = st->fetchOne()) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells;
        }
        return out;
    }
};

TEST(FormsProgram, DemoActionOpensItsMasterForm) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    // The script's init connects the grid's signal: it ran once the form was shown.
    const QString initRan = QStringLiteral("Connect:: <clientes.FormInternalObj");
    LiveRun run(demo.work.path(),
                {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-a"), QStringLiteral("clientes"),
                 QStringLiteral("-vvvv")},
                baseEnv(demo.work.path()), initRan);
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cargando script clientes de <_corvane.HXFormDB")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Procesando clientes.ui")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("no puede abrir su formulario maestro")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("Traceback")));
}

TEST(FormsProgram, RecordFormInsertsAndEditsACustomerStoredInTheFile) {
    DrivenDemo demo;
    ASSERT_TRUE(demo.ok);
    const Outcome r = demo.run(QStringLiteral("record"));
    ASSERT_TRUE(r.finished) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    // The forms' notifications, in order, with the steps they drove: the row is
    // chosen with Enter on the search form's grid, which opens no record form.
    const QStringList expected{"formReady formclientes",
                               "formReady formRecordclientes",
                               "record mode 0",
                               "formReady formprovincias",
                               "search over 2",
                               "grid row 1",
                               "formClosed formprovincias",
                               "province chosen GR",
                               "formClosed formRecordclientes",
                               "formReady formRecordclientes",
                               "record mode 1",
                               "nombre shows Cliente editado buffer Cliente editado",
                               "saldo shows 1234,5 buffer 1234.5",
                               "fechaalta empty True",
                               "fechaalta shows 24-12-2026 buffer 2026-12-24",
                               "formReady formprovincias",
                               "search over 2",
                               "grid row 0",
                               "formClosed formprovincias",
                               "province chosen AL",
                               "formClosed formRecordclientes",
                               "done",
                               "formClosed formclientes"};
    QStringList said;
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("hxtesttest: "))) said << line.mid(12);
    EXPECT_EQ(said, expected) << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Traceback"))) << r.err.toStdString();
    // Inserted (its province chosen in the search form), then edited through
    // the editors of a text, a number, a date and a related code.
    EXPECT_EQ(demo.rows(QStringLiteral("SELECT codcliente, nombre, codprovincia, saldo, fechaalta FROM clientes")),
              (QList<QStringList>{{"000101", "Cliente editado", "AL", "1234.5", "2026-12-24"}}));
}

// An access rule stored in the system module for the connecting user: a table
// rule makes a field read-only, a form rule (matched by the form's name) disables
// a field editor of the record form or hides a label of the master form; another
// user's forms keep them.
TEST(FormsProgram, StoredAccessRulesReachTheConnectingUsersForms) {
    struct Case {
        const char* rule;
        const char* field;   // read-only in ana's record form
        bool summaryHidden;  // the master form's label hidden for ana
    } cases[] = {
        {"<table perm=\"rw\"><name>clientes</name><user>ana</user><aco perm=\"r-\">saldo</aco></table>", "fdbSaldo",
         false},
        {"<form perm=\"\"><name>formRecordclientes</name><user>ana</user><aco perm=\"r-\">fdbNombre</aco></form>",
         "fdbNombre", false},
        {"<form perm=\"\"><name>formclientes</name><user>ana</user><aco perm=\"--\">lblResumen</aco></form>", "", true},
    };
    for (const Case& k : cases) {
        DrivenDemo demo;
        ASSERT_TRUE(demo.ok);
        {
            XJConnection conn(demo.database(), QString(), QString(), QString(), QString(), QStringLiteral("SQLite3"));
            HXManagerModules mm(&conn);
            ASSERT_TRUE(mm.setContent(QStringLiteral("acl.xml"), QStringLiteral("sys"),
                                      QStringLiteral("<!DOCTYPE ACL><ACL><name>demo</name>%1</ACL>")
                                          .arg(QString::fromLatin1(k.rule))));
        }
        for (const QString& user : {QStringLiteral("ana"), QStringLiteral("luis")}) {
            const Outcome r = demo.run(QStringLiteral("fields"), user);
            ASSERT_TRUE(r.finished) << r.out.toStdString();
            EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
            const bool restricted = user == QLatin1String("ana");
            for (const char* f : {"fdbCodCliente", "fdbNombre", "fdbSaldo"}) {
                // The key is never editable in Edit mode; the restricted field for ana only.
                const bool readOnly = QLatin1String(f) == QLatin1String("fdbCodCliente") ||
                                      (restricted && QLatin1String(f) == QLatin1String(k.field));
                const QString line = QStringLiteral("hxtesttest: %1 readOnly=%2")
                                         .arg(QLatin1String(f), readOnly ? QStringLiteral("True") : QStringLiteral("False"));
                EXPECT_TRUE(r.out.contains(line)) << k.rule << " " << user.toStdString() << " " << f << "\n"
                                                  << r.out.toStdString() << r.err.toStdString();
            }
            const bool hidden = restricted && k.summaryHidden;
            EXPECT_TRUE(r.out.contains(QStringLiteral("hxtesttest: lblResumen visible=%1")
                                           .arg(hidden ? QStringLiteral("False") : QStringLiteral("True"))))
                << k.rule << " " << user.toStdString() << "\n" << r.out.toStdString();
        }
    }
}

}  // namespace
