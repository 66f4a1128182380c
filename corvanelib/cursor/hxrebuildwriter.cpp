/*
 * Writes the rows of a table rebuild through an HXSqlCursor held in Insert mode. The factory
 * function prepares the cursor with the rebuild's definition and one primed buffer, or answers
 * null when it cannot. After that each insert call refills the same buffer and passes it to the
 * table model.
 */
#include "cursor/hxrebuildwriter.h"

#include "core/xmltree.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxmanager.h"
#include "sql/xjmaintenance.h"

#include <QDomDocument>

namespace corvane {

namespace {

class CursorRowWriter : public maintenance::XJRowWriter {
public:
    static std::unique_ptr<XJRowWriter> make(XJConnection* conn, const QString& newText, const XJTableSpec& spec) {
        HXManager* mgr = conn ? qobject_cast<HXManager*>(conn->manager()) : nullptr;
        if (!mgr) return nullptr;
        HXTableMetaDataPtr md;
        // A null text, not merely an empty one, selects the manager's own definition.
        if (newText.isNull()) {
            md = mgr->metadata(spec.name, true);
        } else {
            QDomDocument doc;
            if (setDomContent(doc, newText)) md = mgr->metadata(doc.documentElement(), true);
        }
        // insert assigns values by position, so a definition with another number of fields is
        // refused here.
        if (!md || md->name() != spec.name || md->fieldList().size() != spec.fields.size()) return nullptr;
        auto w = std::unique_ptr<CursorRowWriter>(new CursorRowWriter);
        w->cursor_ = std::make_unique<HXSqlCursor>(spec.name, false, conn);
        // Needs the action that the cursor's constructor looked up by table name; without one,
        // useDefinition answers false and no writer is made.
        if (!w->cursor_->useDefinition(md) || !w->cursor_->model()) return nullptr;
        // These switches come after useDefinition, which turns both back on.
        w->cursor_->setActivatedCheckIntegrity(false);
        w->cursor_->setActivatedCommitActions(false);
        w->cursor_->setModeAccess(HXSqlCursor::Insert);
        // useDefinition dropped the former buffer; this creates the one that insert fills.
        w->cursor_->primeInsert();
        return w->cursor_->buffer() ? std::move(w) : nullptr;
    }

    bool insert(const QVariantList& values) override {
        XJBuffer* b = cursor_->buffer();
        QList<XJBufferField>& fields = b->fieldsList();
        if (fields.size() != values.size()) return false;
        // The values as read from the backup row, the way a row is loaded; every
        // stored column is copied, also of fields scripts do not generate.
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant& v = values.at(i);
            // Every field is overwritten for each row, nulls included, so no value of the previous
            // row remains in the shared buffer.
            fields[i].value = v.isValid() && !v.isNull() ? v : QVariant();
            fields[i].modified = false;
            fields[i].generated = true;
        }
        const QVariant ok = cursor_->model()->Insert(cursor_.get());
        // An answer that is not a boolean counts as a refused row.
        return ok.type() == QVariant::Bool && ok.toBool();
    }

private:
    CursorRowWriter() = default;
    std::unique_ptr<HXSqlCursor> cursor_;
};

}  // namespace

// hxsqlcursor.cpp calls this while its static objects are initialised.
void installRebuildWriter() { maintenance::XJRowWriter::setFactory(&CursorRowWriter::make); }

}  // namespace corvane
