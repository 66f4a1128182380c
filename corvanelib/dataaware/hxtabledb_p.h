// Helpers shared by the table widget's source files.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <cstdio>

#include "cursor/hxsqlcursor.h"

namespace corvane {
namespace tabledb {

// The form's cursor through its "cursor" property.
inline HXSqlCursor* formCursor(QWidget* form) {
    return form ? qobject_cast<HXSqlCursor*>(form->property("cursor").value<QObject*>()) : nullptr;
}

inline bool isNumericType(const QString& t) {
    return t == QLatin1String("int") || t == QLatin1String("uint") || t == QLatin1String("double") ||
           t == QLatin1String("serial");
}

inline bool isTextType(const QString& t) { return t == QLatin1String("string") || t == QLatin1String("stringlist"); }

// A line on standard output, as the widget's messages are printed.
inline void out(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

inline QString andJoin(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << QLatin1Char('(') + p + QLatin1Char(')');
    return kept.join(QStringLiteral(" AND "));
}

}  // namespace tabledb
}  // namespace corvane
