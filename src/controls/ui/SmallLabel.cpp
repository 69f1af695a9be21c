// The small label.
#include "controls/ui/SmallLabel.h"

#include "shared/PointSize.h"
#include "text/NSFont.h"

SmallLabel::SmallLabel(QWidget* parent) : OpensOnce(parent) {}

SmallLabel::SmallLabel(const QString& text, QWidget* parent) : OpensOnce(text, parent) {}

void SmallLabel::opening() {
    QFont f = font();
    PointSize::apply(f, NSFont::smallSystemFontSize());
    setFont(f);
    setText(text() + QLatin1Char(':'));
    Q_EMIT Open();
}
