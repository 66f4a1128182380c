// The merge driver behind hxmergetool: merges the base, local and remote
// versions of one module file into the merged file by its extension, calling
// the suite's tools (beside this program) and kdiff3, git, patch, diff and an
// editor from PATH with argument lists. Each step's failure ends the merge
// with status 1 ("... FAILED"); an unknown extension with status 3.
#pragma once

#include <QString>
#include <QStringList>

namespace corvane::merge {

struct MergeRequest {
    QString merged, base, remote, local;
    bool debug = false;
};

int runMerge(const MergeRequest& r);

// Links the program into <prefix>/bin (prefix: $HXMERGETOOL_PREFIX, else
// /usr/local) and sets git's merge-tool command to call it.
int installMergeTool(const QString& program);

// Per-user folder of known fixes of scripts that failed to parse.
QString knownPatchFolder();

}  // namespace corvane::merge
