// The page a toolbar button stands for, and how a margin field's text becomes the margin.
#include "prefswindow/PrefsPages.h"

#include <gtest/gtest.h>

using namespace PrefsPages;

// Only the three whole names match, in any letter case. The bare prefix, a name with a trailing
// space and the empty name give no page, so the lookup neither trims nor matches prefixes. Open
// maps to page 0 at 440, Save to page 1 at 280 and New to page 2 at 280.
TEST(PrefsPages, ToolbarButtonNamesGiveThePageAndItsHeightIgnoringLetterCase) {
    const struct {
        const char* name;
        std::optional<PageChoice> choice;
    } cases[] = {
        {"ToolItemOpen", PageChoice{0, 440}},
        {"toolitemopen", PageChoice{0, 440}},
        {"ToolItemSave", PageChoice{1, 280}},
        {"TOOLITEMSAVE", PageChoice{1, 280}},
        {"ToolItemNEW", PageChoice{2, 280}},
        {"ToolItemNew", PageChoice{2, 280}},
        {"ToolItem", std::nullopt},
        {"ToolItemOpen ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageForToolItem(QString::fromLatin1(c.name)), c.choice) << c.name;
}

// Reading skips leading spaces, takes an optional sign, and stops at the first character that is
// not a digit. So "4.9" gives 4, "1 2" gives 1, and "-" or ".5" give 0. A run of digits past the
// 32-bit range comes back as 2147483647, even though the result is a qint64.
TEST(PrefsPages, AMarginIsTheLeadingWholeNumberOrZero) {
    const struct {
        const char* text;
        qint64 margin;
    } cases[] = {
        {"", 0},    {"0", 0},   {"7", 7},  {"25", 25}, {"07", 7},
        {"4.9", 4}, {"-3", -3}, {"+8", 8}, {" 5", 5},  {"12abc", 12},
        {"abc", 0}, {".5", 0},  {"-", 0},  {"1 2", 1}, {"99999999999999999999", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), c.margin) << c.text;
}
