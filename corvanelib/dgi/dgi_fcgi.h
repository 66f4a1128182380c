// The server interface: no desktop and no forms. alternativeMain connects
// (-c), runs the project, loads the modules and runs sys.iface.init(), then
// answers FastCGI requests on a Unix socket (mode 0660) from the Qt event loop:
// each request's query string goes to one script function, whose text result is
// the HTML page.
#pragma once

#include "dgi/dgi_schema.h"

#include <QByteArray>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace corvane {

class IProject;

class dgi_fcgi : public dgi_schema {
    Q_OBJECT
public:
    dgi_fcgi();
    ~dgi_fcgi() override;
    QString moduleName() const override { return QStringLiteral("dgi_fcgi"); }

    // "function:socket" sets both, a text without ":" the function only.
    void setParameter(const QString& parameter) override;
    QVariant alternativeMain(const QVariantMap& options) override;

    // The page for one query string: the function's text result, or the
    // "not found!" page when the name does not resolve to a function.
    using Caller = std::function<QVariant(const QString& function, const QString& query)>;
    QByteArray processRequest(const QString& query, const Caller& call) const;
    QByteArray notFoundPage() const;
    // The socket path: a relative one lies in the project's temporary folder.
    QString socketPath(const IProject* project) const;
    // Opens the socket (mode 0660) and serves from the event loop until it ends;
    // false after a log line when the socket cannot be made.
    bool listen(const QString& path);

    QString _fcgiCall = QStringLiteral("dezarizeza.iface.fcgiProcessRequest");
    QString _fcgiSocket = QStringLiteral("corvane-fastcgi.socket");
    QString version_ = QStringLiteral("0.6");

private:
    void serveOne();
    int socket_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    Caller caller_;
};

}  // namespace corvane
