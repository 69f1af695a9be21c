// The small check box.
#include "controls/ui/SmallCheckBox.h"

#include "text/NSFont.h"

SmallCheckBox::SmallCheckBox(QWidget* parent) : OpensOnce(parent) {}

SmallCheckBox::SmallCheckBox(const QString& text, QWidget* parent) : OpensOnce(text, parent) {}

// Each attribute is set or cleared, so exactly one size remains and a size picked later replaces
// an earlier one.
void SmallCheckBox::setControlSize(QWidget* control, NSControlSize size) {
    if (!control) return;
    control->setAttribute(Qt::WA_MacNormalSize, size == NSControlSizeRegular);
    control->setAttribute(Qt::WA_MacSmallSize, size == NSControlSizeSmall);
    control->setAttribute(Qt::WA_MacMiniSize, size == NSControlSizeMini);
}

void SmallCheckBox::setSmallSize() {
    setControlSize(this, NSControlSizeSmall);
    setFont(NSFont::getSmallSystemFont());
}

// Runs once, at the first Event_Open or first show; Open fires after the size and font are in
// place.
void SmallCheckBox::opening() {
    setSmallSize();
    Q_EMIT Open();
}
