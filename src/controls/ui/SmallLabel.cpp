// The small label.
#include "controls/ui/SmallLabel.h"

#include "text/NSFont.h"

SmallLabel::SmallLabel(QWidget* parent) : QLabel(parent) {}

SmallLabel::SmallLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void SmallLabel::showEvent(QShowEvent* event) {
    Event_Open();
    QLabel::showEvent(event);
}

void SmallLabel::Event_Open() {
    if (mOpened) return;
    mOpened = true;
    QFont f = font();
    f.setPointSizeF(NSFont::smallSystemFontSize());
    setFont(f);
    setText(text() + QLatin1Char(':'));
    Q_EMIT Open();
}
