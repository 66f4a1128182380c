/*
 * A small HTTP server that answers one request per connection and then closes it. onConnection
 * gives each socket a buffer in pending_, and onReadyRead adds every arriving piece and parses
 * again from the start until header and body are complete. Size, method, token, Host, Origin and
 * JSON syntax are then checked in that order before the body reaches the handler. answer sends the
 * reply and drops the buffer, which marks the socket as finished.
 */
#include "dgi/jsonrpcserver.h"

#include "core/hxsettings.h"
#include "dgi/jsonrpcparser.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::jsonrpc {

namespace {

constexpr int kMaxHeader = 64 * 1024;
constexpr int kMaxBody = 16 * 1024 * 1024;

// The loop runs through to the end instead of stopping at the first difference, so the time taken
// does not show how many leading bytes match.
bool sameSecret(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Strips the port before comparing: "localhost:4000" gives "localhost" and "[::1]:4000" gives
// "::1". A bare "::1" has two colons and is compared whole.
bool loopbackHost(const QByteArray& host) {
    QByteArray name = host.trimmed().toLower();
    if (name.startsWith('[')) {
        const int end = name.indexOf(']');
        if (end < 0) return false;
        name = name.mid(1, end - 1);
    } else if (name.count(':') == 1) {
        name = name.left(name.indexOf(':'));
    }
    return name == "127.0.0.1" || name == "localhost" || name == "::1";
}

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    default: return "Error";
    }
}

}  // namespace

JsonRpcServer::JsonRpcServer(QByteArray token, Handler handler, QObject* parent)
    : QObject(parent), token_(std::move(token)), handler_(std::move(handler)), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &JsonRpcServer::onConnection);
}

JsonRpcServer::~JsonRpcServer() = default;

bool JsonRpcServer::listen(quint16 port, QString* error) {
    // With port 0 the system picks a free one, which port() then reports.
    if (server_->listen(QHostAddress::LocalHost, port)) return true;
    if (error) *error = server_->errorString();
    return false;
}

quint16 JsonRpcServer::port() const { return server_->serverPort(); }

QHostAddress JsonRpcServer::address() const { return server_->serverAddress(); }

QStringList JsonRpcServer::allowedOrigins() const {
    return HXSettings().readListEntry(QStringLiteral("jsonrpc/allowedOrigins"));
}

QString JsonRpcServer::refusal(const Request& r) const {
    // An empty server token refuses every request instead of switching the check off.
    if (token_.isEmpty() || !sameSecret(r.token, token_)) return QStringLiteral("missing or wrong token");
    if (!loopbackHost(r.host)) return QStringLiteral("Host is not the loopback address");
    // A request without Origin passes, as programs other than browsers usually send none; one that
    // is present must equal a listed entry exactly.
    if (!r.origin.isEmpty() && !allowedOrigins().contains(QString::fromUtf8(r.origin)))
        return QStringLiteral("Origin not allowed");
    return QString();
}

void JsonRpcServer::onConnection() {
    // One signal can stand for several waiting connections, so they are taken until none is left.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        pending_.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            // The socket is still emitting this signal, so it is deleted only once control is back
            // in the event loop.
            socket->deleteLater();
        });
    }
}

void JsonRpcServer::onReadyRead(QTcpSocket* socket) {
    // Data that arrives after the answer is ignored; without this test, the lookup below would
    // create a new buffer for a finished socket.
    if (!pending_.contains(socket)) return;
    QByteArray& data = pending_[socket];
    data += socket->readAll();
    const int headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (data.size() > kMaxHeader) answer(socket, 413, parser::errorAnswer(-32600, QStringLiteral("Not Found")));
        return;
    }
    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    request.method = lines.value(0).split(' ').value(0).trimmed();
    // A missing or unreadable Content-Length counts as 0, which leaves an empty body that fails
    // the JSON test below.
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "content-length") length = value.toLongLong();
        else if (key == "host") request.host = value;
        else if (key == "origin") request.origin = value;
        else if (key == "x-corvane-token") request.token = value;
    }
    // This range also makes the later cast to int lossless, as the limit is 16777216.
    if (length < 0 || length > kMaxBody) {
        answer(socket, 413, parser::errorAnswer(-32600, QStringLiteral("Not Found")));
        return;
    }
    // With the header ending at 120 and a length of 50, 174 bytes are needed, 4 of them for the
    // blank line's separator.
    if (data.size() < headerEnd + 4 + length) return;  // the body is still coming
    request.body = data.mid(headerEnd + 4, static_cast<int>(length));
    pending_[socket].clear();
    if (request.method != "POST") {
        answer(socket, 405, parser::errorAnswer(-32600, QStringLiteral("Not Found")));
        return;
    }
    const QString refused = refusal(request);
    if (!refused.isEmpty()) {
        answer(socket, 403, parser::errorAnswer(-32600, QStringLiteral("Forbidden: ") + refused));
        return;
    }
    // Only the syntax is tested here. Valid JSON that is not a proper request goes on to the
    // handler, whose error answer is sent with status 200.
    QJsonParseError parseError;
    QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        answer(socket, 403, parser::errorAnswer(-32700, QStringLiteral("Not Found")));
        return;
    }
    answer(socket, 200, handler_(request.body));
}

void JsonRpcServer::answer(QTcpSocket* socket, int status, const QByteArray& body) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    // disconnectFromHost first lets the written bytes go out. It may emit disconnected at once, in
    // which case the removal below finds nothing and does no harm.
    socket->disconnectFromHost();
    pending_.remove(socket);
}

}  // namespace corvane::jsonrpc
