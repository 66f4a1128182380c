// Named loggers with the program's levels and line formats. One writer serves
// C++ code and, through the launcher's bridge, Python's logging module.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <utility>

namespace corvane {

namespace Level {
enum : int {
    NotSet = 0,
    Trace = 5,
    Debug = 10,
    Notice = 15,
    Hint = 18,
    Info = 20,
    Message = 25,
    Warning = 30,
    Error = 40,
    Critical = 50,
};
}

// "DEBUG", "TRACE", ... ; "Level N" for numbers without a name.
QString levelName(int level);

// Python-style "%" formatting of a message: %s, %d, %i, %r, %f, %x and %%.
// A missing argument leaves its directive as it stands; an invalid QVariant is "None".
QString pyformat(const QString& fmt, const QVariantList& args);
QString pyrepr(const QVariant& value);
QString pystr(const QVariant& value);

struct LogRecord {
    QString name;
    int level = 0;
    QString message;
    QString formatted;  // the line as the handler writes it
};

class Logger {
public:
    // One logger per dotted name, alive for the whole process; "" is the root.
    static Logger& get(const QString& name);
    static Logger& root() { return get(QString()); }

    const QString& name() const { return name_; }
    void setLevel(int level);
    int level() const { return level_; }
    int effectiveLevel() const;
    bool isEnabledFor(int level) const { return level >= effectiveLevel(); }

    void log(int level, const QString& message) const;

    template <class... A> void logf(int level, const QString& fmt, A&&... args) const {
        if (isEnabledFor(level))
            log(level, sizeof...(A) ? pyformat(fmt, QVariantList{toVariant(std::forward<A>(args))...}) : fmt);
    }
    template <class... A> void trace(const QString& f, A&&... a) const { logf(Level::Trace, f, std::forward<A>(a)...); }
    template <class... A> void debug(const QString& f, A&&... a) const { logf(Level::Debug, f, std::forward<A>(a)...); }
    template <class... A> void notice(const QString& f, A&&... a) const { logf(Level::Notice, f, std::forward<A>(a)...); }
    template <class... A> void hint(const QString& f, A&&... a) const { logf(Level::Hint, f, std::forward<A>(a)...); }
    template <class... A> void info(const QString& f, A&&... a) const { logf(Level::Info, f, std::forward<A>(a)...); }
    template <class... A> void message(const QString& f, A&&... a) const { logf(Level::Message, f, std::forward<A>(a)...); }
    template <class... A> void warning(const QString& f, A&&... a) const { logf(Level::Warning, f, std::forward<A>(a)...); }
    template <class... A> void error(const QString& f, A&&... a) const { logf(Level::Error, f, std::forward<A>(a)...); }
    template <class... A> void critical(const QString& f, A&&... a) const { logf(Level::Critical, f, std::forward<A>(a)...); }

    template <class T> static QVariant toVariant(T&& v) { return QVariant::fromValue(std::forward<T>(v)); }
    static QVariant toVariant(const char* v) { return QVariant(QString::fromUtf8(v)); }
    static QVariant toVariant(char* v) { return QVariant(QString::fromUtf8(v)); }
    static QVariant toVariant(const QVariant& v) { return v; }
    static QVariant toVariant(QVariant& v) { return v; }

    explicit Logger(QString name) : name_(std::move(name)) {}

private:
    QString name_;
    int level_ = Level::NotSet;
};

// The three line formats of the root handler.
extern const char* const kFormatPlain;    // "%(levelname)s: %(message)s"
extern const char* const kFormatNamed;    // "%(name)s:%(levelname)s: %(message)s"
extern const char* const kFormatTimed;    // "%(asctime)s - %(name)s:%(levelname)s: %(message)s"

// Root level and handler format; the handler writes to standard error.
void configureLogging(int rootLevel, const QString& format);
QString loggingFormat();
QString formatLogLine(const QString& format, const QString& name, int level, const QString& message);

// Extra receivers of every record that passes the level check (tests, consoles).
int addLogSink(std::function<void(const LogRecord&)> sink);
void removeLogSink(int id);
// Whether the standard-error handler writes (tests silence it).
void setStderrLogging(bool on);

}  // namespace corvane
