// The Qt application object and the splash screen of the start sequence.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QSplashScreen;

namespace corvane {

class dgi_schema;
class IProject;

// Whether Qt's platform can start: told to run without a screen, or a named
// display that a child process could open.
bool displayReachable();

// The application object for the command line (the one already made, when a
// widget application exists), with the package state, the fonts, the style and
// the font of the settings on a local desktop. Without a display: StartError.
QApplication* create_app(dgi_schema& dgi, const QStringList& args);

// The program's data file below share/ ("fonts/Noto_Sans/NotoSans-Bold.ttf"):
// the working copy in a deployed build, the embedded tree otherwise or when the
// copy lacks it.
QString sharePath(const dgi_schema& dgi, const QString& relative);

// The setting "application/font" (family, point size, weight, italic), else
// "Noto Sans" at 9 points, 14 on a mobile platform.
QFont applicationFont(bool mobile);

// splash_<database>.png in the folder when it exists, else splash.png.
QString splashImagePath(const QString& folder, const QString& database);

// Shows the splash screen for the project's database (null project: the default image).
QSplashScreen* show_splashscreen(const dgi_schema& dgi, IProject* project);

}  // namespace corvane
