// The application's one object behind every interface through which a lower layer calls upward:
// the launch's wiring installs it into each of them, and the reset between tests puts it back in
// place of a stand-in.
#include "app/ui/AppLinks.h"

#include "TestSupport.h"
#include "app/ui/App.h"
#include "text/Installed.h"

#include <gtest/gtest.h>

namespace {

template <class Interface> bool holdsTheApplications() {
    return Installed<Interface>::installed() == static_cast<Interface*>(&App::links());
}

template <class Interface> void empty() {
    Installed<Interface>::install(nullptr);
}

struct Interface {
    const char* name;
    bool (*holdsTheApplications)();
    void (*empty)();
};

template <class I> constexpr Interface row(const char* name) {
    return {name, &holdsTheApplications<I>, &empty<I>};
}

// Every interface a lower layer declares for its calls upward.
const Interface kInterfaces[] = {
    // The application's own.
    row<LaunchServices>("LaunchServices"),
    row<App::WindowMenuAccess>("WindowMenuAccess"),
    // The document layer's.
    row<ShellServices>("ShellServices"),
    row<PanelServices>("PanelServices"),
    row<DocumentServices>("DocumentServices"),
    row<ThemeServices>("ThemeServices"),
    // The lower layers'.
    row<FormattingServices>("FormattingServices"),
    row<FindServices>("FindServices"),
    row<CheckupServices>("CheckupServices"),
    row<FormatPanelServices>("FormatPanelServices"),
    row<OpenFileHost>("OpenFileHost"),
    row<WindowSystemServices>("WindowSystemServices"),
    row<ToolPanelServices>("ToolPanelServices"),
    row<TextServices>("TextServices"),
};
// Only a launched program quits in order (a test program's quit only ends the event loop).
const Interface kLaunched = row<SharedServices>("SharedServices");

} // namespace

TEST(AppLinks, TheLaunchInstallsTheApplicationsObjectIntoEveryInterface) {
    for (const Interface& i : kInterfaces)
        i.empty();
    kLaunched.empty();
    App::installShell();
    for (const Interface& i : kInterfaces)
        EXPECT_TRUE(i.holdsTheApplications()) << i.name;
    EXPECT_FALSE(kLaunched.holdsTheApplications()) << "the quit waits for the launch";

    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    for (const Interface& i : kInterfaces)
        EXPECT_TRUE(i.holdsTheApplications()) << i.name;
    EXPECT_TRUE(kLaunched.holdsTheApplications()) << kLaunched.name;
}

TEST(AppLinks, TheResetPutsTheApplicationsObjectBackInPlaceOfAStandIn) {
    AppLinks standIn;
    App::installLinks(standIn);
    for (const Interface& i : kInterfaces)
        EXPECT_FALSE(i.holdsTheApplications()) << i.name << " took the stand-in";
    App::resetForTesting();
    for (const Interface& i : kInterfaces)
        EXPECT_TRUE(i.holdsTheApplications()) << i.name;
}
