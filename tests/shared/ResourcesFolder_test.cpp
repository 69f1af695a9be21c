// The Resources folder and the executable name seen by the program's code.
#include "shared/ResourcesFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ResourcesFolder, FindsTheBuildTreeResources) {
    EXPECT_TRUE(QFileInfo(Bundle::resourcesFolder()).isDir());
    EXPECT_TRUE(Bundle::resourcePath(QStringLiteral("x")).endsWith(QLatin1String("/Resources/x")));
    EXPECT_EQ(Bundle::executableName(), QStringLiteral("Tovarel"));
}
