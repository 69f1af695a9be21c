// Fuzzing harness; see FuzzTargets.h for what must hold.
#include "FuzzTargets.h"

// Qt's font database keeps fontconfig's patterns where no pointer the leak check reads leads to
// them: what fontconfig allocates is not the program's to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

TOVAREL_FUZZ_TARGET(rows)
