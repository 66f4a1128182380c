// Access rules of one database user for one object: a table definition (fields
// hidden or read-only), a form (widgets hidden or disabled) or a main window
// (actions hidden). A permission is two characters, read then write ("rw", "r-",
// "-w", "--"); as a mask "r" counts 2 and "w" 1. The sub-objects (fields,
// widgets, actions) keep the order they were given in.
//
// Rules are read from and written to the "acl.xml" document: an element named
// after the kind, attribute perm, children name, user and one aco (attribute
// perm, the sub-object name as text) per sub-object.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class QObject;

namespace corvane {

// The mask of a permission: "r" 2 plus "w" 1.
int permMask(const QString& perm);

class HXAccessControl {
public:
    virtual ~HXAccessControl() = default;

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString user() const { return user_; }
    void setUser(const QString& user) { user_ = user; }
    QString perm() const { return perm_; }
    void setPerm(const QString& perm) { perm_ = perm; }
    void clear();

    // "" for the base, "table", "form" or "mainwindow".
    virtual QString type() const { return QString(); }
    void set(const QDomElement& e);
    void get(QDomDocument* d) const;
    // From a flat list name, permission, name, permission, ...; none leaves them.
    void setAcos(const std::optional<QStringList>& acos);
    QStringList getAcos() const;
    // The permission of a sub-object, or nothing.
    std::optional<QString> acoPerm(const QString& name) const;
    bool hasAcos() const { return !acosPerms_.isEmpty(); }

    virtual void processObject(QObject* /*object*/) {}
    virtual void setFromObject(QObject* /*object*/) {}

protected:
    void setAco(const QString& name, const QString& perm);

    QString name_, user_, perm_;
    QVector<QPair<QString, QString>> acosPerms_;
};

// Actions of the main window (all descendant actions, matched by object name).
class HXAccessControlMainWindow : public HXAccessControl {
public:
    QString type() const override { return QStringLiteral("mainwindow"); }
    void processObject(QObject* object) override;
    void setFromObject(QObject* object) override;
};

// Widgets of a form, matched by object name.
class HXAccessControlForm : public HXAccessControl {
public:
    HXAccessControlForm();
    QString type() const override { return QStringLiteral("form"); }
    void processObject(QObject* object) override;
    void setFromObject(QObject* object) override;

private:
    // Text drawn in the background colour; only on a local desktop.
    std::optional<QPalette> pal_;
};

// Fields of a table definition: their visible and editable flags.
class HXAccessControlTable : public HXAccessControl {
public:
    QString type() const override { return QStringLiteral("table"); }
    void processObject(QObject* object) override;
    void setFromObject(QObject* object) override;
};

}  // namespace corvane
