/*
 * Prepares the Qt side of the start: create_app reuses or makes the application object, records
 * the package state and, on a local desktop, loads fonts, style and default font. Before making
 * one it asks displayReachable, which tries the platform in a child process, since a failed start
 * inside Qt would end the program without an error to catch. show_splashscreen needs that
 * application object, and both take their files from sharePath.
 */
#include "main/startapp.h"

#include "application/iproject.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/systemexit.h"
#include "dgi/dgi_schema.h"
#include "dgi/userprompt.h"
#include "core/package.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QStyle>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvane.__main__")); }

// Qt keeps argc and argv for the application's lifetime.
struct AppArguments {
    std::deque<QByteArray> storage;
    std::vector<char*> argv;
    int argc = 0;
    // Copies the arguments as local 8-bit text, then collects pointers into those copies. A second
    // call frees the earlier texts, so it must not happen while an application still uses them.
    void set(const QStringList& args) {
        storage.clear();
        argv.clear();
        for (const QString& a : args) storage.push_back(a.toLocal8Bit());
        for (QByteArray& b : storage) argv.push_back(b.data());
        argc = static_cast<int>(storage.size());
        // The closing null is not counted: for "corvane" and "-x", argc is 2 and argv holds 3
        // entries.
        argv.push_back(nullptr);
    }
};

const char* const kFonts[] = {"NotoSans-BoldItalic.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf",
                              "NotoSans-Regular.ttf"};

}  // namespace

QString sharePath(const dgi_schema& dgi, const QString& relative) {
    const QString embedded = QStringLiteral(":/share/") + relative;
    if (!dgi.isDeployed()) return embedded;
    const QString copy = filedir(QStringLiteral("../share/") + relative);
    // The embedded path wins only if it exists and the copy does not; when both are missing, the
    // copy's path is returned and the caller's load fails on it.
    return QFileInfo::exists(copy) || !QFileInfo::exists(embedded) ? copy : embedded;
}

QFont applicationFont(bool mobile) {
    const QStringList stored = HXSettings().readListEntry(QStringLiteral("application/font"));
    if (!stored.isEmpty()) {
        bool sizeOk = false, weightOk = false;
        // value() yields an empty string past the end of a short list, so the conversion fails and
        // the flag stays false instead of the read going out of range.
        const int size = stored.value(1).toInt(&sizeOk);
        const int weight = stored.value(2).toInt(&weightOk);
        // A list such as "Noto Sans", "12", "50", "false" passes. One bad part rejects the whole
        // setting, which is logged before the default is used.
        if (stored.size() >= 4 && !stored[0].isEmpty() && sizeOk && size > 0 && weightOk)
            return QFont(stored[0], size, weight, stored[3] == QLatin1String("true"));
        log().warning(QStringLiteral("The setting application/font is not a list of family, size, weight and "
                                     "italic: %s"),
                      stored.join(QLatin1Char(',')));
    }
    return QFont(QStringLiteral("Noto Sans"), mobile ? 14 : 9, QFont::Normal, false);
}

bool displayReachable() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // Platform plug-in options follow a colon ("offscreen:fontengine=...").
    if (QtUserPrompt::headlessPlatform(qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0)))
        return true;
    // Qt aborts the process when its platform cannot start: try it in a child first.
    std::fflush(nullptr);
    // The stdio buffers were flushed just before, so the child does not inherit a second copy of
    // unwritten output.
    const pid_t child = fork();
    if (child < 0) return true;  // no probe: let Qt try
    if (child == 0) {
        // Silences the child's complaints about a platform that does not start.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        // Static and writable, because Qt takes argc by reference and argv as mutable pointers.
        static char name[] = "corvane";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        QGuiApplication probe(argc, argv);
        // Leaves at once, without running exit handlers or static destructors inherited from the
        // parent.
        _exit(0);
    }
    int status = 0;
    // A signal can interrupt the wait; it is then repeated, so that the child's real status is
    // read.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An abort in Qt ends the child by a signal, so WIFEXITED is false and the display counts as
    // unreachable.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QApplication* create_app(dgi_schema& dgi, const QStringList& args) {
    // The cast gives null both when no application exists and when the existing one is not a
    // widget application.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        if (!displayReachable())
            throw StartError{QStringLiteral("RuntimeError"),
                             QStringLiteral("No display to show Corvane on: set DISPLAY to a display that can be "
                                            "reached, or QT_QPA_PLATFORM=offscreen to run without a screen")};
        // Qt 5 reads these only before the application object exists.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        // Static, so the strings and argc outlive this call, as the application keeps using them.
        static AppArguments arguments;
        // Qt needs at least one argument, the program name.
        arguments.set(args.isEmpty() ? QStringList{QStringLiteral("corvane")} : args);
        app = new QApplication(arguments.argc, arguments.argv.data());
    }
    package().base_dir = filedir(QStringLiteral("."));
    package().dgi = &dgi;
    // The package state is set for every interface; the fonts and style below are for a local
    // desktop.
    if (!dgi.localDesktop()) return app;

    // The fonts are registered before the application font is set, so that the default family
    // "Noto Sans" can be found. One that fails to load is logged and skipped.
    for (const char* font : kFonts) {
        const QString path = sharePath(dgi, QStringLiteral("fonts/Noto_Sans/") + QLatin1String(font));
        if (QFontDatabase::addApplicationFont(path) < 0)
            log().warning(QStringLiteral("The font %s cannot be loaded"), path);
    }
    const QString style = HXSettings().readEntry(QStringLiteral("application/style"), QStringLiteral("Fusion")).toString();
    if (!QApplication::setStyle(style)) log().warning(QStringLiteral("Unknown widget style %s"), style);
    QApplication::setFont(applicationFont(dgi.mobilePlatform()));
    return app;
}

QString splashImagePath(const QString& folder, const QString& database) {
    const QString own = folder + QStringLiteral("/splash_") + database + QStringLiteral(".png");
    // Without the first test an empty name would look for "splash_.png". The fallback path is
    // returned unchecked.
    if (!database.isEmpty() && QFileInfo(own).isFile()) return own;
    return folder + QStringLiteral("/splash.png");
}

QSplashScreen* show_splashscreen(const dgi_schema& dgi, IProject* project) {
    const QString database = project ? project->dbname() : QString();
    // The project's own image is sought in the folder where the standard image was found, embedded
    // or on disk.
    QString path = splashImagePath(QFileInfo(sharePath(dgi, QStringLiteral("splashscreen/splash.png"))).path(), database);
    QPixmap pixmap(path);
    if (pixmap.isNull()) log().warning(QStringLiteral("The splash image %s cannot be read"), path);
    auto* splash = new QSplashScreen(pixmap, Qt::WindowStaysOnTopHint);
    // Cuts the window to the opaque part of the image.
    splash->setMask(pixmap.mask());
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt gives null when the pointer lies on no screen.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = splash->frameGeometry();
        // Centres on the full screen area: a 400 by 300 frame on a 1920 by 1080 screen at the
        // origin starts at (760, 390).
        frame.moveCenter(screen->geometry().center());
        splash->move(frame.topLeft());
    }
    splash->show();
    return splash;
}

}  // namespace corvane
