/*
 * Plugs the forms into the layers that open them, through a field host for relation searches and a
 * set of callbacks on the action form factory. Both create callbacks turn the XML action into an
 * HXAction, build and set up the form, and return it wrapped for scripts; show and release later
 * take that wrapper back.
 */
#include "forms/hxformdb.h"
#include "forms/hxformrecorddb.h"
#include "forms/hxformsearchdb.h"

#include "dataaware/hxfielddbhost.h"

#include "cursor/hxsqlcursor.h"
#include "project/xmlaction.h"
#include "script/pycall.h"

namespace corvane {

namespace {

// The definition of a live action, from the members its element gave.
HXActionPtr actionDefinition(const XMLAction& a) {
    auto d = std::make_shared<HXAction>(a.name());
    const QString table = a.value(QStringLiteral("table"));
    d->setTable(table);
    // Only members with text are copied, so an absent one leaves whatever HXAction holds by
    // default.
    if (!a.value(QStringLiteral("form")).isEmpty()) d->setForm(a.value(QStringLiteral("form")));
    if (!a.value(QStringLiteral("formrecord")).isEmpty()) d->setFormRecord(a.value(QStringLiteral("formrecord")));
    if (!a.value(QStringLiteral("scriptform")).isEmpty()) d->setScriptForm(a.value(QStringLiteral("scriptform")));
    if (!a.value(QStringLiteral("scriptformrecord")).isEmpty())
        d->setScriptFormRecord(a.value(QStringLiteral("scriptformrecord")));
    const QString caption = a.value(QStringLiteral("caption"));
    // The alias stands in when the action has no caption.
    d->setCaption(caption.isEmpty() ? a.value(QStringLiteral("alias")) : caption);
    d->setDescription(a.value(QStringLiteral("description")));
    return d;
}

// The field editor's relation search runs the search form on the cursor it made.
class FormsFieldHost : public HXFieldDBHost {
public:
    // An empty optional means that nothing was chosen, which keeps it distinct from a chosen value
    // that is itself empty. The form is held by a QPointer because it may be destroyed during the
    // nested loop.
    std::optional<QVariant> search(HXSqlCursor* cursor, const QString& fieldName, const QString& filter,
                                   QWidget* form) override {
        if (!cursor || !cursor->action()) return std::nullopt;
        QPointer<HXFormSearchDB> s = new HXFormSearchDB(QString(), cursor, form);
        s->setup(false);
        if (!filter.isEmpty()) s->setFilter(filter);
        const QVariant chosen = s->execSearch(fieldName);
        if (!s) return std::nullopt;
        if (!s->accepted()) {
            s->deleteLater();  // left (exec_ closed it) or never run
            return std::nullopt;
        }
        s->close();  // accepted: hidden and open for the caller
        return chosen;
    }
};

}  // namespace

void registerForms() {
    // Static, because install receives its address and the host has to outlive this call.
    static FormsFieldHost fieldHost;
    HXFieldDBHost::install(&fieldHost);
    ActionFormFactory& f = actionFormFactory();
    f.createForm = [](XMLAction& a) -> PyRef {
        auto* form = new HXFormDB(nullptr, actionDefinition(a));
        form->setup(true);
        return script::wrap(form);
    };
    f.createFormRecord = [](XMLAction& a, PyObject* cursor) -> PyRef {
        HXSqlCursor* c = nullptr;
        // None, or an object that is not an HXSqlCursor, leaves c null and the form is built
        // without a cursor.
        if (cursor && cursor != Py_None) c = qobject_cast<HXSqlCursor*>(script::unwrap(cursor));
        auto* form = new HXFormRecordDB(c, nullptr, actionDefinition(a));
        form->setup(false);
        return script::wrap(form);
    };
    f.show = [](PyObject* pyForm) {
        QObject* o = script::unwrap(pyForm);
        // showForm is virtual, so record and search forms run their own opening steps; other
        // widgets are merely shown.
        if (auto* form = qobject_cast<HXFormDB*>(o))
            form->showForm();
        else if (auto* w = qobject_cast<QWidget*>(o))
            w->show();
    };
    // Deletes at once; an object that is not an HXFormDB casts to null, and deleting null does
    // nothing.
    f.release = [](PyObject* pyForm) { delete qobject_cast<HXFormDB*>(script::unwrap(pyForm)); };
}

}  // namespace corvane
