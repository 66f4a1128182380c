/*
 * Serves script pages over FastCGI. alternativeMain loads the project and its modules, keeps the
 * script call in caller_, opens the socket and then stays in the Qt event loop. When a connection
 * is waiting, serveOne accepts it and processRequest passes the query string to the function named
 * in _fcgiCall, whose text becomes the page. setParameter has to run before alternativeMain for
 * its function and socket to be used. Requests are handled one after another in the event loop's
 * thread, so a slow script holds up the next one.
 */
#include "dgi/dgi_fcgi.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/commandline.h"
#include "core/logging.h"
#include "core/package.h"
#include "core/utils.h"
#include "sql/xjconnection.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <fcgiapp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.dgi.dgi_fcgi")); }

// Makes the Qt application object when none exists. Script form objects are
// widgets, so it is a widget application; a server shows nothing, so without a
// platform named it draws off screen.
struct CoreApp {
    std::unique_ptr<QApplication> own;
    CoreApp() {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "corvane";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    }
};

// A script's page is text; the call routine answers a boolean or nothing when
// the action or function is missing or the function failed.
bool isPage(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    const int type = v.userType();
    // A bool also converts to text, so without the type test a script answering true would send
    // the page "true". A number does count as a page and goes out as its digits.
    return type != QMetaType::Bool && v.canConvert<QString>();
}

}  // namespace

dgi_fcgi::dgi_fcgi() {
    _name = QStringLiteral("fcgi");
    _alias = QStringLiteral("FastCGI");
    setUseDesktop(false);
    setUseMLDefault(false);
    showInitBanner();
}

dgi_fcgi::~dgi_fcgi() {
    // The notifier goes first, since it must not watch a descriptor that is already closed.
    notifier_.reset();
    if (socket_ >= 0) ::close(socket_);
}

void dgi_fcgi::setParameter(const QString& parameter) {
    // Only the first colon splits: sys.page:/tmp/a:b gives the function sys.page and the socket
    // /tmp/a:b. Without a colon the socket path stays as it was.
    const int colon = parameter.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        _fcgiCall = parameter;
        return;
    }
    _fcgiCall = parameter.left(colon);
    _fcgiSocket = parameter.mid(colon + 1);
}

QString dgi_fcgi::socketPath(const IProject* project) const {
    if (QDir::isAbsolutePath(_fcgiSocket) || !project) return _fcgiSocket;
    return QDir(project->tempDir()).filePath(_fcgiSocket);
}

QByteArray dgi_fcgi::notFoundPage() const {
    // The function name is escaped because it lands in HTML. Both arguments are filled in one
    // pass, so a %1 inside the name is not replaced.
    return QStringLiteral("<html><head><title>Corvane %1 - FastCGI - </title></head><body><h1>Function %2 not "
                          "found!</h1></body></html>")
        .arg(version_, _fcgiCall.toHtmlEscaped())
        .toUtf8();
}

QByteArray dgi_fcgi::processRequest(const QString& query, const Caller& call) const {
    log().info(QStringLiteral("FCGI:INFO: Processing '%s' ..."), query);
    // An unset caller, a missing function and a failed call all end in the same not-found page.
    const QVariant result = call ? call(_fcgiCall, query) : QVariant();
    if (isPage(result)) return result.toString().toUtf8();
    log().error(QStringLiteral("FCGI:ERROR: %s (%s)"), _fcgiCall, query);
    return notFoundPage();
}

bool dgi_fcgi::listen(const QString& path) {
    if (FCGX_Init() != 0) {
        log().error(QStringLiteral("FCGI:ERROR: la biblioteca FastCGI no se puede iniciar"));
        return false;
    }
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(local.constData(), &st) == 0) {
        // Only a socket left by an earlier run is replaced; any other file stays.
        if (!S_ISSOCK(st.st_mode)) {
            log().error(QStringLiteral("FCGI:ERROR: %s existe y no es un socket"), path);
            return false;
        }
        ::unlink(local.constData());
    }
    // The mask applies to the whole process, so it is put back right after the socket is made.
    // 0777 without the bits of 0117 is 0660, which holds from the moment the socket exists.
    const mode_t old = ::umask(0117);  // the socket is made 0660
    socket_ = FCGX_OpenSocket(local.constData(), 16);
    ::umask(old);
    if (socket_ < 0) {
        log().error(QStringLiteral("FCGI:ERROR: no se puede abrir el socket %s"), path);
        return false;
    }
    ::chmod(local.constData(), 0660);
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { serveOne(); });
    return true;
}

