// The Open Recent list, kept by the application shell and stored with the preferences.
#pragma once

#include "shared/forAliasConvert.h"

#include <QList>

namespace OpenRecent {

// Alias strings of recently opened or saved files, oldest first.
extern QList<AliasString> arrOpenRecentFile;

} // namespace OpenRecent
