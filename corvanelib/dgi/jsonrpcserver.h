// The HTTP side of the remote interface: POST requests on the loopback address
// whose body is handed to the request parser. A request is served only when it
// carries the interface's token in the header "X-Corvane-Token", names a
// loopback Host, comes from no Origin or an Origin of the setting
// "jsonrpc/allowedOrigins", and has a JSON body; otherwise it gets HTTP 403 with
// a JSON-RPC error, so a web page open in the user's browser cannot call the
// methods.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QHostAddress>
#include <QStringList>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace corvane::jsonrpc {

class JsonRpcServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QByteArray(const QByteArray& body)>;
    JsonRpcServer(QByteArray token, Handler handler, QObject* parent = nullptr);
    ~JsonRpcServer() override;

    // Listens on 127.0.0.1; false with *error when the port is taken.
    bool listen(quint16 port, QString* error = nullptr);
    quint16 port() const;
    QHostAddress address() const;
    QStringList allowedOrigins() const;

    struct Request {
        QByteArray method, host, origin, token, body;
    };
    // The refusal of a request, or an empty text when it may be served.
    QString refusal(const Request& request) const;

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& body);

    QByteArray token_;
    Handler handler_;
    QTcpServer* server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace corvane::jsonrpc
