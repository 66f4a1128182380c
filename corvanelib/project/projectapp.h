// The project as the start sequence and the application object see it.
#pragma once

namespace corvane {

// Makes createProject() build our Project (called once by the start sequence).
void registerProjectSubsystem();

}  // namespace corvane
