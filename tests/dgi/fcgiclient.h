// One FastCGI request through cgi-fcgi; this thread's event loop keeps running,
// so a server in this process answers it.
#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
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

}  // namespace corvane::test