void dgi_fcgi::serveOne() {
    FCGX_Request request;
    if (FCGX_InitRequest(&request, socket_, 0) != 0) return;
    if (FCGX_Accept_r(&request) == 0) {
        const char* query = FCGX_GetParam("QUERY_STRING", request.envp);
        const QByteArray page = processRequest(QString::fromUtf8(query ? query : ""), caller_);
        // The blank line ends the headers. The not-found page goes out under the same 200 status.
        const QByteArray head = "Status: 200 OK\r\nContent-Type: text/html\r\n\r\n";
        FCGX_PutStr(head.constData(), head.size(), request.out);
        FCGX_PutStr(page.constData(), page.size(), request.out);
        FCGX_Finish_r(&request);
    }
    FCGX_Free(&request, 0);
}

QVariant dgi_fcgi::alternativeMain(const QVariantMap& options) {
    CoreApp app;
    // The package state create_app sets on the other interfaces.
    package().base_dir = filedir(QStringLiteral("."));
    package().dgi = this;
    struct Forget {
        dgi_fcgi* self;
        // Runs on every return below, and leaves the entry alone if another interface has taken
        // its place.
        ~Forget() {
            if (package().dgi == self) package().dgi = nullptr;
        }
    } forget{this};
    std::unique_ptr<IProject> project = createProject(this);
    if (!project) {
        log().error(QStringLiteral("FCGI:ERROR: no hay proyecto en esta compilación"));
        return 1;
    }
    HXApplication* kz = kzApp();
    kz->setDgi(this);
    kz->setProject(project.get());
    // Declared after project, so it is destroyed first and the application drops its pointers
    // while the project still exists.
    struct Detach {
        HXApplication* kz;
        ~Detach() {
            kz->setProject(nullptr);
            kz->setDgi(nullptr);
        }
    } detach{kz};
    project->createSqlDriversManager();
    project->setDebugLevel(options.value(QStringLiteral("debug_level")).toInt());
    const QString connection = options.value(QStringLiteral("connection")).toString();
    if (!connection.isEmpty()) {
        const ConnectionParameters c = translate_connstring(connection);
        project->load_db(c.dbname, c.host, c.port, c.user, c.password, c.driver_alias);
    }
    project->run();
    // Having no open connection ends the run with 0, while a missing project or a socket that
    // cannot be opened gives 1.
    if (!project->conn() || !project->conn()->isOpen()) {
        log().warning(QStringLiteral("No connection was provided. Aborting Corvane load."));
        return 0;
    }
    project->loadIdAreas();
    project->loadAllIdModules();
    for (const QString& id : project->moduleIds()) project->loadModule(id);
    project->call(QStringLiteral("sys.iface.init()"), {}, nullptr, true);
    version_ = project->version();

    const QString path = socketPath(project.get());
    log().info(QString(45, QLatin1Char('=')));
    log().info(QStringLiteral("FCGI:INFO: Listening socket %s"), path);
    log().info(QStringLiteral("FCGI:INFO: Sending queries to %s"), _fcgiCall);
    IProject* p = project.get();
    // The lambda holds a bare pointer to the project, so caller_ is emptied after the event loop
    // ends, before project goes away.
    caller_ = [p](const QString& function, const QString& query) {
        return p->call(function, {query}, nullptr, true);
    };
    if (!listen(path)) return 1;
    const int status = QCoreApplication::exec();
    notifier_.reset();
    caller_ = nullptr;
    return status;
}

}  // namespace corvane
