// Installs the record cursor's services on the project (once, from the project).
#pragma once

namespace corvane {
void installProjectCursorServices();
}
