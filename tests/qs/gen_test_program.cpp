// The real program converts the demo module's scripts when it starts.
#include <gtest/gtest.h>

#include "gen_testutil.h"
#include "qs/pytnyzer.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace gentest;

TEST(GenProgram, DemoScriptsAreConvertedByTheProgramAtItsStart) {
    QTemporaryDir dir;
    QProcess tool;
    // The tool runs to its end first, as the program below opens the database that it leaves in
    // the temporary directory.
    tool.start(QStringLiteral(CORVANE_LOADMOD), {dir.filePath("demo.sqlite3"), QStringLiteral(CORVANE_DEMO)});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    QProcess p;
    // Both the relative database name and the tempdata/cache directory searched below depend on
    // this working directory, so the files vanish with dir.
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A private configuration directory keeps the user's own settings out of the run, and the
    // offscreen platform needs no display.
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CORVANE_EXE), {"-vv", "-c", "demo.sqlite3", "--preload"});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_EQ(p.exitCode(), 0) << output;

    QString module;
    QDirIterator it(dir.filePath("tempdata/cache"), {"*.qs.py"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // If several paths match, the last one visited is kept; if none does, module stays empty
        // and the assertion below prints the program's output.
        if (path.contains("/clientes/")) module = path;
    }
    ASSERT_FALSE(module.isEmpty()) << output;
    EXPECT_TRUE(corvane::qs::isCurrentConversion(module));
    const QString text = readFile(module);
    EXPECT_TRUE(text.contains("texto = qsa_arg(qsa_arg(util.translate(u\"scripts\", u\"%2 de %1\"), total), activos)\n"))
        << text;
    // A postfix increment used as a value: with activos at 4, the walrus stores 5 and the
    // subtraction gives back 4 for the comparison.
    EXPECT_TRUE(text.contains("if qsa_eq(total, u\"0\") or ( ( activos := activos + 1 ) - 1 ) > total:\n")) << text;
    EXPECT_TRUE(text.contains("corto = qsa_replace(qsa_replace(nombre, RegExp(u\"^\\\\s*sr\\\\.?\\\\s+\", u\"i\"), u\"\"), "
                              "RegExp(u\" +\"), u\" \")\n"))
        << text;
    EXPECT_TRUE(text.contains("if qsa_bitand(marcas, 1):\n")) << text;
}
