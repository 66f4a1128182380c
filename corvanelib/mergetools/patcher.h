// The change replay behind hxpatcher: every file changed between two commits
// of a source repository is merged, file by file, into a destination
// repository at a given commit, with the versions extracted beside the
// destination file (".BASE", ".REMOTE", ".LOCAL" plus the extension); the
// result is staged and a commit message is left in the destination's GITGUI_MSG.
#pragma once

#include <QString>

namespace corvane::merge {

struct PatchRequest {
    QString src, dst, start, end, apply;
    QString createdChoice;  // "m", "l" or "r" for files created on both sides; empty: ask
    QString deletedChoice;  // "b" or "i" for files deleted in the destination; empty: ask
};

// Answers the exit status: 1 for invalid folders or commits and when a file
// could not be merged, else 0.
int runPatcher(const PatchRequest& r);

}  // namespace corvane::merge
