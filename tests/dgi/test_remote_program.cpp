// The real program on the demo database under --dgi jsonrpc and --dgi fcgi.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fcgiclient.h"
#include <sys/stat.h>

namespace {

// Gives each test its own temporary directory, with a freshly loaded demo database, and one
// program process. SetUp() fills the database, the test calls start() with its own arguments, and
// TearDown() stops the program. The port is fixed, so two JSON-RPC programs cannot run at once on
// a machine.
class RemoteProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QProcess tool;
        // A separate tool loads the demo modules into demo.sqlite3. The paths of the tool and of
        // the demo come from the build as string macros.
        tool.start(QStringLiteral(CORVANE_LOADMOD), {dir.filePath(QStringLiteral("demo.sqlite3")), QStringLiteral(CORVANE_DEMO)});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    void TearDown() override {
        // The program is a server that a test leaves running, so it is killed. Waiting for its end
        // frees the port and the database file before the next test starts and the directory is
        // removed.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(30000);
        }
    }
    // An ASSERT in here returns from start() only. The calling test goes on and fails at its own
    // first check.
    void start(const QStringList& args) {
        // The database is passed as the bare name demo.sqlite3, which is found because the program
        // runs in the temporary directory.
        program.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings go under the temporary directory, so neither the user's own configuration nor
        // an earlier run affects the program.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        // With both channels merged, output() also shows what the program wrote to standard error.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(CORVANE_EXE), QStringList{QStringLiteral("-c"), QStringLiteral("demo.sqlite3")} + args);
        ASSERT_TRUE(program.waitForStarted(30000));
    }
    // Reading consumes the text: a second call returns only what arrived after the first.
    QString output() { return QString::fromUtf8(program.readAll()); }
    // Declared before the process so that it is destroyed after it: the directory is removed once
    // the program is gone.
    QTemporaryDir dir;
    QProcess program;
};

// curl waits (bounded) until the program listens.
QJsonObject rpc(const QString& method, const QJsonArray& params) {
    // The id is a constant because each call waits for its answer before the next one starts, so
    // answers cannot be mixed up.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                                      {QStringLiteral("method"), method},
                                                      {QStringLiteral("params"), params},
                                                      {QStringLiteral("id"), 7}})
                                .toJson(QJsonDocument::Compact);
    QProcess curl;
    // A refused connection is tried again up to 60 times, one second apart, which covers the time
    // the program needs to start. The token in the header has to match the --dgi_parameter given
    // to the program.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--retry"), QStringLiteral("60"),
                                        QStringLiteral("--retry-connrefused"), QStringLiteral("--retry-delay"),
                                        QStringLiteral("1"), QStringLiteral("-H"), QStringLiteral("X-Corvane-Token: tok"),
                                        QStringLiteral("--data-binary"), QString::fromUtf8(body),
                                        QStringLiteral("http://127.0.0.1:4000/")});
    // The limit lies above the 60 or so seconds of retries. If curl fails, its output is empty and
    // the function returns an empty object, whose "result" is undefined and fails the caller's
    // check.
    curl.waitForFinished(120000);
    return QJsonDocument::fromJson(curl.readAllStandardOutput()).object();
}

}  // namespace

