/*
 * Runs the program for a remote client: exec_ creates the main form, startServer obtains the token
 * and opens the HTTP server, and the Qt event loop then passes each accepted request body to
 * _par_.receive. loadUI converts a form description to JSON and records the text and the widget
 * under one name. showWidget finds that name again and queues the JSON, which the client fetches
 * as a change like any other.
 */
#include "dgi/dgi_jsonrpc.h"

#include "core/decorators.h"
#include "core/logging.h"
#include "dgi/jsonrpcserver.h"
#include "dgi/remotemainwindow.h"
#include "forms/hxformdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.dgi.dgi_jsonrpc")); }

}  // namespace

dgi_jsonrpc::dgi_jsonrpc() {
    _name = QStringLiteral("jsonrpc");
    _alias = QStringLiteral("JSON-RPC");
    setUseDesktop(true);
    setUseMLDefault(true);
    setLocalDesktop(false);
    showInitBanner();
    // The parser keeps the address of _W, so forms that loadUI adds later are found without
    // another call; _W is declared before _par_ and so outlives it.
    _par_.setForms(&_W);
}

dgi_jsonrpc::~dgi_jsonrpc() = default;

HXMainFormModule* dgi_jsonrpc::mainForm() {
    if (!_mainForm) _mainForm = std::make_unique<jsonrpc::RemoteMainForm>();
    _par_.setMainForm(_mainForm.get());
    return _mainForm.get();
}

bool dgi_jsonrpc::makeToken() {
    // A token given as the parameter is used as it stands and no file is written, so tokenFile()
    // stays empty.
    if (!_listenSocket.isEmpty()) {
        token_ = _listenSocket.toUtf8();
        return true;
    }
    // generate fills a range of quint32, so the size must be a multiple of 4: 32 bytes are 8 words
    // and give 64 hex digits.
    QByteArray random(32, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    token_ = random.toHex();
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    tokenFile_ = QDir(dir).filePath(QStringLiteral("corvane-jsonrpc.token"));
    // The permissions are set before the token is written, and QSaveFile replaces an existing file
    // only on commit, so a failed step leaves the earlier file in place.
    QSaveFile file(tokenFile_);
    bool ok = file.open(QIODevice::WriteOnly) &&
              file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
              file.write(token_ + '\n') == token_.size() + 1 && file.commit();
    if (!ok) {
        log().error(QStringLiteral("JSON-RPC: no se puede escribir el token en %s: %s"), tokenFile_, file.errorString());
        return false;
    }
    log().warning(QStringLiteral("JSON-RPC: token de acceso en %s (cabecera X-Corvane-Token)"), tokenFile_);
    return true;
}

bool dgi_jsonrpc::startServer(quint16 port) {
    // A running server is kept, whatever port is asked for.
    if (server_) return true;
    if (token_.isEmpty() && !makeToken()) return false;
    server_ = std::make_unique<jsonrpc::JsonRpcServer>(token_, [this](const QByteArray& body) {
        return _par_.receive(body);
    });
    QString error;
    if (!server_->listen(port, &error)) {
        log().error(QStringLiteral("JSON-RPC: no se puede escuchar en 127.0.0.1:%s: %s"), port, error);
        server_.reset();
        return false;
    }
    log().info(QStringLiteral("JSON-RPC: escuchando en 127.0.0.1:%s"), port);
    return true;
}

std::optional<int> dgi_jsonrpc::exec_() {
    mainForm();
    if (!startServer()) return 1;
    const int status = QCoreApplication::exec();
    server_.reset();
    return status;
}

QString dgi_jsonrpc::formModuleName(const QWidget* form) {
    // A master or record form, or the inner widget the module manager hands
    // over, goes by the form's name ("form" or "formRecord" and the action),
    // which tells forms apart; any other widget by its object name.
    for (const QWidget* w = form; w; w = w->parentWidget())
        if (const auto* f = qobject_cast<const HXFormDB*>(w)) return f->name();
    return form ? form->objectName() : QString();
}

bool dgi_jsonrpc::loadUI(const QString& path, QWidget* form) {
    return CORVANE_MARK(BetaImplementation, [&] {
        const std::optional<QString> json = parserDGI.parse(path);
        if (!json || !form) return false;
        const QString name = formModuleName(form);
        _WJS.insert(name, *json);
        _W.insert(name, form);
        return true;
    }, this, path);
}

bool dgi_jsonrpc::showWidget(QWidget* form) {
    // The form as loadUI recorded it, whatever its name became since.
    QString name = formModuleName(form);
    for (auto it = _W.cbegin(); it != _W.cend(); ++it)
        if (form && it.value() == form) name = it.key();
    if (!_WJS.contains(name)) return false;
    // A form recorded as "formclientes" is queued as "formclientes_showWidget"; showing it again
    // before the queue is drained replaces that entry.
    _par_.addQueque(name + QStringLiteral("_showWidget"), _WJS.value(name));
    return true;
}

}  // namespace corvane
