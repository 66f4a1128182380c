/*
 * Cuts a script into consecutive line ranges, guided by a parser listing of character offsets, and
 * converts such lists to and from text. premergeBlocks sorts the listing, checks its nesting,
 * turns the offsets of the outermost blocks into lines and has gapRuns fill the stretches between
 * them with runs named by line type and words. The names carry meaning: the aligner compares
 * blocks by name alone, and the prefix "#.." tells a gap run from a named block.
 */
#include "mergetools/blocks.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace corvane::merge {

namespace {

// One usable line of the listing. The offsets are the parser's own, except in the depth 1 copies,
// where they are mapped to the full script.
struct Listed {
    int depth = 0;
    int start = 0;
    int end = 0;
    QString name;
    QString position;  // "1.3.2" in the containment tree
};

enum class LineType { Separator, CommentInline, CommentBlockInline, CommentBlock, Junk };

// isCommentRun looks for the prefix "#..comment", so the texts of the comment types must keep
// starting with "comment".
QString typeName(LineType t)
{
    switch (t) {
    case LineType::Separator: return QStringLiteral("separator");
    case LineType::CommentInline: return QStringLiteral("comment_inline");
    case LineType::CommentBlockInline: return QStringLiteral("comment_block_inline");
    case LineType::CommentBlock: return QStringLiteral("comment_block");
    case LineType::Junk: return QStringLiteral("junk");
    }
    return QString();
}

// True for an empty string too, which is the usual case when a block starts or ends exactly at a
// line boundary.
bool onlyBlanks(const QString& s)
{
    for (QChar c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Classifies one line; `inComment` carries an open "/*" comment across lines.
LineType classify(const QString& line, bool& inComment)
{
    const QString t = line.trimmed();
    // Tested first, so a blank line inside an open comment belongs to the comment run and does not
    // split it.
    if (inComment) {
        if (t.contains(QLatin1String("*/"))) inComment = false;
        return LineType::CommentBlock;
    }
    if (onlyBlanks(line)) return LineType::Separator;
    if (t.startsWith(QLatin1String("//"))) return LineType::CommentInline;
    if (t.startsWith(QLatin1String("/*"))) {
        // The search starts after the opening mark, so the star of that mark cannot also count as
        // part of the closing one.
        if (t.indexOf(QLatin1String("*/"), 2) >= 0) return LineType::CommentBlockInline;
        inComment = true;
        return LineType::CommentBlock;
    }
    if (t.contains(QLatin1String("*/"))) return LineType::CommentBlock;
    return LineType::Junk;
}

// Makes the last part of a gap run's name: words joined by '-', lines by '.', cut to 32
// characters. Lines "Set up" and "x" give "Set-up", since a line that leaves fewer than two
// characters is dropped. Runs of one type that agree in this text get the same name, so the
// aligner takes them for the same block.
QString describe(const QStringList& lines)
{
    static const QRegularExpression word(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList parts;
    for (const QString& l : lines) {
        QStringList words;
        auto it = word.globalMatch(l);
        while (it.hasNext()) words << it.next().captured(0);
        const QString joined = words.join('-');
        if (joined.size() >= 2) parts << joined;
    }
    return parts.join('.').left(32);
}

// Line runs of one type over lines [from, to).
void gapRuns(const QStringList& lines, int from, int to, QList<Block>& out)
{
    bool inComment = false;
    int runStart = from;
    LineType runType = LineType::Junk;
    // Names the finished run by runType, so it must be called before runType changes. An empty run
    // is not written, which also covers the empty gap between adjacent blocks.
    auto flush = [&](int upTo) {
        if (upTo <= runStart) return;
        out << Block{runStart, upTo,
                     QStringLiteral("#..") + typeName(runType) + ':' + describe(lines.mid(runStart, upTo - runStart))};
    };
    for (int k = from; k < to; ++k) {
        const LineType t = classify(lines[k], inComment);
        // On the first line k equals runStart, so the initial Junk value never causes a flush.
        if (k > runStart && t != runType) {
            flush(k);
            runStart = k;
        }
        runType = t;
    }
    flush(to);
}

// The parser reads the script without its "//___NOPYTHON[[ ... //]]___NOPYTHON"
// blocks, so listing offsets count without them; this maps them back.
class RawOffsets {
public:
    explicit RawOffsets(const QString& script)
    {
        static const QRegularExpression re(QStringLiteral("\\/\\/___NOPYTHON\\[\\[.*?\\/\\/\\]\\]___NOPYTHON\\s*"),
                                           QRegularExpression::DotMatchesEverythingOption);
        int removed = 0;
        auto it = re.globalMatch(script);
        while (it.hasNext()) {
            const auto m = it.next();
            removed += m.capturedLength();
            // The position is counted in the text without the cuts: cuts of 30 characters at 100
            // and 10 at 200 are stored as (100, 30) and (170, 40).
            cuts_.push_back({m.capturedStart() - (removed - m.capturedLength()), removed});
        }
    }
    // Uses the total of the last cut at or before the position, which needs cuts_ in rising order.
    // With cuts (100, 30) and (170, 40), 99 stays 99, 100 gives 130 and 170 gives 210.
    int raw(int clean) const
    {
        int shift = 0;
        for (const auto& [at, total] : cuts_)
            if (at <= clean) shift = total;
        return clean + shift;
    }

private:
    std::vector<std::pair<int, int>> cuts_;  // clean position, characters removed up to there
};

}  // namespace

// Joining the result gives the text back unchanged, which the offset sums in premergeBlocks depend
// on. A last line without a break is kept, and an empty text gives no lines.
QStringList splitLinesKeepEnds(const QString& text)
{
    QStringList out;
    int from = 0;
    while (from < text.size()) {
        int nl = text.indexOf('\n', from);
        if (nl < 0) nl = text.size() - 1;
        out << text.mid(from, nl - from + 1);
        from = nl + 1;
    }
    return out;
}

bool isNamedBlock(const QString& name)
{
    return !name.startsWith(QLatin1String("#.."));
}

bool isCommentRun(const QString& name)
{
    return name.startsWith(QLatin1String("#..comment"));
}

bool isSeparatorRun(const QString& name)
{
    return name.startsWith(QLatin1String("#..separator"));
}

QList<Block> premergeBlocks(const QString& script, const QString& listing, QStringList* messages)
{
    std::vector<Listed> listed;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        // Lines with too few columns or with a number that does not parse are skipped without a
        // message.
        if (f.size() < 5) continue;
        bool ok1 = false, ok2 = false, ok3 = false;
        Listed b{f[0].toInt(&ok1), f[2].toInt(&ok2), f[3].toInt(&ok3), f[4], QString()};
        if (ok1 && ok2 && ok3) listed.push_back(b);
    }
    // Parents must come before their children, because a child's position is built from its
    // parent's. The order by start also puts the depth 1 blocks in file order for the loops below.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.start < b.start;
    });

