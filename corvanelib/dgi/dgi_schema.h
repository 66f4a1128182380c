// The display-interface contract: the questions every subsystem asks about how
// the program meets its user, and the widget classes it supplies by name.
#pragma once

#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QWidget;

namespace corvane {

class HXMainFormModule;

// The remote event queue of a non-local interface: one change per name, a later
// change under the same name replacing the earlier one.
class DgiRemoteQueue {
public:
    virtual ~DgiRemoteQueue() = default;
    virtual void addQueque(const QString& name, const QVariant& value) = 0;
};

class dgi_schema : public QObject {
    Q_OBJECT
public:
    dgi_schema();
    ~dgi_schema() override;

    QString name() const { return _name; }
    QString alias() const { return _alias; }
    bool useDesktop() const { return _desktopEnabled; }
    void setUseDesktop(bool on) { _desktopEnabled = on; }
    bool localDesktop() const { return _localDesktop; }
    void setLocalDesktop(bool on) { _localDesktop = on; }
    bool useMLDefault() const { return _mLDefault; }
    void setUseMLDefault(bool on) { _mLDefault = on; }
    bool mobilePlatform() const { return _mobile; }
    bool isDeployed() const { return _deployed; }
    // 22 x 22, or 60 x 60 on a mobile platform.
    QSize iconSize() const;

    virtual void setParameter(const QString& parameter);
    // The start when the default main line is not used: an exit status, or an
    // invalid QVariant for nothing.
    virtual QVariant alternativeMain(const QVariantMap& options);
    virtual void extraProjectInit();
    virtual void loadReferences();
    // Takes the place of the main-window style module off the local desktop.
    virtual HXMainFormModule* mainForm();
    // Six lines on standard output framing the alias.
    void showInitBanner() const;
    static QString initBanner(const QString& alias);

    // Supplied only by non-local interfaces; the local one answers nothing.
    virtual std::optional<int> exec_();
    virtual bool loadUI(const QString& path, QWidget* form);
    virtual bool showWidget(QWidget* form);
    virtual DgiRemoteQueue* _par();

    // Name lookup: the class registered under that name in the interface's own
    // module, or null when the module has none.
    const QMetaObject* resolveObject(const QString& objectName) const;
    // The module whose names this interface answers ("dgi_schema", "dgi_qt", ...).
    virtual QString moduleName() const;
    // The modules searched for a name, in order: the interface's own module.
    virtual QStringList nameModules() const;
    // The Python object scripts get for that name: a dotted path whose first
    // part is a module ("_corvane.LegacyQTable", "PyQt5.QtGui.QPixmap"), or an
    // empty text when the module has none. Also set for names without a
    // QMetaObject (value classes such as QPixmap).
    QString resolveBinding(const QString& objectName) const;
    // Enters a class in a module's names (the widget set registers its classes
    // in "dgi_qt" this way). A later entry under the same name replaces it.
    // meta may be null for a class that is not a QObject.
    static void registerObject(const QString& module, const QString& objectName, const QMetaObject* meta,
                               const QString& binding = QString());

protected:
    QString _name;
    QString _alias;
    bool _desktopEnabled = false;
    bool _mLDefault = false;
    bool _localDesktop = true;
    bool _mobile = false;
    bool _deployed = false;
};

// The display interface of the run (the package state's _DGI), null before create_app.
dgi_schema* loadedDgi();
// The loaded interface's icon size; 22 x 22 before one is loaded.
QSize loadedIconSize();

// Whether the launcher marked the embedded runtime as the packaged build.
bool packagedBuildMark();

}  // namespace corvane
