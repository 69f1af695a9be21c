// The application support folder's path and creation rules, and the Boolean texts.
#include "TestSupport.h"
#include "shared/AppSupport.h"
#include "shared/ResourcesFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AppSupport, CreatesTheTwoParentsButNotTheApplicationFolder) {
    // Start without even the data folder.
    ASSERT_TRUE(QDir(tovtest::dataHome()).removeRecursively());
    const QString folder = Other::getMyApplicationSupportFolder();
    EXPECT_EQ(folder, tovtest::dataHome() + QStringLiteral("/quimbrel/Tovarel"));
    EXPECT_TRUE(QFileInfo(tovtest::dataHome() + QStringLiteral("/quimbrel")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A second call with everything in place gives the same path and still creates nothing more.
    EXPECT_EQ(Other::getMyApplicationSupportFolder(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(AppSupport, OnlyBlanksAreRemovedFromTheExecutableName) {
    const struct {
        const char* executable;
        const char* folder;
    } cases[] = {
        {"Tove rel X", "ToverelX"},         {" Tovarel ", "Tovarel"},
        {"Tov\tarel", "Tov\tarel"},         // other white space stays
        {"Tov\u3000arel", "Tov\u3000arel"}, // so does the ideographic space
        {"トヴァレル 8", "トヴァレル8"},
    };
    for (const auto& c : cases) {
        Bundle::setExecutableName(QString::fromUtf8(c.executable));
        EXPECT_EQ(Other::getMyApplicationSupportFolder(),
                  tovtest::dataHome() + QStringLiteral("/quimbrel/") + QString::fromUtf8(c.folder))
            << c.executable;
    }
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
}

TEST(AppSupport, BooleanTexts) {
    EXPECT_EQ(Other::BooleanToString(true), QStringLiteral("true"));
    EXPECT_EQ(Other::BooleanToString(false), QStringLiteral("false"));
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"true", true}, {"True", true}, {"TRUE", true},   {"tRuE", true},   {"1", false},
                 {"", false},    {"yes", false}, {"false", false}, {" true", false}, {"true ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Other::StringToBoolean(QString::fromUtf8(c.text)), c.value) << c.text;
}
