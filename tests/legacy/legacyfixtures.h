// Fixtures of the widget set's tests: a loaded display interface (local or
// remote, the remote one recording its queue), a field editor owner, and the
// es_ES number locale.
#pragma once

#include "core/package.h"
#include "dgi/dgi_qt.h"
#include "legacy/fieldeditorowner.h"
#include "legacy/numberlocale.h"

#include <QVariantMap>
#include <QWidget>

namespace corvane::test {

class RecordingQueue : public DgiRemoteQueue {
public:
    void addQueque(const QString& name, const QVariant& value) override { events.insert(name, value); }
    QVariantMap events;
};

class RemoteDgi : public dgi_qt {
public:
    RemoteDgi() { setLocalDesktop(false); }
    DgiRemoteQueue* _par() override { return &queue; }
    RecordingQueue queue;
};

// Makes dgi the loaded interface while it lives.
struct LoadedDgi {
    explicit LoadedDgi(dgi_schema* dgi) : saved(package().dgi) { package().dgi = dgi; }
    ~LoadedDgi() { package().dgi = saved; }
    void* saved;
};

// A field editor bound to a field of the given type.
class FakeFieldEditor : public QWidget, public legacy::HXFieldEditorOwner {
public:
    explicit FakeFieldEditor(const QString& type, int length = 0) : field_{type, 8, length} {
        setObjectName(QStringLiteral("fdbCampo"));
    }
    std::optional<Field> editorField() const override { return field_; }
    QVariant editorFieldValue() const override { return value; }
    QVariant value;

private:
    Field field_;
};

// The es_ES locale as the application's while it lives.
struct SpanishNumbers {
    SpanishNumbers() {
        legacy::setNumberLocaleSource([] {
            const QLocale es(QLocale::Spanish, QLocale::Spain);
            return legacy::NumberLocale{es, legacy::decimalSeparatorOf(es)};
        });
    }
    ~SpanishNumbers() { legacy::setNumberLocaleSource({}); }
};

}  // namespace corvane::test
