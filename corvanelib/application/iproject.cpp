/*
 * Keeps one project factory in a function-local static and builds projects through it; a later
 * registration replaces the earlier.
 */
#include "application/iproject.h"

namespace corvane {

namespace {
ProjectFactory& factory() {
    static ProjectFactory f;
    return f;
}
}  // namespace

void setProjectFactory(ProjectFactory f) { factory() = std::move(f); }

std::unique_ptr<IProject> createProject(dgi_schema* dgi) {
    if (!factory()) return nullptr;
    return factory()(dgi);
}

}  // namespace corvane
