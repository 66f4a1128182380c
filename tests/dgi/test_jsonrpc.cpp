// The remote interface served on 127.0.0.1:4000 and driven with curl.
#include "core/package.h"
#include "dgi/dgi_jsonrpc.h"
#include "dgi/jsonrpcserver.h"
#include "dgi/remoteevents.h"
#include "dgi/remotemainwindow.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/hxsettings.h"

using namespace corvane;

namespace {

// Without a reply, status stays 0 and body is empty, so a failed request shows up in the status
// check.
struct Answer {
    int status = 0;
    QJsonObject body;
    // A missing member gives an undefined value, which is neither null nor false; tests can
    // therefore tell "no result" from a null result.
    QJsonValue result() const { return body.value(QStringLiteral("result")); }
    QString errorMessage() const { return body.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(); }
};

// curl runs while this thread's event loop serves the request.
Answer post(const QByteArray& body, const QStringList& headers = {}, const QString& token = QStringLiteral("secreto")) {
    // The -w option makes curl print a newline and the status code after the body, so the output
    // looks like {"result":true} followed by a line with 200.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-w"),
                     QStringLiteral("\n%{http_code}"), QStringLiteral("-X"), QStringLiteral("POST"),
                     QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                     QStringLiteral("--data-binary"), QString::fromUtf8(body)};
    // Only a null token leaves the header out; an empty but non-null string would still send it.
    if (!token.isNull()) args << QStringLiteral("-H") << QStringLiteral("X-Corvane-Token: ") + token;
    for (const QString& h : headers) args << QStringLiteral("-H") << h;
    args << QStringLiteral("http://127.0.0.1:4000/");
    QProcess curl;
    QEventLoop loop;
    // Connected before the start, so the end of the process cannot be missed. If curl cannot be
    // started, finished is not emitted and the timer ends the loop.
    QObject::connect(&curl, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a bound, not a timing check
    curl.start(QStringLiteral("curl"), args);
    loop.exec();
    const QByteArray out = curl.readAllStandardOutput();
    Answer a;
    // Searched from the end, because the body may contain newlines of its own.
    const int nl = out.lastIndexOf('\n');
    a.status = out.mid(nl + 1).toInt();
    // A body that is not a JSON object ends up as an empty object, and result and errorMessage
    // then find nothing.
    a.body = QJsonDocument::fromJson(out.left(nl)).object();
    return a;
}

// The fixed id is enough because post waits for one answer before the next request goes out.
QByteArray call(const QString& method, const QJsonArray& params = {}) {
    return QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                     {QStringLiteral("method"), method},
                                     {QStringLiteral("params"), params},
                                     {QStringLiteral("id"), 1}})
        .toJson(QJsonDocument::Compact);
}

// Needs CORVANE_TEST_DATA; if it is unset, the path starts at /fixtures/ and the file is not
// found.
QString fixture(const QString& name) { return qEnvironmentVariable("CORVANE_TEST_DATA") + QStringLiteral("/fixtures/") + name; }

// Each test starts its own server on the fixed port 4000, so two of these tests cannot run at the
// same time on one machine.
class JsonRpc : public ::testing::Test {
protected:
    void SetUp() override {
        dgi = std::make_unique<dgi_jsonrpc>();
        // Must equal the default token of post, or each request that relies on the default would
        // get 403.
        dgi->setParameter(QStringLiteral("secreto"));
        package().dgi = dgi.get();
        dgi->mainForm();
        ASSERT_TRUE(dgi->startServer());
    }
    void TearDown() override {
        package().dgi = nullptr;
        // Destroyed only after the package's raw pointer is cleared, so nothing can reach a dead
        // interface through it. The port must be free again before the next SetUp.
        dgi.reset();
    }
    std::unique_ptr<dgi_jsonrpc> dgi;
};

}  // namespace

