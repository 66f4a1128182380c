// Longest-matching-block sequence comparison, choice for choice the same as
// Python 3.11's difflib.SequenceMatcher, so alignments made here equal the
// ones made by that module on the same input.
//
// Contract:
//   - `b` is indexed once per setSeq2(); elements for which `isJunk` answers true
//     are junk, and with `autoJunk` an element that fills more than 1% + 1 of a
//     `b` of 200 or more elements is "popular" and treated as junk too.
//   - matchingBlocks() is the sorted list of non-adjacent blocks (i, j, size)
//     ending with the sentinel (len(a), len(b), 0); opcodes() derives the
//     'equal'/'replace'/'delete'/'insert' steps from it.
//   - ratio(), quickRatio() and realQuickRatio() compute 2.0 * M / T in double,
//     exactly as the Python module does.
// Elements must be hashable by std::hash (Qt provides it for QString).
#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvane::merge {

// One common run: elements a[a, a+size) equal b[b, b+size). A size of 0 means nothing was found,
// or marks the sentinel.
struct Match {
    int a = 0;
    int b = 0;
    int size = 0;
    // Orders by position in `a` first, so sorting in matchingBlocks() restores reading order
    // whatever order the blocks were found in.
    bool operator<(const Match& o) const { return std::tie(a, b, size) < std::tie(o.a, o.b, o.size); }
};

enum class OpTag { Equal, Replace, Delete, Insert };

// The step turns a[i1, i2) into b[j1, j2), both half-open. An Insert has i1 == i2 and a Delete has
// j1 == j2, which still tells where the gap lies.
struct Opcode {
    OpTag tag;
    int i1, i2, j1, j2;
};

// Two empty sequences count as equal and give 1.0, which also avoids a division by zero. Two
// matches in a total length of 5 give 4.0 / 5 = 0.8.
inline double calculateRatio(int matches, int length)
{
    return length ? 2.0 * matches / length : 1.0;
}

template <typename T>
class SequenceMatcher {
public:
    using Seq = std::vector<T>;
    using JunkFn = std::function<bool(const T&)>;

    explicit SequenceMatcher(JunkFn isJunk = nullptr, bool autoJunk = true) : isJunk_(std::move(isJunk)), autoJunk_(autoJunk) {}

    void setSeqs(const Seq& a, const Seq& b)
    {
        setSeq1(a);
        setSeq2(b);
    }

    // Leaves the index and the element counts alone, since they depend on `b`; to compare one `b`
    // with many `a`, set `b` once and call this between runs.
    void setSeq1(const Seq& a)
    {
        a_ = a;
        haveBlocks_ = false;
    }

    void setSeq2(const Seq& b)
    {
        b_ = b;
        haveBlocks_ = false;
        haveFullBCount_ = false;
        // Must follow the assignment, as the index is built from the stored copy.
        chainB();
    }

    // Finds the longest run inside a[alo, ahi) and b[blo, bhi) by dynamic programming over indexed
    // elements, then widens it over elements the index leaves out. A result of size 0 sits at
    // (alo, blo).
    Match findLongestMatch(int alo, int ahi, int blo, int bhi) const
    {
        int besti = alo, bestj = blo, bestsize = 0;
        // j2len[j] is the length of the run ending at the previous row of `a` and at b[j]. For a =
        // "ab", b = "xab": row 0 stores j2len[1] = 1, row 1 finds it at j - 1 = 1 and gets k = 2,
        // so the run starts at a 0, b 1.
        std::unordered_map<int, int> j2len, newj2len;
        for (int i = alo; i < ahi; ++i) {
            newj2len.clear();
            auto it = b2j_.find(a_[size_t(i)]);
            if (it != b2j_.end()) {
                for (int j : it->second) {
                    // The positions are in ascending order because chainB() appends them that way,
                    // so the first one past the range ends the scan.
                    if (j < blo) continue;
                    if (j >= bhi) break;
                    auto prev = j2len.find(j - 1);
                    const int k = (prev == j2len.end() ? 0 : prev->second) + 1;
                    newj2len[j] = k;
                    // Strictly greater, so among equally long runs the first one met is kept; >=
                    // would change the alignment.
                    if (k > bestsize) {
                        besti = i - k + 1;
                        bestj = j - k + 1;
                        bestsize = k;
                    }
                }
            }
            std::swap(j2len, newj2len);
        }
        auto junkAt = [&](int j) { return bjunk_.count(b_[size_t(j)]) > 0; };
        auto same = [&](int i, int j) { return a_[size_t(i)] == b_[size_t(j)]; };
        // Popular elements are missing from the index but not from bjunk_, so this pass can grow
        // the run over them.
        while (besti > alo && bestj > blo && !junkAt(bestj - 1) && same(besti - 1, bestj - 1)) {
            --besti;
            --bestj;
            ++bestsize;
        }
        while (besti + bestsize < ahi && bestj + bestsize < bhi && !junkAt(bestj + bestsize) &&
               same(besti + bestsize, bestj + bestsize))
            ++bestsize;
        // Junk is taken in only now, next to a run already found. Running this before the two
        // loops above could change which elements join.
        while (besti > alo && bestj > blo && junkAt(bestj - 1) && same(besti - 1, bestj - 1)) {
            --besti;
            --bestj;
            ++bestsize;
        }
        while (besti + bestsize < ahi && bestj + bestsize < bhi && junkAt(bestj + bestsize) &&
               same(besti + bestsize, bestj + bestsize))
            ++bestsize;
        return Match{besti, bestj, bestsize};
    }

