// The application's answers to the calls the layers below the document windows make upward.
#include "app/ui/AppLinks.h"

#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"

AppLinks& AppLinks::instance() {
    static AppLinks links;
    return links;
}

void AppLinks::installLower() {
    AppLinks* links = &instance();
    Installed<FormattingServices>::install(links);
}

bool AppLinks::CheckupCommon(const QString& text) {
    return Checkup::CheckupCommon(text);
}

void AppLinks::ShowCheckupPanel() {
    Checkup::CheckupPanel::showPanel();
}
