/*
 * Sends messages from named loggers to standard error and to registered sinks. A message first
 * passes the level check, which climbs the dotted name to the nearest ancestor with a level, and
 * is then formatted and handed out. Loggers, line format and sinks share one process-wide state
 * behind a non-recursive mutex, so code that holds it must not call Logger::get, effectiveLevel or
 * log. pyformat, pystr and pyrepr build the message text in Python's style before it is logged.
 */
#include "core/logging.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace corvane {

const char* const kFormatPlain = "%(levelname)s: %(message)s";
const char* const kFormatNamed = "%(name)s:%(levelname)s: %(message)s";
const char* const kFormatTimed = "%(asctime)s - %(name)s:%(levelname)s: %(message)s";

namespace {

struct LogState {
    QMutex mutex;
    QHash<QString, Logger*> loggers;  // never freed: references stay valid for the process
    QString format = QString::fromLatin1(kFormatPlain);
    bool toStderr = true;
    int nextSink = 1;
    // Ids grow with each registration and the map is ordered by id, so sinks are called in the
    // order they were added.
    std::map<int, std::function<void(const LogRecord&)>> sinks;
};

LogState& state() {
    // Never deleted, so destructors of other statics can still log while the process exits.
    static LogState* s = new LogState;
    return *s;
}

}  // namespace

QString levelName(int level) {
    switch (level) {
    case Level::Trace: return QStringLiteral("TRACE");
    case Level::Debug: return QStringLiteral("DEBUG");
    case Level::Notice: return QStringLiteral("NOTICE");
    case Level::Hint: return QStringLiteral("HINT");
    case Level::Info: return QStringLiteral("INFO");
    case Level::Message: return QStringLiteral("MESSAGE");
    case Level::Warning: return QStringLiteral("WARNING");
    case Level::Error: return QStringLiteral("ERROR");
    case Level::Critical: return QStringLiteral("CRITICAL");
    case Level::NotSet: return QStringLiteral("NOTSET");
    default: return QStringLiteral("Level %1").arg(level);
    }
}

// Text at the top level stays bare, but list elements go through pyrepr and are quoted: the list
// a, b gives ['a', 'b'].
QString pystr(const QVariant& v) {
    if (!v.isValid()) return QStringLiteral("None");
    switch (v.userType()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::isnan(d) ? QStringLiteral("nan") : d < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
        // The shortest digits that read back to the same value, as "d.ddde+XX".
        const QString sci = QString::number(d, 'e', QLocale::FloatingPointShortest);
        const int e = sci.indexOf('e');
        const int exponent = sci.mid(e + 1).toInt();
        // Fixed notation from 1e-4 up to below 1e16, scientific outside, as the interpreter does.
        if (exponent < -4 || exponent >= 16) return sci;
        int digits = 0;
        for (int i = 0; i < e; ++i) digits += sci.at(i).isDigit() ? 1 : 0;
        // Decimals are the significant digits after the first, less the exponent. 1234.5 is
        // "1.2345e+03": 5 - 1 - 3 = 1 decimal. 100 is "1e+02": the result -2 is raised to 0,
        // giving "100", and the next step makes it "100.0".
        QString s = QString::number(d, 'f', std::max(0, digits - 1 - exponent));
        if (!s.contains('.')) s += QStringLiteral(".0");
        return s;
    }
    case QMetaType::QStringList: {
        QStringList out;
        for (const QString& e : v.toStringList()) out << pyrepr(e);
        return '[' + out.join(QStringLiteral(", ")) + ']';
    }
    case QMetaType::QVariantList: {
        QStringList out;
        for (const QVariant& e : v.toList()) out << pyrepr(e);
        return '[' + out.join(QStringLiteral(", ")) + ']';
    }
    default: return v.toString();
    }
}

QString pyrepr(const QVariant& v) {
    if (v.userType() == QMetaType::QString) {
        QString s = v.toString();
        // Double quotes are used just when the text has a single quote and no double one, so it's
        // becomes "it's". With both present, single quotes enclose it and the inner ones are
        // escaped.
        QChar q = (s.contains('\'') && !s.contains('"')) ? '"' : '\'';
        QString out(q);
        for (QChar c : s) {
            if (c == '\\') out += QStringLiteral("\\\\");
            else if (c == q) out += QString('\\') + c;
            else if (c == '\n') out += QStringLiteral("\\n");
            else if (c == '\r') out += QStringLiteral("\\r");
            else if (c == '\t') out += QStringLiteral("\\t");
            else out += c;
        }
        return out + q;
    }
    // pystr calls back here for list elements, so nested lists are handled by this mutual
    // recursion.
    return pystr(v);
}

