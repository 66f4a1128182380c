// Markers of unfinished, provisional or outdated operations (logger
// "corvanelib.decorators"). A marked call runs the operation, then logs
// "<marker>: name(args) -> result" at the marker's level, at most once every
// 300 s for the same name and argument texts (Empty: per name).
//
//   int HXThing::count(const QString& f) {
//       return CORVANE_MARK(BetaImplementation, [&] { return countImpl(f); }, this, f);
//   }
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/logging.h"

namespace corvane {

enum class Marker {
    NotImplementedWarn,   // "Not yet impl." WARNING, and at TRACE with the call stack
    NotImplementedDebug,  // "Not yet impl." DEBUG
    WorkingOnThis,        // "WARN: In Progress"
    BetaImplementation,   // "WARN: Beta impl."
    Empty,                // "WARN: Empty", throttled by name only
    Incomplete,           // "WARN: Incomplete"
    needRevision,         // "WARN: Needs help"
    Deprecated,           // "WARN: Deprecated"
};

extern const char* const CLEAN_REGEX;  // "\s*object\s+at\s+0x[0-9a-zA-Z]{6,38}"
constexpr double MINIMUM_TIME_FOR_REPRINT = 300;

// The representation with every CLEAN_REGEX match removed.
QString clean_repr(const QString& repr);

// Writes the marker line unless the same key was written less than 300 s ago.
void markerReport(Marker marker, const QString& name, const QStringList& argTexts, const QString& resultRepr);

// Seconds since the epoch; tests inject their own clock. An empty function restores the real one.
void setMarkerClock(std::function<double()> clock);
// The call stack attached to the TRACE copy (the script binding may give the script's).
void setMarkerStackProvider(std::function<QString()> provider);
// Forgets every key (tests).
void resetMarkerThrottle();
int markerThrottleSize();

namespace markerdetail {
QString objectRepr(const QObject* object);
QString typeRepr(const char* mangledName, const void* address);
}  // namespace markerdetail

// The representation of a value as the marker line shows it.
template <class T> QString markerRepr(const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_pointer_v<D> && std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<D>>>) {
        return value ? markerdetail::objectRepr(value) : QStringLiteral("None");
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return pyrepr(QString::fromUtf8(value));
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return QStringLiteral("None");
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        return value ? markerdetail::typeRepr(typeid(P).name(), value) : QStringLiteral("None");
    } else if constexpr (std::is_same_v<D, QVariant>) {
        return pyrepr(value);
    } else {
        return pyrepr(QVariant::fromValue(value));
    }
}

template <class F, class... A>
auto marked(Marker marker, const QString& name, F&& op, const A&... args) -> decltype(op()) {
    using R = decltype(op());
    if constexpr (std::is_void_v<R>) {
        std::forward<F>(op)();
        markerReport(marker, name, QStringList{clean_repr(markerRepr(args))...}, QStringLiteral("None"));
    } else {
        R result = std::forward<F>(op)();
        markerReport(marker, name, QStringList{clean_repr(markerRepr(args))...}, markerRepr(result));
        return result;
    }
}

}  // namespace corvane

// CORVANE_MARK(Marker name, operation, arguments...): the enclosing function's name is the operation's.
#define CORVANE_MARK(marker, ...) ::corvane::marked(::corvane::Marker::marker, QString::fromLatin1(__func__), __VA_ARGS__)
