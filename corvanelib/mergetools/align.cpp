/*
 * Merges three block-split versions of a script into one text by walking two name differences in
 * step and noting which block of which file to write. alignAll calls alignVersion once per copy.
 * That makes a Walk, whose run() walks, reports and writes in this order because the last two
 * steps read what the first gathered. The walk's positions must move together: a block and its
 * line in the difference are passed as one. Only block names are compared, so a common block's
 * text comes from the preferred file.
 */
#include "mergetools/align.h"

#include "mergetools/ndiff.h"

#include <QRegularExpression>
#include <QSet>

namespace corvane::merge {

namespace {

constexpr int kNone = -1;

// One block to write, held as an index into f_ and one into that file's blocks; the text is
// fetched in write().
struct Entry {
    int file;
    int block;
    int insertedBy;  // version that inserted it, kNone for a common block
};

class Walk {
public:
    // Keeps pointers to the files and to messages, so they must outlive the walk.
    Walk(const BlockedFile& a, const BlockedFile& b, const BlockedFile& c, int prefer, const AlignOptions& o,
         QStringList* messages)
        : f_{&a, &b, &c}, prefer_(prefer), o_(o), messages_(messages)
    {
        d_[0] = ndiff(names(a), names(b));
        d_[1] = ndiff(names(a), names(c));
    }

    QString run()
    {
        walk();
        report();
        return write();
    }

private:
    static QStringList names(const BlockedFile& f)
    {
        QStringList out;
        for (const Block& b : f.blocks) out << b.name;
        return out;
    }

    // First character of the current difference line: ' ' common, '-' only in A, '+' only in the
    // other version, '?' a hint that stands for no block. Past the end it is a null character,
    // which fits none of these.
    QChar mark(int d) const { return pos_[3 + d] < d_[d].size() ? d_[d][pos_[3 + d]].at(0) : QChar(); }
    int count(int v) const { return f_[v]->blocks.size(); }
    QString nameAt(int v) const { return pos_[v] < count(v) ? f_[v]->blocks[pos_[v]].name : QString(); }
    void debug(const QString& step, const QString& name)
    {
        if (o_.debug)
            *messages_ << QStringLiteral("DEBUG: [%1|%2] %3 %4").arg(mark(0)).arg(mark(1)).arg(step, name);
    }

    // Runs until the blocks of all three files are used up, so hints left at the end of a
    // difference are not read. Insertions and hints are taken before deletions, so remove() finds
    // the other mark at A's block and not at an insertion.
    void walk()
    {
        while (pos_[0] < count(0) || pos_[1] < count(1) || pos_[2] < count(2)) {
            const QChar m1 = mark(0), m2 = mark(1);
            if (m1 == ' ' && m2 == ' ') {
                debug(QStringLiteral("common"), nameAt(0));
                add(Entry{prefer_, pos_[prefer_], kNone});
                // A named common block ends the comment skipping that a left-out duplicate
                // started.
                if (isNamedBlock(nameAt(0))) skipComments_ = false;
                sharedDelete_ = kNone;
                for (int& p : pos_) ++p;
                continue;
            }
            // When both marks are '+', swap decides whose block goes first: B's with it, C's
            // without.
            if (o_.swap && m1 == '+') insert(1);
            else if (m2 == '+') insert(2);
            else if (m2 == '?') ++pos_[4];
            else if (m1 == '+') insert(1);
            else if (m1 == '?') ++pos_[3];
            else if (o_.swap && m1 == '-') remove(1);
            else if (m2 == '-') remove(2);
            else if (m1 == '-') remove(1);
            else {
                *messages_ << QStringLiteral("ERROR: cannot go on aligning at marks '%1' '%2'").arg(m1).arg(m2);
                return;
            }
        }
    }

    // Drops A's current block for version v.
    void remove(int v)
    {
        // Versions are 1 and 2, so 3 - v is the other one; version n's difference is d_[n - 1].
        const int other = 3 - v;
        const QChar otherMark = mark(other - 1);
        const QString name = nameAt(0);
        debug(QStringLiteral("delete for %1").arg(v), name);
        if (isNamedBlock(name)) deleted_[v] << name;
        ++pos_[0];
        ++pos_[3];
        ++pos_[4];
        // The other version still has this block, so its position must pass it too, or its later
        // names would be off by one.
        if (otherMark == ' ') {
            ++pos_[other];
        } else if (otherMark == '-') {
            sharedDelete_ = v;
            if (isNamedBlock(name)) deleted_[other] << name;
        }
    }

