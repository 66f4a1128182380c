// The field editor on a form: the cursor fixtures plus the table fichas (one
// field of every type), a fake form host and the Spanish number locale.
#pragma once

#include "cursorfixture.h"
#include "dataaware/hxfielddb.h"
#include "dataaware/hxfielddbhost.h"
#include "legacy/numberlocale.h"

#include <QLineEdit>

namespace corvane::test {

// Answers the editor's questions about its surroundings from plain fields that a test sets, and
// records each search as table:field:filter.
class FakeHost : public HXFieldDBHost {
public:
    // The walk starts at the parent, so the form is not its own form, and a widget outside it, or
    // a null one, gets nullptr.
    QWidget* formOf(const QWidget* w) override {
        for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
            if (p == form) return form;
        return nullptr;
    }
    HXSqlCursor* cursorOf(QWidget*) override { return cursor; }
    // The preset answer stands for the chosen key; nullopt means the user left the search without
    // choosing.
    std::optional<QVariant> search(HXSqlCursor* c, const QString& field, const QString& filter, QWidget*) override {
        searched << (c ? c->table() : QString()) + QLatin1Char(':') + field + QLatin1Char(':') + filter;
        return answer;
    }
    QWidget* form = nullptr;
    HXSqlCursor* cursor = nullptr;
    std::optional<QVariant> answer;
    QStringList searched;
};

// Looks among the field editor's fixtures first and falls back to the cursor fixtures, so a file
// here hides one of the same name there.
class FieldFiles : public CursorFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        QFile f(QStringLiteral(CORVANE_FIELDDB_FIXTURES "/") + name);
        if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
        return CursorFiles::contentCached(name);
    }
};

class FieldDb : public CursorDb {
protected:
    static void SetUpTestSuite() { qputenv("CORVANE_TEST_DATA", QByteArrayLiteral(CORVANE_CURSOR_TESTS)); }
    void SetUp() override {
        CursorDb::SetUp();
        // A fatal failure or skip in the base SetUp does not stop this override, so it has to
        // return by itself.
        if (HasFatalFailure() || IsSkipped()) return;
        // Set before createTable, so that the definition of fichas can be found among the field
        // fixtures.
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &fieldFiles_; });
        ASSERT_TRUE(mgr()->createTable(QStringLiteral("fichas")));
        legacy::setNumberLocaleSource(
            [] { return legacy::NumberLocale{QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral(",")}; });
        HXFieldDBHost::install(&host);
        form_ = std::make_unique<QWidget>();
        host.form = form_.get();
    }
    void TearDown() override {
        // The form goes first, taking its child editors with it while the host and the database
        // are still there.
        form_.reset();
        HXFieldDBHost::install(nullptr);
        legacy::setNumberLocaleSource(nullptr);
        CursorDb::TearDown();
    }
    // A cursor on fichas in the mode, with a fresh buffer.
    HXSqlCursor* cursorIn(int mode, const QString& table = QStringLiteral("fichas")) {
        auto* c = new HXSqlCursor(table, true, db(), nullptr, nullptr, form_.get());
        c->setModeAccess(mode);
        c->refreshBuffer();
        // Editors ask the host for their cursor, so call this before field(); a later call changes
        // what new editors get.
        host.cursor = c;
        return c;
    }
    // A loaded field editor on the form for the field.
    HXFieldDB* field(const QString& name, const std::function<void(HXFieldDB*)>& setup = nullptr) {
        auto* w = new HXFieldDB(form_.get());
        w->setFieldName(name);
        // The setup runs before load, for properties that must be known while the editor is built.
        if (setup) setup(w);
        w->load();
        w->refresh();
        return w;
    }
    // Gives nullptr when the editor is of another kind or there is none.
    static QLineEdit* line(HXFieldDB* w) { return qobject_cast<QLineEdit*>(w->editor()); }

    FakeHost host;
    FieldFiles fieldFiles_;
    std::unique_ptr<QWidget> form_;
};

}  // namespace corvane::test
