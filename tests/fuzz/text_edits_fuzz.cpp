// Fuzzing harness; see FuzzTargets.h for what must hold.
#include "FuzzTargets.h"

TOVAREL_FUZZ_TARGET(textEdits)