// Makes one pass over fmt and takes arguments from left to right; surplus ones are ignored.
// Converted text goes straight to out and is not scanned again, so a % inside an argument stays as
// it is.
QString pyformat(const QString& fmt, const QVariantList& args) {
    QString out;
    out.reserve(fmt.size() + 16 * args.size());
    int ai = 0;
    for (int i = 0; i < fmt.size(); ++i) {
        QChar c = fmt.at(i);
        if (c != '%' || i + 1 >= fmt.size()) { out += c; continue; }
        // %[flags][width][.precision]conv
        int j = i + 1;
        if (fmt.at(j) == '%') { out += '%'; i = j; continue; }
        QString spec;
        while (j < fmt.size() && QStringLiteral("-+ #0123456789.").contains(fmt.at(j))) spec += fmt.at(j++);
        if (j >= fmt.size() || !QStringLiteral("sdirfxXgeEc").contains(fmt.at(j)) || ai >= args.size()) {
            // Just the % is copied and i does not move, so the loop then copies the rest of the
            // directive as ordinary text: "%d" without an argument stays "%d".
            out += c;
            continue;
        }
        QChar conv = fmt.at(j);
        const QVariant& a = args.at(ai++);
        QString text;
        int prec = -1;
        int dot = spec.indexOf('.');
        // For "%-8.3f" spec is "-8.3", which gives precision 3 and, below, width 8. A dot without
        // digits means precision 0; no dot leaves -1, which selects 6 for the floating-point
        // forms.
        if (dot >= 0) prec = spec.mid(dot + 1).toInt();
        switch (conv.unicode()) {
        case 's': text = pystr(a); break;
        case 'r': text = pyrepr(a); break;
        case 'c': text = a.toString().left(1); break;
        // The cast from double cuts toward zero, so 3.7 gives 3 and -3.7 gives -3, where
        // QVariant's own integer conversion would round.
        case 'd': case 'i': text = QString::number(static_cast<qlonglong>(a.toDouble())); break;
        case 'x': text = QString::number(a.toLongLong(), 16); break;
        case 'X': text = QString::number(a.toLongLong(), 16).toUpper(); break;
        case 'f': text = QString::number(a.toDouble(), 'f', prec < 0 ? 6 : prec); break;
        case 'e': case 'E': text = QString::number(a.toDouble(), conv.toLatin1(), prec < 0 ? 6 : prec); break;
        default: text = QString::number(a.toDouble(), 'g', prec < 0 ? 6 : prec); break;
        }
        QString widthText = dot >= 0 ? spec.left(dot) : spec;
        bool left = widthText.contains('-');
        bool zero = widthText.startsWith('0');
        widthText.remove(QRegularExpression(QStringLiteral("[-+ #]")));
        int width = widthText.toInt();
        // Precision cuts text before the width pads it: "%5.3s" with abcdef gives two spaces and
        // abc.
        if (conv == 's' && prec >= 0) text = text.left(prec);
        if (text.size() < width) {
            // "%05d" with 42 has width 5, so three zeros are put in front: 00042. A "-" flag or %s
            // pads with spaces instead.
            QString pad(width - text.size(), zero && !left && conv != 's' ? '0' : ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
        i = j;
    }
    return out;
}

Logger& Logger::get(const QString& name) {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    auto it = s.loggers.find(name);
    if (it != s.loggers.end()) return **it;
    // The hash stores pointers, so its growth never moves a Logger and references already given
    // out stay valid.
    Logger* l = new Logger(name);
    // The root starts at Warning; other loggers start at NotSet and so take their level from an
    // ancestor.
    if (name.isEmpty()) l->level_ = Level::Warning;
    s.loggers.insert(name, l);
    return *l;
}

void Logger::setLevel(int level) { level_ = level; }

int Logger::effectiveLevel() const {
    // The root's own level counts even when it is 0 (or below): then nothing is filtered.
    if (level_ != Level::NotSet || name_.isEmpty()) return level_;
    QString n = name_;
    while (!n.isEmpty()) {
        int dot = n.lastIndexOf('.');
        n = dot < 0 ? QString() : n.left(dot);
        // For "a.b.c" this asks "a.b", then "a", then the root. get creates a missing ancestor as
        // NotSet, which passes the search further up.
        const Logger& parent = get(n);
        if (parent.level_ != Level::NotSet || n.isEmpty()) return parent.level_;
    }
    return Level::NotSet;
}

QString formatLogLine(const QString& format, const QString& name, int level, const QString& message) {
    QString line = format;
    if (line.contains(QLatin1String("%(asctime)s"))) {
        QString t = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
        line.replace(QLatin1String("%(asctime)s"), t);
    }
    line.replace(QLatin1String("%(name)s"), name.isEmpty() ? QStringLiteral("root") : name);
    line.replace(QLatin1String("%(levelname)s"), levelName(level));
    // The message goes in last and by position, so a text such as "%(name)s" inside it is not
    // expanded. 11 is the length of "%(message)s".
    int at = line.indexOf(QLatin1String("%(message)s"));
    if (at >= 0) line.replace(at, 11, message);
    return line;
}

void Logger::log(int level, const QString& message) const {
    // logf has already made this check, to spare the formatting of dropped messages; it is
    // repeated for callers that use log directly. It must come before the lock, as effectiveLevel
    // takes the same mutex through get.
    if (!isEnabledFor(level)) return;
    LogState& s = state();
    // Held through the write to stderr, so lines from different threads do not mix.
    QMutexLocker lock(&s.mutex);
    LogRecord rec{name_, level, message, formatLogLine(s.format, name_, level, message)};
    if (s.toStderr) {
        QByteArray bytes = rec.formatted.toLocal8Bit();
        bytes += '\n';
        fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        fflush(stderr);
    }
    auto sinks = s.sinks;  // a sink may log or unregister
    // Without this unlock a sink that calls log or removeLogSink would deadlock. A sink removed by
    // another thread after the copy can still receive this record.
    lock.unlock();
    for (auto& kv : sinks) kv.second(rec);
}

void configureLogging(int rootLevel, const QString& format) {
    // Runs before the lock is taken because root() locks the mutex itself.
    Logger::root().setLevel(rootLevel);
    QMutexLocker lock(&state().mutex);
    state().format = format;
}

QString loggingFormat() {
    QMutexLocker lock(&state().mutex);
    return state().format;
}

// The sink must be callable: an empty std::function would throw when the next record reaches it.
// It runs on the thread that logs.
int addLogSink(std::function<void(const LogRecord&)> sink) {
    QMutexLocker lock(&state().mutex);
    int id = state().nextSink++;
    state().sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    QMutexLocker lock(&state().mutex);
    // An unknown or already removed id has no effect.
    state().sinks.erase(id);
}

void setStderrLogging(bool on) {
    QMutexLocker lock(&state().mutex);
    state().toStderr = on;
}

}  // namespace corvane
