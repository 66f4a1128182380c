// The SMTP dialogue behind the mail sender: connect, optional TLS, optional login,
// the envelope and the message. The contract: send() runs synchronously and
// answers which step failed, if any; nothing it sees (the password, the AUTH
// exchange, the server's lines, the library's own messages) is logged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace corvane::net {

enum class SmtpConnection { Tcp = 0, Ssl = 1, Tls = 2 };

struct SmtpEnvelope {
    QString host;
    int port = 25;
    SmtpConnection connection = SmtpConnection::Tcp;
    QString user, password;  // login only when both are set
    QString from;            // addresses only, no display names
    QStringList recipients;
    QString caFile;          // certificates to trust; empty: the system's
    bool verifyPeer = true;
};

enum class SmtpFailure {
    None,
    HostNotFound,
    NoConnection,
    BadGreeting,
    AuthNotSupported,
    AuthRefused,
    SenderRefused,
    AllRecipientsRefused,
    Disconnected,
    Other,
};

struct SmtpProgress {
    std::function<void()> loginStarting;  // the AUTH command goes out
    std::function<void()> loggedIn;       // the server accepted it
};

class SmtpTransport {
public:
    virtual ~SmtpTransport() = default;
    virtual SmtpFailure send(const SmtpEnvelope& envelope, const QByteArray& message, const SmtpProgress& progress) = 0;
};

// The transport on libcurl.
std::unique_ptr<SmtpTransport> makeCurlTransport();

}  // namespace corvane::net
