// The mail sender against a scripted SMTP server on 127.0.0.1.
#include "net/hxsmtpclient.h"

#include "core/hxsettings.h"
#include "tests/dgi/logcapture.h"
#include "tests/net/smtpfixture.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using corvane::HXSettings;
using corvane::HXSmtpClient;
using corvane::test::ScriptedSmtp;
using corvane::test::TestCertificate;

namespace {

// Sends mail with HXSmtpClient to a scripted server and checks three things: the status the client
// ends with, the commands the server received and the message it recorded. SetUp() puts the shared
// settings in a known state, fill() gives a client a minimal valid message, and each test then
// changes what it is about. Tests that look at the session call finish() on the server after the
// send, because the record is loaded there.
class SmtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are shared through HXSettings and some tests change them without putting them
        // back, so each test starts by writing the values it relies on.
        HXSettings s;
        s.writeEntry(QStringLiteral("email/sendMailLogo"), false);
        s.writeEntry(QStringLiteral("email/caFile"), QString());
        s.writeEntry(QStringLiteral("email/verifyCertificates"), true);
    }
    // Leaves login, connection type, copies and attachments alone. Call it before the setters of a
    // test, since it overwrites server, port, addresses, subject, body and type.
    void fill(HXSmtpClient& c, int port) {
        c.setMailServer(QStringLiteral("127.0.0.1"));
        c.setPort(port);
        c.setFrom(QStringLiteral("Ana <ana@example.com>"));
        c.setTo(QStringLiteral("bob@example.com"));
        c.setSubject(QStringLiteral("Prueba"));
        c.setBody(QStringLiteral("Hola"));
        c.setMimeType(QStringLiteral("text/plain"));
    }
    // Writes a file into the test's own folder and returns its full path. The file is closed on
    // return, so its content is on disk when the client reads it.
    QString file(const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }
    QTemporaryDir dir;
};

// Header block of a message: name -> value, continuation lines joined.
QMap<QString, QString> headers(const QByteArray& message) {
    QMap<QString, QString> out;
    QString last;
    // Stops at the first blank line, so text in the body can't pass for a header. For example,
    // "To: a," followed by " b" becomes "a, b". If a name occurs twice, the later value wins.
    for (const QByteArray& raw : message.left(message.indexOf("\r\n\r\n")).split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1Char(' ')) && !last.isEmpty()) {
            out[last] += line;
            continue;
        }
        last = line.section(QLatin1Char(':'), 0, 0);
        // Splits at the first colon alone, so a value with colons of its own, such as the time in
        // Date, stays whole.
        out[last] = line.section(QLatin1Char(':'), 1).trimmed();
    }
    return out;
}

