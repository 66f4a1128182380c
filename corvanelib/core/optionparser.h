// A command-line parser with the behaviour of Python's optparse: "-h"/"--help",
// "--opt=value", "-cVALUE", clustered short flags, counted options, unique
// prefixes of long options, positional arguments kept aside, and the usage plus
// "prog: error: ..." on a malformed line. It never exits: the caller gets the
// status and the texts for standard output and standard error.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace corvane {

class OptionParser {
public:
    enum class Action { Store, StoreTrue, Count, Help };

    struct Option {
        QStringList shortNames;  // "-v"
        QStringList longNames;   // "--verbose"
        QString dest;
        Action action = Action::Store;
        QVariant defaultValue;
        QString metavar;
        QString help;
        bool takesValue() const { return action == Action::Store; }
    };

    struct Result {
        QHash<QString, QVariant> values;  // dest -> value (defaults filled in)
        QStringList positional;
        bool exitRequested = false;
        int exitStatus = 0;
        QString out;  // for standard output (the help)
        QString err;  // for standard error (usage and error)
    };

    // usage: "%prog [options]" style text; "%prog" becomes prog.
    explicit OptionParser(QString prog, QString usage = QStringLiteral("%prog [options]"));

    void addOption(const Option& option);
    Result parse(const QStringList& args) const;

    QString formatUsage() const;  // "Usage: prog [options]\n"
    QString formatHelp(int width = 80) const;  // 0: the terminal's columns ($COLUMNS, else its size, else 80)
    const QVector<Option>& options() const { return options_; }

private:
    const Option* findShort(const QString& name) const;
    // The long option a (possibly abbreviated) name stands for; an error text otherwise.
    const Option* matchLong(const QString& name, QString* matched, QString* error) const;
    QString formatOptionStrings(const Option& o) const;

    QString prog_;
    QString usage_;
    QVector<Option> options_;
};

}  // namespace corvane
