// The HTTP getter against a local server that sends its body in three pieces.
#include "net/hxnetwork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using corvane::HXNetwork;

namespace {

// Answers every request with a Content-Length body written in three pieces,
// 150 ms apart.
class PiecewiseServer : public QTcpServer {
public:
    // Byte A4 is the euro sign in Latin-9 but a currency sign in Latin-1, so the decoded text
    // shows which charset was used.
    QList<QByteArray> pieces{"primero ", "segundo \xa4 ", "tercero"};
    PiecewiseServer() {
        // No port is given, so the system picks a free one and the tests ask serverPort() for it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n")) return;
                // Content-Length has to cover the three pieces together: 8 + 10 + 7 = 25 bytes.
                QByteArray body = pieces.join();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n");
                // The pieces go out after 150, 300 and 450 ms. The socket is the timer's context,
                // so a pending write is dropped if the socket is destroyed first.
                for (int i = 0; i < pieces.size(); ++i)
                    QTimer::singleShot(150 * (i + 1), s, [s, piece = pieces[i], last = i == pieces.size() - 1] {
                        s->write(piece);
                        s->flush();
                        // Bytes still waiting are written before the connection closes.
                        if (last) s->disconnectFromHost();
                    });
            });
        });
    }
};

// Returns at once if the count is already reached, where a bare spy.wait() would wait for one more
// signal. A timeout is not reported, so callers check the count.
void waitFor(QSignalSpy& spy, int count, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (spy.count() < count && t.elapsed() < ms) spy.wait(100);
}

TEST(HXNetwork, BodyArrivesInPiecesDecodedAsLatin9) {
    PiecewiseServer server;
    HXNetwork net(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    QSignalSpy data(&net, &HXNetwork::data), finished(&net, &HXNetwork::finished),
        progress(&net, &HXNetwork::dataTransferProgress);
    net.get(QStringLiteral("/fichero.txt"));
    waitFor(finished, 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_GE(data.count(), 3);
    QString all;
    for (const auto& d : data) all += d[0].toString();
    EXPECT_EQ(all, QStringLiteral("primero segundo € tercero"));
    EXPECT_GE(progress.count(), 3);
    // Lets queued events run, so that a second finished signal would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
}

TEST(HXNetwork, RefusedPortGivesOnlyFinished) {
    quint16 port;
    {
        // The listener is closed at the end of the block, which leaves a port number that refuses
        // connections.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        port = s.serverPort();
    }
    HXNetwork net(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QSignalSpy data(&net, &HXNetwork::data), finished(&net, &HXNetwork::finished);
    net.get(QStringLiteral("/"));
    waitFor(finished, 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(data.count(), 0);
}

}  // namespace
