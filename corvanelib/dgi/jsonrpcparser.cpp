/*
 * Turns one JSON-RPC request body into one answer. receive checks the envelope, picks a method by
 * name and wraps the QVariant it returns. Outcomes inside a method, such as "notFound" or
 * "needArguments", travel as ordinary results; error objects are used for a bad envelope or an
 * unknown method. Changes enter the shared queue through addQueque and leave through queqe, so a
 * client has to drain them between calls that produce changes. mainForm_ and forms_ are borrowed
 * and may be null.
 */
#include "dgi/jsonrpcparser.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "dgi/remotemainwindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QWidget>
#include <cstdio>

namespace corvane::jsonrpc {

void printLine(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushed at once, so the line appears even when standard output is a pipe or a file.
    std::fflush(stdout);
}

namespace {

const QString kPending = QStringLiteral("queqePending");
const QString kNeedArguments = QStringLiteral("needArguments");
const QString kNotFound = QStringLiteral("notFound");

// Emits the object's signal of that name with the value when it takes one.
bool emitSignal(QObject* target, const QString& name, const QVariant& value) {
    const QMetaObject* meta = target->metaObject();
    // methodCount includes inherited methods, so signals of base classes are found too. Signals
    // with two or more parameters are passed over. For a signal taking an int, the text "7" is
    // emitted as 7, while "abc" does not convert and the search goes on to the next overload.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Signal || QString::fromLatin1(m.name()) != name) continue;
        if (m.parameterCount() == 0) return m.invoke(target, Qt::DirectConnection);
        if (m.parameterCount() == 1) {
            // Each candidate gets a fresh copy, because a failed convert clears the variant and
            // the next overload needs the original value.
            QVariant arg = value;
            if (!arg.convert(m.parameterType(0))) continue;
            // The argument only points into arg, so the call must be direct: the slots' arguments
            // are read before arg goes out of scope.
            return m.invoke(target, Qt::DirectConnection, QGenericArgument(m.parameterTypes().value(0).constData(),
                                                                           arg.constData()));
        }
    }
    return false;
}

}  // namespace

void parser::addQueque(const QString& name, const QVariant& value) { queue_.insert(name, value); }

QByteArray parser::errorAnswer(int code, const QString& message, const QJsonValue& id) {
    QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    // QJsonObject does not store a key whose value is undefined, so a missing id becomes null to
    // keep the key in the answer.
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("error"), error},
                       {QStringLiteral("id"), id.isUndefined() ? QJsonValue() : id}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray parser::receive(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // An array of requests is not an object and gets this error too, with a null id as none has
    // been read yet.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return errorAnswer(-32700, QStringLiteral("Not Found"));
    const QJsonObject request = doc.object();
    const QJsonValue id = request.value(QStringLiteral("id"));
    const QString method = request.value(QStringLiteral("method")).toString();
    const QJsonValue rawParams = request.value(QStringLiteral("params"));
    // Parameters are taken by position only: an object or a single value is refused, while missing
    // or null params count as an empty list.
    if (!rawParams.isUndefined() && !rawParams.isNull() && !rawParams.isArray())
        return errorAnswer(-32602, QStringLiteral("Not Found"), id);
    const QVariantList params = rawParams.toArray().toVariantList();
    // A method that returns an invalid QVariant, as callFunction does after its call, is answered
    // with result null.
    QVariant result;
    if (method == QLatin1String("mainWindow"))
        result = mainWindow(params);
    else if (method == QLatin1String("mainForm"))
        result = mainForm(params);
    else if (method == QLatin1String("callFunction"))
        result = callFunction(params);
    else if (method == QLatin1String("queqe"))
        result = queqe(params);
    else if (method == QLatin1String("action"))
        result = action(params);
    else
        return errorAnswer(-32601, QStringLiteral("Not Found"), id);
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("result"), QJsonValue::fromVariant(result)},
                       {QStringLiteral("id"), id.isUndefined() ? QJsonValue() : id}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QVariant parser::mainWindow(const QVariantList& params) {
    if (pending()) return kPending;
    if (params.isEmpty()) return kNeedArguments;
    const QString member = params.first().toString();
    RemoteMainWindow* window = mainForm_ ? mainForm_->remoteWindow() : nullptr;
    if (!window || !window->hasJson(member)) {
        printLine(QStringLiteral("No existe mainWindow.json_%1").arg(member));
        return kNotFound;
    }
    // params still has the member's name at index 0; the arguments proper start at 1.
    return window->json(member, params);
}

