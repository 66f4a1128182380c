// Through the program under a virtual display (Xvfb, started here and ended by
// its process id): the program reaches its main window on the demo database and
// a screenshot of the screen is written under the build folder.
#include "demorun.h"

#include <QImage>
#include <QStandardPaths>

namespace {

using namespace corvane::test;

// Under a virtual display: the program reaches its main window and a
// screenshot of the screen is written under the build folder.
TEST(MainFormDisplay, ScreenshotUnderXvfb) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    Demo demo;
    ASSERT_TRUE(demo.ok);
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: the server chooses a free display and writes its number.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    QString number;
    while (!number.contains(QLatin1Char('\n')) && server.waitForReadyRead(30000))
        number += QString::fromLatin1(server.readAllStandardOutput());
    number = number.trimmed();
    ASSERT_FALSE(number.isEmpty()) << QString::fromUtf8(server.readAllStandardError()).toStdString();
    const QString display = QLatin1Char(':') + number;

    QProcessEnvironment env = baseEnv(demo.work.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    {
        LiveRun run(demo.work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-vvvv")},
                    env, kShown);
        ASSERT_TRUE(run.reached) << run.err.toStdString();
        run.p.waitForReadyRead(1500);  // the window is painted
        const QString shot = QStringLiteral(CORVANE_BUILD_DIR "/mainform-screenshot.png");
        QFile::remove(shot);
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys\nfrom PyQt5 import QtWidgets\napp = QtWidgets.QApplication([])\n"
                                   "sys.exit(0 if app.primaryScreen().grabWindow(0).save(sys.argv[1]) else 1)\n"),
                    shot});
        ASSERT_TRUE(grab.waitForFinished(30000));
        EXPECT_EQ(grab.exitCode(), 0) << grab.readAllStandardError().toStdString();
        run.finish();
        expectCleanStart(run.err);
        EXPECT_TRUE(run.err.contains(QStringLiteral("updateActionGroup: área D (Demostracion): módulos agenda")));
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        // The window covers the top-left corner: its pixels are not the empty screen's.
        const QRgb empty = image.pixel(image.width() - 1, image.height() - 1);
        int painted = 0;
        for (int y = 0; y < 600; y += 10)
            for (int x = 0; x < 780; x += 10) painted += image.pixel(x, y) != empty ? 1 : 0;
        EXPECT_GT(painted, 1000) << shot.toStdString();
    }
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    if (!server.waitForFinished(10000)) server.kill();
}

}  // namespace
