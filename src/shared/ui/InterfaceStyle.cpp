// The interface font and style, set at launch and kept against the platform theme.
#include "shared/ui/InterfaceStyle.h"

#include "shared/ui/FocusRing.h"
#include "text/NSFont.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace InterfaceStyle {

namespace {

// The platform style with room around every menu separator: it draws a 2-pixel item whose line
// fills it, so two separators in a row would show as one thicker line.
class SeparatorRoomStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_MenuItem) return result;
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty())
            result.setHeight(std::max(result.height(), kSeparatorHeight));
        return result;
    }
};

// Sets the interface font again when another application font was set. Queued, so that the
// change in progress has reached every widget first.
class FontKeeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    const QFont interfaceFont = NSFont::getSystemFontDefault();
                    if (QApplication::font() != interfaceFont) QApplication::setFont(interfaceFont);
                },
                Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void install() {
    // A point to a pixel: the 13-point system font is drawn 13 pixels high.
    QApplication::setFont(NSFont::getSystemFontDefault());
    QApplication::setStyle(new SeparatorRoomStyle);
    // Some platform themes set the application's font themselves once the event loop runs, or
    // whenever their settings change (qt6ct does): the windows are laid out for the interface
    // font, so it is set again after any such change.
    static FontKeeper keeper;
    qApp->installEventFilter(&keeper);
    FocusRing::install();
}

} // namespace InterfaceStyle
