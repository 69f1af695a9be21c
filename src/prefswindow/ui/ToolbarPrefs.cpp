// The preferences toolbar's buttons and their pictures.
#include "prefswindow/ui/ToolbarPrefs.h"

#include "shared/BundleResources.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWindow>

namespace {

constexpr int kIconSize = 24;

// The picture drawn from a toolbar icon's SVG bytes; a null icon when they are missing or broken.
QIcon iconFrom(const QByteArray& bytes) {
    QSvgRenderer picture(bytes);
    if (bytes.isEmpty() || !picture.isValid()) return {};
    QIcon icon;
    // Drawn at one and two device pixels per point, so it stays sharp on either kind of screen.
    for (int scale : {1, 2}) {
        QPixmap pixmap(kIconSize * scale, kIconSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        picture.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ToolbarPrefs::ToolbarPrefs(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("Toolbar1"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kIconSize, kIconSize));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // One group: pushing a button releases the one pushed before, and a click on the pushed
    // button leaves it pushed (and still reports the click).
    group_ = new QActionGroup(this);
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    ToolItemOpen = addToggle(QStringLiteral("ToolItemOpen"), Localized::kOpen());
    ToolItemSave = addToggle(QStringLiteral("ToolItemSave"), LocalizedMenu::kSave());
    ToolItemNEW = addToggle(QStringLiteral("ToolItemNEW"), Localized::kPrefsNew());
    ToolItemOpen->setChecked(true);
}

QAction* ToolbarPrefs::addToggle(const QString& name, const QString& caption) {
    QAction* item = addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    item->setToolTip(QString());
    group_->addAction(item);
    if (QWidget* button = widgetForAction(item)) {
        button->setObjectName(name);
        button->installEventFilter(this);
    }
    return item;
}

void ToolbarPrefs::Event_Open() {
    ToolItemOpen->setChecked(true);
    ToolItemOpen->setIcon(iconFrom(BundleResources::iconopen()));
    ToolItemSave->setIcon(iconFrom(BundleResources::iconsave()));
    ToolItemNEW->setIcon(iconFrom(BundleResources::iconnew()));
}

bool ToolbarPrefs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) return true;
    return QToolBar::eventFilter(watched, event);
}

QWidget* ToolbarPrefs::buttonWidget(QAction* item) const {
    return widgetForAction(item);
}
