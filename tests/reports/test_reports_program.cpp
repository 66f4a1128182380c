// The real program renders the demo's report on its own road: the FastCGI
// interface calls the demo action's script, which lays the demo query over the
// demo template and hands the PDF to the desktop opener (a stand-in on PATH
// that keeps a copy).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/dgi/fcgiclient.h"

namespace {

bool run(const QString& program, const QStringList& args, const QString& folder, QString* err = nullptr) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

bool writeExecutable(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ReportsProgram, DemoActionRendersTheCustomersReportToPdf) {
    for (const char* tool : {"pdftotext", "sqlite3", "cgi-fcgi"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString err;
    ASSERT_TRUE(run(QStringLiteral(CORVANE_LOADMOD), {QStringLiteral("demo.sqlite3"), QStringLiteral(CORVANE_DEMO)},
                    dir.path(), &err))
        << err.toStdString();
    // The customers the report lists, in the tables the demo defines.
    const QString rows = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS provincias (codprovincia VARCHAR(2) PRIMARY KEY, nombre VARCHAR(40));"
        "CREATE TABLE IF NOT EXISTS clientes (codcliente VARCHAR(6) PRIMARY KEY, nombre VARCHAR(100), "
        "codprovincia VARCHAR(2), saldo DOUBLE PRECISION, fechaalta DATE);"
        "INSERT INTO provincias VALUES ('M', 'Madrid'), ('V', 'Valencia');"
        "INSERT INTO clientes (codcliente, nombre, codprovincia, saldo) VALUES "
        "('C00001', 'Ferretería Núñez', 'M', 1250.5), "
        "('C00002', 'Café La Plaza', 'V', 99.99), ('C00003', 'Almacenes Ruiz', 'M', -20);");
    ASSERT_TRUE(run(QStringLiteral("sqlite3"), {QStringLiteral("demo.sqlite3"), rows}, dir.path(), &err)) << err.toStdString();

    const QString opened = dir.filePath(QStringLiteral("abierto.pdf"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(writeExecutable(dir.filePath(QStringLiteral("bin/xdg-open")),
                                "#!/bin/sh\ncp \"$1\" \"$CORVANE_OPENED\" && echo \"$1\" > \"$CORVANE_OPENED.path\"\n"));

    const QString socket = dir.filePath(QStringLiteral("s"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("CORVANE_OPENED"), opened);
    // Numbers as a Spanish user reads them.
    env.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_ES.UTF-8"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(CORVANE_EXE),
                  {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--dgi"), QStringLiteral("fcgi"),
                   QStringLiteral("--dgi_parameter"), QStringLiteral("infclientes.main:") + socket});
    ASSERT_TRUE(program.waitForStarted(30000));
    const bool listening = corvane::test::waitForFile(socket);
    const QString page = listening ? corvane::test::fcgiRequest(socket, QStringLiteral("a=1")) : QString();
    program.kill();
    program.waitForFinished(30000);
    const QString out = QString::fromUtf8(program.readAll());
    ASSERT_TRUE(listening) << out.toStdString();

    // The script answered after exec_: the page counts one page.
    EXPECT_TRUE(page.contains(QStringLiteral("Informe: 1 páginas"))) << page.toStdString() << out.toStdString();
    ASSERT_TRUE(QFileInfo(opened).isFile()) << out.toStdString();
    QFile pathFile(opened + QStringLiteral(".path"));
    ASSERT_TRUE(pathFile.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(pathFile.readAll()).trimmed();
    EXPECT_TRUE(written.endsWith(QStringLiteral(".pdf"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("clientes_provincia"))) << written.toStdString();

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), opened, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).replace(QRegularExpression("[ \\t]+"), " ");
    for (const char* expected : {"Clientes por provincia", "Madrid", "Valencia", "C00001 Ferretería Núñez 1.250,50",
                                 "C00003 Almacenes Ruiz -20,00", "Café La Plaza 99,99", "Saldo acumulado 1.230,50", "Pág. 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Traceback"))) << out.toStdString();
}

}  // namespace
