// The mail sender scripts use (also named KZSmtpClient): one mail composed from
// the setters and sent through an SMTP server, with progress and a final state
// through signals and the last status. The send runs synchronously on the
// calling thread; the password never reaches a log line.
#pragma once

#include "net/smtptransport.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <memory>

namespace corvane {

class HXSmtpClient : public QObject {
    Q_OBJECT
public:
    enum State {
        Init = 0, Mail = 1, Rcpt = 2, Data = 3, Body = 4, Quit = 5, Close = 6, SmtpError = 7, Connecting = 8,
        Connected = 9, MxDnsError = 10, SendOk = 11, SockedError = 12, Composing = 13, Attach = 14,
        AttachError = 15, ServerError = 16, ClientError = 17, StartTTLS = 18, WaitingForSTARTTLS = 19,
        SendAuthPlain = 20, SendAuthLogin = 21, WaitingForAuthPlain = 22, WaitingForAuthLogin = 23,
        WaitingForUser = 24, WaitingForPass = 25
    };
    Q_ENUM(State)
    enum AuthMethod { NoAuth = 0, AuthPlain = 1, AuthLogin = 2 };
    Q_ENUM(AuthMethod)
    enum ConnectionType { TcpConnection = 0, SslConnection = 1, TlsConnection = 2 };
    Q_ENUM(ConnectionType)

    explicit HXSmtpClient(QObject* parent = nullptr);
    ~HXSmtpClient() override;

    void setFrom(const QString& v) { from_value_ = v; }
    QString from_() const { return from_value_; }
    void setReplyTo(const QString& v) { reply_to_ = v; }
    QString replyTo() const { return reply_to_; }
    void setTo(const QString& v) { to_ = v; }
    QString to() const { return to_; }
    void setCC(const QString& v) { cc_ = v; }
    QString CC() const { return cc_; }
    void setBCC(const QString& v) { bcc_ = v; }
    QString BCC() const { return bcc_; }
    void setOrganization(const QString& v) { organization_ = v; }
    QString organization() const { return organization_; }
    void setPriority(int v) { priority_ = v; }
    int priority() const { return priority_; }
    void setSubject(const QString& v) { subject_ = v; }
    QString subject() const { return subject_; }
    void setBody(const QString& v) { body_ = v; }
    QString body() const { return body_; }
    void setMailServer(const QString& v) { mail_server_ = v; }
    QString mailServer() const { return mail_server_; }
    void setMimeType(const QString& v) { mime_type_ = v; }
    QString mimeType() const { return mime_type_; }  // null until set
    void setPort(int v) { port_ = v; }
    int port() const { return port_; }
    void setUser(const QString& v) { user_ = v; }
    QString user() const { return user_; }
    void setPassword(const QString& v) { password_ = v; }
    QString password() const { return password_; }
    void setConnectionType(int v) { connection_type_ = v; }
    int connectionType() const { return connection_type_; }
    void setAuthMethod(int v) { auth_method_ = v; }
    int authMethod() const { return auth_method_; }

    void addAttachment(const QString& path, const QString& cid = QString());
    void addTextPart(const QString& text, const QString& mimeType = QStringLiteral("text/plain"));
    const QStringList& attachments() const { return attachments_; }

    // True when the server accepted the mail.
    bool startSend();
    QString lastStatusMsg() const { return status_msg_; }
    int lastStateCode() const { return state_code_; }
    void changeStatus(const QString& text, int code);

    // The message as it would be sent now (the composer's output); empty with the
    // reason in *error when it cannot be composed.
    QByteArray composeMessage(QString* error, bool* readFailure = nullptr) const;
    // Where the dialogue goes (tests put a scripted one in).
    void setTransport(std::unique_ptr<net::SmtpTransport> transport);

signals:
    void status(const QString& text);
    void sendStarted();
    void sendEnded();
    void sendTotalSteps(int steps);
    void sendStepNumber(int step);
    void statusChanged(const QString& text, int code);

private:
    QString logoFile() const;

    QString from_value_, reply_to_, to_, cc_, bcc_, organization_;
    int priority_ = 0;
    QString subject_, body_, mime_type_, mail_server_;
    int port_ = 25;
    QString user_, password_;
    int connection_type_ = TcpConnection;
    int auth_method_ = NoAuth;
    QStringList attachments_;
    QHash<QString, QString> map_attach_cid_;
    QList<QPair<QString, QString>> text_parts_;
    QString status_msg_;
    int state_code_ = Init;
    std::unique_ptr<net::SmtpTransport> transport_;
};

}  // namespace corvane
