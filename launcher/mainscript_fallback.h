// Stands in for the start sequence in builds without corvanelib/main.
#pragma once

namespace corvane {

int mainScript();

}  // namespace corvane
