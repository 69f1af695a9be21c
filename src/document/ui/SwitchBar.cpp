// The switch bar: zones, painting and the pop-up menu.
#include "document/ui/SwitchBar.h"

#include "document/ui/Shell.h"
#include "document/ui/SwitchBarMenu.h"
#include "document/ui/Window1.h"
#include "shared/Appearance.h"
#include "shared/BundleResources.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/forNSColor.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kMenuEnd = 19; // presses at x 0 to 19 open the menu
constexpr int kPinEnd = 39;  // 20 to 39 toggle floating, 40 and more copy-on-select

// The menu button's picture; draws nothing when the picture cannot be read.
class MenuButtonPicture : public QWidget {
public:
    explicit MenuButtonPicture(QWidget* parent)
        : QWidget(parent), renderer_(BundleResources::HamburgerButton()) {
        setObjectName(QStringLiteral("Canvas1"));
        setAttribute(Qt::WA_TransparentForMouseEvents); // the bar handles every press
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 19, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!renderer_.isValid()) return;
        QPainter painter(this);
        const QSizeF size =
            QSizeF(renderer_.defaultSize()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
        renderer_.render(&painter, QRectF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0,
                                          size.width(), size.height()));
    }

private:
    QSvgRenderer renderer_;
};

} // namespace

SwitchContainer::SwitchContainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SwitchContainer1"));
    setFocusPolicy(Qt::NoFocus);
    Canvas1 = new MenuButtonPicture(this);
}

SwitchContainer::Zone SwitchContainer::zoneAt(int x) {
    if (x <= kMenuEnd) return Zone::Menu;
    if (x <= kPinEnd) return Zone::Pin;
    return Zone::Copy;
}

void SwitchContainer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!w) return;
    // The bar acts on its own window, which becomes the current one: the panels its menu shows
    // fill from the current window, and a window group moves it.
    Shell::w = w;
    switch (zoneAt(qFloor(event->position().x()))) {
    case Zone::Menu:
        ShowPopupMenu(event->globalPosition().toPoint());
        break;
    case Zone::Pin:
        if (w) w->WindowFloat(!w->isFloating());
        break;
    case Zone::Copy:
        if (w) w->RunSelectCopy(!w->UseCopySelected);
        break;
    }
    update();
}

void SwitchContainer::ShowPopupMenu(const QPoint& globalPos) {
    if (!w) return;
    const QList<SwitchBarMenu::Item> items = SwitchBarMenu::build(w);
    QMenu* menu = SwitchBarMenu::toMenu(items, this);
    QAction* chosen = windowSystem().popUpMenu(menu, globalPos);
    const SwitchBarMenu::Item* item = SwitchBarMenu::itemOf(items, chosen);
    if (item && w) SwitchBarMenu::carryOut(w, *item);
    menu->deleteLater();
}

void SwitchContainer::paintEvent(QPaintEvent*) {
    if (!w) return;
    QPainter painter(this);
    const Color rgb = forNSColor::NSColorToColor(palette().color(QPalette::Active, QPalette::Highlight));
    QColor tint = forNSColor::ColorToNSColor(rgb);
    if (w->UseCopySelected) {
        tint.setAlpha(67);
        painter.fillRect(QRect(0, 0, width(), height()), tint);
    }
    if (w->isFloating()) {
        tint.setAlpha(167);
        painter.fillRect(QRect(kMenuEnd + 1, 0, kPinEnd - kMenuEnd, height()), tint);
    }
    // Two lines one device pixel wide.
    const QColor line = Appearance::isDark() ? QColor(0x66, 0x66, 0x66) : QColor(0xA5, 0xA5, 0xA5);
    const qreal pixel = 1.0 / devicePixelRatioF();
    painter.fillRect(QRectF(kMenuEnd, 0.0, pixel, height()), line);
    painter.fillRect(QRectF(kPinEnd, 0.0, pixel, height()), line);
}
