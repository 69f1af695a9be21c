// The record of one display theme; the theme model builds, stores and applies these.
#pragma once

#include "text/forNSColor.h"

#include <QString>
#include <memory>

namespace Theme {

// Fields in the order the theme files and the preferences rely on. A new record holds empty
// text, 0, 0.0, black and false.
struct ThemeClass {
    QString ID;
    QString FontName;
    double FontSize = 0.0;
    qint64 LineSpacing = 0;
    qint64 InvisiblesFontID = 0;
    qint64 TabWidthCount = 0;
    qint64 TabWidthBase = 0; // 0 "1/2em", 1 "1em", 2 "Space"
    Color TextColor;
    Color BackColor;
    Color InsertionPointColor;
    Color InvisiblesColor;
    Color SelectColor;
    Color TabLinesColor;
    bool SelectColorUseSystem = false;
    bool ShowInvisibles = false;
    bool ShowTabLines = false;
    QString Name;
    QString ParentThemeID;
};

// Theme records are shared: one record may sit in the theme list, a remembered theme and a panel.
using ThemePtr = std::shared_ptr<ThemeClass>;

} // namespace Theme
