// The preference pages' shared pieces.
#include "prefswindow/ui/PrefsControls.h"

#include "text/NSFont.h"

#include <QComboBox>
#include <QLabel>

namespace PrefsControls {

QLabel* heading(const QString& text, QWidget* page) {
    auto* label = new QLabel(text, page);
    QFont font = NSFont::getSystemFontDefault();
    font.setBold(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QComboBox* encodingPopup(const QList<EncodingSetting::MenuItem>& items, QWidget* page) {
    auto* popup = new QComboBox(page);
    popup->setFont(NSFont::getSystemFontDefault());
    for (const EncodingSetting::MenuItem& item : items) {
        if (item.isSeparator)
            popup->insertSeparator(popup->count());
        else
            popup->addItem(item.title);
    }
    return popup;
}

} // namespace PrefsControls
