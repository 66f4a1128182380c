/*
 * Runs a request through the access manager and passes the body on as text. Both progress reports
 * and the end of the reply drain the buffer through emitArrived, so each byte is emitted once and
 * the last data comes before finished().
 */
#include "net/hxnetwork.h"

#include "core/decorators.h"

#include <QTextCodec>
#include <QUrl>

namespace corvane {

HXNetwork::HXNetwork(const QString& u, QObject* parent) : QObject(parent), url(u) {
    connect(&manager_, &QNetworkAccessManager::finished, this, &HXNetwork::replyFinished);
}

HXNetwork::~HXNetwork() {
    // The QPointer turns null once deleteLater has destroyed the reply, so only a living one is
    // aborted.
    if (reply_) reply_->abort();
}

void HXNetwork::get(const QString& location) {
    CORVANE_MARK(BetaImplementation, [&] {
        request_.setUrl(QUrl(url + location));
        reply_ = manager_.get(request_);
        connect(reply_.data(), &QNetworkReply::downloadProgress, this, &HXNetwork::progress);
    }, this, location);
}

void HXNetwork::emitArrived(QNetworkReply* reply) {
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) return;
    // One byte is one character in this encoding, so pieces can be decoded separately.
    static QTextCodec* latin9 = QTextCodec::codecForName("ISO-8859-15");
    emit data(latin9->toUnicode(bytes));
}

void HXNetwork::progress(qint64 received, qint64 total) {
    emit dataTransferProgress(received, total);
    if (auto* reply = qobject_cast<QNetworkReply*>(sender())) emitArrived(reply);
}

void HXNetwork::replyFinished(QNetworkReply* reply) {
    // Bytes that came after the last progress report still reach the script.
    emitArrived(reply);
    emit finished();
    reply->deleteLater();
}

}  // namespace corvane
