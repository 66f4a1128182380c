/*
 * Holds one user's permissions for an object and applies them to live objects. Rules arrive
 * through set from XML or setAcos from a flat list, and leave through get and getAcos; all meet in
 * acosPerms_, an ordered list with one entry per name. processObject then turns each permission
 * into a mask with permMask and changes the actions, widgets or fields. A rule of its own goes
 * before the general perm_, which covers only sub-objects without one. The general permission
 * alone is enough for a table, but forms and main windows do nothing until at least one sub-object
 * rule exists.
 */
#include "acl/hxaccesscontrol.h"

#include "application/hxapplication.h"
#include "dgi/dgi_schema.h"
#include "metadata/hxfieldmetadata.h"
#include "metadata/hxtablemetadata.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <cstdio>

namespace corvane {

namespace {

// Flushed at once, so the line shows in order even when stdout is a buffered pipe.
void printLine(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void notYet(const char* who) {
    printLine(QStringLiteral("%1::setFromObject %2")
                  .arg(QString::fromLatin1(who), QCoreApplication::translate("app", "No implementado todavía.")));
}

bool localDesktop() {
    dgi_schema* dgi = kzApp()->dgi();
    // The cast tells a widget application from a plain QCoreApplication, which has no palette to
    // ask for.
    return dgi && dgi->localDesktop() && qobject_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

// Each letter counts only in its own place: "rw" is 3, "r-" 2, "-w" 1, while "w" alone and an
// empty text give 0.
int permMask(const QString& perm) {
    return (perm.size() > 0 && perm[0] == QLatin1Char('r') ? 2 : 0) +
           (perm.size() > 1 && perm[1] == QLatin1Char('w') ? 1 : 0);
}

// ---------------------------------------------------------------- base

void HXAccessControl::clear() {
    name_.clear();
    user_.clear();
    perm_.clear();
    acosPerms_.clear();
}

void HXAccessControl::setAco(const QString& name, const QString& perm) {
    // A known name keeps its place and only changes its permission, so names stay unique and the
    // last value given wins.
    for (auto& entry : acosPerms_)
        if (entry.first == name) {
            entry.second = perm;
            return;
        }
    acosPerms_.append({name, perm});
}

// Nothing means that no rule exists, which is not the same as a rule with an empty permission: the
// latter still overrides the general one, with mask 0.
std::optional<QString> HXAccessControl::acoPerm(const QString& name) const {
    for (const auto& entry : acosPerms_)
        if (entry.first == name) return entry.second;
    return std::nullopt;
}

void HXAccessControl::set(const QDomElement& e) {
    // A null element leaves the rules as they were. Otherwise perm and the sub-object rules are
    // replaced, while name and user change only if their children are present.
    if (e.isNull()) return;
    acosPerms_.clear();
    perm_ = e.attribute(QStringLiteral("perm"));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("name"))
            name_ = c.text();
        else if (c.tagName() == QLatin1String("user"))
            user_ = c.text();
        else if (c.tagName() == QLatin1String("aco"))
            setAco(c.text(), c.attribute(QStringLiteral("perm")));
    }
}

void HXAccessControl::get(QDomDocument* d) const {
    // The base class has an empty type and so writes nothing.
    if (type().isEmpty() || !d) return;
    QDomElement root = d->documentElement();
    QDomElement e = d->createElement(type());
    e.setAttribute(QStringLiteral("perm"), perm_);
    root.appendChild(e);
    auto textChild = [&](const QString& tag, const QString& text) {
        QDomElement c = d->createElement(tag);
        c.appendChild(d->createTextNode(text));
        e.appendChild(c);
        return c;
    };
    textChild(QStringLiteral("name"), name_);
    textChild(QStringLiteral("user"), user_);
    // The returned element shares its node with the one in the tree, so setting the attribute on
    // it changes the document.
    for (const auto& entry : acosPerms_)
        textChild(QStringLiteral("aco"), entry.first).setAttribute(QStringLiteral("perm"), entry.second);
}

void HXAccessControl::setAcos(const std::optional<QStringList>& acos) {
    if (!acos) return;
    acosPerms_.clear();
    // Takes pairs only: of five strings, the first two pairs are used and the last name, without a
    // permission, is dropped.
    for (int i = 0; i + 1 < acos->size(); i += 2) setAco(acos->at(i), acos->at(i + 1));
}

QStringList HXAccessControl::getAcos() const {
    QStringList out;
    for (const auto& entry : acosPerms_) out << entry.first << entry.second;
    return out;
}

// ---------------------------------------------------------------- main window

void HXAccessControlMainWindow::processObject(QObject* object) {
    if (!object || acosPerms_.isEmpty()) return;
    const QList<QAction*> actions = object->findChildren<QAction*>();
    // Without read in the general permission, actions that have no rule are hidden. Nothing here
    // makes an action visible again, and the write letter has no effect.
    if (!perm_.isEmpty() && !(permMask(perm_) & 2))
        for (QAction* a : actions)
            if (!acoPerm(a->objectName())) a->setVisible(false);
    for (const auto& entry : acosPerms_) {
        if (permMask(entry.second) & 2) continue;
        for (QAction* a : actions)
            if (a->objectName() == entry.first) a->setVisible(false);
    }
}

void HXAccessControlMainWindow::setFromObject(QObject*) { notYet("HXAccessControlMainWindow"); }

// ---------------------------------------------------------------- form

HXAccessControlForm::HXAccessControlForm() {
    // Without a widget application pal_ stays empty, and apply below does without it.
    if (!localDesktop()) return;
    const QColor bg = QApplication::palette().color(QPalette::Active, QPalette::Window);
    QPalette pal;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Base,
                                     QPalette::Window})
        pal.setColor(role, bg);
    pal_ = pal;
}

