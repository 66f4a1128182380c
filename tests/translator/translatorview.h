// The application object's view of a fixture's project, and the clean-up of
// the translators a test installed.
#pragma once

#include "application/hxapplication.h"
#include "project/project.h"
#include "tests/application/fakeproject.h"

namespace corvane {
namespace test {

class ProjectView : public FakeProject {
public:
    const std::unique_ptr<Project>* project = nullptr;  // the fixture's current project
    XJConnection* conn() const override { return (*project)->conn.get(); }
    QString tempDir() const override { return (*project)->tmpdir(); }
    QStringList moduleIds() const override { return (*project)->modules.keys(); }
};

// Removes and deletes every installed translator, detaches the project and
// restores the C locale.
inline void dropTranslators() {
    const QList<QPointer<QTranslator>> all = kzApp()->translators();
    for (const QPointer<QTranslator>& t : all) {
        kzApp()->removeTranslator(t);
        delete t.data();
    }
    kzApp()->setProject(nullptr);
    QLocale::setDefault(QLocale::c());
}

}  // namespace test
}  // namespace corvane
