// Projects on the fixture's database connected as a given user.
#pragma once

#include "tests/project/projectfixture.h"

namespace corvane {
namespace test {

class UserProjectFixture : public ProjectFixture {
protected:
    // A new project on the database connected as the user, run.
    void runAs(const QString& user) {
        project.reset();
        project = std::make_unique<Project>();
        project->setSystemDir(sysdir);
        project->load_db(dbfile, QString(), QString(), user, QString(), QStringLiteral("SQLite3"));
        ASSERT_TRUE(project->run()) << project->runError().toStdString();
    }
    HXTableMetaDataPtr metadata(const QString& table) {
        return qobject_cast<HXManager*>(project->conn->manager())->metadata(table);
    }
};

}  // namespace test
}  // namespace corvane
