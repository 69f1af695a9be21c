// Helpers for the list tests: lists whose Shift key the test holds, real clicks on check boxes,
// light and dark palettes, and pixel reads.
#pragma once

#include "controls/ListRows.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/ListBoxQB.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleOptionViewItem>

#include <string>

namespace listtest {

// A list whose Shift key is held when the test says so.
template <class List> struct Probe : List {
    bool shift = false;
    bool isShiftHeld() const override { return shift; }

    QPoint boxCentre(int row) {
        QStyleOptionViewItem option;
        this->initViewItemOption(&option);
        option.index = this->rows()->index(row, 0);
        option.rect = this->visualRect(option.index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return this->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).center();
    }

    // A left click on the check box of row, as the mouse gives it.
    void clickBox(int row, bool withShift) {
        shift = withShift;
        const QPointF at = boxCentre(row);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, this->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(this->viewport(), &event);
        }
    }
};

struct QBProbe : Probe<ListBoxQB> {
    using ListBoxQB::dragRow;
};

// The boxes of all rows as "0"/"1" characters, and the cells of one column joined (as standard
// strings, so that failures print readably).
inline std::string boxes(const ListRows& rows) {
    std::string s;
    for (int i = 0; i < rows.count(); ++i)
        s += rows.checkBox(i) ? '1' : '0';
    return s;
}
inline std::string column(const ListRows& rows, int col) {
    QString s;
    for (int i = 0; i < rows.count(); ++i)
        s += rows.cell(i, col);
    return s.toStdString();
}

inline QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

inline QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, QColor(0xEC, 0xEC, 0xEC));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The colour painted near the right end of a row (away from its text and box).
inline QColor rowColour(ListBoxGeneral& list, int row) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualRect(list.rows()->index(row, 0));
    return image.pixelColor(list.viewport()->width() - 6, rect.center().y());
}

} // namespace listtest
