#include "shared/ui/InterfaceStyle.h"

#include "text/NSFont.h"

#include <QApplication>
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

} // namespace

void install() {
    // A point to a pixel: the 13-point system font is drawn 13 pixels high.
    QApplication::setFont(NSFont::getSystemFontDefault());
    QApplication::setStyle(new SeparatorRoomStyle);
}

} // namespace InterfaceStyle