TEST_F(RemoteProgram, JsonRpcServesTheProjectsAreasModulesAndActions) {
    start({QStringLiteral("--dgi"), QStringLiteral("jsonrpc"), QStringLiteral("--dgi_parameter"), QStringLiteral("tok")});
    // The client drains the queue first.
    ASSERT_TRUE(rpc(QStringLiteral("queqe"), {}).value(QStringLiteral("result")).isObject()) << output().toStdString();
    const QJsonObject areas = rpc(QStringLiteral("mainWindow"), {QStringLiteral("areas")});
    EXPECT_TRUE(areas.value(QStringLiteral("result")).toObject().contains(QStringLiteral("D"))) << QJsonDocument(areas).toJson().toStdString();
    const QJsonArray modules = rpc(QStringLiteral("mainWindow"), {QStringLiteral("modules"), QStringLiteral("D")})
                                   .value(QStringLiteral("result")).toArray();
    // Each module takes three values in one flat list: id, title and area. Three values therefore
    // mean a single module in area D, with the id at index 0 and the area at index 2.
    ASSERT_EQ(modules.size(), 3);
    EXPECT_EQ(modules[0].toString(), "agenda");
    EXPECT_EQ(modules[2].toString(), "D");
    const QJsonArray actions = rpc(QStringLiteral("mainWindow"), {QStringLiteral("actions"), QStringLiteral("agenda")})
                                   .value(QStringLiteral("result")).toArray();
    EXPECT_TRUE(actions.contains(QStringLiteral("clientes"))) << QJsonDocument(actions).toJson().toStdString();
    // Four values per action: module, name, icon name and slot. A remainder would mean that the
    // fields have shifted.
    ASSERT_EQ(actions.size() % 4, 0);
    const int at = actions.toVariantList().indexOf(QStringLiteral("clientes"));
    // indexOf gives -1 for a missing name. The name is the second field of its group, so its index
    // is at least 1 and reading the value before it stays in range.
    ASSERT_GE(at, 1);
    EXPECT_EQ(actions[at - 1].toString(), "agenda");
    // From the name the slot is two places on: name, icon name, slot.
    EXPECT_EQ(actions[at + 2].toString(), "openDefaultForm()");
    // The client runs a main-form action by name: its master form is built in
    // memory and sent as JSON through the queue.
    EXPECT_EQ(rpc(QStringLiteral("mainForm"), {QStringLiteral("launch"), QStringLiteral("clientes")})
                  .value(QStringLiteral("result")), QJsonValue(true)) << output().toStdString();
    // While something waits in the queue, mainWindow answers queqePending instead of its result.
    // This is why the queue is read before the other calls.
    EXPECT_EQ(rpc(QStringLiteral("mainWindow"), {QStringLiteral("areas")}).value(QStringLiteral("result")).toString(),
              "queqePending");
    const QJsonObject queue = rpc(QStringLiteral("queqe"), {}).value(QStringLiteral("result")).toObject();
    QString shown;
    // Queue keys are the form's name followed by the function to run on the client, so the form's
    // entry is found by its ending.
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (it.key().endsWith(QLatin1String("_showWidget"))) shown = it.key();
    ASSERT_FALSE(shown.isEmpty()) << QJsonDocument(queue).toJson().toStdString();
    // The queued value is a string that contains JSON, not a nested object, so it has to be parsed
    // a second time.
    const QJsonObject form = QJsonDocument::fromJson(queue.value(shown).toString().toUtf8()).object();
    EXPECT_TRUE(QJsonDocument(form).toJson().contains("tableDBRecords")) << queue.value(shown).toString().toStdString();
    // The form is known to the action method under the name it was sent with.
    EXPECT_EQ(shown, "formclientes_showWidget");
    const QString formName = QStringLiteral("formclientes");
    // The control nada is only a filler. What matters is that the answer is not notFound, the sign
    // of an unknown form.
    EXPECT_NE(rpc(QStringLiteral("action"), {formName, QStringLiteral("nada"), QStringLiteral("clicked"), QString()})
                  .value(QStringLiteral("result")).toString(), "notFound");
    // Empties the queue, so that the calls below get their own answers and not queqePending.
    rpc(QStringLiteral("queqe"), {QStringLiteral("clean")});
    // Compared with a real false: an undefined result from a failed request is not equal to it and
    // would not pass.
    EXPECT_EQ(rpc(QStringLiteral("mainForm"), {QStringLiteral("launch"), QStringLiteral("nada")})
                  .value(QStringLiteral("result")), QJsonValue(false));
    EXPECT_EQ(rpc(QStringLiteral("mainWindow"), {}).value(QStringLiteral("result")).toString(), "needArguments");
}

TEST_F(RemoteProgram, FastCgiAnswersWithADemoFunction) {
    // A one-letter name, since the system limits a Unix socket path to about a hundred bytes and
    // the temporary directory already takes part of that.
    const QString socket = dir.filePath(QStringLiteral("s"));
    // The parameter joins the function to call and the socket path with a colon:
    // agenda.fcgiSaludo:<directory>/s.
    start({QStringLiteral("--dgi"), QStringLiteral("fcgi"), QStringLiteral("--dgi_parameter"),
           QStringLiteral("agenda.fcgiSaludo:") + socket});
    // The program creates the socket some time after it starts. Connecting before the file exists
    // would fail.
    ASSERT_TRUE(corvane::test::waitForFile(socket)) << output().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &st), 0);
    // The mask drops the file type bits. 0660 lets the owner and the group read and write, and
    // gives others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    const QString answer = corvane::test::fcgiRequest(socket, QStringLiteral("a=1"));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Status: 200 OK\r\n"))) << answer.toStdString();
    // The headers come first, so only the end is compared. The request's a=1 comes back inside the
    // page, which shows that the query reached the function.
    EXPECT_TRUE(answer.endsWith(QStringLiteral("<html><body><p>Agenda: a=1</p></body></html>"))) << answer.toStdString()
                                                                                                   << output().toStdString();
}

TEST_F(RemoteProgram, FastCgiMissingFunctionGivesTheNotFoundPage) {
    const QString socket = dir.filePath(QStringLiteral("s"));
    // Nothing checks the function name at start: the program still opens its socket, and the
    // missing function shows only when a request comes.
    start({QStringLiteral("--dgi"), QStringLiteral("fcgi"), QStringLiteral("--dgi_parameter"),
           QStringLiteral("agenda.iface.noExiste:") + socket});
    ASSERT_TRUE(corvane::test::waitForFile(socket)) << output().toStdString();
    const QString answer = corvane::test::fcgiRequest(socket, QStringLiteral("a=1"));
    // The status is 200 here too. Only the page's text tells a missing function from a working
    // one.
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Status: 200 OK\r\n"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("<h1>Function agenda.iface.noExiste not found!</h1>"))) << answer.toStdString();
}
