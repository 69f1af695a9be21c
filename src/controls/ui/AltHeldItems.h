// Menu items shown only while Alt is held. Pressing or releasing Alt while the menu or one of its
// submenus is open shows or hides them at once, so they never depend on Alt being held at a click
// (window managers take Alt+click to move windows).
#pragma once

#include <QList>

#include <functional>

class QAction;
class QMenu;

namespace AltHeldItems {

// Shows `items` of `menu` (or of its submenus) exactly while Alt is held: at first as
// `altHeldNow` answers, then as Alt goes down and up while any menu of the tree is open.
void install(QMenu* menu, const QList<QAction*>& items, const std::function<bool()>& altHeldNow);

} // namespace AltHeldItems
