/*
 * Compares two lists of lines and also pairs up lines that are merely similar, to show which
 * characters changed. A line matcher first cuts both lists into equal, deleted, inserted and
 * replaced runs. The first three are output as they are; in a replaced run the most similar pair
 * is found, printed with its hint lines, and the stretches before and after it are treated the
 * same way again. Output is appended in order to one shared list, so the part before a pair must
 * be handled before the pair itself.
 */
#include "mergetools/ndiff.h"

#include "mergetools/sequencematcher.h"

#include <optional>

namespace corvane::merge {

namespace {

using Chars = std::vector<char32_t>;
using CharMatcher = SequenceMatcher<char32_t>;

// Works in code points, so a character outside the basic plane counts once and gets one mark in
// the hint lines.
Chars toChars(const QString& s)
{
    Chars out;
    for (uint c : s.toUcs4()) out.push_back(char32_t(c));
    return out;
}

bool isCharacterJunk(const char32_t& c)
{
    return c == U' ' || c == U'\t';
}

// Keeps references to both lists, which must outlive it. compare() adds to out_, so an object
// serves for one comparison.
class Differ {
public:
    Differ(const QStringList& a, const QStringList& b) : a_(a), b_(b)
    {
        // ac_[i] and bc_[j] are the characters of a_[i] and b_[j], converted once because the pair
        // search visits the same line many times.
        for (const QString& s : a) ac_.push_back(toChars(s));
        for (const QString& s : b) bc_.push_back(toChars(s));
    }

    QStringList compare()
    {
        SequenceMatcher<QString> lines(nullptr);
        lines.setSeqs(std::vector<QString>(a_.begin(), a_.end()), std::vector<QString>(b_.begin(), b_.end()));
        for (const Opcode& op : lines.opcodes()) {
            switch (op.tag) {
            case OpTag::Replace: fancyReplace(op.i1, op.i2, op.j1, op.j2); break;
            case OpTag::Delete: dump('-', a_, op.i1, op.i2); break;
            case OpTag::Insert: dump('+', b_, op.j1, op.j2); break;
            case OpTag::Equal: dump(' ', a_, op.i1, op.i2); break;
            }
        }
        return out_;
    }

private:
    void dump(char tag, const QStringList& x, int lo, int hi)
    {
        for (int i = lo; i < hi; ++i) out_ << QString(QLatin1Char(tag)) + ' ' + x[i];
    }

    void plainReplace(int alo, int ahi, int blo, int bhi)
    {
        // The shorter side goes first: three lines of a against one of b print "+" before "-".
        // With equal lengths "-" leads.
        if (bhi - blo < ahi - alo) {
            dump('+', b_, blo, bhi);
            dump('-', a_, alo, ahi);
        } else {
            dump('-', a_, alo, ahi);
            dump('+', b_, blo, bhi);
        }
    }

