#include "themepanel/ui/ColorPanel.h"

#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "shared/ui/Alive.h"
#include "shared/ui/KeysBack.h"
#include "text/LongWork.h"

#include <QColorDialog>
#include <QPointer>
#include <QTimer>

namespace ColorPanel {

namespace {

// The dialog gives the keys back to the window it was shown from (the theme panel) however it
// closes: by Escape, its close button or Close. A window without a parent would otherwise leave
// them to the window manager, which gives them to a document.
class KeysBackColorDialog : public QColorDialog {
public:
    void setVisible(bool visible) override {
        keysBack_.changing(this, visible);
        QColorDialog::setVisible(visible);
    }

private:
    KeysBack::Guard keysBack_;
};

QPointer<QColorDialog> cp;
int myTarget = Theme::TargetNone;
// What a pick reaches the theme panel through: the services of the binding's Show.
ThemeServices* myServices = nullptr;

// Loading a well's colour into the dialog is not a pick.
bool loading = false;

// A drag reports a colour for every mouse move; only the last one of an event-loop turn is applied,
// so a drag over a large document repaints once per turn, not once per step.
bool pickPending = false;
QColor pendingColor;
int pendingTarget = Theme::TargetNone;

bool isBound(int target) {
    return target >= Theme::TargetText && target <= Theme::TargetTabLines;
}

// Applies the colour picked last in this turn to the target it was picked for, if the dialog is
// still bound to it and the theme panel still exists.
void applyPending() {
    if (!pickPending) return;
    pickPending = false;
    if (Alive::myThemePanel.isNull() || pendingTarget != myTarget || !isBound(myTarget) || !myServices)
        return;
    Theme::SetColor(Shell::w, *myServices, forNSColor::NSColorToColor(pendingColor), myTarget);
}

void colorPicked(const QColor& color) {
    if (loading) return;
    pendingColor = color;
    pendingTarget = myTarget;
    if (pickPending) return;
    pickPending = true;
    LongWork::later(cp, [] { applyPending(); });
}

// A colour picked before the binding changes belongs to the old binding.
void rebind(int target) {
    applyPending();
    myTarget = target;
}

void dialogClosed() {
    applyPending();
    if (auto* owner = dynamic_cast<Owner*>(Alive::myThemePanel.data())) owner->colorPanelClosed();
}

QColorDialog* makeDialog() {
    auto* dialog = new KeysBackColorDialog;
    dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    dialog->setModal(false);
    // Closing only takes it off the screen; the same dialog serves every later Show.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, &colorPicked);
    // Its close button, Escape and close() all end in reject(), which reports finished.
    QObject::connect(dialog, &QDialog::finished, dialog, [](int) { dialogClosed(); });
    return dialog;
}

} // namespace

void Show(ThemeServices& services, int target, Color color) {
    if (!cp) cp = makeDialog();
    rebind(target);
    myServices = &services;
    if (isBound(target)) {
        loading = true;
        cp->setCurrentColor(forNSColor::ColorToNSColor(color));
        loading = false;
    }
    cp->show();
    cp->raise();
}

void RemoveTarget() {
    if (cp) rebind(Theme::TargetNone);
}

void Close() {
    if (!cp) return;
    rebind(Theme::TargetNone);
    if (cp->isVisible()) cp->close();
}

int target() {
    return myTarget;
}

void setTarget(int target) {
    if (cp) rebind(target);
}

bool exists() {
    return !cp.isNull();
}

bool isVisible() {
    return cp && cp->isVisible();
}

QColorDialog* dialog() {
    return cp;
}

void resetForTesting() {
    pickPending = false;
    myTarget = Theme::TargetNone;
    myServices = nullptr;
    delete cp.data();
}

} // namespace ColorPanel