TEST(JsonRpcInterface, AnswersAsTheRemoteInterface) {
    dgi_jsonrpc dgi;
    EXPECT_EQ(dgi.name(), "jsonrpc");
    EXPECT_EQ(dgi.alias(), "JSON-RPC");
    EXPECT_TRUE(dgi.useDesktop());
    EXPECT_TRUE(dgi.useMLDefault());
    EXPECT_FALSE(dgi.localDesktop());
}

// Widgets post while modules load and sys.iface.init() runs, before exec_.
TEST(JsonRpcInterface, QueueExistsFromConstruction) {
    dgi_jsonrpc dgi;
    package().dgi = &dgi;
    QObject owner;
    owner.setObjectName(QStringLiteral("leNombre"));
    // The call names no interface; it reaches the queue through the package's dgi pointer, which
    // therefore has to be set first. The queue key is the object name, an underscore and the
    // function: "leNombre_setText".
    postRemoteEvent(&owner, QStringLiteral("setText"), QStringLiteral("Ana"));
    package().dgi = nullptr;
    // Holds with neither startServer nor exec_ called.
    ASSERT_NE(dgi._par(), nullptr);
    EXPECT_EQ(dgi.requestParser().queue().value(QStringLiteral("leNombre_setText")).toString(), "Ana");
}

// No parameter is set here, so the interface makes up its own token and leaves it in a file for
// the client to read.
TEST(JsonRpcInterface, RandomTokenGoesToAFileOnlyTheUserReads) {
    QTemporaryDir runtime;
    // Set before startServer, which has to place the token file below this directory.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    dgi_jsonrpc dgi;
    ASSERT_TRUE(dgi.startServer());
    ASSERT_FALSE(dgi.tokenFile().isEmpty());
    EXPECT_TRUE(dgi.tokenFile().startsWith(runtime.path()));
    QFile file(dgi.tokenFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(), dgi.token());
    EXPECT_EQ(dgi.token().size(), 64);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dgi.tokenFile()).constData(), &st), 0);
    // Read and write for the owner only, since whoever reads the token can send requests.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A client must fetch or clear the queued changes before anything else is served. The refusal
// comes as a normal result with status 200, not as an error, and before the arguments are looked
// at: "areas" is no function name, yet callFunction also answers "queqePending".
TEST_F(JsonRpc, PendingChangesBlockEveryMethodButQueqe) {
    dgi->requestParser().addQueque(QStringLiteral("leNombre_setText"), QStringLiteral("Ana"));
    for (const QString& method : {QStringLiteral("mainWindow"), QStringLiteral("mainForm"),
                                  QStringLiteral("callFunction"), QStringLiteral("action")}) {
        const Answer a = post(call(method, {QStringLiteral("areas")}));
        EXPECT_EQ(a.status, 200) << method.toStdString();
        EXPECT_EQ(a.result().toString(), "queqePending") << method.toStdString();
    }
    // "clean" empties the queue and answers true; the same mainWindow request is then served.
    EXPECT_EQ(post(call(QStringLiteral("queqe"), {QStringLiteral("clean")})).result(), QJsonValue(true));
    const Answer served = post(call(QStringLiteral("mainWindow"), {QStringLiteral("areas")}));
    EXPECT_TRUE(served.result().isObject());
    EXPECT_EQ(post(call(QStringLiteral("mainWindow"))).result().toString(), "needArguments");
    EXPECT_EQ(post(call(QStringLiteral("mainWindow"), {QStringLiteral("nada")})).result().toString(), "notFound");
}

