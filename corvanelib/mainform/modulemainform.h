// The main-form record of a module: what its window form (the module id with
// ".ui", a Qt Designer 3 main window) declares for the main windows: the
// tool-bar action names in order and every action with its text, icon and the
// live action's slot its "activated()" connection names. run() invokes that
// slot on the project's live action of the same name.
#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

class IProject;

struct MainFormAction {
    QString name;
    QString text;
    QString iconName;  // the image name of its iconSet, empty without one
    QString iconData;  // that image's data text as the form stores it
    QPixmap icon;      // the decoded image (null when it cannot be read)
    QString slot;      // "openDefaultForm()", "execDefaultScript()", ... or empty

    // Runs the slot on the project's live action; false (after a log line) when
    // the slot is not one a live action has or the project has no such action.
    bool run(IProject& project) const;
};

struct MainFormRecord {
    QString module;
    QStringList toolbar;                    // tool-bar action names, in order
    QMap<QString, MainFormAction> actions;  // action name -> action

    // From the window form's text; nothing when it is not a readable form.
    static std::optional<MainFormRecord> fromUi(const QString& module, const QString& text);
    // The module's window form through the connection's module manager.
    static std::optional<MainFormRecord> load(IProject& project, const QString& module);
};

// Areas and modules as the module manager lists them, for the main windows.
struct ProjectAreas {
    struct Module {
        QString id, area, description;
        QPixmap icon;
    };
    QMap<QString, QString> areas;   // area id -> description
    QMap<QString, Module> modules;  // module id -> module
    static ProjectAreas read(IProject& project);
};

}  // namespace corvane
