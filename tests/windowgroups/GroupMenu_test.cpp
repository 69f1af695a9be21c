// The Window Group submenu's items: a separator only with groups, Ctrl+1…9 for the first nine.
#include "windowgroups/GroupMenu.h"

#include <gtest/gtest.h>

using namespace RegisterFrame;

TEST(GroupMenu, ItemsForTheGroups) {
    EXPECT_TRUE(groupMenuItems({}).isEmpty());

    QList<WindowGroupPtr> groups;
    for (const char* name : {"Work", "-", "", "Work", "5", "6", "7", "8", "9", "tenth", "eleventh"})
        groups.append(std::make_shared<WindowGroupClass>(WindowGroupClass{{}, QString::fromUtf8(name)}));
    const QList<GroupMenuItem> items = groupMenuItems(groups);
    ASSERT_EQ(items.size(), groups.size() + 1);
    EXPECT_TRUE(items[0].separator);
    EXPECT_FALSE(items[0].group);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const GroupMenuItem& item = items[i + 1];
        EXPECT_FALSE(item.separator) << i;
        EXPECT_EQ(item.text, groups[i]->Name) << i;
        EXPECT_EQ(item.group, groups[i]) << i; // the item applies the very group that was read
        // "-" and the empty name take their numbers like any other name.
        EXPECT_EQ(item.shortcut, i < 9 ? QStringLiteral("Ctrl+%1").arg(i + 1) : QString()) << i;
    }

    const QList<GroupMenuItem> one = groupMenuItems({groups[1]});
    ASSERT_EQ(one.size(), 2);
    EXPECT_TRUE(one[0].separator);
    EXPECT_EQ(one[1].text, QStringLiteral("-"));
    EXPECT_FALSE(one[1].separator);
    EXPECT_EQ(one[1].shortcut, QStringLiteral("Ctrl+1"));
}
