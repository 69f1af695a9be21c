// The program's side of long work for a test that shows its work: installed while it lives, and
// what was installed before (the unshown host, or the launched program's) put back at its end.
#pragma once

#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"

namespace tovtest {

class ShownLongWork : public LongWorkHost {
public:
    ShownLongWork() : previous_(&Installed<LongWork::Host>::get()) {
        Installed<LongWork::Host>::install(this);
    }
    ~ShownLongWork() override { Installed<LongWork::Host>::install(previous_); }
    ShownLongWork(const ShownLongWork&) = delete;
    ShownLongWork& operator=(const ShownLongWork&) = delete;

private:
    LongWork::Host* previous_;
};

} // namespace tovtest
