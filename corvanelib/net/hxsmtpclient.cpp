/*
 * Composes a MIME message from the stored mail fields and hands it, with an envelope, to a
 * replaceable transport. startSend drives the run: composeMessage checks the addresses and reads
 * the files, then the envelope is built from the same address texts and the settings, and the
 * outcome of the transport becomes the final status. changeStatus carries progress and errors to
 * the listeners. The fields and attachments must therefore be set before startSend is called.
 */
#include "net/hxsmtpclient.h"

#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "net/mimemessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QUuid>

namespace corvane {

namespace {

const Logger& smtpLog() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxsmtpclient")); }

QString smtpText(const char* text) { return QCoreApplication::translate("HXSmtpClient", text); }

// The settings naming the certificates to trust for mail servers.
const char* const kCaFileKey = "email/caFile";
const char* const kVerifyKey = "email/verifyCertificates";

}  // namespace

HXSmtpClient::HXSmtpClient(QObject* parent) : QObject(parent), transport_(net::makeCurlTransport()) {}

HXSmtpClient::~HXSmtpClient() = default;

// Takes ownership and destroys the previous transport. It must not be null, since startSend calls
// it without a check.
void HXSmtpClient::setTransport(std::unique_ptr<net::SmtpTransport> transport) { transport_ = std::move(transport); }

void HXSmtpClient::changeStatus(const QString& text, int code) {
    // The state is stored before the signals go out, so a slot that reads it back sees the new
    // values.
    status_msg_ = text;
    state_code_ = code;
    emit statusChanged(text, code);
    emit status(text);
}

void HXSmtpClient::addAttachment(const QString& path, const QString& cid) {
    const QFileInfo info(path);
    if (info.exists() && info.isReadable()) {
        // A path that is already attached is ignored without an error, and the content id given
        // with it the first time stays.
        if (!path.isEmpty() && !attachments_.contains(path)) {
            attachments_.append(path);
            if (!cid.isEmpty()) map_attach_cid_.insert(path, cid);
        }
        return;
    }
    const QString text = smtpText(QStringLiteral("El fichero %1 no existe o no se puede leer\n\n").arg(path).toUtf8().constData());
    smtpLog().warning(text);
    changeStatus(text, AttachError);
}

void HXSmtpClient::addTextPart(const QString& text, const QString& mimeType) {
    if (!text.isEmpty()) text_parts_.append({text, mimeType});
}

// Finds the logo in three steps: the configured file, by default logo_mail.png in the temporary
// directory; failing that, the built-in icon saved there as logo.png; and a null text if the icon
// cannot be loaded or written.
QString HXSmtpClient::logoFile() const {
    QString temp = kzApp()->tmp_dir();
    if (temp.isEmpty()) temp = QDir::tempPath();
    HXSettings settings;
    const QString logo =
        settings.readEntry(QStringLiteral("email/mailLogo"), QDir(temp).filePath(QStringLiteral("logo_mail.png")))
            .toString();
    if (QFileInfo::exists(logo)) return logo;
    const QString fallback = QDir(temp).filePath(QStringLiteral("logo.png"));
    const QImage icon(QStringLiteral(":/share/icons/corvane-logo.png"));
    if (icon.isNull() || !icon.save(fallback, "PNG")) return QString();
    return fallback;
}

// Builds the complete message, or returns empty bytes with the reason in error, which must not be
// null. The optional readFailure is set only for an unreadable attachment, so that the caller can
// tell this case from bad input.
QByteArray HXSmtpClient::composeMessage(QString* error, bool* readFailure) const {
    if (readFailure) *readFailure = false;
    bool ok = true, all = true;
    const auto from = net::parseAddressList(from_value_, &ok);
    // There must be exactly one sender; startSend relies on this when it takes the first address
    // for the envelope.
    all = all && ok && from.size() == 1;
    const auto to = net::parseAddressList(to_, &ok);
    all = all && ok;
    const auto cc = net::parseAddressList(cc_, &ok);
    all = all && ok;
    // Hidden recipients are only checked here. They get no header, as the others would see them;
    // startSend adds them to the envelope.
    net::parseAddressList(bcc_, &ok);
    all = all && ok;
    if (!all) {
        *error = QStringLiteral("an address is not valid");
        return {};
    }
    if (mime_type_.isEmpty()) {
        *error = QStringLiteral("the body has no mime type");
        return {};
    }

    net::MimeMessage msg;
    msg.addHeader("From", net::formatAddressList(from));
    msg.addHeader("To", net::formatAddressList(to));
    if (!cc.isEmpty()) msg.addHeader("Cc", net::formatAddressList(cc));
    if (!organization_.isEmpty()) msg.addHeader("Organization", net::encodeHeaderText(organization_));
    if (priority_ > 0) msg.addHeader("Priority", QByteArray::number(priority_));
    msg.addHeader("Subject", net::encodeHeaderText(subject_));
    // The C locale keeps the day and month names in English, whatever language the user has set.
    msg.addHeader("Date", QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t")).toLatin1());
    msg.setPreamble("You will not see this in a MIME-aware mail reader.\n");

    const QString subtype = mime_type_.section(QLatin1Char('/'), 1);
    QString safeSubtype;
    // Dropping other characters keeps line breaks and semicolons out of the header. "text/html"
    // gives "html"; a type without a slash leaves nothing and falls back to "plain". The main type
    // is text in either case.
    for (QChar c : subtype)
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) safeSubtype += c;
    msg.addPart({{{"Content-Type", "text/" + (safeSubtype.isEmpty() ? QByteArray("plain") : safeSubtype.toLatin1()) +
                                       "; charset=\"utf-8\""}},
                 body_.toUtf8()});

    HXSettings settings;
    if (settings.readBoolEntry(QStringLiteral("email/sendMailLogo"), true).toBool()) {
        const QString logo = logoFile();
        QFile f(logo);
        // The logo is optional: if it cannot be opened, the mail goes out without it. The content
        // id lets an HTML body show it as cid:image.
        if (!logo.isEmpty() && f.open(QIODevice::ReadOnly))
            msg.addPart({{{"Content-Type", "image/png"}, {"Content-ID", "<image>"}, {"Content-Disposition", "inline"}},
                         f.readAll()});
    }

    for (const QString& path : attachments_) {
        QFile f(path);
        // The file was readable when it was added but may have gone since. Unlike a missing logo,
        // this stops the whole message, so no mail leaves without an attachment the user chose.
        if (!f.open(QIODevice::ReadOnly)) {
            smtpLog().warning(QStringLiteral("Error al adjuntar el fichero %1.").arg(path));
            if (readFailure) *readFailure = true;
            *error = QStringLiteral("cannot read %1").arg(path);
            return {};
        }
        const QString name = QFileInfo(path).fileName();
        msg.addPart({{{"Content-Type", "application/octet-stream"},
                      {"Content-Disposition", net::attachmentDisposition(name)}},
                     f.readAll()});
    }
    // A fresh UUID for each message makes it very unlikely that the boundary line also occurs
    // inside a part.
    const QByteArray boundary = "=_corvane_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    return msg.toBytes(boundary);
}

bool HXSmtpClient::startSend() {
    emit sendStarted();
    // Two attachments, for example, announce five steps.
    emit sendTotalSteps(int(attachments_.size()) + 3);
    changeStatus(smtpText("Componiendo mensaje"), Composing);

    QString error;
    bool readFailure = false;
    const QByteArray message = composeMessage(&error, &readFailure);
    if (message.isEmpty()) {
        // An unreadable attachment has already been logged by composeMessage, so only the other
        // failures are reported as ClientError with their text.
        if (!readFailure) changeStatus(QStringLiteral("Error sending mail %1.").arg(error), ClientError);
        return false;
    }
    emit sendStepNumber(1);
    emit sendStepNumber(2);

    net::SmtpEnvelope env;
    env.host = mail_server_;
    env.port = port_;
    env.connection = connection_type_ == SslConnection   ? net::SmtpConnection::Ssl
                     : connection_type_ == TlsConnection ? net::SmtpConnection::Tls
                                                         : net::SmtpConnection::Tcp;
    // Credentials count only as a pair: a user without a password leaves both empty in the
    // envelope, and login below is then false.
    if (!user_.isEmpty() && !password_.isEmpty()) {
        env.user = user_;
        env.password = password_;
    }
    env.from = net::parseAddressList(from_value_).value(0).address;
    // To, Cc and Bcc all become envelope recipients, which is how the hidden ones get the mail.
    for (const QString* list : {&to_, &cc_, &bcc_})
        for (const net::MailAddress& a : net::parseAddressList(*list)) env.recipients << a.address;
    HXSettings settings;
    env.caFile = settings.readEntry(QString::fromLatin1(kCaFileKey)).toString();
    // Certificates are verified unless the setting turns it off.
    env.verifyPeer = settings.readBoolEntry(QString::fromLatin1(kVerifyKey), true).toBool();

    const bool login = !env.user.isEmpty();
    net::SmtpProgress progress;
    // Without credentials, or with NoAuth, the callbacks stay unset and no login status is
    // reported.
    if (login && auth_method_ != NoAuth) {
        progress.loginStarting = [this] {
            changeStatus(QStringLiteral("login."), auth_method_ == AuthLogin ? SendAuthLogin : SendAuthPlain);
        };
        progress.loggedIn = [this] {
            changeStatus(QStringLiteral("login."), auth_method_ == AuthLogin ? WaitingForAuthLogin : WaitingForAuthPlain);
        };
    }
    using F = net::SmtpFailure;
    // Each outcome sets one final status. A failed or lost connection gives ServerError, an
    // unknown host SmtpError, and the remaining failures ClientError; only None returns true.
    switch (transport_->send(env, message, progress)) {
    case F::None:
        changeStatus(smtpText("Correo enviado"), SendOk);
        return true;
    case F::BadGreeting: changeStatus(smtpText("El servidor no ha respondido correctamente al saludo."), ClientError); break;
    case F::AuthNotSupported:
        changeStatus(smtpText("El tipo de autenticación no está soportada por el servidor."), ClientError);
        break;
    case F::NoConnection: changeStatus(smtpText("No se puede conectar al servidor SMTP."), ServerError); break;
    case F::AuthRefused: changeStatus(smtpText("Error de autenticación SMTP."), ClientError); break;
    case F::SenderRefused: changeStatus(smtpText("Dirección de remitente rechazada."), ClientError); break;
    case F::AllRecipientsRefused:
        changeStatus(smtpText("Todas las direcciones de destinatarios se rechazaron."), ClientError);
        break;
    case F::Disconnected: changeStatus(smtpText("El servidor se desconecta inesperadamente."), ServerError); break;
    case F::HostNotFound:
        changeStatus(smtpText("Servidor SMTP no encontrado.Verifique el nombre de host de su servidor SMTP."), SmtpError);
        break;
    case F::Other: changeStatus(smtpText("Error desconocido"), ClientError); break;
    }
    return false;
}

}  // namespace corvane
