/*
 * Loads the access rules into a hash and looks one up for each object that is to be restricted.
 * init_ fills the hash from XML, and both process() overloads end in processWith, which builds the
 * key from kind, object name and connected user and lets the matching rule act on the object.
 * installACL works the other way, from database rows to a stored XML document, and leaves the hash
 * alone. Both directions get their rule objects from HXAccessControlFactory and their connection
 * from conn().
 */
#include "acl/hxaccesscontrollists.h"

#include "acl/hxaccesscontrolfactory.h"
#include "core/logging.h"
#include "core/xmltree.h"
#include "cursor/hxsqlquery.h"
#include "dgi/userprompt.h"
#include "metadata/hxtablemetadata.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QCoreApplication>
#include <QDomDocument>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxaccesscontrollists")); }

QString aclText(const char* text) { return QCoreApplication::translate("app", text); }

// Storing and looking up must both go through this function, as the key is compared as a whole:
// "table", "clients" and "ana" give "table::clients::ana".
QString keyOf(const QString& type, const QString& name, const QString& user) {
    return type + QStringLiteral("::") + name + QStringLiteral("::") + user;
}

// Null without a connection, and also when the connection's manager is of another class.
HXManagerModules* modulesOf(XJConnection* conn) {
    return conn ? qobject_cast<HXManagerModules*>(conn->managerModules()) : nullptr;
}

// Accepts a real boolean or the text selectRows makes of one. Other texts, "1" included, count as
// false.
bool isTrue(const QVariant& v) {
    if (v.userType() == QMetaType::Bool) return v.toBool();
    const QString t = v.toString();
    return t == QLatin1String("True") || t == QLatin1String("true");
}

// The rows of a forward-only query, every value as text; nothing when it cannot run.
std::optional<QVector<QStringList>> selectRows(XJConnection* conn, const QString& table, const QString& select,
                                               const QString& where, const QString& orderBy = QString()) {
    HXSqlQuery q(conn);
    q.setTablesList(table);
    q.setSelect(select);
    q.setFrom(table);
    q.setWhere(where);
    if (!orderBy.isEmpty()) q.setOrderBy(orderBy);
    q.setForwardOnly(true);
    // A query that fails gives nullopt, whereas one that finds no rows gives an empty vector;
    // installACL stops only on the first.
    if (!q.exec_()) return std::nullopt;
    QVector<QStringList> rows;
    const int n = q.fieldList().size();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            // QVariant would write a boolean in lower case; here it becomes "True" or "False", one
            // of the spellings isTrue accepts.
            row << (v.userType() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                                     : v.toString());
        }
        rows.append(row);
    }
    return rows;
}

// The progress dialog is closed on every road out.
struct Progress {
    Progress(int steps) {
        UserPrompt::get().progressStart(aclText("Instalando ACL"), aclText("Instalando control de acceso..."), steps);
    }
    ~Progress() { UserPrompt::get().progressEnd(); }
};

}  // namespace

HXAccessControlLists::HXAccessControlLists(QObject* parent) : QObject(parent) {}

HXAccessControlLists::~HXAccessControlLists() = default;

// conn_ is a guarded pointer, so once the connection set there is deleted, the project's
// connection is used instead.
XJConnection* HXAccessControlLists::conn() const {
    if (conn_) return conn_;
    Project* p = Project::instance();
    return p ? p->conn.get() : nullptr;
}

void HXAccessControlLists::init_(const std::optional<QString>& aclXml) {
    std::optional<QString> text = aclXml;
    if (!text)
        if (HXManagerModules* mm = modulesOf(conn())) text = mm->content(QStringLiteral("acl.xml"));
    // Emptied before the text is examined, so a missing or malformed document leaves no rules at
    // all and process() returns at once.
    accessControlList_.clear();
    if (!text || text->isNull()) return;
    QDomDocument doc;
    if (!setDomContent(doc, *text)) {
        log().warning("%s", QStringLiteral("HXAccessControlList : ") + aclText("Lista de control de acceso errónea"));
        return;
    }
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("name")) {
            name_ = e.text();
            continue;
        }
        std::shared_ptr<HXAccessControl> rule = HXAccessControlFactory::create(e.tagName());
        // Elements with an unknown tag are skipped, and the rest of the document still loads.
        if (!rule) continue;
        rule->set(e);
        // The key can be built only after set(), which reads the element into the rule.
        accessControlList_.insert(keyOf(rule->type(), rule->name(), rule->user()), rule);
    }
}

