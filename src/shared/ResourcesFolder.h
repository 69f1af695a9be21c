// Where the program's shipped files live, and the name of the running executable.
#pragma once

#include <QString>

namespace Bundle {

// Resources/ beside the executable (build tree), else ../share/tovarel/Resources (installed).
// Empty when neither exists.
QString resourcesFolder();
// The path of a file inside the Resources folder (empty when there is no Resources folder).
QString resourcePath(const QString& relative);
// Points the lookup at another folder (tests, which do not run beside the program).
void setResourcesFolder(const QString& folder);

// The running executable's file name ("Tovarel" for the program).
QString executableName();
void setExecutableName(const QString& name);

} // namespace Bundle
