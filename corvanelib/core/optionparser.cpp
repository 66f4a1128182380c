/*
 * Parses a command line against declared options and returns values, positional arguments, output
 * texts and an exit status. Options must be added before parse, which fills in the defaults and
 * then takes arguments from the front of a work list. A value attached to its option is put back
 * at the front of that list and fetched like a separate argument. The first error or help request
 * ends the parse. The same option list supplies the two-column help text.
 */
#include "core/optionparser.h"

#include <QtGlobal>
#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace corvane {

namespace {

// Columns of the terminal as the interpreter's library reads them: $COLUMNS,
// else the size of standard output, else 80.
int terminalColumns() {
    bool ok = false;
    int cols = qEnvironmentVariable("COLUMNS").toInt(&ok);
    if (ok && cols > 0) return cols;
    struct winsize ws {};
    // The call fails when standard output is a pipe or file, and a terminal may report 0 columns;
    // both cases end in 80.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

// Greedy word wrap; words longer than the width are cut.
QStringList wrapText(const QString& text, int width) {
    QStringList words = text.simplified().split(' ', Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (QString w : words) {
        // width must be at least 1, or nothing would be cut off and the loop would not end;
        // formatHelp passes 11 or more.
        while (w.size() > width) {
            if (!line.isEmpty()) {
                // A long word first fills the current line. With width 10, line "abc" and a word
                // of 12 letters, room is 6: six letters complete the line and the other six start
                // the next one.
                int room = width - line.size() - 1;
                if (room > 0) {
                    lines << line + ' ' + w.left(room);
                    w = w.mid(room);
                } else {
                    lines << line;
                }
                line.clear();
                // Tests the length again, since the rest may now fit; if there was no room, the
                // word is still whole and is cut below.
                continue;
            }
            lines << w.left(width);
            w = w.mid(width);
        }
        if (w.isEmpty()) continue;
        if (line.isEmpty()) line = w;
        else if (line.size() + 1 + w.size() <= width) line += ' ' + w;
        else {
            lines << line;
            line = w;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

}  // namespace

OptionParser::OptionParser(QString prog, QString usage) : prog_(std::move(prog)), usage_(std::move(usage)) {
    Option help;
    help.shortNames = QStringList{QStringLiteral("-h")};
    help.longNames = QStringList{QStringLiteral("--help")};
    help.action = Action::Help;
    help.help = QStringLiteral("show this help message and exit");
    // Help has no dest, so it gets no entry in the result's values.
    options_ << help;
}

void OptionParser::addOption(const Option& option) { options_ << option; }

QString OptionParser::formatUsage() const {
    QString u = usage_;
    u.replace(QLatin1String("%prog"), prog_);
    return QStringLiteral("Usage: %1\n").arg(u);
}

QString OptionParser::formatOptionStrings(const Option& o) const {
    QStringList parts;
    if (o.takesValue()) {
        // Without a metavar, dest "file" is shown as "-f FILE, --file=FILE".
        QString metavar = o.metavar.isEmpty() ? o.dest.toUpper() : o.metavar;
        for (const QString& s : o.shortNames) parts << s + ' ' + metavar;
        for (const QString& l : o.longNames) parts << l + '=' + metavar;
    } else {
        parts << o.shortNames << o.longNames;
    }
    return parts.join(QStringLiteral(", "));
}

QString OptionParser::formatHelp(int width) const {
    if (width <= 0) width = terminalColumns();
    width -= 2;
    const int indent = 2, maxHelpPosition = 24;
    int maxLen = 0;
    QStringList strings;
    for (const Option& o : options_) {
        strings << formatOptionStrings(o);
        maxLen = std::max(maxLen, int(strings.last().size()) + indent);
    }
    // If "-h, --help" (10 characters) is the longest, maxLen is 12 and help starts at column 14.
    // At 80 columns, 78 are used, which leaves 64 for help and 10 for the option text.
    const int helpPosition = std::min(maxLen + 2, maxHelpPosition);
    const int helpWidth = std::max(width - helpPosition, 11);
    const int optWidth = helpPosition - indent - 2;

    QString out = formatUsage() + '\n' + QStringLiteral("Options:\n");
    for (int i = 0; i < options_.size(); ++i) {
        const QString& opts = strings.at(i);
        int indentFirst;
        // Option text that is too long gets a line of its own and its help starts on the next one.
        // Otherwise indent, padded text and two spaces reach helpPosition exactly, so the first
        // help line needs no indent.
        if (opts.size() > optWidth) {
            out += QString(indent, ' ') + opts + '\n';
            indentFirst = helpPosition;
        } else {
            out += QString(indent, ' ') + opts.leftJustified(optWidth) + QStringLiteral("  ");
            indentFirst = 0;
        }
        const QString& help = options_.at(i).help;
        if (!help.isEmpty()) {
            QStringList lines = wrapText(help, helpWidth);
            // Help made up of blanks wraps to no lines; the empty entry keeps first() valid.
            if (lines.isEmpty()) lines << QString();
            out += QString(indentFirst, ' ') + lines.first() + '\n';
            for (int k = 1; k < lines.size(); ++k) out += QString(helpPosition, ' ') + lines.at(k) + '\n';
        } else if (!out.endsWith('\n')) {
            // Reached in the one-line layout without help, where the line is still open; the long
            // layout has already ended its own.
            out += '\n';
        }
    }
    return out;
}

const OptionParser::Option* OptionParser::findShort(const QString& name) const {
    for (const Option& o : options_)
        if (o.shortNames.contains(name)) return &o;
    return nullptr;
}

const OptionParser::Option* OptionParser::matchLong(const QString& name, QString* matched, QString* error) const {
    QStringList candidates;
    for (const Option& o : options_)
        for (const QString& l : o.longNames) {
            // An exact name wins at once, even when it is also the start of another: "--file" is
            // found beside "--filename".
            if (l == name) {
                *matched = l;
                return &o;
            }
            if (l.startsWith(name)) candidates << l;
        }
    if (candidates.size() == 1) {
        *matched = candidates.first();
        for (const Option& o : options_)
            if (o.longNames.contains(*matched)) return &o;
    }
    if (candidates.isEmpty()) {
        *error = QStringLiteral("no such option: %1").arg(name);
    } else {
        // Sorting makes the error text independent of the order in which options were added.
        candidates.sort();
        *error = QStringLiteral("ambiguous option: %1 (%2?)").arg(name, candidates.join(QStringLiteral(", ")));
    }
    return nullptr;
}

OptionParser::Result OptionParser::parse(const QStringList& args) const {
    Result r;
    for (const Option& o : options_)
        if (!o.dest.isEmpty()) r.values.insert(o.dest, o.defaultValue);

    auto fail = [&](const QString& message) {
        r.exitRequested = true;
        r.exitStatus = 2;
        r.err = formatUsage() + '\n' + QStringLiteral("%1: error: %2\n").arg(prog_, message);
        // Returns a copy that still holds the values read so far, so callers must look at
        // exitRequested first.
        return r;
    };
    // Applies one option; true when parsing ends here (help).
    auto apply = [&](const Option& o, const QVariant& value) {
        switch (o.action) {
        case Action::Help:
            r.exitRequested = true;
            r.exitStatus = 0;
            r.out = formatHelp(0);  // the terminal's columns
            return true;
        // The value is kept as text, and a repeated option overwrites the earlier one.
        case Action::Store: r.values[o.dest] = value; break;
        case Action::StoreTrue: r.values[o.dest] = true; break;
        // An absent default counts as 0, so "-vv" gives 2; with a default of 1 it gives 3.
        case Action::Count: r.values[o.dest] = r.values.value(o.dest).toInt() + 1; break;
        }
        return false;
    };
    auto missingValue = [&](const QString& opt) { return QStringLiteral("%1 option requires 1 argument").arg(opt); };

    QStringList rargs = args;
    while (!rargs.isEmpty()) {
        QString arg = rargs.takeFirst();
        if (arg == QLatin1String("--")) {
            // What follows "--" is positional, even if it starts with a dash.
            r.positional << rargs;
            break;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            QString opt = arg;
            bool explicitValue = false;
            int eq = arg.indexOf('=');
            if (eq >= 0) {
                opt = arg.left(eq);
                // The split is at the first "=", so "--out=a=b" yields the value "a=b". "--out="
                // puts back an empty string, which still counts as a value.
                rargs.prepend(arg.mid(eq + 1));
                explicitValue = true;
            }
            QString matched, error;
            const Option* o = matchLong(opt, &matched, &error);
            if (!o) return fail(error);
            QVariant value;
            if (o->takesValue()) {
                if (rargs.isEmpty()) return fail(missingValue(matched));
                // The next argument is taken whatever it looks like: "--out -v" stores "-v".
                value = rargs.takeFirst();
            } else if (explicitValue) {
                return fail(QStringLiteral("%1 option does not take a value").arg(matched));
            }
            if (apply(*o, value)) return r;
        } else if (arg.startsWith('-') && arg.size() > 1) {
            for (int i = 1; i < arg.size(); ++i) {
                QString opt = QStringLiteral("-") + arg.at(i);
                const Option* o = findShort(opt);
                if (!o) return fail(QStringLiteral("no such option: %1").arg(opt));
                QVariant value;
                bool stop = false;
                if (o->takesValue()) {
                    if (i + 1 < arg.size()) {
                        // With "-vofile", where o takes a value, v is applied first, then "file"
                        // is put back and fetched as the value of o. stop then ends the cluster,
                        // as its remaining letters were that value.
                        rargs.prepend(arg.mid(i + 1));
                        stop = true;
                    }
                    if (rargs.isEmpty()) return fail(missingValue(opt));
                    value = rargs.takeFirst();
                }
                if (apply(*o, value)) return r;
                if (stop) break;
            }
        } else {
            // A lone "-" also lands here, and options are still recognised after a positional
            // argument.
            r.positional << arg;
        }
    }
    return r;
}

}  // namespace corvane
