// The data files the launch reads (and writes back), each through the subsystem that owns it: an
// interface of the application's own, so that a test can stand in for the reading.
#pragma once

#include "text/Installed.h"

class LaunchServices {
public:
    // The formatting engine's character classes: read, and written when the launch fell back on
    // the built-in ones.
    virtual void getCharClassSetting() = 0;
    virtual void saveCharClassFile() = 0;
    virtual void ReadStockFile() = 0;
    // True: the list read is written back at once.
    virtual bool ReadCheckupXML() = 0;
    virtual void SaveCheckupXML() = 0;
    // Window > Group, built from the saved window groups.
    virtual void RefrashGroupMenu() = 0;

protected:
    ~LaunchServices() = default;
};

inline LaunchServices& launchServices() {
    return Installed<LaunchServices>::get();
}
