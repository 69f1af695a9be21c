// The list of the holders the program reads.
#include "text/Installed.h"

namespace InstalledHolders {

namespace {

std::vector<InstalledHolder>& holders() {
    static std::vector<InstalledHolder> list;
    return list;
}

} // namespace

const std::vector<InstalledHolder>& all() {
    return holders();
}

bool add(const InstalledHolder& holder) {
    holders().push_back(holder);
    return true;
}

} // namespace InstalledHolders