    void insert(int v)
    {
        const QString name = nameAt(v);
        debug(QStringLiteral("insert from %1").arg(v), name);
        if (sharedDelete_ == v) {
            // Both versions replaced the same block: the other one's hints and
            // its replacement are the same change.
            sharedDelete_ = kNone;
            // od is the other version's difference: 1 for v = 1, 0 for v = 2. With A = [x], B =
            // [p], C = [q] and no swap, remove(2) passes x, then insert(2) steps over p here and
            // writes only q.
            const int od = 2 - v;
            while (mark(od) == '?') ++pos_[3 + od];
            if (mark(od) == '+') {
                ++pos_[3 - v];
                ++pos_[3 + od];
            }
        }
        const Entry e{v, pos_[v], v};
        ++pos_[v];
        ++pos_[3 + v - 1];
        // Gap runs take no part in the duplicate check. Inserted comment runs after a left-out
        // block are dropped with it, separators are kept.
        if (!isNamedBlock(name)) {
            if (!(skipComments_ && isCommentRun(name))) add(e);
            return;
        }
        // Recorded before the duplicate check, so report() can list a block that both versions
        // added although it is written once.
        added_[v] << name;
        skipComments_ = false;
        if (inserted_.contains(name)) {
            // Comment and separator runs that v inserted just before the duplicate go out with it.
            // The loop stops at the first entry that is common, named or from the other version.
            while (!result_.isEmpty()) {
                const Entry& last = result_.last();
                const QString lastName = f_[last.file]->blocks.value(last.block).name;
                if (last.insertedBy != v || !(isCommentRun(lastName) || isSeparatorRun(lastName))) break;
                result_.removeLast();
            }
            skipComments_ = true;
            debug(QStringLiteral("conflict, left out"), name);
            return;
        }
        inserted_.insert(name);
        add(e);
    }

    void add(const Entry& e) { result_ << e; }

    void heading(const QString& title, const QStringList& list)
    {
        if (list.isEmpty()) return;
        *messages_ << title + ':';
        for (const QString& n : list) *messages_ << QStringLiteral("- ") + n;
    }

    static QStringList both(const QStringList& x, const QStringList& y)
    {
        QStringList out;
        for (const QString& n : x)
            if (y.contains(n) && !out.contains(n)) out << n;
        return out;
    }

    // A name both added and deleted by one version is reported as a move; the other pairs set B's
    // changes against C's. heading() prints nothing for an empty list.
    void report()
    {
        const QString a = f_[0]->path, b = f_[1]->path, c = f_[2]->path;
        heading(QStringLiteral("CONFLICTS BLOCK MOVED A(%1)->B(%2)").arg(a, b), both(added_[1], deleted_[1]));
        heading(QStringLiteral("CONFLICTS BLOCK MOVED A(%1)->C(%2)").arg(a, c), both(added_[2], deleted_[2]));
        heading(QStringLiteral("CONFLICTS SAME BLOCK ADDED B(%1)-C(%2)").arg(b, c), both(added_[1], added_[2]));
        heading(QStringLiteral("CONFLICTS SAME BLOCK DELETED B(%1)-C(%2)").arg(b, c), both(deleted_[1], deleted_[2]));
        heading(QStringLiteral("CONFLICTS BLOCK ADDED BY %1 , DELETED BY %2").arg(b, c), both(added_[1], deleted_[2]));
        heading(QStringLiteral("CONFLICTS BLOCK DELETED BY %1 , ADDED BY %2").arg(b, c), both(deleted_[1], added_[2]));
    }

