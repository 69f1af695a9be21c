// What the preferences window decides without its widgets: which page a toolbar button shows and
// how high the window is then, and how a margin field's text becomes the stored margin.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace PrefsPages {

// The three pages, in toolbar order.
enum Page { kOpenPage = 0, kSavePage = 1, kNewPage = 2 };

// A page and the window's content height while it shows.
struct PageChoice {
    int page = 0;
    int height = 0;
    friend bool operator==(const PageChoice&, const PageChoice&) = default;
};

// The content size of a new window.
inline constexpr int kWindowWidth = 500;
inline constexpr int kOpenPageHeight = 440;
inline constexpr int kOtherPageHeight = 280;

// "ToolItemOpen", "ToolItemSave" and "ToolItemNew", letter case ignored, give the Open, Save and
// New pages with their heights; any other name gives nothing.
std::optional<PageChoice> pageForToolItem(const QString& name);

// The whole number a margin field's text begins with: optional blanks and sign, digits, a fraction
// dropped towards zero. 0 when the text is empty or does not begin with a number; a number too
// large for a margin is held at the largest one.
qint64 leadingNumber(const QString& text);

} // namespace PrefsPages
