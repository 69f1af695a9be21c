// Whether texts fit the boxes they are drawn in, measured as the style and the layout draw them.
#pragma once

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace tovtest {

// The width of a text in a widget's font.
inline int advance(const QWidget* widget, const QString& text) {
    return QFontMetrics(widget->font()).horizontalAdvance(text);
}

// The box the style leaves a push button's caption: its frame less the frame the style draws.
inline QRect captionBox(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault() || button->isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// The height of one line of the text as it is laid out in the font, the fallback fonts of its
// characters included.
inline double lineHeight(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.height() : 0.0;
}

// The height of a row of a list as the view lays it out.
inline int rowHeight(const QAbstractItemView* view, int row = 0) {
    return view->visualRect(view->model()->index(row, 0)).height();
}

// The separators a menu draws so that each shows as a line of its own: a place with room above
// and below its line, so that two in a row do not run together.
inline int drawnSeparators(QMenu* menu) {
    int drawn = 0;
    for (QAction* action : menu->actions()) {
        const QRect place = menu->actionGeometry(action);
        if (action->isSeparator() && action->isVisible() && place.height() >= 5) ++drawn;
    }
    return drawn;
}

} // namespace tovtest
