// The main-form object of the remote interface and its main window: the window
// keeps maps of the project's areas, modules and main-form actions that the
// client reads through the "json_" members; nothing is shown.
#pragma once

#include "dgi/mainformmodule.h"
#include "mainform/modulemainform.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QVariant>

namespace corvane {

class IProject;

namespace jsonrpc {

class RemoteMainWindow : public QMainWindow, public HXMainWindow {
    Q_OBJECT
public:
    struct ModuleEntry {
        QString area, description, name;
    };

    explicit RemoteMainWindow(QWidget* parent = nullptr);

    // Fills the maps from the project's areas and modules (each module loaded).
    void initScript() override;
    void show() override {}
    QWidget* w_() override { return this; }
    void clearInitializedMods() override {}

    void setProject(IProject* project) { project_ = project; }
    void loadArea(const QString& id, const QString& description);
    // Records and loads the module and its tool-bar actions; false with "WARN:
    // Ignorando modulo %r por fallo al cargar" when it cannot be loaded.
    bool loadModule(const QString& id, const QString& area, const QString& description);
    void loadAction(const MainFormAction& action, const QString& module);
    void loadToolBarsAction(const QString& name) { _toolBarActions << name; }

    // The json_ members; false (not called) when there is none of that name.
    bool hasJson(const QString& member) const;
    QVariant json(const QString& member, const QVariantList& params) const;
    QVariant json_areas(const QVariantList& params) const;
    QVariant json_modules(const QVariantList& params) const;
    QVariant json_actions(const QVariantList& params) const;
    QVariant json_image(const QVariantList& params) const;

    // The main-form action of that name, or null.
    const MainFormAction* action(const QString& name) const;

    QMap<QString, QString> areas_;
    QMap<QString, ModuleEntry> modules_;
    QMap<QString, MainFormAction> _actionsConnects;
    QMap<QString, QString> _actions;  // action name -> module id
    QStringList _toolBarActions;
    QMap<QString, QString> _images;   // icon name -> image text

private:
    IProject* project_ = nullptr;
};

// The object that takes the place of the style module: a Qt main window that
// holds mainWindow and MainForm (whose setDebugLevel does nothing).
class RemoteMainForm : public QMainWindow, public HXMainFormModule {
    Q_OBJECT
public:
    RemoteMainForm();
    ~RemoteMainForm() override;
    HXMainWindow* mainWindow() override { return window_; }
    void clearMainWindow() override {}
    void setDebugLevel(int) override {}
    RemoteMainWindow* remoteWindow() const { return window_; }

    // "launch" runs the main-form action named by the second parameter: true, or
    // false with the trace printed; anything else: nothing (notFound).
    QVariant json_process(const QVariantList& params);

private:
    QPointer<RemoteMainWindow> window_;
};

}  // namespace jsonrpc
}  // namespace corvane
