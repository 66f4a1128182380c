// The access rules of every user, read from the document "acl.xml" of module
// "sys" (logger "corvanelib.hxlegacy.hxaccesscontrollists"). Rules are kept under
// kind "::" object name "::" user; a later rule with an equal key replaces the
// earlier one. process() applies the connected user's rule to a table definition
// (its flags, on the definition the manager caches), a form or a main window.
// The rules are enforced in the user interface only: scripts and SQL are not
// restricted by them.
//
// installACL builds a new document from the access tables hxacs, hxacos and
// hxusers and stores it; the rules in use change at the next init_.
#pragma once

#include "acl/hxaccesscontrol.h"
#include "metadata/hxmetadatahooks.h"
#include "sql/xjconnection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace corvane {


class HXAccessControlLists : public QObject, public HXAccessRules {
    Q_OBJECT
public:
    explicit HXAccessControlLists(QObject* parent = nullptr);
    ~HXAccessControlLists() override;
    // The main connection; none (the default) means the project's.
    void setConnection(XJConnection* conn) { conn_ = conn; }

    // No text: the text of "acl.xml" from the connection's module manager.
    void init_(const std::optional<QString>& aclXml = std::nullopt);
    void process(QObject* object);
    void process(HXTableMetaData* metadata) override;
    // False (and the stored document unchanged) when a query or the store fails.
    bool installACL(const QString& idacl);
    QString name() const { return name_; }
    int size() const { return accessControlList_.size(); }

private:
    XJConnection* conn() const;
    void processWith(QObject* object, const QString& type, const QString& name);

    QPointer<XJConnection> conn_;
    QString name_;
    QHash<QString, std::shared_ptr<HXAccessControl>> accessControlList_;
};

// Makes every project run create and load the lists.
void registerAccessControl();

}  // namespace corvane
