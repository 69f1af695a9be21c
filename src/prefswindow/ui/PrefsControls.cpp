// The preference pages' shared pieces.
#include "prefswindow/ui/PrefsControls.h"

#include "controls/ui/SmallLabel.h"
#include "text/NSFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace PrefsControls {

// Right alignment makes the labels' texts end against a common edge beside their controls.
SmallLabel* rowLabel(const QString& text, QWidget* page) {
    auto* label = new SmallLabel(text, page);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QCheckBox* checkBox(const QString& text, QWidget* page) {
    auto* box = new QCheckBox(text, page);
    box->setFont(NSFont::getSystemFontDefault());
    return box;
}

// Bold is set on a copy of the system font, so the shared default is left unchanged. Plain text
// shows a localized heading exactly as given.
QLabel* heading(const QString& text, QWidget* page) {
    auto* label = new QLabel(text, page);
    QFont font = NSFont::getSystemFontDefault();
    font.setBold(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Inserting a separator at count() appends it. An empty `items` gives a pop-up with no rows, whose
// current index is -1.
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
