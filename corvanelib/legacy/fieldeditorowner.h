// The owning field editor as its editor widgets see it. The data-aware field
// editor implements this; an editor widget finds it by casting its parent.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class QObject;

namespace corvane {
namespace legacy {

class HXFieldEditorOwner {
public:
    struct Field {
        QString type;         // "string", "double", "int", "uint", "serial", ...
        int partInteger = 0;  // integer digits
        int length = 0;       // length of a "string" field
    };
    virtual ~HXFieldEditorOwner() = default;
    // The field of the owner's cursor named by its fieldName_; nothing when
    // the owner has no field name or no cursor with that field.
    virtual std::optional<Field> editorField() const = 0;
    // The value of that field in the owner's cursor buffer.
    virtual QVariant editorFieldValue() const = 0;
};

// The owner behind a widget's parent, or null.
HXFieldEditorOwner* fieldEditorOwner(QObject* parent);

}  // namespace legacy
}  // namespace corvane