    // Containment tree: the parent is the block one level up holding the range;
    // siblings are numbered by their start position, so equal starts collide.
    std::map<QString, const Listed*> byPosition;
    // The maps hold pointers into listed, so it must not grow from here on. Blocks without a
    // parent are numbered together under the null key.
    std::map<const Listed*, std::map<int, int>> siblingStarts;  // parent -> start -> number
    for (Listed& b : listed) {
        const Listed* parent = nullptr;
        for (const Listed& p : listed) {
            if (p.depth == b.depth - 1 && p.start <= b.start && b.end <= p.end) {
                parent = &p;
                break;
            }
            if (p.depth >= b.depth) break;
        }
        std::map<int, int>& starts = siblingStarts[parent];
        // Two siblings that both start at 40 share one number and so one position. That is
        // reported below, but both blocks stay in the list.
        if (!starts.count(b.start)) {
            const int n = int(starts.size()) + 1;
            starts[b.start] = n;
        }
        const QString own = QString::number(starts[b.start]);
        b.position = parent ? parent->position + '.' + own : own;
        auto hit = byPosition.find(b.position);
        if (hit != byPosition.end()) {
            *messages << QStringLiteral("ERROR: duplicated tree position %1: %2 (%3-%4) and %5 (%6-%7)")
                             .arg(b.position, hit->second->name)
                             .arg(hit->second->start)
                             .arg(hit->second->end)
                             .arg(b.name)
                             .arg(b.start)
                             .arg(b.end);
        } else {
            byPosition[b.position] = &b;
        }
    }

