// The one implementation of an interface that a lower layer declares for the calls it makes upward
// (to a panel, a window or a data file of a subsystem above it), installed by the application at
// launch. A lower layer includes only its own interface; what answers it is the application's
// business. Every holder is filled before anything calls through it (the application's launch, a
// test program, a benchmark or a fuzzer fills those it needs as it starts; where a program without
// windows has an answer of its own, such as alerts on the standard error, that answer is an object
// it installs too), so no code asks whether one is there. Calling before anything is installed is
// a fault of the launch, so it stops the program with the interface's name instead of quietly doing
// nothing.
#pragma once

#include <QtGlobal>

#include <typeinfo>
#include <vector>

// A holder as the launch test sees it, apart from its interface's type: every holder that the
// program reads is listed (InstalledHolders::all) as the program starts, so that the test finds
// an interface that the launch forgets without a list of its own.
struct InstalledHolder {
    const std::type_info* interface;
    // The whole object installed (not its interface's part of it), null when none is.
    void* (*object)();
    // Empties the holder.
    void (*empty)();
};

namespace InstalledHolders {
const std::vector<InstalledHolder>& all();
bool add(const InstalledHolder& holder);
} // namespace InstalledHolders

template <class Interface>
class Installed {
public:
    static Interface& get() {
        (void)listed_;
        if (!current_) qFatal("No implementation of %s is installed", typeid(Interface).name());
        return *current_;
    }
    static void install(Interface* implementation) { current_ = implementation; }

private:
    static void* object() { return current_ ? dynamic_cast<void*>(current_) : nullptr; }
    static void empty() { current_ = nullptr; }
    static inline Interface* current_ = nullptr;
    // Made wherever get() is compiled, so that every holder read is listed.
    static inline const bool listed_ = InstalledHolders::add({&typeid(Interface), &object, &empty});
};
