// Structure comparison, table rebuild and clean-up, the parts the SQLite and
// PostgreSQL drivers share.
//
// The tools read table definitions through XJDefinitionSource, which the
// connection's metadata manager implements (XJConnection::manager()).
//
// A rebuild is whole or nothing: it runs inside one nesting level of the
// connection (a transaction at level 0, a savepoint inside a caller's
// transaction); the old table is moved aside, the new one created and every row
// copied through the row writer (the record cursor's insert path, which the
// cursor layer installs; the driver's own INSERT statements without it); any
// failure, or the user's "Cancelar", rolls the level back and leaves the old
// table and its rows as they were.
#pragma once

#include "sql/xjsqldriver.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace corvane {

struct XJFieldSpec : XJFieldDef {
    QVariant defaultValue;  // invalid: none
    int partDecimal = 0;
};

struct XJTableSpec {
    QString name, alias;
    bool isQuery = false;
    QList<XJFieldSpec> fields;

    const XJFieldSpec* field(const QString& name) const;
    QString primaryKey() const;
    XJTableDef tableDef() const;
};

// What the structure tools ask of the metadata layer.
class XJDefinitionSource {
public:
    virtual ~XJDefinitionSource();
    // The definition of a table by name (quick form); none when there is none.
    virtual std::optional<XJTableSpec> tableSpec(const QString& name) = 0;
    // A definition text (".mtd"); none when it does not parse or gives no definition.
    virtual std::optional<XJTableSpec> tableSpecFromText(const QString& text) = 0;
    // The text of a module file from the module manager's cache.
    virtual std::optional<QString> fileText(const QString& fileName) = 0;
    // Empties the metadata caches.
    virtual void cleanupMetaData() = 0;
    // Stores a picture of a table out of line; its reference, none when not stored
    // (failure, a reference already, or a system table, whose pictures stay as stored).
    virtual std::optional<QString> storeLargeValue(const QString& /*table*/, const QString& /*value*/) {
        return std::nullopt;
    }

    // The connection's manager as a definition source; null without one.
    static XJDefinitionSource* of(XJConnection* conn);
};

namespace maintenance {

// Written to standard output (the tools' messages).
void out(const QString& text);

// The structure of a definition as comparison entries.
QList<XJFieldInfo> definitionInfo(const XJTableSpec& spec);

// recordInfo: the definition's structure; the stored one when the definition file
// does not parse or gives no fields. sqliteText picks the SQLite form of the message.
QList<XJFieldInfo> definitionOrStored(XJSqlDriver& d, const QString& table, bool sqliteText);

// notEqualsFields: sqlite lets a stored VARCHAR(20) hold a time or a date.
bool fieldsDiffer(const XJFieldInfo& stored, const XJFieldInfo& defined, bool sqlite);

// mismatchedTable: false without a definition, else the comparison loop.
bool mismatchedTable(XJSqlDriver& d, const QString& table);

// The shared comparison loop: every defined field against the stored column of
// that name (a missing column stops the scan).
bool mismatched(XJSqlDriver& d, const QString& table);

// table[:5] + "alteredtable" + ddhhsszzz.
QString backupName(const QString& table, const QDateTime& when = QDateTime::currentDateTime());

// A plain SQL identifier (letters, digits, "_"), safe to write unquoted.
bool isPlainName(const QString& name);

// Whether a table name is one of the rebuild's own backups ("alteredtable" + digits).
bool isBackupName(const QString& name);

// The clean-up's first part, in one nesting level of the connection: the module-file
// rows that names() lists go, with the backup tables they name; then every other
// backup table; then the metadata caches. Failing statements are logged and the
// clean-up goes on. False when the level could not be opened or committed.
// recordLabel: the label per removed row ("%1" the name).
bool removeBackups(XJSqlDriver& d, const std::function<QStringList()>& names, const QString& dropSuffix,
                   const QString& recordLabel);

// Writes the rows a rebuild copies into the new table.
class XJRowWriter {
public:
    virtual ~XJRowWriter();
    // One row: a value per field of the new definition, in definition order (invalid:
    // null). False when the row was not written.
    virtual bool insert(const QVariantList& values) = 0;

    // conn: the rebuild's connection; newText: the new definition text (null: the
    // manager's definition of the table); none when the writer cannot serve.
    using Factory = std::function<std::unique_ptr<XJRowWriter>(XJConnection* conn, const QString& newText,
                                                               const XJTableSpec& spec)>;
    static void setFactory(Factory factory);
    static bool hasFactory();
    static std::unique_ptr<XJRowWriter> make(XJConnection* conn, const QString& newText, const XJTableSpec& spec);
};

// Engine steps of a rebuild.
class Rebuilder {
public:
    explicit Rebuilder(XJSqlDriver& d) : d_(d) {}
    virtual ~Rebuilder() = default;

    // Moves the old table to the backup name; false with its message logged.
    virtual bool moveAside(const XJTableSpec& oldSpec, const QString& backup) = 0;
    // Whether the table is in the catalogue (an empty table exists).
    virtual bool tableExists(const QString& name) = 0;
    // The value for a null serial field of the new table.
    virtual QVariant serialFiller(const XJTableSpec& spec, const XJFieldSpec& f) = 0;
    // PostgreSQL cuts texts to the field's length.
    virtual bool cutsTexts() const = 0;

    // Steps 1-5 of the rebuild (messages included); none when the answer is given.
    std::optional<bool> check(const QString& oldText, const QString& newText, XJTableSpec* oldSpec,
                              XJTableSpec* newSpec);
    // Moves aside, creates and copies inside one nesting level; false rolls back.
    // newText: the new definition text (null: the manager's definition of the table).
    bool rebuild(const XJTableSpec& oldSpec, const XJTableSpec& newSpec, const QString& key, const QString& oldText,
                 const QString& newText, QString* backupOut = nullptr);

protected:
    bool run(const QString& sql, XJRows* rows = nullptr, QStringList* columns = nullptr);
    bool copyRows(const XJTableSpec& oldSpec, const XJTableSpec& newSpec, const QString& backup,
                  const QString& newText);
    // The copied value of a field, by the Part's rules for nulls and lengths.
    QVariant copyValue(const XJTableSpec& newSpec, const XJFieldSpec& f, const XJFieldSpec* old, QVariant v);
    QString copyLiteral(const XJFieldSpec& f, const QVariant& v) const;

    XJSqlDriver& d_;
};

// A progress indicator through the user prompt (nothing without one); ends with it.
class Progress {
public:
    // A cancelText gives the indicator a cancel button.
    Progress(const QString& title, const QString& text, int steps, const QString& cancelText = QString());
    ~Progress();
    void step();
    void finish();
    void label(const QString& text);
    bool canceled();

private:
    int at_ = 0;
    int steps_ = 0;
    bool open_ = false;
};

// The nesting level a tool opens on the connection (no record cursor involved).
class Level {
public:
    explicit Level(XJConnection* conn);
    ~Level();  // rolls back when neither commit nor rollback was called
    bool begun() const { return begun_; }
    bool commit();
    bool rollback();

private:
    struct Cursor;
    XJConnection* conn_;
    std::unique_ptr<Cursor> cursor_;
    bool begun_ = false;
    bool done_ = false;
};

}  // namespace maintenance

}  // namespace corvane
