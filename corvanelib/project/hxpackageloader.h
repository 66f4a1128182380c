// Module packages: loading a package into the database, the package log in
// hxupdates, the project-name check and the local changes since the last package.
//
// Contract:
// - A load is all-or-nothing: the modules definition, the files definition and
//   every record are checked as they are read (a short or bad record fails the
//   load) inside one transaction level; only after its commit is the package
//   logged. Nothing is half-written.
// - Names and module ids of the definitions are checked (validModuleFileName,
//   validModuleId) before any select; "sys" is refused.
// - Local changes compare the database's files definition (old side) with the
//   last logged package (new side): "del", "new", "mod"; the binary checksum is
//   compared only when both sides have one. The global checksum chains the
//   files' sha in name order.
// - Messages go through the user prompt (logged without a desktop); questions are
//   asked only with `interactive`.
#pragma once

#include <QDomDocument>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace corvane {

class KZUnpacker;
class XJConnection;

class HXPackageLoader : public QObject {
    Q_OBJECT
public:
    // No connection: the project's.
    explicit HXPackageLoader(XJConnection* conn = nullptr, QObject* parent = nullptr);
    explicit HXPackageLoader(QObject* parent) : HXPackageLoader(nullptr, parent) {}

    // Whether questions are asked (default: a person can answer on a local desktop).
    void setInteractive(bool on) { interactive_ = on; }
    bool interactive() const { return interactive_; }

    // The whole load of a package, with the warnings when warn is set; true when
    // loaded and logged.
    bool loadVelmikPackage(const QString& path, bool warn = true);
    // The load without questions about local changes: records, definitions, files.
    bool loadPackage(const QString& path);
    bool checkProjectName(const QString& name);
    bool registerUpdate(const QString& path);
    QString calculateShaGlobal();

    // Change list: file name -> change record, "size" -> number of changes.
    QVariantMap localChanges();
    QString xmlFilesDefBd();
    static QVariantMap filesDefToArray(const QDomDocument& doc);
    static QVariantMap diffXmlFilesDef(const QVariantMap& oldSide, const QVariantMap& newSide);
    static QString reportChanges(const QVariantMap& changes);
    bool warnLocalChanges(const QVariantMap& changes);

    static bool textPacking(const QString& name);
    static bool binaryPacking(const QString& name);

    QString error() const { return error_; }
    QStringList log() const { return log_; }

private:
    bool fail(const QString& text);
    bool loadModulesDef(KZUnpacker& reader);
    bool loadFilesDef(KZUnpacker& reader);
    bool registerFile(const QDomElement& entry, KZUnpacker& reader);
    bool ensureTable(const QString& name);
    QString projectName();

    XJConnection* conn_;
    bool interactive_ = false;
    QString error_;
    QStringList log_;
};

}  // namespace corvane