void HXAccessControlForm::processObject(QObject* object) {
    auto* form = qobject_cast<QWidget*>(object);
    if (!form || acosPerms_.isEmpty()) return;
    // Mask 3 leaves the widget as it is, 2 disables it, and 0 or 1 hide it, since write without
    // read counts as no access. It never enables or shows a widget.
    auto apply = [this](QWidget* w, int mask) {
        if (mask & 2) {
            if (!(mask & 1)) w->setDisabled(true);
            return;
        }
        if (pal_) w->setPalette(*pal_);
        w->setDisabled(true);
        w->hide();
    };
    if (!perm_.isEmpty()) {
        const int mask = permMask(perm_);
        // The general permission reaches direct children only, which pass a disabled or hidden
        // state on to what they contain; named rules below find a widget at any depth.
        for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!acoPerm(w->objectName())) apply(w, mask);
    }
    for (const auto& entry : acosPerms_) {
        QWidget* w = form->findChild<QWidget*>(entry.first);
        if (!w) {
            // A rule for a widget the form lacks is reported, and the remaining rules are still
            // applied.
            printLine(QStringLiteral("WARN: HXAccessControlFactory: No se encuentra el control %1 para procesar ACLS.")
                          .arg(entry.first));
            continue;
        }
        apply(w, permMask(entry.second));
    }
}

void HXAccessControlForm::setFromObject(QObject*) { notYet("HXAccessControlform"); }

// ---------------------------------------------------------------- table

void HXAccessControlTable::processObject(QObject* object) {
    auto* md = qobject_cast<HXTableMetaData*>(object);
    if (!md) return;
    // With sub-object rules but no general permission, fields without a rule become visible and
    // editable. With neither, the definition is left untouched.
    int global = 3;
    if (!perm_.isEmpty())
        global = permMask(perm_);
    else if (acosPerms_.isEmpty())
        return;
    // Both flags are set either way, so access can be given as well as taken. With "r-" in general
    // and "rw" for importe, importe stays editable and the other fields become read-only.
    for (const HXFieldMetaDataPtr& f : md->fieldList()) {
        const std::optional<QString> own = acoPerm(f->name());
        const int mask = own ? permMask(*own) : global;
        f->setVisible(mask & 2);
        f->setEditable(mask & 1);
    }
}

void HXAccessControlTable::setFromObject(QObject* object) {
    auto* md = qobject_cast<HXTableMetaData*>(object);
    if (!md) return;
    // The list is rebuilt from the current flags, one entry per field: visible but not editable
    // gives "r-". The general permission, name and user stay as they are.
    acosPerms_.clear();
    for (const HXFieldMetaDataPtr& f : md->fieldList())
        setAco(f->name(), QStringLiteral("%1%2").arg(f->visible() ? 'r' : '-').arg(f->editable() ? 'w' : '-'));
}

}  // namespace corvane