QVariant parser::mainForm(const QVariantList& params) {
    if (pending()) return kPending;
    if (params.isEmpty()) return kNeedArguments;
    if (!mainForm_) return kNotFound;
    return mainForm_->json_process(params);
}

QVariant parser::callFunction(const QVariantList& params) {
    if (pending()) return kPending;
    if (params.isEmpty()) return kNotFound;
    const QString function = params.first().toString();
    // Several values travel as one text joined by ","; none as the function's name.
    QStringList values;
    for (int i = 1; i < params.size(); ++i) values << params[i].toString();
    // ["m.f", "a", "b"] calls m.f with the single argument "a,b", and ["m.f"] calls it with "m.f".
    const QString argument = values.isEmpty() ? function : values.join(QLatin1Char(','));
    if (caller_) {
        // The function's return value is not passed on; the client gets null.
        caller_(function, {argument});
        return QVariant();
    }
    IProject* project = kzApp()->project();
    if (!project) return kNotFound;
    project->call(function, {argument}, nullptr, true);
    return QVariant();
}

QVariant parser::queqe(const QVariantList& params) {
    // No parameter, or more than one, takes the whole queue as an object. Exactly one is either
    // "clean", which discards everything, or a text to look for in the names.
    if (params.size() != 1) {
        const QVariantMap all = queue_;
        queue_.clear();
        return all;
    }
    const QString which = params.first().toString();
    if (which == QLatin1String("clean")) {
        queue_.clear();
        return true;
    }
    QVariantList pairs;
    // Matching is by substring and removes what it returns: with "a_text", "b_text" and "c_size"
    // queued, "text" returns the first two as [name, value] pairs and leaves "c_size", so the
    // other methods still answer "queqePending".
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it.key().contains(which)) {
            pairs << QVariant(QVariantList{it.key(), it.value()});
            // erase already returns the next entry, so the iterator advances by itself only when
            // nothing is removed.
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    // No match gives a text instead of a list, so the client must look at the type of the result.
    if (pairs.isEmpty()) return QStringLiteral("Not Found");
    return pairs;
}

QVariant parser::action(const QVariantList& params) {
    if (pending()) return kPending;
    // The parameters are form, control, event and value. value(i) gives an invalid QVariant past
    // the end, so a short list needs no length check.
    const QString formName = params.value(0).toString();
    // The map holds QPointers, which turn null when the widget is deleted; a form that is gone
    // answers "notFound" like one that was never recorded.
    QWidget* form = forms_ ? forms_->value(formName).data() : nullptr;
    if (!form) return kNotFound;
    const QString controlName = params.value(1).toString();
    const QString event = params.value(2).toString();
    const QVariant value = params.value(3);
    QObject* control = form->findChild<QObject*>(controlName);
    // A missing control answers false, which tells it apart from a missing form.
    if (!control) return false;
    // inherits compares class names along the base classes, so this code needs no header of the
    // field class and accepts the name with or without its namespace.
    if (control->inherits("corvane::HXFieldDB") || control->inherits("HXFieldDB")) {
        if (event == QLatin1String("setText")) {
            QObject* editor = control->property("editor").value<QObject*>();
            if (editor) editor->setProperty("text", value.toString());
            return editor != nullptr;
        }
        printLine(QStringLiteral("Función desconocida %1").arg(event));
        return false;
    }
    if (control->inherits("corvane::HXTableDB") || control->inherits("HXTableDB")) {
        if (event == QLatin1String("data")) printLine(QStringLiteral("Recoge data!!!"));
        return false;
    }
    // For other controls the event is the name of a signal, emitted as if the user had caused it.
    return emitSignal(control, event, value);
}

}  // namespace corvane::jsonrpc
