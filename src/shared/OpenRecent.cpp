// Storage of the Open Recent list.
#include "shared/OpenRecent.h"

namespace OpenRecent {
QList<AliasString> arrOpenRecentFile;
} // namespace OpenRecent
