// The demo module in a fixture database (stored by the developer command), and
// a run of the real program on it.
#pragma once

#include "tests/acl/userproject.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace corvane {
namespace test {

class DemoFixture : public UserProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        if (HasFatalFailure()) return;
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_LOADMOD), {dbfile, QStringLiteral(CORVANE_DEMO)});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    // "corvane -c fixture.sqlite3 --preload" in the fixture's folder; its status and output.
    int runProgram(const QStringList& environment, QString* output) {
        project.reset();  // the program opens the file itself
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& e : environment) env.insert(e.section('=', 0, 0), e.section('=', 1));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("-c"), QStringLiteral("fixture.sqlite3"), QStringLiteral("--preload")});
        if (!p.waitForFinished(120000)) return -1;
        *output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

}  // namespace test
}  // namespace corvane