// A second value under the same key replaces the first, so the client sees only the latest state
// of a control.
TEST_F(JsonRpc, QueueKeepsTheLastValueAndHandsOutByName) {
    auto& queue = dgi->requestParser();
    queue.addQueque(QStringLiteral("leNombre_setText"), QStringLiteral("primero"));
    queue.addQueque(QStringLiteral("leNombre_setText"), QStringLiteral("segundo"));
    queue.addQueque(QStringLiteral("chActivo_setChecked"), true);
    // The name is matched against the function part of the key. The answer is an array of key and
    // value pairs, whereas a request without a name gets one object.
    const Answer byName = post(call(QStringLiteral("queqe"), {QStringLiteral("setText")}));
    EXPECT_EQ(byName.result().toArray(), (QJsonArray{QJsonArray{QStringLiteral("leNombre_setText"), QStringLiteral("segundo")}}));
    EXPECT_EQ(post(call(QStringLiteral("queqe"), {QStringLiteral("setDate")})).result().toString(), "Not Found");
    const Answer all = post(call(QStringLiteral("queqe")));
    // leNombre_setText is missing here because the request by name has already taken it out of the
    // queue.
    EXPECT_EQ(all.result().toObject(), (QJsonObject{{QStringLiteral("chActivo_setChecked"), true}}));
    EXPECT_TRUE(queue.queue().isEmpty());
}

// A page open in a browser can also send requests to the loopback address, so token, Origin and
// Host are each checked. The first row is the control; each other row departs from it in one
// point, so a refusal has a single cause.
TEST_F(JsonRpc, RefusesWhatAWebPageCouldSend) {
    struct Case {
        const char* what;
        QStringList headers;
        QString token;
        QByteArray body;
        int status;
        QString message;
    } cases[] = {
        {"served", {}, QStringLiteral("secreto"), call(QStringLiteral("queqe")), 200, {}},
        {"no token", {}, QString(), call(QStringLiteral("queqe")), 403, QStringLiteral("Forbidden: missing or wrong token")},
        {"wrong token", {}, QStringLiteral("secret0"), call(QStringLiteral("queqe")), 403,
         QStringLiteral("Forbidden: missing or wrong token")},
        {"foreign origin", {QStringLiteral("Origin: http://example.com")}, QStringLiteral("secreto"),
         call(QStringLiteral("queqe")), 403, QStringLiteral("Forbidden: Origin not allowed")},
        {"foreign host", {QStringLiteral("Host: example.com:4000")}, QStringLiteral("secreto"),
         call(QStringLiteral("queqe")), 403, QStringLiteral("Forbidden: Host is not the loopback address")},
        {"not json", {}, QStringLiteral("secreto"), "esto no es json", 403, QStringLiteral("Not Found")},
        {"unknown method", {}, QStringLiteral("secreto"), call(QStringLiteral("borrarTodo")), 200, QStringLiteral("Not Found")},
    };
    for (const Case& c : cases) {
        const Answer a = post(c.body, c.headers, c.token);
        EXPECT_EQ(a.status, c.status) << c.what;
        // For the served row both sides are empty: an answer without an error member gives an
        // empty message, which equals a null QString.
        EXPECT_EQ(a.errorMessage(), c.message) << c.what;
    }
    // Written while the server is already running, so the list has to take effect without a
    // restart.
    HXSettings().writeEntryList(QStringLiteral("jsonrpc/allowedOrigins"), {QStringLiteral("http://cliente.local")});
    EXPECT_EQ(post(call(QStringLiteral("queqe")), {QStringLiteral("Origin: http://cliente.local")}).status, 200);
    // The setting is stored outside the fixture, so it is emptied here and does not let origins
    // through in later tests.
    HXSettings().writeEntryList(QStringLiteral("jsonrpc/allowedOrigins"), {});
}

TEST_F(JsonRpc, ListensOnTheLoopbackOnly) {
    // The handler is never asked for anything; only the binding is tested.
    jsonrpc::JsonRpcServer other("t", [](const QByteArray&) { return QByteArray(); });
    EXPECT_FALSE(other.listen(dgi_jsonrpc::kPort)) << "the port is held by the interface";
    // Port 0 lets the system pick a free one.
    EXPECT_TRUE(other.listen(0));
    EXPECT_EQ(other.address(), QHostAddress(QHostAddress::LocalHost));
}