    const RawOffsets offsets(script);
    std::vector<Listed> outer;
    for (const Listed& b : listed) {
        // Deeper blocks only serve the position check; their text stays part of the outer block.
        if (b.depth != 1) continue;
        Listed o = b;
        o.start = offsets.raw(b.start);
        o.end = offsets.raw(b.end);
        outer.push_back(o);
    }

    const QStringList lines = splitLinesKeepEnds(script);
    std::vector<int> lineStart;
    int acc = 0;
    for (const QString& l : lines) {
        lineStart.push_back(acc);
        acc += l.size();
    }
    auto lineOf = [&](int pos) {
        auto it = std::upper_bound(lineStart.begin(), lineStart.end(), pos);
        return std::max(0, int(it - lineStart.begin()) - 1);
    };

    QList<Block> out;
    int done = 0;  // lines written so far
    for (const Listed& ob : outer) {
        const Listed* b = &ob;
        // Without lines, lineStart is empty and must not be indexed.
        if (lines.isEmpty()) break;
        const int sl = lineOf(b->start);
        const int el = lineOf(b->end) + 1;
        // Collects what else stands on the block's first and last lines. Anything but blanks is
        // reported, yet the block still takes whole lines.
        const QString before = script.mid(lineStart[size_t(sl)], b->start - lineStart[size_t(sl)]);
        const int lineEnd = lineStart[size_t(el - 1)] + lines[el - 1].size();
        const QString after = script.mid(b->end + 1, lineEnd - b->end - 1);
        if (!onlyBlanks(before) || !onlyBlanks(after))
            *messages << QStringLiteral("Block %1 does not fall on line boundaries: offsets %2-%3 (line %4 + %5, %6 chars left)")
                             .arg(b->name)
                             .arg(b->start)
                             .arg(b->end)
                             .arg(sl)
                             .arg(before.size())
                             .arg(after.size());
        // A block sharing a line with the one before keeps that line there, so
        // the blocks still join up to the script once.
        const int first = std::max(sl, done);
        gapRuns(lines, done, first, out);
        // A block lying wholly on lines already written gets an empty range: with done = 3, sl = 2
        // and el = 3, it becomes 3 to 3.
        const int end = std::max(el, first);
        out << Block{first, end, b->name};
        done = end;
    }
    gapRuns(lines, done, lines.size(), out);
    return out;
}

QString formatBlocks(const QList<Block>& blocks)
{
    QString out;
    for (const Block& b : blocks) out += QStringLiteral("%1\t%2\t%3\n").arg(b.first).arg(b.end).arg(b.name);
    return out;
}

// Blocks read before a malformed line are still returned, and error is not touched on success, so
// clear it before the call and test it afterwards.
QList<Block> parseBlocks(const QString& text, QString* error)
{
    QList<Block> out;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        const int t1 = line.indexOf('\t');
        const int t2 = t1 < 0 ? -1 : line.indexOf('\t', t1 + 1);
        bool ok1 = false, ok2 = false;
        Block b;
        // The name is everything after the second tab, so it may contain tabs itself.
        if (t2 > 0) {
            b.first = line.left(t1).toInt(&ok1);
            b.end = line.mid(t1 + 1, t2 - t1 - 1).toInt(&ok2);
            b.name = line.mid(t2 + 1);
        }
        // An empty range is accepted because premergeBlocks can produce one. The upper bound
        // cannot be checked here, as the script's length is not known.
        if (!ok1 || !ok2 || b.first < 0 || b.end < b.first) {
            *error = line;
            return out;
        }
        out << b;
    }
    return out;
}

}  // namespace corvane::merge
