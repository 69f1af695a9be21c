// Storage of the Open Recent list.
#include "app/OpenRecent.h"

namespace OpenRecent {
QList<AliasString> arrOpenRecentFile;
} // namespace OpenRecent