    void fancyReplace(int alo, int ahi, int blo, int bhi)
    {
        // A pair must beat 0.74 to be noted and reach 0.75 to be used. The ratio is twice the
        // matching characters over the total: "abcd" and "abce" share 3 of 8, giving 0.75, which
        // is just enough.
        double bestRatio = 0.74;
        const double cutoff = 0.75;
        CharMatcher cruncher(isCharacterJunk);
        std::optional<int> eqi, eqj;
        int besti = 0, bestj = 0;
        for (int j = blo; j < bhi; ++j) {
            cruncher.setSeq2(bc_[size_t(j)]);
            for (int i = alo; i < ahi; ++i) {
                // Identical lines are not scored, as they would beat every near match. The first
                // such pair is kept as a fallback for when no near match is good enough.
                if (a_[i] == b_[j]) {
                    if (!eqi) {
                        eqi = i;
                        eqj = j;
                    }
                    continue;
                }
                cruncher.setSeq1(ac_[size_t(i)]);
                // The two quick ratios are cheaper upper bounds of the real one, so most poor
                // pairs never reach the costly call. The strict comparison keeps the earliest of
                // equally good pairs.
                if (cruncher.realQuickRatio() > bestRatio && cruncher.quickRatio() > bestRatio &&
                    cruncher.ratio() > bestRatio) {
                    bestRatio = cruncher.ratio();
                    besti = i;
                    bestj = j;
                }
            }
        }
        if (bestRatio < cutoff) {
            if (!eqi) {
                plainReplace(alo, ahi, blo, bhi);
                return;
            }
            besti = *eqi;
            bestj = *eqj;
        } else {
            // From here on, an empty eqi means that the chosen pair is a near match and needs hint
            // lines.
            eqi.reset();
        }
        // The ranges before and after leave the pair out, so they shrink with each call and the
        // recursion ends.
        fancyHelper(alo, besti, blo, bestj);
        const QString& aelt = a_[besti];
        const QString& belt = b_[bestj];
        if (!eqi) {
            QString atags, btags;
            // The matcher still holds the last pair the loop tried, not the best one.
            cruncher.setSeqs(ac_[size_t(besti)], bc_[size_t(bestj)]);
            for (const Opcode& op : cruncher.opcodes()) {
                const int la = op.i2 - op.i1, lb = op.j2 - op.j1;
                switch (op.tag) {
                case OpTag::Replace: atags += QString(la, '^'); btags += QString(lb, '^'); break;
                // Deleted characters mark only a's line and inserted ones only b's, so each tag
                // string stays as long as its own line.
                case OpTag::Delete: atags += QString(la, '-'); break;
                case OpTag::Insert: btags += QString(lb, '+'); break;
                case OpTag::Equal: atags += QString(la, ' '); btags += QString(lb, ' '); break;
                }
            }
            qformat(aelt, belt, atags, btags);
        } else {
            out_ << QStringLiteral("  ") + aelt;
        }
        fancyHelper(besti + 1, ahi, bestj + 1, bhi);
    }

    void fancyHelper(int alo, int ahi, int blo, int bhi)
    {
        if (alo < ahi) {
            if (blo < bhi) fancyReplace(alo, ahi, blo, bhi);
            else dump('-', a_, alo, ahi);
        } else if (blo < bhi) {
            dump('+', b_, blo, bhi);
        }
    }

    // The tags with the line's own white space where they mark equal characters,
    // trailing white space removed.
    static QString keepOriginalWs(const QString& line, const QString& tags)
    {
        const QVector<uint> l = line.toUcs4();
        const QVector<uint> t = tags.toUcs4();
        QVector<uint> out;
        // For the line "\tab" with a change at "b", the tags are two blanks and "^". The first
        // blank becomes the tab again, so the "^" stands under the "b" at any tab width.
        for (int k = 0; k < l.size() && k < t.size(); ++k)
            out << (t[k] == ' ' && pyIsSpace(char32_t(l[k])) ? l[k] : t[k]);
        while (!out.isEmpty() && pyIsSpace(char32_t(out.last()))) out.removeLast();
        return QString::fromUcs4(out.constData(), out.size());
    }

    void qformat(const QString& aline, const QString& bline, const QString& atags0, const QString& btags0)
    {
        const QString atags = keepOriginalWs(aline, atags0);
        const QString btags = keepOriginalWs(bline, btags0);
        out_ << QStringLiteral("- ") + aline;
        // When nothing but white space was left, the hint is dropped; a pure insertion therefore
        // has no hint under the "-" line.
        if (!atags.isEmpty()) out_ << QStringLiteral("? ") + atags + '\n';
        out_ << QStringLiteral("+ ") + bline;
        if (!btags.isEmpty()) out_ << QStringLiteral("? ") + btags + '\n';
    }

    const QStringList& a_;
    const QStringList& b_;
    std::vector<Chars> ac_, bc_;
    QStringList out_;
};

}  // namespace

bool pyIsSpace(char32_t c)
{
    // 0x1c to 0x1f count as space in Python but not in QChar::isSpace, which is why the ranges are
    // spelled out.
    return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

QStringList ndiff(const QStringList& a, const QStringList& b)
{
    return Differ(a, b).compare();
}

}  // namespace corvane::merge
