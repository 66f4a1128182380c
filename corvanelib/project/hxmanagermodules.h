// The module manager of one connection: module file texts by name wherever they
// live (static folder, cache, built-in system folder, hxfiles), the area and
// module lists for the main windows, the active module.
#pragma once

#include "metadata/hxmetadatahooks.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane {

class XJConnection;

struct HXInfoMod {
    QString idModulo, idArea, descripcion, version, icono, areaDescripcion;
};

// Static loading of module folders (filled by its own subsystem).
class HXStaticLoader {
public:
    virtual ~HXStaticLoader() = default;
    virtual bool enabled() const = 0;
    // Text of a file of a static folder; nothing when no folder holds it.
    virtual std::optional<QString> contentStatic(const QString& name) = 0;
    // Path of a file of a static folder; nothing when no folder holds it.
    virtual std::optional<QString> pathStatic(const QString& name) = 0;
};

class HXManagerModules : public QObject, public HXModuleFiles {
    Q_OBJECT
public:
    explicit HXManagerModules(XJConnection* conn = nullptr, QObject* parent = nullptr);
    ~HXManagerModules() override;

    // Makes XJConnection::managerModules() create one and the metadata manager read through it.
    static void registerFactory();
    // The static-loading settings made for each new manager (none by default).
    using StaticLoaderFactory = std::function<std::shared_ptr<HXStaticLoader>(XJConnection*)>;
    static void setStaticLoaderFactory(StaticLoaderFactory factory);
    // The built-in system module folder; default: share/corvane of the working copy.
    static void setSystemDir(const QString& dir);
    static QString systemDir();

    std::optional<QString> content(const QString& n);
    static std::optional<QString> contentFS(const QString& pN, bool utf8 = false);
    std::optional<QString> contentCached(const QString& n) override { return contentCached(n, QString()); }
    std::optional<QString> contentCached(const QString& n, const QString& shaKey);
    std::optional<QString> contentStatic(const QString& n);
    std::optional<QString> shaOfFile(const QString& n);
    std::optional<QString> idModuleOfFile(const QString& n);
    void loadKeyFiles();
    const QMap<QString, QString>& dictKeyFiles() const { return dictKeyFiles_; }
    const QMap<QString, QString>& dictModFiles() const { return dictModFiles_; }
    void setKeyFileSha(const QString& n, const QString& sha) { dictKeyFiles_[n] = sha; }

    void loadIdAreas();
    void loadAllIdModules();
    const QStringList& listIdAreas() const { return listIdAreas_; }
    const QStringList& listAllIdModules() const { return listAllIdModules_; }
    // The same list for the metadata manager (its module files interface).
    QStringList listAllIdModules() override { return listAllIdModules_; }
    QStringList listIdModules(const QString& idA) const;
    QString idAreaToDescription(const QString& idA) const;
    QString idModuleToDescription(const QString& idM) const;
    std::optional<HXInfoMod> infoMod(const QString& idM) const;
    QPixmap iconModule(const QString& idM) const;

    void setActiveIdModule(const QString& id = QString());
    const QString& activeIdModule() const { return activeIdModule_; }
    const QString& activeIdArea() const { return activeIdArea_; }

    // Builds the widget of a form file (the form loader installs the builder): the
    // widget that received the form, the parent when the file does not read, null
    // with *error when there is no such file or no builder.
    using CreateUIHook = std::function<QWidget*(const QString& n, QWidget* parent, QString* error)>;
    static void setCreateUIHook(CreateUIHook hook);
    QWidget* createUI(const QString& n, QObject* connector = nullptr, QWidget* parent = nullptr,
                      const QString& name = QString(), QString* error = nullptr);

    void finish();
    HXStaticLoader* staticBdInfo() const { return staticBdInfo_.get(); }

    // Stores the text as the file n of module idM in hxfiles (the row of that name is
    // updated, or inserted) with the upper-case hex SHA-1 of the text; false with the
    // error printed when the database refuses it.
    bool setContent(const QString& n, const QString& idM, const QString& c);

    // Declared, not carried out: they log the "Not yet impl." marker and answer none.
    QVariant byteCodeToStr(const QVariant&);
    QVariant contentCode(const QString&);
    QVariant versionModule(const QString&);
    QVariant shaLocal(const QString&);
    QVariant shaGlobal();
    QVariant setShaLocalFromGlobal();
    QVariant checkSignatures();
    QVariant writeState();
    QVariant readState() { return QVariant(); }

private:
    QPointer<XJConnection> conn_;
    std::shared_ptr<HXStaticLoader> staticBdInfo_;
    QString activeIdArea_, activeIdModule_;
    QStringList listIdAreas_, listAllIdModules_;
    QMap<QString, HXInfoMod> dictInfoMods_;
    QMap<QString, QString> dictKeyFiles_, dictModFiles_;
};

}  // namespace corvane
