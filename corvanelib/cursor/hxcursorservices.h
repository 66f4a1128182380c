// What the record cursor asks of the layers above it: script calls by dotted
// name, the live actions' record forms and the module that owns a file. The
// project installs one implementation at start-up; tests install a fake. Without
// one, calls answer none and record forms are not opened.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace corvane {

// The answer of a script call. A true value that is not a boolean stays apart from
// true: `value` is a bool only when the script answered a boolean.
struct HXCallResult {
    QVariant value;       // invalid: none
    bool raised = false;  // the call raised an error meant for the caller
    // A truthy answer that is not a boolean (a non-empty text, a non-zero number).
    bool isTrueNonBool() const;
    bool isTrue() const;
};

class HXCursorServices {
public:
    virtual ~HXCursorServices() = default;
    // The project's call routine; `silent` keeps errors out of dialogs.
    virtual HXCallResult call(const QString& function, const QVariantList& args, QObject* context, bool silent) = 0;
    // Opens the record form of the live action over the cursor; false without that action.
    virtual bool openDefaultFormRecord(const QString& actionName, QObject* cursor) = 0;
    // The module id owning a module file ("clientes.mtd"); nothing when none does.
    virtual std::optional<QString> idModuleOfFile(const QString& fileName) = 0;

    // The installed services; null when none. Not owned.
    static HXCursorServices* instance();
    static void install(HXCursorServices* services);
};

}  // namespace corvane