// The parameters are form name, control name, signal name and the signal's argument. Form and
// control are found by their object names.
TEST_F(JsonRpc, ActionEmitsTheControlsSignal) {
    QWidget form;
    form.setObjectName(QStringLiteral("formclientes"));
    auto* button = new QPushButton(&form);
    button->setObjectName(QStringLiteral("pbAceptar"));
    QSignalSpy clicked(button, &QPushButton::clicked);
    ASSERT_TRUE(dgi->loadUI(fixture(QStringLiteral("small.ui")), &form));
    const QJsonArray params{QStringLiteral("formclientes"), QStringLiteral("pbAceptar"), QStringLiteral("clicked"), QJsonValue()};
    // The signal is emitted on this thread while post runs its event loop, so the spy has already
    // counted it when post returns.
    EXPECT_EQ(post(call(QStringLiteral("action"), params)).result(), QJsonValue(true));
    EXPECT_EQ(clicked.count(), 1);
    const QJsonArray missing{QStringLiteral("formotro"), QStringLiteral("pbAceptar"), QStringLiteral("clicked")};
    EXPECT_EQ(post(call(QStringLiteral("action"), missing)).result().toString(), "notFound");
    // A missing signal on an existing control answers false, unlike the missing form above, which
    // answers "notFound".
    const QJsonArray noSignal{QStringLiteral("formclientes"), QStringLiteral("pbAceptar"), QStringLiteral("volar")};
    EXPECT_EQ(post(call(QStringLiteral("action"), noSignal)).result(), QJsonValue(false));
    // showWidget posts the form's JSON under its module name.
    EXPECT_TRUE(dgi->showWidget(&form));
    EXPECT_EQ(dgi->requestParser().queue().value(QStringLiteral("formclientes_showWidget")).toString(), dgi->_WJS.value(QStringLiteral("formclientes")));
}

// The first parameter is the function; the values after it are joined with commas into one
// argument, so 1 and "b" arrive as "1,b". With no further values the function name itself is
// passed as the argument.
TEST_F(JsonRpc, CallFunctionJoinsTheValues) {
    QStringList seen;
    dgi->requestParser().setCaller([&](const QString& f, const QVariantList& args) {
        seen << f + QLatin1Char('|') + args.value(0).toString();
        // An invalid variant must reach the client as a JSON null, not as an absent result.
        return QVariant();
    });
    EXPECT_TRUE(post(call(QStringLiteral("callFunction"), {QStringLiteral("agenda.iface.hola"), 1, QStringLiteral("b")})).result().isNull());
    post(call(QStringLiteral("callFunction"), {QStringLiteral("agenda.iface.hola")}));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("agenda.iface.hola|1,b"), QStringLiteral("agenda.iface.hola|agenda.iface.hola")}));
}

// Compares the whole text, so key order and inner spacing count; only white space around the
// golden file is ignored. A deliberate change of the output needs a new small.json.
TEST(ParserJson, SmallFormGolden) {
    const std::optional<QString> json = parserJson().parse(fixture(QStringLiteral("small.ui")));
    ASSERT_TRUE(json);
    QFile golden(fixture(QStringLiteral("small.json")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(*json, QString::fromUtf8(golden.readAll()).trimmed());
}

// A refusal returns an empty optional and prints its reason. The extension is judged first:
// "x.xml" gets its own message, while paths ending in .ui get as far as the check of the file.
TEST(ParserJson, RefusesWithoutEndingTheProcess) {
    struct Case {
        QString path;
        const char* printed;
    } cases[] = {
        {QStringLiteral("x.xml"), "Error. El fichero debe tener extension .ui\n"},
        {QStringLiteral("/no/such/form.ui"), "Error. El fichero no existe o no tiene formato XML\n"},
        {fixture(QStringLiteral("../test_jsonrpc.cpp.ui")), "Error. El fichero no existe o no tiene formato XML\n"},
    };
    for (const Case& c : cases) {
        // GoogleTest allows one capture of stdout at a time, so each round must end its own with
        // GetCapturedStdout. The text is compared whole, so parse may print nothing else.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(parserJson().parse(c.path)) << c.path.toStdString();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.path.toStdString();
    }
}
