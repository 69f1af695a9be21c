// The one implementation of an interface that a lower layer declares for the calls it makes upward
// (to a panel, a window or a data file of a subsystem above it), installed by the application at
// launch. A lower layer includes only its own interface; what answers it is the application's
// business. Calling before anything is installed is a fault of the launch, so it stops the program
// with the interface's name instead of quietly doing nothing.
#pragma once

#include <QtGlobal>

#include <typeinfo>

template <class Interface>
class Installed {
public:
    static Interface& get() {
        if (!current_) qFatal("No implementation of %s is installed", typeid(Interface).name());
        return *current_;
    }
    // Null until the launch installs one; the launch test checks each is filled.
    static Interface* installed() { return current_; }
    static void install(Interface* implementation) { current_ = implementation; }

private:
    static inline Interface* current_ = nullptr;
};
