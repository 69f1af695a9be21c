// The small label.
#include "controls/ui/SmallLabel.h"

#include "text/NSFont.h"
#include "text/PointSize.h"

SmallLabel::SmallLabel(QWidget* parent) : OpensOnce(parent) {}

SmallLabel::SmallLabel(const QString& text, QWidget* parent) : OpensOnce(text, parent) {}

void SmallLabel::opening() {
    QFont f = font();
    PointSize::apply(f, NSFont::smallSystemFontSize());
    setFont(f);
    // OpensOnce runs this once, so the colon is added a single time; an empty text becomes ":"
    // alone.
    setText(text() + QLatin1Char(':'));
    Q_EMIT Open();
}
