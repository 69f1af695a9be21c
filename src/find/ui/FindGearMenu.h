// The find panel's gear menu, built anew on every press from the fields, the formatting panel and
// the stock.
#pragma once

#include <QString>

#include <functional>

class FindPanel;
class QAction;
class QMenu;
class QWidget;

namespace FindGearMenu {

// Opens the row editor over the find panel for the target code already set (4: a new row of the
// formatting panel's set, 3: a new stock item); set by the row editor's subsystem. While it is
// empty the two items that need it are disabled.
extern std::function<QWidget*(FindPanel* panel)> ShowRowEditor;
// The name of the set the formatting panel shows, or an empty text without one; set by the
// formatting panel's subsystem.
extern std::function<QString()> CurrentSetName;

// "Add to “set”" (or the disabled "Add to Formatting Set" without a formatting panel), "Save To
// Stock", then the stock items without Perl rows or empty names, each part closed by a separator.
QMenu* build(FindPanel* panel, QWidget* parent);
// Carries out a chosen item of a menu from build.
void carryOut(FindPanel* panel, QAction* chosen);

} // namespace FindGearMenu
