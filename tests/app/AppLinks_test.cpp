// The application's one object behind every interface through which a lower layer calls upward:
// the launch's wiring installs it into each of them, and the reset between tests puts it back in
// place of a stand-in. The interfaces are those whose holders the program reads, as the program
// lists them when it starts (InstalledHolders), so that one the launch forgets fails here without a
// list of the test's own to keep.
#include "app/ui/AppLinks.h"

#include "TestSupport.h"
#include "app/ui/App.h"
#include "text/Installed.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string nameOf(const InstalledHolder& holder) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(holder.interface->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : holder.interface->name();
    std::free(demangled);
    return name;
}

void* applicationsObject() {
    return &App::links();
}

// One of the answers of a program without windows (App::defaults).
bool isADefault(const void* object) {
    const auto* from = reinterpret_cast<const char*>(&App::defaults());
    const auto* at = static_cast<const char*>(object);
    return at >= from && at < from + sizeof(App::Defaults);
}

const InstalledHolder* holderOf(const std::type_info& interface) {
    for (const InstalledHolder& holder : InstalledHolders::all())
        if (*holder.interface == interface) return &holder;
    return nullptr;
}

// The holders that hold the application's object now.
std::vector<const InstalledHolder*> holdingTheApplications() {
    std::vector<const InstalledHolder*> found;
    for (const InstalledHolder& holder : InstalledHolders::all())
        if (holder.object() == applicationsObject()) found.push_back(&holder);
    return found;
}

} // namespace

// The list holds the holders of every layer that reads one, the program's own among them.
TEST(AppLinks, TheProgramListsTheHoldersItReads) {
    for (const std::type_info* interface :
         {&typeid(TextServices), &typeid(Other::AlertSink), &typeid(LongWork::Host), &typeid(SharedServices),
          &typeid(FindServices), &typeid(LaunchServices)})
        EXPECT_TRUE(holderOf(*interface)) << interface->name();
}

TEST(AppLinks, TheLaunchFillsEveryHolderTheProgramReads) {
    for (const InstalledHolder& holder : InstalledHolders::all())
        holder.empty();
    App::installDefaults();
    App::installShell();
    for (const InstalledHolder& holder : InstalledHolders::all()) {
        const void* object = holder.object();
        EXPECT_TRUE(object == applicationsObject() || (object && isADefault(object))) << nameOf(holder);
    }
    // Only a launched program quits in order (a test program's quit only ends the event loop).
    const InstalledHolder* quit = holderOf(typeid(SharedServices));
    ASSERT_TRUE(quit);
    EXPECT_NE(quit->object(), applicationsObject()) << "the quit waits for the launch";

    const std::vector<const InstalledHolder*> filled = holdingTheApplications();
    EXPECT_FALSE(filled.empty());
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    for (const InstalledHolder* holder : filled)
        EXPECT_EQ(holder->object(), applicationsObject()) << nameOf(*holder);
    EXPECT_EQ(quit->object(), applicationsObject()) << nameOf(*quit);
}

TEST(AppLinks, TheResetPutsTheApplicationsObjectBackInPlaceOfAStandIn) {
    const std::vector<const InstalledHolder*> filled = holdingTheApplications();
    ASSERT_FALSE(filled.empty());
    AppLinks standIn;
    App::installLinks(standIn);
    for (const InstalledHolder* holder : filled)
        EXPECT_EQ(holder->object(), static_cast<void*>(&standIn))
            << nameOf(*holder) << " did not take the stand-in";
    App::resetForTesting();
    for (const InstalledHolder* holder : filled)
        EXPECT_EQ(holder->object(), applicationsObject()) << nameOf(*holder);
}
