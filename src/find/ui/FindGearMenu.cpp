// The gear menu's items and what choosing them does.
#include "find/ui/FindGearMenu.h"

#include "controls/ui/TextAreaFind.h"
#include "find/Stock.h"
#include "find/ui/FindPanel.h"
#include "find/ui/FindServices.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"

#include <QMenu>

namespace FindGearMenu {

namespace {

// Item tags and the row editor's target codes they open it for.
constexpr int kAddToSetTag = 1;
constexpr int kSaveToStockTag = 2;
constexpr qint64 kTargetNewFormatRow = 4;
constexpr qint64 kTargetNewStockItem = 3;

} // namespace

QMenu* build(FindPanel* panel, FindServices& services, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Every separator shows, the one that ends the menu included.
    menu->setSeparatorsCollapsible(false);
    const bool japanese = Localization::isJapanese();
    const bool hasFindText = !panel->findTextArea->string().isEmpty();
    if (services.formatPanelExists()) {
        const QString name = services.CurrentSetName();
        QAction* add = menu->addAction(japanese ? QStringLiteral("“") + name + QStringLiteral("” に追加")
                                                : QStringLiteral("Add to “") + name + QStringLiteral("”"));
        add->setData(kAddToSetTag);
        add->setEnabled(hasFindText && services.formatPanelListFree());
    } else {
        menu->addAction(japanese ? QStringLiteral("整形セットに追加")
                                 : QStringLiteral("Add to Formatting Set"))
            ->setEnabled(false);
    }
    menu->addSeparator();
    QAction* save = menu->addAction(Localized::kSaveToStock());
    save->setData(kSaveToStockTag);
    save->setEnabled(hasFindText);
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

void carryOut(FindPanel* panel, FindServices& services, QAction* chosen) {
    if (!chosen) return;
    const QVariant tag = chosen->data();
    if (tag.typeId() != QMetaType::QStringList) {
        // The row editor's items check again what enabled them: the menu may be stale.
        const int which = tag.toInt();
        if (panel->findTextArea->string().isEmpty()) return;
        if (which == kAddToSetTag && services.formatPanelListFree())
            services.showRowEditorOnFindPanel(panel, kTargetNewFormatRow);
        else if (which == kSaveToStockTag)
            services.showRowEditorOnFindPanel(panel, kTargetNewStockItem);
        return;
    }
    const QStringList item = tag.toStringList();
    if (item.size() == 4) panel->fillFromStockItem(item.at(0), item.at(1), item.at(2), item.at(3));
}

} // namespace FindGearMenu
