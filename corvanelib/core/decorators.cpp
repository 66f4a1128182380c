/*
 * Logs marked calls and keeps repeated ones quiet. markerReport looks up a key made from the
 * call's name and argument texts in a table shared by the whole process, and formats and logs only
 * when the key is new or old enough. The clock, the stack provider and the reset work on that same
 * state under its mutex. The representation helpers supply object texts for the line and, once
 * cleaned, for the key.
 */
#include "core/decorators.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace corvane {

const char* const CLEAN_REGEX = "\\s*object\\s+at\\s+0x[0-9a-zA-Z]{6,38}";

namespace {

// Past this many keys, keys older than the reprint time are dropped.
constexpr int kThrottleCap = 4096;

struct MarkerState {
    QMutex mutex;
    QHash<QString, double> emitted;  // MSG_EMITTED
    int nextPrune = kThrottleCap;
    std::function<double()> clock;
    std::function<QString()> stack;
};

// Never deleted, so marked calls made while other statics are being destroyed still find it.
MarkerState& state() {
    static MarkerState* s = new MarkerState;
    return *s;
}

// Call with the state's mutex held. An injected clock runs under that lock, so it must not call
// the setters or the reset, which would deadlock.
double now() {
    MarkerState& s = state();
    return s.clock ? s.clock() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

QString demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? QString::fromLatin1(out.get()) : QString::fromLatin1(name);
}

QString nativeStack() {
    void* frames[32];
    int n = backtrace(frames, 32);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    QStringList lines;
    for (int i = n - 1; i >= 2 && symbols; --i) {  // outermost first, without the reporter itself
        QString line = QString::fromLocal8Bit(symbols.get()[i]);
        // A line like "prog(_Zname+0x1f) [0x...]" is cut to the name between "(" and "+"; with no
        // name there, as in "(+0x1f)", the raw line stays.
        int open = line.indexOf('('), plus = line.indexOf('+', open);
        if (open >= 0 && plus > open + 1)
            line = demangle(line.mid(open + 1, plus - open - 1).toLatin1().constData());
        lines << QStringLiteral("  ") + line;
    }
    return lines.join('\n');
}

struct MarkerInfo {
    const char* text;
    int level;
};

MarkerInfo info(Marker m) {
    switch (m) {
    case Marker::NotImplementedWarn: return {"Not yet impl.", Level::Warning};
    case Marker::NotImplementedDebug: return {"Not yet impl.", Level::Debug};
    case Marker::WorkingOnThis: return {"WARN: In Progress", Level::Info};
    case Marker::BetaImplementation: return {"WARN: Beta impl.", Level::Info};
    case Marker::Empty: return {"WARN: Empty", Level::Info};
    case Marker::Incomplete: return {"WARN: Incomplete", Level::Info};
    case Marker::needRevision: return {"WARN: Needs help", Level::Info};
    case Marker::Deprecated: return {"WARN: Deprecated", Level::Info};
    }
    return {"", Level::Info};
}

// Doubling the limit keeps a table full of recent keys from being scanned at each insert: 5000
// survivors put the next prune past 10000, 100 survivors put it back at 4096.
void prune(MarkerState& s, double t) {
    for (auto it = s.emitted.begin(); it != s.emitted.end();) {
        if (t - it.value() > MINIMUM_TIME_FOR_REPRINT) it = s.emitted.erase(it);
        else ++it;
    }
    s.nextPrune = std::max(kThrottleCap, 2 * int(s.emitted.size()));
}

}  // namespace

QString clean_repr(const QString& repr) {
    static const QRegularExpression re(QString::fromLatin1(CLEAN_REGEX));
    QString out = repr;
    return out.remove(re);
}

void markerReport(Marker marker, const QString& name, const QStringList& argTexts, const QString& resultRepr) {
    const QString key = marker == Marker::Empty ? name : name + pyrepr(QVariant(argTexts));
    MarkerState& s = state();
    {
        // Released before logging, so a log handler that reaches another marked call does not
        // block on this mutex.
        QMutexLocker lock(&s.mutex);
        const double t = now();
        auto it = s.emitted.constFind(key);
        // A suppressed call does not renew the stored time, so a steady stream of calls still logs
        // once the 300 s are over.
        if (it != s.emitted.constEnd() && t - it.value() <= MINIMUM_TIME_FOR_REPRINT) return;
        s.emitted.insert(key, t);
        if (s.emitted.size() > s.nextPrune) prune(s, t);
    }
    const MarkerInfo mi = info(marker);
    const Logger& log = Logger::get(QStringLiteral("corvanelib.decorators"));
    const QString fmt = QString::fromLatin1(mi.text) + QStringLiteral(": %s(%s) -> %s");
    const QVariantList values{name, argTexts.join(QStringLiteral(", ")), resultRepr};
    if (log.isEnabledFor(mi.level)) log.log(mi.level, pyformat(fmt, values));
    if (marker == Marker::NotImplementedWarn && log.isEnabledFor(Level::Trace)) {
        const QString stack = s.stack ? s.stack() : nativeStack();
        log.log(Level::Trace, pyformat(fmt, values) + QStringLiteral("\nStack (most recent call last):\n") + stack);
    }
}

void setMarkerClock(std::function<double()> clock) {
    QMutexLocker lock(&state().mutex);
    state().clock = std::move(clock);
}

void setMarkerStackProvider(std::function<QString()> provider) {
    QMutexLocker lock(&state().mutex);
    state().stack = std::move(provider);
}

void resetMarkerThrottle() {
    QMutexLocker lock(&state().mutex);
    state().emitted.clear();
    // An earlier prune may have raised the limit, so it goes back along with the keys.
    state().nextPrune = kThrottleCap;
}

int markerThrottleSize() {
    QMutexLocker lock(&state().mutex);
    return int(state().emitted.size());
}

namespace markerdetail {

// "<Class object at 0x...>" with the class name without its namespaces.
QString typeRepr(const char* mangledName, const void* address) {
    QString cls = demangle(mangledName);
    // For "corvane::HXThing" this leaves ":HXThing", and remove drops the colon; without "::" the
    // index is -1 + 1 = 0 and the whole name stays.
    cls = cls.mid(cls.lastIndexOf(QLatin1String("::")) + 1).remove(':');
    // Twelve padded digits satisfy CLEAN_REGEX, so clean_repr leaves "<HXThing>" and argument keys
    // do not depend on addresses.
    return QStringLiteral("<%1 object at 0x%2>").arg(cls).arg(quintptr(address), 12, 16, QChar('0'));
}

// typeid on the dereferenced object gives its run-time class; the pointer must not be null.
QString objectRepr(const QObject* object) { return typeRepr(typeid(*object).name(), object); }

}  // namespace markerdetail

}  // namespace corvane
