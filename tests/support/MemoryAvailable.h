// The memory available, as MemoryBound measures it, set for a test while an object lives.
#pragma once

#include "text/MemoryBound.h"

namespace tovtest {

// The memory available stands at `bytes` while it lives.
class Available {
public:
    explicit Available(qint64 bytes) { MemoryBound::setAvailableMemoryForTesting(bytes); }
    ~Available() { MemoryBound::setAvailableMemoryForTesting(-1); }
    Available(const Available&) = delete;
    Available& operator=(const Available&) = delete;
};

} // namespace tovtest
