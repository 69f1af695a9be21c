/*
 * Keeps one host pointer for the whole program; current() returns null until setCurrent gives it
 * one.
 */
#include "themepanel/ui/ThemePanelHost.h"

namespace ThemePanelHost {

namespace {
Host* theHost = nullptr;
} // namespace

Host* current() { return theHost; }

void setCurrent(Host* host) { theHost = host; }

} // namespace ThemePanelHost
