// The Window Group submenu's items.
#include "windowgroups/GroupMenu.h"

namespace RegisterFrame {

QList<GroupMenuItem> groupMenuItems(const QList<WindowGroupPtr>& groups) {
    QList<GroupMenuItem> items;
    if (groups.isEmpty()) return items;
    // The leading separator parts these items from the fixed item above them; a null group still
    // gets an item, with empty text and no group.
    items.append(GroupMenuItem{true, {}, {}, {}});
    int number = 1;
    for (const WindowGroupPtr& group : groups) {
        GroupMenuItem item{false, group ? group->Name : QString(), {}, group};
        // Only the first nine items get a shortcut: once `number` reaches 10 it is no longer
        // counted.
        if (number < 10) item.shortcut = QStringLiteral("Ctrl+%1").arg(number++);
        items.append(item);
    }
    return items;
}

} // namespace RegisterFrame