// Gives the text inside the encoded words and drops what is outside them; without such a word the
// result is empty. For example, =?UTF-8?B?SG9sYQ==?= gives Hola.
QString decodeWords(QString text) {
    QString out;
    const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    auto it = word.globalMatch(text);
    // The bytes of all words are joined before decoding, because a UTF-8 character may be split
    // between two words.
    QByteArray bytes;
    while (it.hasNext()) bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

TEST_F(SmtpTest, ComposedMessageReparses) {
    // Turns on the logo that SetUp() switched off. The bytes are not a real picture; the checks
    // look at the headers of its part.
    HXSettings().writeEntry(QStringLiteral("email/sendMailLogo"), true);
    HXSettings().writeEntry(QStringLiteral("email/mailLogo"), file(QStringLiteral("logo.png"), "PNGDATA"));
    ScriptedSmtp server(QStringLiteral("ok"));
    ASSERT_GT(server.port, 0);
    HXSmtpClient c;
    fill(c, server.port);
    // The comma inside the quotes belongs to the name, and the empty entry between the two commas
    // has to be skipped, so this list holds two recipients.
    c.setTo(QStringLiteral("\"Pérez, Juan\" <juan@example.com>, , bob@example.com"));
    c.setCC(QStringLiteral("carl@example.com"));
    c.setBCC(QStringLiteral("hidden@example.com"));
    c.setSubject(QStringLiteral("Factura ñ"));
    c.setOrganization(QStringLiteral("Empresa"));
    c.setPriority(2);
    c.setBody(QStringLiteral("<b>Hola</b>"));
    c.setMimeType(QStringLiteral("text/html"));
    // The quotes in the file name are there to check that they are escaped in the
    // Content-Disposition header.
    c.addAttachment(file(QStringLiteral("informe \"final\".txt"), "datos"));
    QSignalSpy total(&c, &HXSmtpClient::sendTotalSteps), step(&c, &HXSmtpClient::sendStepNumber);
    ASSERT_TRUE(c.startSend());
    EXPECT_EQ(c.lastStateCode(), HXSmtpClient::SendOk);
    EXPECT_EQ(c.lastStatusMsg(), QStringLiteral("Correo enviado"));
    ASSERT_EQ(total.size(), 1);
    EXPECT_EQ(total[0][0].toInt(), 4);
    ASSERT_EQ(step.size(), 2);
    EXPECT_EQ(step[0][0].toInt(), 1);
    EXPECT_EQ(step[1][0].toInt(), 2);
    server.finish();

    EXPECT_TRUE(server.commands.contains(QStringLiteral("MAIL FROM:<ana@example.com>")));
    // The blind copy needs its own RCPT command like the others, although its address must not
    // appear anywhere in the message, as checked below.
    for (const char* r : {"juan@example.com", "bob@example.com", "carl@example.com", "hidden@example.com"})
        EXPECT_TRUE(server.commands.contains(QStringLiteral("RCPT TO:<%1>").arg(QLatin1String(r)))) << r;
    // No user or password was set, so the client must not try to log in.
    EXPECT_FALSE(server.commands.join(' ').contains(QLatin1String("AUTH")));

    const auto h = headers(server.message);
    // QMap returns its keys sorted, hence the alphabetical list. Comparing the whole list also
    // catches a header that should not be there, such as Bcc.
    EXPECT_EQ(h.keys(), (QStringList{"Cc", "Content-Type", "Date", "From", "MIME-Version", "Organization", "Priority",
                                     "Subject", "To"}));
    EXPECT_FALSE(server.message.contains("hidden@example.com"));
    // fill() gives the name without quotes and the client adds them.
    EXPECT_EQ(h["From"], QStringLiteral("\"Ana\" <ana@example.com>"));
    EXPECT_TRUE(h["To"].endsWith(QLatin1String("<juan@example.com>, bob@example.com"))) << h["To"].toStdString();
    // The part before the address holds the name as encoded words, because of its accent. Decoded,
    // it must have its comma back and no quotes.
    EXPECT_EQ(decodeWords(h["To"].section(QLatin1Char('<'), 0, 0)), QStringLiteral("Pérez, Juan"));
    EXPECT_EQ(decodeWords(h["Subject"]), QStringLiteral("Factura ñ"));
    EXPECT_EQ(h["Priority"], QStringLiteral("2"));
    EXPECT_TRUE(server.message.contains("\r\n\r\nYou will not see this in a MIME-aware mail reader.\r\n"));
    EXPECT_TRUE(server.message.contains("Content-Type: text/html; charset=\"utf-8\""));
    EXPECT_TRUE(server.message.contains("Content-Type: image/png\r\nContent-ID: <image>\r\n"));
    EXPECT_TRUE(server.message.contains("Content-Disposition: attachment; filename=\"informe \\\"final\\\".txt\"\r\n"));
    // The attachment travels as base64: datos becomes ZGF0b3M=.
    EXPECT_TRUE(server.message.contains(QByteArray("datos").toBase64()));
}

TEST_F(SmtpTest, NoLogoPartWhenSwitchedOff) {
    ScriptedSmtp server(QStringLiteral("ok"));
    HXSmtpClient c;
    fill(c, server.port);
    ASSERT_TRUE(c.startSend());
    server.finish();
    // SetUp() left the logo off, so neither its Content-ID nor its image type may appear.
    EXPECT_FALSE(server.message.contains("Content-ID"));
    EXPECT_FALSE(server.message.contains("image/png"));
}

TEST_F(SmtpTest, HeaderInjectionIsEncodedOrRefused) {
    ScriptedSmtp server(QStringLiteral("ok"));
    HXSmtpClient c;
    fill(c, server.port);
    // Written raw, the line break would end the subject and start a Bcc header. Encoded, it is
    // just part of the text, which is why the decoded subject below still contains it.
    c.setSubject(QStringLiteral("Hola\r\nBcc: victim@example.com"));
    c.setOrganization(QStringLiteral("X\nReply-To: evil@example.com"));
    ASSERT_TRUE(c.startSend());
    server.finish();
    const auto h = headers(server.message);
    EXPECT_FALSE(h.contains(QStringLiteral("Bcc")));
    EXPECT_FALSE(h.contains(QStringLiteral("Reply-To")));
    EXPECT_EQ(decodeWords(h["Subject"]), QStringLiteral("Hola\r\nBcc: victim@example.com"));

    // An address holding a line break is not an address: nothing is sent.
    HXSmtpClient bad;
    // No server is needed on port 1. A failed connection would give ServerError, so the
    // ClientError expected below shows that the address is refused before connecting.
    fill(bad, 1);
    bad.setTo(QStringLiteral("bob@example.com\r\nBcc: victim@example.com"));
    EXPECT_FALSE(bad.startSend());
    EXPECT_EQ(bad.lastStateCode(), HXSmtpClient::ClientError);
    EXPECT_TRUE(bad.lastStatusMsg().startsWith(QLatin1String("Error sending mail")));
}

// One failing send for each row: how the server behaves, which host is used and whether the client
// logs in, then the state and text it must end with.
struct ErrorRow {
    const char* mode;  // server mode, or "" for no server
    const char* host;  // "" for 127.0.0.1
    bool login;
    int code;
    const char* text;
};

TEST_F(SmtpTest, ErrorRowsGiveTheirStateAndText) {
    const ErrorRow rows[] = {
        {"badgreeting", "", false, HXSmtpClient::ClientError, "El servidor no ha respondido correctamente al saludo."},
        {"noauthmech", "", true, HXSmtpClient::ClientError, "El tipo de autenticación no está soportada por el servidor."},
        {"", "", false, HXSmtpClient::ServerError, "No se puede conectar al servidor SMTP."},
        {"authfail", "", true, HXSmtpClient::ClientError, "Error de autenticación SMTP."},
        {"sender", "", false, HXSmtpClient::ClientError, "Dirección de remitente rechazada."},
        {"rcpt", "", false, HXSmtpClient::ClientError, "Todas las direcciones de destinatarios se rechazaron."},
        {"disconnect", "", false, HXSmtpClient::ServerError, "El servidor se desconecta inesperadamente."},
        {"rejectdata", "", false, HXSmtpClient::ClientError, "Error desconocido"},
        {"", "mail.corvane-test.invalid", false, HXSmtpClient::SmtpError,
         "Servidor SMTP no encontrado.Verifique el nombre de host de su servidor SMTP."},
    };
    for (const ErrorRow& row : rows) {
        // Names the row in a failure message, since the rows share the same checks.
        SCOPED_TRACE(row.text);
        std::unique_ptr<ScriptedSmtp> server;
        int port = 0;
        if (*row.mode) {
            server = std::make_unique<ScriptedSmtp>(QLatin1String(row.mode));
            port = server->port;
        } else {
            // The system picks a free port, and the listener is gone at the end of the block, so a
            // connection to it is refused. The row with its own host never gets that far: names
            // under .invalid do not resolve.
            QTcpServer closed;  // a port nobody listens on
            closed.listen(QHostAddress::LocalHost);
            port = closed.serverPort();
        }
        HXSmtpClient c;
        fill(c, port);
        if (*row.host) c.setMailServer(QLatin1String(row.host));
        // Login data is set just for the rows about authentication; without it the client would
        // skip that step and the error would not occur.
        if (row.login) {
            c.setUser(QStringLiteral("ana"));
            c.setPassword(QStringLiteral("pw"));
            c.setAuthMethod(HXSmtpClient::AuthPlain);
        }
        EXPECT_FALSE(c.startSend());
        EXPECT_EQ(c.lastStateCode(), row.code);
        // The expected texts contain accents, so they are read as UTF-8.
        EXPECT_EQ(c.lastStatusMsg(), QString::fromUtf8(row.text));
    }
}

TEST_F(SmtpTest, SomeRecipientsRefusedStillSends) {
    ScriptedSmtp server(QStringLiteral("somercpt"));
    HXSmtpClient c;
    fill(c, server.port);
    // One of the two addresses is turned down. The send still counts as successful, whereas the
    // rcpt row above, with its recipients all refused, is an error.
    c.setTo(QStringLiteral("refused@example.com, bob@example.com"));
    EXPECT_TRUE(c.startSend());
    EXPECT_EQ(c.lastStateCode(), 11);
}

TEST_F(SmtpTest, LoginOnlyWithUserAndPassword) {
    // The first round sets a user and a login method but no password, which must not be enough to
    // start a login.
    for (bool withPassword : {false, true}) {
        ScriptedSmtp server(QStringLiteral("ok"));
        HXSmtpClient c;
        fill(c, server.port);
        c.setUser(QStringLiteral("ana"));
        if (withPassword) c.setPassword(QStringLiteral("s3cr3tPW"));
        c.setAuthMethod(HXSmtpClient::AuthLogin);
        QSignalSpy codes(&c, &HXSmtpClient::statusChanged);
        // Created before the send so that it captures what is logged during the session.
        corvane::test::LogCapture log;
        ASSERT_TRUE(c.startSend());
        server.finish();
        QList<int> seen;
        // The signal carries the text first and the code second.
        for (const auto& s : codes) seen << s[1].toInt();
        if (withPassword) {
            EXPECT_TRUE(server.commands.join(' ').contains(QLatin1String("AUTH")));
            // The login adds 21 and 23 between the 13 and 11 that both rounds share.
            EXPECT_EQ(seen, (QList<int>{13, 21, 23, 11}));
        } else {
            EXPECT_FALSE(server.commands.join(' ').contains(QLatin1String("AUTH")));
            EXPECT_EQ(seen, (QList<int>{13, 11}));
        }
        // The password must not show up in the log, whether or not a login took place.
        for (const QString& m : log.messages()) EXPECT_FALSE(m.contains(QLatin1String("s3cr3tPW"))) << m.toStdString();
    }
}

TEST_F(SmtpTest, TlsKinds) {
    TestCertificate cert;
    ASSERT_TRUE(cert.ok);
    // The certificate is self-signed, so naming it as the CA file is what lets the client's check
    // succeed in the next three blocks.
    HXSettings().writeEntry(QStringLiteral("email/caFile"), cert.cert);
    {  // STARTTLS only for the TLS connection type.
        ScriptedSmtp server(QStringLiteral("ok"), cert.cert, cert.key);
        HXSmtpClient c;
        fill(c, server.port);
        c.setConnectionType(HXSmtpClient::TlsConnection);
        c.setUser(QStringLiteral("ana"));
        c.setPassword(QStringLiteral("pw"));
        EXPECT_TRUE(c.startSend()) << c.lastStatusMsg().toStdString();
        server.finish();
        EXPECT_TRUE(server.commands.contains(QStringLiteral("STARTTLS")));
        const int tls = int(server.commands.indexOf(QStringLiteral("STARTTLS")));
        // The login has to come after STARTTLS, so that the password travels encrypted. The
        // pattern must match a whole command, hence the .* at the end, and a missing AUTH gives
        // -1, which fails too.
        EXPECT_GT(server.commands.indexOf(QRegularExpression(QStringLiteral("AUTH.*"))), tls);
    }
    {
        ScriptedSmtp server(QStringLiteral("ok"), cert.cert, cert.key);
        HXSmtpClient c;
        fill(c, server.port);
        // The server has a certificate, but the connection type was left at its default, so the
        // client must stay with plain SMTP.
        EXPECT_TRUE(c.startSend());
        server.finish();
        EXPECT_FALSE(server.commands.contains(QStringLiteral("STARTTLS")));
    }
    {  // SSL is TLS from the first byte.
        // The last argument makes the server expect the TLS handshake as soon as a client
        // connects.
        ScriptedSmtp server(QStringLiteral("ok"), cert.cert, cert.key, true);
        HXSmtpClient c;
        fill(c, server.port);
        c.setConnectionType(HXSmtpClient::SslConnection);
        EXPECT_TRUE(c.startSend()) << c.lastStatusMsg().toStdString();
    }
    {  // ... and never falls back to clear text.
        // This server has no certificate and speaks plain SMTP, so the handshake can't succeed.
        // The client has to report a failed connection and not go on unencrypted.
        ScriptedSmtp server(QStringLiteral("ok"));
        HXSmtpClient c;
        fill(c, server.port);
        c.setConnectionType(HXSmtpClient::SslConnection);
        EXPECT_FALSE(c.startSend());
        EXPECT_EQ(c.lastStatusMsg(), QStringLiteral("No se puede conectar al servidor SMTP."));
    }
    // A certificate nobody vouches for is refused unless checks are switched off.
    HXSettings().writeEntry(QStringLiteral("email/caFile"), QString());
    // With no CA file the self-signed certificate fails the check. The same send must therefore
    // fail in the first round and succeed in the second, where the check is off.
    for (bool verify : {true, false}) {
        HXSettings().writeEntry(QStringLiteral("email/verifyCertificates"), verify);
        ScriptedSmtp server(QStringLiteral("ok"), cert.cert, cert.key);
        HXSmtpClient c;
        fill(c, server.port);
        c.setConnectionType(HXSmtpClient::TlsConnection);
        EXPECT_EQ(c.startSend(), !verify);
        if (verify) {
            EXPECT_EQ(c.lastStatusMsg(), QStringLiteral("No se puede conectar al servidor SMTP."));
        }
    }
}

TEST_F(SmtpTest, Attachments) {
    const QString a = file(QStringLiteral("a.txt"), "a");
    // Two clients show that each keeps its own list. Adding the same path twice keeps one entry.
    HXSmtpClient one, two;
    one.addAttachment(a);
    one.addAttachment(a);
    EXPECT_EQ(one.attachments(), QStringList{a});
    EXPECT_TRUE(two.attachments().isEmpty());
    corvane::test::LogCapture log;
    // A missing file is refused when it is added: the status changes at once and the list keeps
    // its one entry.
    one.addAttachment(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(one.lastStateCode(), HXSmtpClient::AttachError);
    EXPECT_TRUE(one.lastStatusMsg().startsWith(QStringLiteral("El fichero ")));
    EXPECT_EQ(one.attachments().size(), 1);
    // Removed before the send: the send ends without a status.
    QFile::remove(a);
    // Nothing needs to listen on port 1, because the send stops while the message is being put
    // together. The state stays at Composing, and the reason is found in the log.
    fill(one, 1);
    EXPECT_FALSE(one.startSend());
    EXPECT_EQ(one.lastStateCode(), HXSmtpClient::Composing);
    EXPECT_TRUE(log.has(30, QStringLiteral("Error al adjuntar el fichero %1.").arg(a)));
}

}  // namespace
