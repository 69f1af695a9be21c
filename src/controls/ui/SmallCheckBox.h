// A check box at the small control size with the small system font, set once when it opens.
// Its clicks reach the holder as those of a plain check box (clicked, toggled).
#pragma once

#include "controls/ui/OpensOnce.h"

#include <QCheckBox>

class SmallCheckBox : public OpensOnce<QCheckBox> {
    Q_OBJECT
public:
    // Cocoa's control sizes; the check box uses the small one.
    enum NSControlSize { NSControlSizeRegular = 0, NSControlSizeSmall = 1, NSControlSizeMini = 2 };

    explicit SmallCheckBox(QWidget* parent = nullptr);
    explicit SmallCheckBox(const QString& text, QWidget* parent = nullptr);

    // The small control size and the small system font.
    void setSmallSize();
    // Asks the style for the given control size (styles without sizes ignore it).
    static void setControlSize(QWidget* control, NSControlSize size);

Q_SIGNALS:
    void Open();

protected:
    // The opening: the small size and font, then Open.
    void opening() override;

};
