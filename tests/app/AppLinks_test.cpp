// The application's one object behind every interface through which a lower layer calls upward:
// the launch's wiring installs it into each of them, and the reset between tests puts it back in
// place of a stand-in. The interfaces are found, not listed here: the holders are those the program
// reads, as it lists them when it starts (InstalledHolders), and the interfaces the application's
// object answers are the bases its type's record names (the C++ ABI's), so an interface that the
// launch forgets fails without a list of the test's own to keep.
#include "app/ui/AppLinks.h"

#include "TestSupport.h"
#include "app/ui/App.h"
#include "text/Installed.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdint>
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
    const auto from = reinterpret_cast<std::uintptr_t>(&App::defaults());
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    return object && at >= from && at < from + sizeof(App::Defaults);
}

// The classes `type` derives from, directly or not.
void collectBases(const std::type_info& type, std::vector<const std::type_info*>& bases) {
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        bases.push_back(single->__base_type);
        collectBases(*single->__base_type, bases);
    } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i) {
            bases.push_back(multiple->__base_info[i].__base_type);
            collectBases(*multiple->__base_info[i].__base_type, bases);
        }
    }
}

// Whether the application's object answers the holder's interface.
bool answeredByTheApplication(const InstalledHolder& holder) {
    static const std::vector<const std::type_info*> bases = [] {
        std::vector<const std::type_info*> found;
        collectBases(typeid(AppLinks), found);
        return found;
    }();
    for (const std::type_info* base : bases)
        if (*base == *holder.interface) return true;
    return false;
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

// Each interface the application's object answers (a base with no base of its own) has its holder
// listed, and so do the holders that only a program's own objects fill.
TEST(AppLinks, TheProgramListsTheHoldersItReads) {
    std::vector<const std::type_info*> bases;
    collectBases(typeid(AppLinks), bases);
    int interfaces = 0;
    for (const std::type_info* base : bases) {
        std::vector<const std::type_info*> ofBase;
        collectBases(*base, ofBase);
        if (!ofBase.empty()) continue;
        ++interfaces;
        EXPECT_TRUE(holderOf(*base)) << base->name();
    }
    EXPECT_GT(interfaces, 0);
    EXPECT_TRUE(holderOf(typeid(Other::AlertSink)));
    EXPECT_TRUE(holderOf(typeid(LongWork::Host)));
}

TEST(AppLinks, TheLaunchFillsEveryHolderTheProgramReads) {
    for (const InstalledHolder& holder : InstalledHolders::all())
        holder.empty();
    App::installDefaults();
    App::installShell();
    // Only a launched program quits in order (a test program's quit only ends the event loop).
    const InstalledHolder* quit = holderOf(typeid(QuitHandler));
    ASSERT_TRUE(quit);
    EXPECT_TRUE(isADefault(quit->object())) << "the quit waits for the launch";
    for (const InstalledHolder& holder : InstalledHolders::all()) {
        const void* object = holder.object();
        if (&holder == quit) continue;
        if (answeredByTheApplication(holder))
            EXPECT_EQ(object, applicationsObject()) << nameOf(holder);
        else
            EXPECT_TRUE(object && isADefault(object)) << nameOf(holder);
    }

    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    for (const InstalledHolder& holder : InstalledHolders::all()) {
        if (answeredByTheApplication(holder))
            EXPECT_EQ(holder.object(), applicationsObject()) << nameOf(holder);
        else
            EXPECT_TRUE(holder.object()) << nameOf(holder);
    }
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
