// The project: the connection, the run sequence that mirrors the database's
// module files into the cache, the registries of areas, modules, files, tables
// and live actions, and calls into the scripts by dotted name (logger "main.Project").
#pragma once

#include "core/package.h"
#include "project/scriptengine.h"

#include <QDomDocument>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace corvane {

class XJConnection;
class XMLAction;
class ModuleActions;
class Project;

struct DBServer {
    QString host, port, type;
};
struct DBAuth {
    QString username, password;
};

// Keys in insertion order (a later insert of a known key keeps its place).
template <class T> class Registry {
public:
    void insert(const QString& key, T value) {
        if (!map_.contains(key)) keys_.append(key);
        map_.insert(key, std::move(value));
    }
    bool contains(const QString& key) const { return map_.contains(key); }
    T value(const QString& key) const { return map_.value(key); }
    void remove(const QString& key) {
        if (map_.remove(key)) keys_.removeOne(key);
    }
    void clear() {
        map_.clear();
        keys_.clear();
    }
    const QStringList& keys() const { return keys_; }
    int size() const { return keys_.size(); }

private:
    QStringList keys_;
    QHash<QString, T> map_;
};

// One module file: its place in the cache (or on disk for a base folder).
class File {
public:
    File(const Project& project, const QString& module, const QString& filename, const QString& sha = QString(),
         const QString& basedir = QString());
    QString module, filename, sha, basedir;
    QString ext, name;  // "clientes.qs.py" -> ".qs.py", "clientes"
    QString filekey;    // database/module/file<ext>/<name>/<sha><ext>, or the file name without a SHA-1
    QString path;
};
using FilePtr = std::shared_ptr<File>;

// A table definition found by Module::load: parsed, registered, not yet built.
struct ParsedTable {
    QDomDocument xmltree;
    QDomElement xmlroot;
    QString tablename, name;
};
using ParsedTablePtr = std::shared_ptr<ParsedTable>;
// Nothing when the text is not XML ("Error al procesar tabla:" on standard error).
ParsedTablePtr parseTableText(const QString& name, const QString& text);

class Module {
public:
    Module(Project& project, const QString& areaid, const QString& name, const QString& description,
           const QString& icon);
    ~Module();
    QString areaid, name, description, icon;
    Registry<FilePtr> files;
    Registry<ParsedTablePtr> tables;
    bool loaded = false;
    std::unique_ptr<ModuleActions> actions;

    void add_project_file(const FilePtr& file) { files.insert(file->filename, file); }
    bool load();

private:
    Project& project_;
};
using ModulePtr = std::shared_ptr<Module>;

struct AreaRecord {
    QString idarea, descripcion;
};

// What the layers above the project supply; every member may stay empty.
struct ProjectServices {
    // kzApp.loadTranslations.
    std::function<void(Project&)> loadTranslations;
    // A new access-control lists object, already initialised (init_).
    std::function<std::shared_ptr<QObject>(Project&)> createAcl;
    // kzApp.popupWarn.
    std::function<void(const QString&)> popupWarn;
};
ProjectServices& projectServices();

// The answers of the display interface the project needs.
struct ProjectDisplay {
    bool useDesktop = false;
    bool localDesktop = false;
    bool mobilePlatform = false;
    std::function<void()> extraProjectInit;
};

class Project : public QObject, public IProjectFiles {
    Q_OBJECT
public:
    explicit Project(const ProjectDisplay& dgi = ProjectDisplay(), QObject* parent = nullptr);
    ~Project() override;

    static Project* instance();

    void load_db(const QString& dbname, const QString& host, const QString& port, const QString& user,
                 const QString& passwd, const QString& driveralias);
    // False without connection parameters (load_db not called: no connection is
    // made), when the connection does not open (or its name cannot be a folder),
    // or when a query or a cache write fails: then runError() tells why.
    bool run();
    QString runError() const { return runError_; }

    // IProjectFiles
    std::optional<QString> filePath(const QString& name) const override;
    QString tmpdir() const override { return tmpdir_; }
    QString dbname() const override;

    QString get_temp_dir() const { return tmpdir_; }
    // The temporary folder from a stored value (empty: "tempdata" of the working folder);
    // a folder of the user's is never marked as the program's: it works in corvane-tmp inside.
    void setTempDir(const QString& stored);
    QString getTempDir() const { return tmpdir_; }
    // The folder of the database in the cache: tmpdir/cache/<database>.
    QString cacheDir() const;
    // The built-in system module folder (share/corvane of the working copy).
    QString systemDir() const;
    void setSystemDir(const QString& dir) { systemDir_ = dir; }

    void setDebugLevel(int q) { debugLevel = q; }
    bool singleHXLarge() const;
    QObject* acl() const { return acl_.get(); }

    // Splash messages (left-aligned, white); nothing without a splash screen.
    void setSplash(std::function<void(const QString&)> showMessage) { splash_ = std::move(showMessage); }
    bool hasSplash() const { return bool(splash_); }
    void splashMessage(const QString& text) const;

    // Converts one QS script when needed (beside itself, path + ".py"). False with
    // an input/output error when the QS file is missing.
    bool parseScript(const QString& scriptname, const QString& txt_ = QString(), QString* ioError = nullptr);

    // Runs a script function by dotted name. The result is a Python object: False
    // for a missing action, True for a missing function, None after an error inside
    // it. An error meant for the caller (the "widget" form, a script file missing on
    // disk) gives a null reference and the text in *raised.
    PyRef call(const QString& function, const QVariantList& aList = QVariantList(), PyObject* object_context = nullptr,
               bool showException = true, QString* raised = nullptr);
    // Same with the arguments as a Python sequence (or null).
    PyRef callPy(const QString& function, PyObject* args, PyObject* object_context, bool showException,
                 QString* raised = nullptr);

    ScriptEngine& scripts() { return scripts_; }

    // State, as plain members.
    ProjectDisplay _DGI;
    DBServer dbserver;
    DBAuth dbauth;
    QString dbname_;
    bool connectionGiven_ = false;  // load_db was called
    std::unique_ptr<XJConnection> conn;
    QString apppath;
    double version = 0.6;
    QString main_form_name;
    bool deleteCache = false;
    bool parseProject = false;
    QList<QObject*> translator_;
    Registry<std::shared_ptr<XMLAction>> actions;
    Registry<ParsedTablePtr> tables;
    Registry<FilePtr> files;
    Registry<AreaRecord> areas;
    Registry<ModulePtr> modules;
    static int debugLevel;

private:
    void deleteTempFiles();
    bool cacheModuleFiles();
    void registerSystemFiles();
    bool runFailed(const QString& text);
    QString runError_;
    QString tmpdir_;
    QString systemDir_;
    std::shared_ptr<QObject> acl_;
    std::function<void(const QString&)> splash_;
    ScriptEngine scripts_;
};

// True when the text can be one path component: not empty, no "/", "\" or "..".
bool safePathComponent(const QString& text);
// Writes the bytes to a temporary name beside the path and renames it into place.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);
// The bytes of a module file's text as the cache stores them: UTF-8 for ".kut",
// ".ts" and Python modules, ISO-8859-15 otherwise ("?" for what it cannot hold).
QByteArray encodeModuleText(const QString& filename, const QString& text);
bool isUtf8ModuleFile(const QString& filename);
// Whether a text begins with an XML declaration naming UTF-8 (a version-4 form).
bool xmlDeclaresUtf8(const QString& head);

}  // namespace corvane
