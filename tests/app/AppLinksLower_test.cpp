// The launch's wiring of the lower layers' interfaces: after it, each of them is answered by the
// application's one object, and the per-test reset puts that object back in place of a stand-in.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "find/ui/FindServices.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingServices.h"
#include "shared/SharedServices.h"
#include "shared/ui/ToolPanelServices.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/TextServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Wired {
    const char* interface;
    std::function<bool()> answeredByTheApplication;
};

template <class Interface> Wired wired(const char* name) {
    return {name, [] {
                Interface* application = &AppLinks::instance();
                return Installed<Interface>::installed() == application;
            }};
}

// Every interface of the layers below the document windows.
std::vector<Wired> lowerInterfaces() {
    return {
        wired<FormattingServices>("FormattingServices"),
        wired<FindServices>("FindServices"),
        wired<FormatPanelServices>("FormatPanelServices"),
        wired<WindowSystemServices>("WindowSystemServices"),
        wired<ToolPanelServices>("ToolPanelServices"),
        wired<TextServices>("TextServices"),
    };
}

} // namespace

TEST(AppLinksLower, TheLaunchInstallsTheApplicationsObjectIntoEveryInterface) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    std::vector<Wired> all = lowerInterfaces();
    // Only a launched program has the orderly quit.
    all.push_back(wired<SharedServices>("SharedServices"));
    for (const Wired& w : all)
        EXPECT_TRUE(w.answeredByTheApplication()) << w.interface;
}

TEST(AppLinksLower, TheShellsInstallationAloneAnswersTheLinks) {
    // Nothing installed: the launch's one place fills every interface again.
    Installed<FormattingServices>::install(nullptr);
    Installed<FindServices>::install(nullptr);
    Installed<FormatPanelServices>::install(nullptr);
    Installed<WindowSystemServices>::install(nullptr);
    Installed<ToolPanelServices>::install(nullptr);
    Installed<TextServices>::install(nullptr);
    App::installShell();
    for (const Wired& w : lowerInterfaces())
        EXPECT_TRUE(w.answeredByTheApplication()) << w.interface;
    // The quit waits for the launch.
    EXPECT_EQ(Installed<SharedServices>::installed(), nullptr);
}
