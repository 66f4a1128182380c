// The remote interface: widgets and forms live in memory and nothing is shown;
// a client on this machine drives the program over JSON-RPC 2.0 on HTTP
// (127.0.0.1, port 4000), reads the forms as JSON and drains every widget
// change from the remote queue, which exists from construction on. Every
// request carries the token: the --dgi_parameter text, or one made at random
// at start and written to a file only the user can read (its path is logged).
#pragma once

#include "dgi/dgi_schema.h"
#include "dgi/jsonrpcparser.h"
#include "dgi/parserjson.h"

#include <QMap>
#include <QPointer>
#include <memory>

namespace corvane {

namespace jsonrpc {
class JsonRpcServer;
class RemoteMainForm;
}  // namespace jsonrpc

class dgi_jsonrpc : public dgi_schema {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 4000;

    dgi_jsonrpc();
    ~dgi_jsonrpc() override;
    QString moduleName() const override { return QStringLiteral("dgi_jsonrpc"); }
    // Widgets and forms live in memory: the local widget set's names answer too.
    QStringList nameModules() const override { return {moduleName(), QStringLiteral("dgi_qt")}; }

    void extraProjectInit() override {}
    void setParameter(const QString& parameter) override { _listenSocket = parameter; }
    HXMainFormModule* mainForm() override;
    // Serves until the event loop ends; 1 when the port cannot be taken.
    std::optional<int> exec_() override;
    bool loadUI(const QString& path, QWidget* form) override;
    bool showWidget(QWidget* form) override;
    DgiRemoteQueue* _par() override { return &_par_; }

    // Starts the HTTP server (exec_ runs it in the event loop); false after a
    // log line when the port is taken or no token can be made.
    bool startServer(quint16 port = kPort);
    QByteArray token() const { return token_; }
    QString tokenFile() const { return tokenFile_; }
    jsonrpc::parser& requestParser() { return _par_; }
    // The name a form is recorded and sent under.
    static QString formModuleName(const QWidget* form);

    QString _listenSocket;
    QMap<QString, QPointer<QWidget>> _W;
    QMap<QString, QString> _WJS;
    parserJson parserDGI;

private:
    bool makeToken();
    jsonrpc::parser _par_;
    std::unique_ptr<jsonrpc::RemoteMainForm> _mainForm;
    std::unique_ptr<jsonrpc::JsonRpcServer> server_;
    QByteArray token_;
    QString tokenFile_;
};

}  // namespace corvane
