// One FastCGI request through cgi-fcgi; this thread's event loop keeps running,
// so a server in this process answers it.
#pragma once

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>

namespace corvane::test {

inline QString fcgiRequest(const QString& socket, const QString& query) {
    QProcess client;
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUERY_STRING"), query);
    env.insert(QStringLiteral("REQUEST_METHOD"), QStringLiteral("GET"));
    client.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&client, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a bound, not a timing check
    client.start(QStringLiteral("cgi-fcgi"), {QStringLiteral("-bind"), QStringLiteral("-connect"), socket});
    loop.exec();
    return QString::fromUtf8(client.readAllStandardOutput());
}

// Whether the path (a server's socket) comes to exist within a minute.
inline bool waitForFile(const QString& path) {
    for (int i = 0; i < 600 && !QFileInfo::exists(path); ++i) QThread::msleep(100);  // a bound, not a timing check
    return QFileInfo::exists(path);
}

}  // namespace corvane::test
