// The gear menu's items and what choosing them does.
#include "find/ui/FindGearMenu.h"

#include "app/LocalizedMenu.h"
#include "controls/ui/TextAreaFind.h"
#include "find/Stock.h"
#include "find/ui/FindPanel.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/ui/Alive.h"

#include <QComboBox>
#include <QMenu>

namespace FindGearMenu {
namespace {

// The name the formatting panel's set pop-up shows.
QString currentSetName() {
    if (!Alive::myFormatPanel) return {};
    if (auto* popup = Alive::myFormatPanel->findChild<QComboBox*>(QStringLiteral("PopupFormSet")))
        return popup->currentText();
    return {};
}

} // namespace

QMenu* build(FindPanel* panel, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool japanese = Localization::isJapanese();
    const bool hasFindText = !panel->findTextArea->string().isEmpty();
    // The row editor that these two items open is not part of the program yet: they are shown
    // as they will be, disabled.
    const bool rowEditor = false;
    if (Alive::myFormatPanel) {
        const QString name = currentSetName();
        QAction* add = menu->addAction(japanese ? QStringLiteral("“") + name + QStringLiteral("” に追加")
                                                : QStringLiteral("Add to “") + name + QStringLiteral("”"));
        add->setData(1);
        add->setEnabled(rowEditor && hasFindText);
    } else {
        menu->addAction(japanese ? QStringLiteral("整形セットに追加")
                                 : QStringLiteral("Add to Formatting Set"))
            ->setEnabled(false);
    }
    menu->addSeparator();
    QAction* save = menu->addAction(Localized::kSaveToStock());
    save->setData(2);
    save->setEnabled(rowEditor && hasFindText);
    menu->addSeparator();
    // Perl rows cannot run in the panel, and an item without a name has no title to show.
    for (const Formatting::RowClass& item : std::as_const(Stock::ALL)) {
        if (item.name.isEmpty() || item.kind.compare(QStringLiteral("RegEx: Perl"), Qt::CaseInsensitive) == 0)
            continue;
        menu->addAction(item.name)->setData(QStringList{item.kind, item.find, item.replace, item.caseless});
    }
    menu->addSeparator();
    return menu;
}

void carryOut(FindPanel* panel, QAction* chosen) {
    if (!chosen) return;
    const QVariant tag = chosen->data();
    // Tags 1 and 2 open the row editor, which is not part of the program yet.
    if (tag.typeId() != QMetaType::QStringList) return;
    const QStringList item = tag.toStringList();
    if (item.size() == 4) panel->fillFromStockItem(item.at(0), item.at(1), item.at(2), item.at(3));
}

} // namespace FindGearMenu
