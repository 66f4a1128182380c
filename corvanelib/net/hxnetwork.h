// The HTTP getter scripts use: fetches the base address followed by a location and
// hands the body over piece by piece (decoded as ISO-8859-15) with progress.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

namespace corvane {

class HXNetwork : public QObject {
    Q_OBJECT
public:
    explicit HXNetwork(const QString& url, QObject* parent = nullptr);
    ~HXNetwork() override;

    QString url;
    void get(const QString& location);

signals:
    void start();
    void finished();
    void data(const QString& text);
    void dataTransferProgress(qint64 received, qint64 total);

private:
    void progress(qint64 received, qint64 total);
    void replyFinished(QNetworkReply* reply);
    void emitArrived(QNetworkReply* reply);

    QNetworkRequest request_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
};

}  // namespace corvane
