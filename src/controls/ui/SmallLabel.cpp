// The small label.
#include "controls/ui/SmallLabel.h"

#include "text/NSFont.h"

SmallLabel::SmallLabel(QWidget* parent) : OpensOnce(parent) {}

SmallLabel::SmallLabel(const QString& text, QWidget* parent) : OpensOnce(text, parent) {}

void SmallLabel::opening() {
    QFont f = font();
    f.setPointSizeF(NSFont::smallSystemFontSize());
    setFont(f);
    setText(text() + QLatin1Char(':'));
    Q_EMIT Open();
}
