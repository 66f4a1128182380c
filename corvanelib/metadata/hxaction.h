// The definition of one action as the manager reads it from a module's action
// file and as forms use it. Texts are null (none) until set.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class HXAction : public QObject {
    Q_OBJECT
public:
    explicit HXAction(const QString& name = QString(), QObject* parent = nullptr) : QObject(parent), name_(name) {}

    void setName(const QString& n) { name_ = n; }
    void setTable(const QString& t) { table_ = t; }
    void setCaption(const QString& c) { caption_ = c; }
    void setDescription(const QString& d) { description_ = d; }
    void setScriptForm(const QString& s) { scriptForm_ = s + QStringLiteral(".qs"); }
    void setScriptFormRecord(const QString& s) { scriptFormRecord_ = s + QStringLiteral(".qs"); }
    void setForm(const QString& f) { form_ = f + QStringLiteral(".ui"); }
    void setFormRecord(const QString& f) { formRecord_ = f + QStringLiteral(".ui"); }

    const QString& name() const { return name_; }
    const QString& table() const { return table_; }
    const QString& caption() const { return caption_; }
    const QString& description() const { return description_; }
    const QString& scriptForm() const { return scriptForm_; }
    const QString& scriptFormRecord() const { return scriptFormRecord_; }
    const QString& form() const { return form_; }
    const QString& formRecord() const { return formRecord_; }

private:
    QString name_, scriptFormRecord_, scriptForm_, table_, form_, formRecord_, caption_, description_;
};

using HXActionPtr = std::shared_ptr<HXAction>;

// Reads the action of that name from the first module action file that names it
// (the modules in order; content gives a file's text, nothing when unknown).
// Always gives an action: one that carries only its name when nothing matched.
HXActionPtr readActionDefinition(const QString& name, const QStringList& moduleIds,
                                 const std::function<std::optional<QString>(const QString&)>& content);

// A caption or description: a QT_TRANSLATE_NOOP wrapper reduced to the text inside
// its second pair of quotes and translated in the context "Metadata".
QString translatedMetadataText(const QString& text);

}  // namespace corvane
