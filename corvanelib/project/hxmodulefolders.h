// Module folders on disk: reading a module description (".mod"), loading a
// folder's files into a module, loading a module from its description, a batch of
// modules from a folder tree, and exporting a module to a folder.
//
// Contract:
// - Every load is all-or-nothing: one transaction level around it (a savepoint when
//   one is open already), committed at the end; a failure leaves the database's
//   modules as they were. A batch is all-or-nothing per module.
// - File names and module ids are checked (validModuleFileName, validModuleId)
//   before they reach a path or a select; "sys" is never loaded.
// - Texts of ".ts", ".kut", ".py" files and of files declaring UTF-8 are read and
//   written as UTF-8, the others as ISO-8859-15; an export refuses a text the
//   encoding cannot hold instead of writing "?". So an export loaded back changes
//   nothing.
// - No change of the working directory: folders are joined, never entered.
// - The log lines of the Parts ("- Cargando :: name", ...) collect in log().
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace corvane {

class XJConnection;

class HXModuleFolders : public QObject {
    Q_OBJECT
public:
    // No connection: the project's.
    explicit HXModuleFolders(XJConnection* conn = nullptr, QObject* parent = nullptr);
    explicit HXModuleFolders(QObject* parent) : HXModuleFolders(nullptr, parent) {}

    // name, alias, area, areaname, version, icon, hxversion, dependencies (list);
    // XML or the older line form. Empty with error() set when it cannot be read.
    QVariantMap readModDescription(const QString& path);

    // The files of a module folder into module idModulo (which must exist).
    bool loadFolder(const QString& idModulo, const QString& folder);
    // A module from its ".mod": area and module rows, icon, then the folder's files.
    // The descriptions are the ".mod"'s, translated with the module's own catalogue
    // (translateText), unless alias / areaName are given.
    bool loadModule(const QString& modPath, const QString& alias = QString(), const QString& areaName = QString());
    // Every ".mod" beneath folder (all when modPaths is empty, else those given);
    // each module all-or-nothing; false at the first module that fails.
    bool loadModules(const QString& folder, const QStringList& modPaths = QStringList());
    // A description of the form QT_TRANSLATE_NOOP("context","text") in the catalogue
    // folder/translations/module.<language>.ts: its translation when there is one,
    // else the source text; any other text as it is.
    static QString translateText(const QString& text, const QString& folder, const QString& module);
    // Whether hxareas / hxmodules have that row (ids are checked first).
    bool hasArea(const QString& idArea);
    bool hasModule(const QString& idModulo);
    // The ".mod" files beneath a folder, sorted.
    static QStringList findModFiles(const QString& folder);

    // Stores one file of module idModulo (insert, update with a backup row, or
    // nothing for the same text). Opens no transaction of its own.
    bool storeFile(const QString& name, const QString& text, const QString& idModulo);
    // Whether a file of that name and text is a module file that is stored.
    static bool isStoredFile(const QString& name, const QString& text);

    // Writes module idModulo into folder/idModulo. allReports: ".ar", ".jrxml" and
    // ".svg" files go to reports/ too (the export of all modules); else they are omitted.
    bool exportFolder(const QString& idModulo, const QString& folder, bool allReports = false);
    // An import leaves out catalogues named "*untranslated.ts" (default: loads store them).
    void setSkipUntranslated(bool on) { skipUntranslated_ = on; }

    // Whether the text of a file of that name is kept as UTF-8.
    static bool isUtf8Text(const QString& name, const QByteArray& head);
    static QString decodeFile(const QString& name, const QByteArray& bytes);

    QStringList log() const { return log_; }
    QString error() const { return error_; }
    void clearLog() { log_.clear(); }

private:
    bool fail(const QString& text);
    bool loadPattern(const QString& idModulo, const QString& folder, const QString& pattern);
    bool loadModuleFiles(const QString& idModulo, const QString& folder);

    XJConnection* conn_;
    QStringList log_;
    QString error_;
    bool skipUntranslated_ = false;
};

}  // namespace corvane
