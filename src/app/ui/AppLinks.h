// The one object that answers the calls the lower layers make upward. Each layer declares what it
// asks in an interface of its own folder; this class implements them all, and the launch installs
// its one instance into every interface (App::installShell). A test that needs a stand-in derives
// from it, overrides what it watches and installs itself the same way; the per-test reset puts the
// application's object back.
#pragma once

// Interfaces of the layers below the document windows.
#include "formatting/FormattingServices.h"

class AppLinks
    // Bases of the layers below the document windows.
    : public FormattingServices {
public:
    // The application's object.
    static AppLinks& instance();

    // Installs the application's object into the interfaces of the layers below the document
    // windows.
    static void installLower();

    // Formatting: the checkup row reaches the checkup subsystem.
    bool CheckupCommon(const QString& text) override;
    void ShowCheckupPanel() override;
};
