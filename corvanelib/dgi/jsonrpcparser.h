// The request parser of the remote interface: it owns the remote queue and
// dispatches JSON-RPC 2.0 requests to the methods mainWindow, mainForm,
// callFunction, queqe and action. While changes wait in the queue every method
// but queqe answers "queqePending", so the client drains the queue first.
#pragma once

#include "dgi/dgi_schema.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <functional>

class QWidget;

namespace corvane::jsonrpc {

class RemoteMainForm;

// A line on standard output, where the remote interface prints its messages.
void printLine(const QString& text);

class parser : public DgiRemoteQueue {
public:
    void addQueque(const QString& name, const QVariant& value) override;
    const QVariantMap& queue() const { return queue_; }

    void setMainForm(RemoteMainForm* form) { mainForm_ = form; }
    // Forms recorded by loadUI, by form module name.
    void setForms(const QMap<QString, QPointer<QWidget>>* forms) { forms_ = forms; }
    // A script call (the project's call routine); the default uses kzApp's project.
    using Caller = std::function<QVariant(const QString& function, const QVariantList& args)>;
    void setCaller(Caller caller) { caller_ = std::move(caller); }

    // The JSON-RPC answer to one request body; a body that is not a request (or
    // a dispatcher error) answers an error whose message is "Not Found".
    QByteArray receive(const QByteArray& body);
    static QByteArray errorAnswer(int code, const QString& message, const QJsonValue& id = QJsonValue());

    QVariant mainWindow(const QVariantList& params);
    QVariant mainForm(const QVariantList& params);
    QVariant callFunction(const QVariantList& params);
    QVariant queqe(const QVariantList& params);
    QVariant action(const QVariantList& params);

private:
    bool pending() const { return !queue_.isEmpty(); }
    QVariantMap queue_;
    RemoteMainForm* mainForm_ = nullptr;  // owned by the interface
    const QMap<QString, QPointer<QWidget>>* forms_ = nullptr;
    Caller caller_;
};

}  // namespace corvane::jsonrpc
