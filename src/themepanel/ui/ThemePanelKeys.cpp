// The theme panel from the keyboard: its controls in reading order, and the keys of the colour
// wells and the steppers, which draw themselves and take no key of their own.
#include "themepanel/ui/ThemePanel.h"

#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/SettingButton.h"
#include "themepanel/ThemePanelRules.h"
#include "themepanel/ui/UpDownArrows.h"

#include <QKeyEvent>

#include <algorithm>

using ThemePanelRules::Stepper;

void ThemePanel::followKeys() {
    for (ColorWellNEW* well : colorWells())
        keyControls_.append(well);
    keyControls_ << UpDownArrowsLineSpacing << UpDownArrowsTabWidth << UpDownArrowsFontSize
                 << UpDownArrowsInvisibles;
    for (QWidget* control : std::as_const(keyControls_)) {
        control->setFocusPolicy(Qt::TabFocus);
        control->installEventFilter(this);
    }
    // Tab goes as the panel reads: row by row from the top (controls whose middles lie within a
    // few points share a row), each row from the left.
    QList<const Anchor*> order;
    for (const Anchor& a : anchors_)
        if (a.control->focusPolicy() & Qt::TabFocus) order.append(&a);
    std::stable_sort(order.begin(), order.end(), [](const Anchor* a, const Anchor* b) {
        return a->designed.center().y() < b->designed.center().y();
    });
    constexpr int kRowSlack = 10;
    for (qsizetype first = 0; first < order.size();) {
        qsizetype end = first + 1;
        while (end < order.size() &&
               order.at(end)->designed.center().y() - order.at(first)->designed.center().y() <= kRowSlack)
            ++end;
        std::stable_sort(order.begin() + first, order.begin() + end, [](const Anchor* a, const Anchor* b) {
            return a->designed.left() < b->designed.left();
        });
        first = end;
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1)->control, order.at(i)->control);
}

bool ThemePanel::keyPressOnControl(QObject* watched, const QKeyEvent* key) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !keyControls_.contains(control) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int k = key->key();
    const bool press = k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
    if (auto* well = qobject_cast<ColorWellNEW*>(watched)) {
        // As a click: the well toggles, and the colour panel opens or closes with it.
        if (press) well->click();
        return press;
    }
    const struct {
        const QWidget* control;
        Stepper stepper;
    } steppers[] = {{UpDownArrowsLineSpacing, Stepper::LineSpacing},
                    {UpDownArrowsTabWidth, Stepper::TabWidth},
                    {UpDownArrowsFontSize, Stepper::FontSize},
                    {UpDownArrowsInvisibles, Stepper::Invisibles}};
    if (k != Qt::Key_Up && k != Qt::Key_Down) return false;
    for (const auto& s : steppers)
        if (s.control == watched) {
            stepperAction(int(s.stepper), k == Qt::Key_Up);
            return true;
        }
    return false;
}
