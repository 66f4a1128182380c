// The per-connection metadata manager: reads table definitions into the metadata
// classes, caches them (access rules applied on every read), creates missing tables
// and the system tables, and writes SQL conditions for fields and values.
#pragma once

#include "metadata/hxaction.h"
#include "metadata/hxmetadatahooks.h"
#include "metadata/hxmtdreader.h"
#include "metadata/hxtablemetadata.h"
#include "sql/xjconnection.h"
#include "sql/xjmaintenance.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QDomElement;

namespace corvane {

class HXManager : public QObject, public XJDefinitionSource, private HXMtdReaderContext {
    Q_OBJECT
public:
    // Starts the 100 ms single-shot timer that runs init().
    explicit HXManager(XJConnection* db, QObject* parent = nullptr);
    ~HXManager() override;

    // Makes XJConnection::manager() create an HXManager (done once at start-up).
    static void registerFactory();
    // Where the project's access rules and the module files come from.
    static void setAccessRulesProvider(HXAccessRulesProvider provider);
    static void setModuleFilesProvider(HXModuleFilesProvider provider);
    // Folder of the shipped system table definitions (":/share/corvane/tables").
    static void setSystemTablesDir(const QString& dir);
    static QString systemTablesDir();

    XJConnection* db() const { return db_; }

    // Definitions. By name: cached, access rules applied again on every hit; none when
    // the name is empty or the file is missing, unreadable or rejected.
    HXTableMetaDataPtr metadata(const QString& name, bool quick = false) override;
    // From a TMD element: a new definition, not cached.
    HXTableMetaDataPtr metadata(const QDomElement& root, bool quick = false);
    HXFieldMetaDataPtr metadataField(const QDomElement& e, bool visible = true, bool editable = true);
    HXRelationMetaDataPtr metadataRelation(const QDomElement& e);
    static bool isSystemTable(const QString& name);
    bool metadataDev(const QString& name, bool flag = false);  // a stub marked "Not yet impl."

    // Life cycle.
    void init();
    int initCount() const { return initCount_; }
    void finish();

    // Tables. createTable answers the definition, or none for failure.
    bool existsTable(const QString& name, bool cache = true);
    HXTableMetaDataPtr createTable(const QString& name);
    HXTableMetaDataPtr createTable(const HXTableMetaDataPtr& md);
    HXTableMetaDataPtr createSystemTable(const QString& name);
    void loadTables();
    bool checkMetaData(const HXTableMetaData* a, const HXTableMetaData* b) const { return a && a == b; }
    bool alterTable(const QString& oldText = QString(), const QString& newText = QString(),
                    const QString& key = QString());

    const QStringList& listTables() const { return listTables_; }
    const QHash<QString, QString>& dictKeyMetaData() const { return dictKeyMetaData_; }
    const QStringList& metadataCachedFails() const { return metadataCachedFails_; }

    // Literals and conditions. A null text stands for none.
    QString formatValue(const QString& type, const QVariant& value, bool upper = false) const;
    QString formatValue(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper = false) const;
    QString formatValueLike(const QString& type, const QVariant& value, bool upper = false) const;
    QString formatValueLike(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper = false) const;
    QString formatAssignValue(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper);
    QString formatAssignValue(const HXFieldMetaDataPtr& field, const QVariant& value);
    QString formatAssignValue(const QString& fieldName, const HXFieldMetaDataPtr& field, const QVariant& value,
                              bool upper);
    QString formatAssignValue(const QString& fieldName, const QString& type, const QVariant& value,
                              bool upper = false);
    QString formatAssignValueLike(const HXFieldMetaDataPtr& field, const QVariant& value, bool upper);
    QString formatAssignValueLike(const QString& fieldName, const HXFieldMetaDataPtr& field, const QVariant& value,
                                  bool upper);
    QString formatAssignValueLike(const QString& fieldName, const QString& type, const QVariant& value,
                                  bool upper);

    // Query definitions (".qry") become free queries through the factory the query
    // layer installs: the definition's text in, a query on this connection out.
    using QueryFactory = std::function<QObject*(XJConnection* db, const QString& text, QObject* parent)>;
    static void setQueryFactory(QueryFactory factory);
    // A new query filled from the definition, owned by the caller; null when the
    // file is missing or lacks a part.
    QObject* query(const QString& name, QObject* parent = nullptr);
    // The action definition of that name (cached); null for an empty name.
    HXActionPtr action(const QString& name);
    // Accepted and not carried out: they log their marker and answer true.
    bool queryParameter(const QDomElement& element);
    bool queryGroup(const QDomElement& element);

    // The definitions as the driver's structure tools see them (hxmanager_definitions.cpp).
    static XJTableSpec tableSpecOf(const HXTableMetaData& md);
    std::optional<XJTableSpec> tableSpec(const QString& name) override;
    std::optional<XJTableSpec> tableSpecFromText(const QString& text) override;
    std::optional<QString> fileText(const QString& fileName) override;
    std::optional<QString> storeLargeValue(const QString& table, const QString& value) override;
    // Upkeep: the definition caches are emptied (they fill again on the next reads)
    // and the SHA-1 of every module table definition is recorded in hxmetadata.
    void cleanupMetaData() override;

    // The select entries of a query definition; nothing when it cannot be read.
    std::optional<QStringList> queryFieldList(const QString& queryName) override;

    // Large values: pictures kept out of line as "RK@<table>@<SHA-1>" references.
    // storeLargeValue answers the reference, none on failure or for a reference;
    // fetchLargeValue the path of the cached XPM file, none when unresolvable.
    QVariant storeLargeValue(const HXTableMetaDataPtr& md, const QString& value);
    QVariant fetchLargeValue(const QString& ref);
    // The module manager's reload of its file keys, modules and areas (the project installs it).
    static void setModulesReloader(std::function<void(XJConnection*)> reload);

private:
    HXAccessRules* accessRules() override;
    HXModuleFiles* moduleFiles() const;
    // The name a condition uses for a field: "table.field" for a key or a query's field.
    QString resolveFieldName(const HXFieldMetaDataPtr& field);
    void applyRules(HXTableMetaData* md);

    QPointer<XJConnection> db_;
    QStringList listTables_;
    QHash<QString, QString> dictKeyMetaData_;
    QHash<QString, HXTableMetaDataPtr> cacheMetaData_;
    QHash<QString, HXTableMetaDataPtr> cacheMetaDataSys_;
    QHash<QString, HXActionPtr> cacheAction_;
    int initCount_ = 0;
    QStringList metadataCachedFails_;
};

}  // namespace corvane