    QString write()
    {
        QString out;
        QString previousClass;
        for (const Entry& e : result_) {
            const BlockedFile& f = *f_[e.file];
            // An entry outside its file's blocks or lines is reported and skipped, and the
            // remaining entries are still written.
            if (e.block < 0 || e.block >= f.blocks.size()) {
                *messages_ << QStringLiteral("!!!ERROR MERGING!!");
                continue;
            }
            const Block& b = f.blocks[e.block];
            if (b.end > f.lines.size()) {
                *messages_ << QStringLiteral("!!!ERROR MERGING!!");
                continue;
            }
            // This is a copy, so rechaining changes the output and not the caller's file.
            QStringList lines = f.lines.mid(b.first, b.end - b.first);
            static const QLatin1String classKind("classdeclaration:");
            if (b.name.startsWith(classKind)) {
                const QString cls = b.name.mid(classKind.size());
                // The first class written keeps its parent. If a, b and c are written in that
                // order, b is made to extend a, and c to extend b.
                if (!previousClass.isEmpty()) rechainClasses(lines, cls, previousClass, messages_);
                previousClass = cls;
            }
            out += lines.join(QString());
        }
        return out;
    }

    const BlockedFile* f_[3];
    int prefer_;
    AlignOptions o_;
    QStringList* messages_;
    QStringList d_[2];
    int pos_[5] = {0, 0, 0, 0, 0};  // a, b, c, a-b difference, a-c difference
    QList<Entry> result_;
    QSet<QString> inserted_;
    QStringList added_[3], deleted_[3];
    bool skipComments_ = false;
    int sharedDelete_ = kNone;
};

}  // namespace

// Changes the parent in two places, the class line and the call that opens the constructor. For
// cls c with parent b and previous a, "class c extends b" becomes "class c extends a", and
// "function c(context) { b(context);" then calls a. A block without an extends clause stays as it
// is.
void rechainClasses(QStringList& lines, const QString& cls, const QString& previous, QStringList* messages)
{
    const QString c = QRegularExpression::escape(cls);
    const QRegularExpression decl(QStringLiteral("^(\\s*class\\s+%1\\s+extends\\s+)(\\w+)").arg(c));
    QString parent;
    int declLine = -1;
    for (int k = 0; k < lines.size() && declLine < 0; ++k) {
        const auto m = decl.match(lines[k]);
        if (!m.hasMatch()) continue;
        declLine = k;
        parent = m.captured(2);
        lines[k].replace(m.capturedStart(2), m.capturedLength(2), previous);
    }
    if (declLine < 0 || parent == previous) return;
    // The constructor: "function cls(context) { parent(context); ...", the call
    // on the same line or on the next.
    const QRegularExpression ctor(QStringLiteral("^\\s*function\\s+%1\\s*\\(\\s*context\\s*\\)\\s*\\{").arg(c));
    const QRegularExpression call(QStringLiteral("^(\\s*)%1\\b").arg(QRegularExpression::escape(parent)));
    // If no such constructor call is found, the new extends clause stays and the start of the
    // block goes to messages.
    for (int k = declLine; k < lines.size(); ++k) {
        const auto m = ctor.match(lines[k]);
        if (!m.hasMatch()) continue;
        const int bodyAt = m.capturedEnd(0);
        QString rest = lines[k].mid(bodyAt);
        auto cm = call.match(rest);
        if (cm.hasMatch()) {
            // The match was made on the text after the brace, so bodyAt is added to get back to a
            // position in the line.
            lines[k].replace(bodyAt + cm.capturedEnd(1), parent.size(), previous);
            return;
        }
        if (rest.trimmed().isEmpty() && k + 1 < lines.size()) {
            cm = call.match(lines[k + 1]);
            if (cm.hasMatch()) {
                lines[k + 1].replace(cm.capturedEnd(1), parent.size(), previous);
                return;
            }
        }
    }
    *messages << lines.join(QString()).left(64);
}

QString alignVersion(const BlockedFile& a, const BlockedFile& b, const BlockedFile& c, int prefer,
                     const AlignOptions& options, QStringList* messages)
{
    return Walk(a, b, c, prefer, options, messages).run();
}

AlignedSet alignAll(const BlockedFile& base, const BlockedFile& local, const BlockedFile& remote, bool debug,
                    QStringList* messages)
{
    AlignedSet s;
    // Local is B in the swapped walk and C in the plain ones, so where both versions insert at the
    // same point, local's block comes first in all three copies. Each walk appends its own report,
    // so one conflict can be listed three times.
    AlignOptions swapped{true, debug}, plain{false, debug};
    s.remote = alignVersion(base, local, remote, 2, swapped, messages);
    s.local = alignVersion(base, remote, local, 2, plain, messages);
    s.base = alignVersion(base, remote, local, 0, plain, messages);
    return s;
}

}  // namespace corvane::merge
