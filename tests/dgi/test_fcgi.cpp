// The FastCGI server interface: parameters, pages and the socket, driven with cgi-fcgi.
#include "dgi/dgi_fcgi.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "fcgiclient.h"
#include <sys/stat.h>

using namespace corvane;


TEST(FcgiInterface, AnswersAsTheServerInterface) {
    dgi_fcgi dgi;
    EXPECT_EQ(dgi.name(), "fcgi");
    EXPECT_EQ(dgi.alias(), "FastCGI");
    EXPECT_FALSE(dgi.useDesktop());
    EXPECT_FALSE(dgi.useMLDefault());
    EXPECT_EQ(dgi._fcgiCall, "dezarizeza.iface.fcgiProcessRequest");
    EXPECT_EQ(dgi._fcgiSocket, "corvane-fastcgi.socket");
}

// The parameter is split at its first colon: "f:/tmp/a:b" gives function "f" and socket
// "/tmp/a:b". Without a colon the whole text is the function and the socket keeps its default.
TEST(FcgiInterface, SetParameter) {
    struct Case {
        QString parameter, function, socket;
    } cases[] = {
        {QStringLiteral("f:/tmp/s"), QStringLiteral("f"), QStringLiteral("/tmp/s")},
        {QStringLiteral("mod.iface.pagina"), QStringLiteral("mod.iface.pagina"), QStringLiteral("corvane-fastcgi.socket")},
        {QStringLiteral("f:/tmp/a:b"), QStringLiteral("f"), QStringLiteral("/tmp/a:b")},
    };
    for (const Case& c : cases) {
        // A fresh object for each case; otherwise the case without a colon would find the socket
        // of the case before it.
        dgi_fcgi dgi;
        dgi.setParameter(c.parameter);
        EXPECT_EQ(dgi._fcgiCall, c.function) << c.parameter.toStdString();
        EXPECT_EQ(dgi._fcgiSocket, c.socket) << c.parameter.toStdString();
    }
}

// The call routine answers a boolean (or nothing) when the name does not resolve.
TEST(FcgiInterface, PageOrNotFound) {
    dgi_fcgi dgi;
    dgi.setParameter(QStringLiteral("agenda.iface.pagina"));
    const QByteArray notFound =
        "<html><head><title>Corvane 0.6 - FastCGI - </title></head><body><h1>Function agenda.iface.pagina not "
        "found!</h1></body></html>";
    struct Case {
        QVariant result;
        QByteArray page;
    } cases[] = {
        {QStringLiteral("<p>a=1</p>"), "<p>a=1</p>"},
        {QVariant(true), notFound},
        {QVariant(false), notFound},
        {QVariant(), notFound},
    };
    for (const Case& c : cases) {
        QString seen;
        // Stands in for the project's call routine. It records the function and query it was
        // given, and its result decides the page: a string is sent as it is, while a boolean or an
        // invalid variant gives the not-found page.
        const QByteArray page = dgi.processRequest(QStringLiteral("a=1"), [&](const QString& f, const QString& q) {
            seen = f + QLatin1Char('|') + q;
            return c.result;
        });
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(seen, "agenda.iface.pagina|a=1");
    }
}

TEST(FcgiInterface, ServesFromTheEventLoopOnASocketOfMode0660) {
    QTemporaryDir dir;
    // The system limits a Unix socket path to about a hundred bytes, so a long name below the
    // temporary directory could make listen fail.
    const QString socket = dir.filePath(QStringLiteral("s"));
    // Declared after dir, so the interface is destroyed before the directory that holds its socket
    // is removed.
    dgi_fcgi dgi;
    dgi.setParameter(QStringLiteral("f:") + socket);
    ASSERT_TRUE(dgi.listen(socket));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask cuts off the file type bits. 0660 lets the owner and the group connect, and nobody
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    // No project here: every request gets the not-found page, still with status 200.
    const QString answer = corvane::test::fcgiRequest(socket, QStringLiteral("a=1"));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Status: 200 OK\r\nContent-Type: text/html\r\n\r\n"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("<h1>Function f not found!</h1>"))) << answer.toStdString();
}

// listen must refuse a path taken by an ordinary file and must neither delete nor empty it, since
// a mistyped socket path could point at data.
TEST(FcgiInterface, LeavesAFileThatIsNotASocket) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    // Flushes the bytes to disk, so that listen meets a file with content and the later read
    // proves it untouched.
    file.close();
    dgi_fcgi dgi;
    EXPECT_FALSE(dgi.listen(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}