void HXAccessControlLists::processWith(QObject* object, const QString& type, const QString& name) {
    XJConnection* c = conn();
    // The user is read at each call, so the rule follows the user the connection reports at that
    // moment. An object with no rule for that user is left untouched.
    const QString user = c ? c->user() : QString();
    if (type.isEmpty() || name.isEmpty() || user.isEmpty()) return;
    if (std::shared_ptr<HXAccessControl> rule = accessControlList_.value(keyOf(type, name, user)))
        rule->processObject(object);
}

void HXAccessControlLists::process(QObject* object) {
    if (!object || accessControlList_.isEmpty()) return;
    // A table definition is looked up under metadata->name(), other objects under their
    // objectName(), so it has to take the other overload.
    if (auto* md = qobject_cast<HXTableMetaData*>(object)) return process(md);
    processWith(object, HXAccessControlFactory::type(object), object->objectName());
}

void HXAccessControlLists::process(HXTableMetaData* metadata) {
    if (!metadata || accessControlList_.isEmpty()) return;
    processWith(metadata, QStringLiteral("table"), metadata->name());
}

bool HXAccessControlLists::installACL(const QString& idacl) {
    XJConnection* c = conn();
    HXManagerModules* mm = modulesOf(c);
    if (!c || !mm) return false;
    auto lit = [c](const QString& v) { return c->formatValue(QStringLiteral("string"), v); };

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ACL"));
    doc.appendChild(root);
    QDomElement nameElement = doc.createElement(QStringLiteral("name"));
    nameElement.appendChild(doc.createTextNode(idacl));
    root.appendChild(nameElement);

    // Higher prioridad values come first. Of two rows for the same object and user with 2 and 1,
    // the row with 1 is handled last, and on loading a later rule replaces an earlier one with an
    // equal key.
    const auto rows = selectRows(c, QStringLiteral("hxacs"), QStringLiteral("idac,tipo,nombre,iduser,idgroup,degroup,permiso"),
                                 QStringLiteral("idacl = ") + lit(idacl), QStringLiteral("prioridad DESC, tipo"));
    if (!rows) return false;
    // Created after the first query, so a failure there shows no dialog; the early returns below
    // close it through the destructor.
    Progress progress(rows->size());
    int step = 0;
    for (const QStringList& row : *rows) {
        const QString &idac = row[0], &tipo = row[1], &nombre = row[2], &permiso = row[6];
        QStringList users;
        // degroup decides whom the row addresses: the members of idgroup when true, otherwise the
        // single user in iduser.
        if (isTrue(row[5])) {
            const auto members = selectRows(c, QStringLiteral("hxusers"), QStringLiteral("iduser"),
                                            QStringLiteral("idgroup = ") + lit(row[4]));
            if (!members) return false;
            for (const QStringList& m : *members) users << m[0];
        } else {
            users << row[3];
        }
        // Filled at the first user that yields a rule and then shared by the others: a group of
        // three costs one hxacos query, and a row with no users or an unknown kind costs none.
        std::optional<QStringList> acos;
        for (const QString& user : users) {
            if (user.isEmpty()) continue;
            std::unique_ptr<HXAccessControl> rule = HXAccessControlFactory::create(tipo);
            if (!rule) continue;
            if (!acos) {
                const auto acoRows = selectRows(c, QStringLiteral("hxacos"), QStringLiteral("nombre,permiso"),
                                                QStringLiteral("idac = ") + lit(idac));
                if (!acoRows) return false;
                acos = QStringList();
                // Flattened to name, permission, name, permission, so two rows give four entries.
                for (const QStringList& a : *acoRows) *acos << a[0] << a[1];
            }
            rule->setName(nombre);
            rule->setUser(user);
            rule->setPerm(permiso);
            rule->setAcos(acos);
            rule->get(&doc);
        }
        // Counted per row, even when the row gave no rule, so the bar reaches the total passed to
        // Progress.
        UserPrompt::get().progressSet(++step);
    }
    return mm->setContent(QStringLiteral("acl.xml"), QStringLiteral("sys"), doc.toString());
}

void registerAccessControl() {
    projectServices().createAcl = [](Project& project) -> std::shared_ptr<QObject> {
        auto lists = std::make_shared<HXAccessControlLists>();
        // Set before init_, which reads "acl.xml" through conn() and would otherwise fall back on
        // Project::instance().
        lists->setConnection(project.conn.get());
        lists->init_();
        return lists;
    };
}

}  // namespace corvane
