// The local interface's widget set: every legacy class, field editor widget
// and script dialog entered under its script and form name in the names of
// "dgi_qt", with the Python object scripts get for it.
#pragma once

namespace corvane {
namespace legacy {

// Safe to call more than once.
void registerLegacyClasses();

}  // namespace legacy
}  // namespace corvane
