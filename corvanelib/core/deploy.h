// Copies of the embedded folders into the working directory of a deployed build.
#pragma once

#include <QString>

namespace corvane {

// Copies every file and sub-folder of source into target (created with its
// parents when missing). A trailing ".src" is dropped from file names. An existing
// target file is kept, or replaced when `replace` is true. True when everything
// was copied; a failed copy never leaves a partial file behind.
bool copy_dir_recursive(const QString& source, const QString& target, bool replace = false);

// In a deployed build (isDeployed), unless <workDir>/corvanelib/forms exists: copies
// corvanelibSource to <workDir>/corvanelib and shareSource to <workDir>/share,
// keeping files already present, and creates <workDir>/tempdata. Results of the
// copies are ignored, as at start nothing can be done about them.
void download_files(bool isDeployed, const QString& workDir, const QString& corvanelibSource = QStringLiteral(":/corvanelib"),
                    const QString& shareSource = QStringLiteral(":/share"));

}  // namespace corvane
