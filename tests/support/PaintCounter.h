// A stand-in for the program's side of long work that counts the scopes opened and the chances to
// paint it is given.
#pragma once

#include "text/Installed.h"
#include "text/LongWork.h"

namespace tovtest {

// Installed while it lives, with a pump due at every call.
class PaintCounter : public LongWork::Host {
public:
    PaintCounter()
        : previous_(Installed<LongWork::Host>::installed()), interval_(LongWork::pumpIntervalMs()) {
        Installed<LongWork::Host>::install(this);
        LongWork::setPumpIntervalMs(0);
    }
    ~PaintCounter() override {
        Installed<LongWork::Host>::install(previous_);
        LongWork::setPumpIntervalMs(interval_);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    void begun(LongWork::Scope&) override { ++scopes; }
    void ending(LongWork::Scope&) override {}
    void pump(LongWork::Scope&) override { ++pumps; }
    void cancellableChanged(LongWork::Scope&) override {}
    void paintOnly(LongWork::Scope&) override { ++paints; }
    int pumps = 0;
    int paints = 0; // while only the work's own windows may paint
    int scopes = 0; // opened

private:
    LongWork::Host* previous_;
    int interval_;
};

} // namespace tovtest
