// The table widget's fixture: a fake master form over a cursor on the seeded customers.
#pragma once

#include <QWidget>
#include <memory>

#include "../cursor/cursorfixture.h"

namespace fakeforms {
// Stands for the master form: the table widget looks for a class of this name.
class HXFormDB : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* cursor READ cursorObject)
public:
    explicit HXFormDB(corvane::HXSqlCursor* c) : cursor_(c) {}
    corvane::HXSqlCursor* cursor() const { return cursor_; }
    QObject* cursorObject() const { return cursor_; }
    corvane::HXSqlCursor* cursor_;
};

// Stands for the record form.
class HXFormRecordDB : public HXFormDB {
    Q_OBJECT
public:
    using HXFormDB::HXFormDB;
};
// Stands for the search form: counts the records it was given.
class HXFormSearchDB : public HXFormDB {
    Q_OBJECT
public:
    using HXFormDB::HXFormDB;
    int accepted = 0;
public slots:
    void accept() { ++accepted; }
};
}  // namespace fakeforms

namespace corvane::test {

#ifdef CORVANE_TABLEDB_PG
#define TableDB PgTableDB
#endif

class TableDB : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        seedCustomers();
        cursor_ = new HXSqlCursor(QStringLiteral("clientes"));
        form_ = std::make_unique<fakeforms::HXFormDB>(cursor_);
        cursor_->setParent(form_.get());
    }
    void TearDown() override {
        form_.reset();
        CursorDb::TearDown();
    }
    HXSqlCursor* cursor_ = nullptr;
    std::unique_ptr<fakeforms::HXFormDB> form_;
};

}  // namespace corvane::test
