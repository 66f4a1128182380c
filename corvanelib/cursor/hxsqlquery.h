// The free query: a SELECT made of select, from, where, order and group parts,
// run on a connection and read row by row. Failures answer false or none and at
// most log a warning; nothing is raised to scripts.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "metadata/hxfieldmetadata.h"
#include "sql/xjconnection.h"
#include "sql/xjsqldriver.h"

namespace corvane {

class XJConnection;
class HXManager;

// One grouping level of a query.
class HXGroupByQuery {
public:
    HXGroupByQuery(int level = 0, const QString& field = QString()) : level_(level), field_(field) {}
    int level() const { return level_; }
    const QString& field() const { return field_; }

private:
    int level_;
    QString field_;
};

class HXSqlQuery : public QObject {
    Q_OBJECT
public:
    // The connection the query runs on when none is given (the project's); a null
    // answer leaves the query without connection, so exec_ answers false.
    using ConnectionProvider = std::function<XJConnection*(const QString& connName)>;
    static void setConnectionProvider(ConnectionProvider provider);
    // The connection of that name ("default" or empty: the main one); null without one.
    static XJConnection* connectionFor(const QString& connName);
    // Asks for the value of a parameter that has none (title, label); nothing when
    // the user cancels. The default shows an input dialog on a desktop.
    using ParameterAsker = std::function<std::optional<QString>(const QString& title, const QString& label)>;
    static void setParameterAsker(ParameterAsker asker);

    // With a name, the query definition of that name supplies every part.
    explicit HXSqlQuery(const QString& name = QString(), const QString& connName = QString(),
                        QObject* parent = nullptr);
    HXSqlQuery(XJConnection* db, QObject* parent = nullptr);
    // A query on db filled from the text of a query definition (".qry"); null when
    // the text does not parse or lacks select, from or tables.
    static HXSqlQuery* fromDefinition(XJConnection* db, const QString& text, QObject* parent = nullptr);
    // Makes HXManager::query build its queries with fromDefinition (once at start-up).
    static void registerManagerQueries();
    ~HXSqlQuery() override;

    void setName(const QString& n) { name_ = n; }
    const QString& name() const { return name_; }
    void setFrom(const QString& f) { fromText_ = f; }
    const QString& from_() const { return fromText_; }
    void setWhere(const QString& w) { where_ = w; }
    const QString& where() const { return where_; }
    void setOrderBy(const QString& o) { orderBy_ = o; }
    const QString& orderBy() const { return orderBy_; }
    const QString& select() const { return select_; }
    XJConnection* db() const { return db_; }

    void setSelect(const QString& select, const QString& sep = QStringLiteral(","));
    void setSelect(const QStringList& entries);
    const QStringList& fieldList() const { return fieldList_; }

    void setTablesList(const QString& tables);
    void setTablesList(const QStringList& tables);
    const QStringList& tablesList() const { return tablesList_; }
    bool invalidTablesList() const { return invalidTablesList_; }

    void addGroup(const HXGroupByQuery& group);
    const QMap<int, QString>& groupDict() const { return groupDict_; }
    void setGroupDict(const QMap<int, QString>& groups);

    void addParameter(const QString& name, const QVariant& value = QVariant());
    void setValueParam(const QString& name, const QVariant& value);
    QVariant valueParam(const QString& name) const;
    const QMap<QString, QVariant>& parameterDict() const { return parameterDict_; }
    void setParameterDict(const QMap<QString, QVariant>& params);

    // The statement text; null without a select.
    QString sql();
    bool exec_(const QString& statement = QString());

    bool next();
    bool prev();
    bool first();
    bool last();
    int size();

    // raw: true resolves a large-value reference, false does not, none decides by the field.
    QVariant value(int pos, const QVariant& raw = QVariant());
    QVariant value(const QString& name, const QVariant& raw = QVariant());
    bool isNull(const QString& name);
    QVariant isNull(int pos);
    QString posToFieldName(int pos) const;            // null out of range
    std::optional<int> fieldNameToPos(const QString& name) const;
    QMap<QString, HXFieldMetaDataPtr> fieldMetaDataList();
    void setForwardOnly(bool) {}

    // Accepted for scripts, not carried out: they log and answer none.
    QVariant at();
    QVariant seek(int pos);
    bool isValid() const { return true; }

    // Resolves large-value references of the value road (filled by the large-value store).
    using LargeValueFetcher = std::function<QVariant(XJConnection*, const QVariant& value)>;
    static void setLargeValueFetcher(LargeValueFetcher fetcher);

private:
    HXManager* manager() const;
    bool fetchRow();
    QVariant current(int pos) const;
    // The table a select entry reads, and the field's definition in it.
    HXFieldMetaDataPtr entryField(const QString& entry, QString* table = nullptr) const;

    QString name_, select_, fromText_, where_, orderBy_;
    QStringList fieldList_;
    QMap<QString, QVariant> parameterDict_;
    QMap<int, QString> groupDict_;
    QStringList tablesList_;
    bool invalidTablesList_ = false;
    QPointer<XJConnection> db_;

    std::unique_ptr<XJSqlStatement> cursor_;
    bool executed_ = false;
    XJRows rows_;        // every row read so far
    bool loaded_ = false;  // all rows of the result are in rows_
    int pos_ = -1;       // -1: before the first row
};

}  // namespace corvane
