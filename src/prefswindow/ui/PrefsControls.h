// Pieces the three preference pages build alike: the bold heading, the encoding pop-ups with their
// separator rows, and a control placed at its spot on a page.
#pragma once

#include "shared/EncodingTables.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class SmallLabel;
class QLabel;
class QWidget;

namespace PrefsControls {

// The page's heading in the bold system font.
QLabel* heading(const QString& text, QWidget* page);

// A pop-up whose rows are `items`, a separator taking a row of its own so that row indexes are
// those of the encoding tables.
QComboBox* encodingPopup(const QList<EncodingSetting::MenuItem>& items, QWidget* page);

// A row's label, in the small font, right-aligned beside its control.
SmallLabel* rowLabel(const QString& text, QWidget* page);

// A check box in the system font.
QCheckBox* checkBox(const QString& text, QWidget* page);

// Names a control and puts it at left, top with its size, in page points.
template <class Control>
Control* placed(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace PrefsControls