    // The reference points at the cache, whose content is replaced by the next computation after a
    // sequence is set.
    const std::vector<Match>& matchingBlocks()
    {
        if (haveBlocks_) return blocks_;
        const int la = int(a_.size()), lb = int(b_.size());
        // Ranges still to search. An explicit stack replaces recursion, so depth is not bound by
        // the call stack, and the sort below makes the order of handling irrelevant.
        std::vector<std::tuple<int, int, int, int>> queue{{0, la, 0, lb}};
        std::vector<Match> found;
        while (!queue.empty()) {
            auto [alo, ahi, blo, bhi] = queue.back();
            queue.pop_back();
            const Match x = findLongestMatch(alo, ahi, blo, bhi);
            if (x.size) {
                found.push_back(x);
                // What is left of the match and what is right of it are searched apart, which
                // keeps blocks from crossing. A range that is empty on either side cannot match
                // and is not queued.
                if (alo < x.a && blo < x.b) queue.emplace_back(alo, x.a, blo, x.b);
                if (x.a + x.size < ahi && x.b + x.size < bhi) queue.emplace_back(x.a + x.size, ahi, x.b + x.size, bhi);
            }
        }
        std::sort(found.begin(), found.end());
        blocks_.clear();
        Match cur;
        for (const Match& m : found) {
            // Joins blocks that touch in both sequences: (0, 0, 2) and (2, 2, 1) become (0, 0, 3).
            // The initial empty `cur` at (0, 0) is either grown by a block starting there or
            // dropped for its zero size.
            if (cur.a + cur.size == m.a && cur.b + cur.size == m.b) {
                cur.size += m.size;
            } else {
                if (cur.size) blocks_.push_back(cur);
                cur = m;
            }
        }
        if (cur.size) blocks_.push_back(cur);
        blocks_.push_back(Match{la, lb, 0});
        haveBlocks_ = true;
        return blocks_;
    }

    // Walks the blocks and turns the gap before each into one step. For a = "ab", b = "xab" the
    // block (0, 1, 2) gives Insert 0,0,0,1 and Equal 0,2,1,3.
    std::vector<Opcode> opcodes()
    {
        std::vector<Opcode> out;
        int i = 0, j = 0;
        for (const Match& m : matchingBlocks()) {
            if (i < m.a && j < m.b) out.push_back({OpTag::Replace, i, m.a, j, m.b});
            else if (i < m.a) out.push_back({OpTag::Delete, i, m.a, j, m.b});
            else if (j < m.b) out.push_back({OpTag::Insert, i, m.a, j, m.b});
            i = m.a + m.size;
            j = m.b + m.size;
            // The sentinel has size 0 and adds no Equal, but its position has already flushed the
            // gap at the tail.
            if (m.size) out.push_back({OpTag::Equal, m.a, i, m.b, j});
        }
        return out;
    }

    double ratio()
    {
        int matches = 0;
        for (const Match& m : matchingBlocks()) matches += m.size;
        return calculateRatio(matches, int(a_.size() + b_.size()));
    }

    // Upper bound on ratio(): counts common elements without regard to their order.
    double quickRatio()
    {
        if (!haveFullBCount_) {
            fullBCount_.clear();
            for (const T& e : b_) ++fullBCount_[e];
            haveFullBCount_ = true;
        }
        // Copies of each element of `b` not yet used up. With a = "aab", b = "abb" the second "a"
        // finds 0 left, so 2 elements match and the result is 4.0 / 6.
        std::unordered_map<T, int> avail;
        int matches = 0;
        for (const T& e : a_) {
            auto it = avail.find(e);
            int numb;
            if (it != avail.end()) {
                numb = it->second;
            } else {
                auto f = fullBCount_.find(e);
                numb = f == fullBCount_.end() ? 0 : f->second;
            }
            avail[e] = numb - 1;
            if (numb > 0) ++matches;
        }
        return calculateRatio(matches, int(a_.size() + b_.size()));
    }

    // Cheapest upper bound, from the lengths alone: no more elements can match than the shorter
    // sequence has.
    double realQuickRatio() const
    {
        const int la = int(a_.size()), lb = int(b_.size());
        return calculateRatio(std::min(la, lb), la + lb);
    }

private:
    void chainB()
    {
        b2j_.clear();
        bjunk_.clear();
        for (int i = 0; i < int(b_.size()); ++i) b2j_[b_[size_t(i)]].push_back(i);
        if (isJunk_) {
            // Asks isJunk_ once per distinct element. Erasing waits for the next loop, because
            // removing entries here would invalidate the iterator.
            for (const auto& kv : b2j_)
                if (isJunk_(kv.first)) bjunk_.insert(kv.first);
            for (const T& e : bjunk_) b2j_.erase(e);
        }
        const size_t n = b_.size();
        if (autoJunk_ && n >= 200) {
            // For 200 elements ntest is 3, so an element is dropped from its fourth occurrence on.
            // The size counts positions in `b`, with junk already gone from the index.
            const size_t ntest = n / 100 + 1;
            std::vector<T> popular;
            for (const auto& kv : b2j_)
                if (kv.second.size() > ntest) popular.push_back(kv.first);
            for (const T& e : popular) b2j_.erase(e);
        }
    }

    JunkFn isJunk_;
    bool autoJunk_;
    Seq a_, b_;
    // Positions in `b` of each element that may start a match, without junk and popular ones.
    std::unordered_map<T, std::vector<int>> b2j_;
    std::unordered_set<T> bjunk_;
    std::vector<Match> blocks_;
    bool haveBlocks_ = false;
    // Counts over all of `b`, junk included; filled on the first quickRatio() after setSeq2().
    std::unordered_map<T, int> fullBCount_;
    bool haveFullBCount_ = false;
};

}  // namespace corvane::merge
