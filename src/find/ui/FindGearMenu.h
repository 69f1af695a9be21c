// The find panel's gear menu, built anew on every press from the fields, the formatting panel and
// the stock.
#pragma once

class FindPanel;
class FindServices;
class QAction;
class QMenu;
class QWidget;

namespace FindGearMenu {

// "Add to “set”" (or the disabled "Add to Formatting Set" without a formatting panel), "Save To
// Stock", then the stock items without Perl rows or empty names, each part closed by a separator.
QMenu* build(FindPanel* panel, FindServices& services, QWidget* parent);
// Carries out a chosen item of a menu from build.
void carryOut(FindPanel* panel, FindServices& services, QAction* chosen);

} // namespace FindGearMenu
