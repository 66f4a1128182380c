// The scripted SMTP server (smtpserver.py) as the tests drive it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::test {

// Runs a Python script as a child process and talks to it through its command line, its first
// output line and a record file. A test builds the object, sends mail to port, calls finish() and
// then reads commands and message, which stay empty until then. A certificate and key from
// TestCertificate can be passed in for sessions over TLS.
class ScriptedSmtp {
public:
    // mode: ok, badgreeting, noauthmech, authfail, sender, rcpt, somercpt, disconnect, rejectdata.
    explicit ScriptedSmtp(const QString& mode, const QString& cert = {}, const QString& key = {}, bool implicitTls = false) {
        QStringList args{QStringLiteral(CORVANE_TEST_SMTPSERVER), mode, dir_.filePath(QStringLiteral("record"))};
        if (!cert.isEmpty()) args << cert << key;
        if (implicitTls) args << QStringLiteral("implicit");
        proc_.start(QStringLiteral("python3"), args);
        // Waiting for the first output line also means waiting for the script to be up. With no
        // output in ten seconds port stays 0, which a test can check.
        if (proc_.waitForReadyRead(10000)) port = proc_.readLine().trimmed().toInt();
    }
    ~ScriptedSmtp() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    // The commands the session held and the message, once the server ended.
    void finish() {
        proc_.waitForFinished(25000);
        QFile f(dir_.filePath(QStringLiteral("record")));
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray all = f.readAll();
        // The marker is 10 bytes long, line breaks included, hence the cut + 10 below.
        const int cut = all.indexOf("\n--DATA--\n");
        commands = QString::fromUtf8(all.left(cut)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        message = cut < 0 ? QByteArray() : all.mid(cut + 10);
    }

    int port = 0;
    QStringList commands;
    QByteArray message;

private:
    // Declared before proc_ and so destroyed after it: the folder outlives the process that writes
    // into it.
    QTemporaryDir dir_;
    QProcess proc_;
};

// A self-signed certificate for 127.0.0.1, made with openssl.
struct TestCertificate {
    TestCertificate() {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        ok = p.waitForFinished(60000) && p.exitCode() == 0;
    }
    QTemporaryDir dir;
    // Member initialisers run before the constructor body and in declaration order, so dir has to
    // stay above cert and key.
    QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QString key = dir.filePath(QStringLiteral("key.pem"));
    bool ok = false;
};

}  // namespace corvane::test
