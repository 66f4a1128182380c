// The forms as the field editor sees them: the nearest form above it, that
// form's cursor, and the search form it runs for a relation.
//
// Contract:
// - `formOf` answers the nearest master or record form above a widget, or
//   null. `cursorOf` answers that form's cursor, or null.
// - `search` runs a search form modally on the cursor (which it may parent
//   to itself), asking for the field; it answers the chosen value, or
//   nothing when cancelled. The search form adds `filter` to its own.
// - `get` answers the installed host, else the built-in one: forms are the
//   ancestors whose class derives from HXFormDB, their cursor the object
//   their "cursor" property holds, and no search form (nothing chosen).
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace corvane {

class HXSqlCursor;

class HXFieldDBHost {
public:
    virtual ~HXFieldDBHost() = default;
    virtual QWidget* formOf(const QWidget* widget);
    virtual HXSqlCursor* cursorOf(QWidget* form);
    virtual std::optional<QVariant> search(HXSqlCursor* cursor, const QString& fieldName, const QString& filter,
                                           QWidget* form);

    static HXFieldDBHost* get();
    // Null restores the built-in host.
    static void install(HXFieldDBHost* host);
};

}  // namespace corvane
