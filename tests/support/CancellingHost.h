// The user's side of long work in tests of the engines: the work is cancelled at its first pump,
// as a click on Cancel is taken there.
#pragma once

#include "text/LongWork.h"

namespace tovtest {

class CancellingHost : public LongWork::Host {
public:
    void begun(LongWork::Scope&) override {}
    void ending(LongWork::Scope&) override {}
    void pump(LongWork::Scope& scope) override {
        ++pumps;
        scope.cancel();
    }
    void cancellableChanged(LongWork::Scope&) override {}
    int pumps = 0;
};

} // namespace tovtest
