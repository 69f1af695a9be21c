// The shared alert dialog and its alert sink.
#include "shared/ui/AlertDialog.h"

#include "shared/ui/ModalThatBlocks.h"
#include "shared/ui/ToolPanel.h"
#include "shared/ui/WindowHints.h"
#include "shared/ui/WindowOrder.h"
#include "text/NSFont.h"
#include "text/PointSize.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& name, const QString& caption, bool shown, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setVisible(shown);
    return button;
}

QLabel* makeText(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // messages may quote user text; never read it as markup
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The program's front window for an alert that names none: the front document window, else the
// front tool panel; null when neither shows.
QWidget* frontWindow() {
    for (WindowOrder::Kind kind : {WindowOrder::Kind::Document, WindowOrder::Kind::Floating})
        if (QWidget* window = WindowOrder::visibleWindows(kind).value(0, nullptr)) return window;
    return nullptr;
}

} // namespace

AlertDialog::AlertDialog(const Other::AlertRequest& request, QWidget* parent, bool sheet)
    : QDialog(parent ? parent->window() : nullptr), hasCancel_(request.showCancel),
      hasAlternate_(request.showAlternate) {
    // An alert asks the window manager for a title only: no minimize or maximize. A close button
    // is offered only when closing has a meaning of its own, the cancel button's.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (hasCancel_) flags |= Qt::WindowCloseButtonHint;
    // Above a window that stays above the others (a floating document, a panel above it): the
    // window manager stacks a transient window above its own window only within one level.
    if (parentWidget() && parentWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowModality(parent && sheet ? Qt::WindowModal : Qt::ApplicationModal);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    if (request.icon == Other::AlertIcon::Caution) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(
            style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    } else {
        icon->setVisible(false);
    }
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QLabel* message = makeText(QStringLiteral("message"), request.message, this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    QLabel* explanation = makeText(QStringLiteral("explanation"), request.explanation, this);
    QFont small = explanation->font();
    PointSize::apply(small, NSFont::smallSystemFontSize());
    explanation->setFont(small);
    explanation->setVisible(!request.explanation.isEmpty());

    action_ = makeButton(QStringLiteral("action"), request.actionCaption, true, this);
    cancel_ = makeButton(QStringLiteral("cancel"), request.cancelCaption, request.showCancel, this);
    QPushButton* defaultButton = request.cancelIsDefault && request.showCancel ? cancel_ : action_;
    defaultButton->setDefault(true);
    alternate_ =
        makeButton(QStringLiteral("alternate"), request.alternateCaption, request.showAlternate, this);
    connect(action_, &QPushButton::clicked, this, [this] { finish(Other::AlertButton::Action); });
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(Other::AlertButton::Cancel); });
    connect(alternate_, &QPushButton::clicked, this, [this] { finish(Other::AlertButton::Alternate); });

    auto* texts = new QVBoxLayout;
    texts->addWidget(message);
    texts->addWidget(explanation);
    texts->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addLayout(texts, 1);
    // Tab goes as the buttons read, left to right.
    setTabOrder(alternate_, cancel_);
    setTabOrder(cancel_, action_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(alternate_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(action_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    message->setMinimumWidth(320);

    defaultButton->setFocus();
}

Other::AlertButton AlertDialog::run() {
    // The window manager gives the focus back to the alert's own window, which need not be the
    // one the user was in (a panel whose search failed, over the document the alert stands on):
    // the keys typed next go where they went before the alert. An alert already open on the
    // owner (a panel's command run again on the same document) stays below this one and has the
    // keys again once this one is answered.
    QWidget* owner = parentWidget();
    const QPointer<QWidget> below = modalThatBlocks(owner);
    const QPointer<QWidget> previous = below ? below.data() : QApplication::activeWindow();
    if (owner) {
        owner->raise();
        // Not a blocked owner: the window manager would hand the focus to the alert that blocks
        // it, or the program take the owner as the active window, and the keys meant for this
        // alert would go to a window that takes none.
        if (!below) owner->activateWindow();
    }
    QPointer<AlertDialog> alive(this);
    exec();
    if (previous && previous != this && previous->isVisible()) previous->activateWindow();
    return alive ? pressed_ : Other::AlertButton::None;
}

void AlertDialog::finish(Other::AlertButton button) {
    pressed_ = button;
    done(button == Other::AlertButton::Action ? Accepted : Rejected);
}

void AlertDialog::reject() {
    // Reached when the window manager closes the alert.
    finish(hasCancel_ ? Other::AlertButton::Cancel : Other::AlertButton::Action);
}

void AlertDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (hasCancel_)
            cancel_->click();
        else if (!hasAlternate_)
            action_->click(); // the only answer, as closing the window gives it
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Return and Enter press the default button when no button has the focus
}

void AlertDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowHints::leaveTheGroupItsFocus(this);
    raise();
    activateWindow();
}

Other::AlertButton WidgetAlertSink::showAlert(const Other::AlertRequest& request) {
    QWidget* owner = qobject_cast<QWidget*>(request.parent);
    // A panel that alerts while it opens is shown first, at the frame it was given, and the alert
    // comes on it rather than in the middle of the screen.
    if (ToolPanel* opening = ToolPanel::opening(); opening && (!owner || owner->window() == opening)) {
        ToolPanel::bringToFront(opening);
        owner = opening;
    }
    // An application-modal alert stands on its own window, or on the front one, and is transient
    // for it: not in the middle of the screen, below a window that stays above the others.
    const bool sheet = owner != nullptr;
    if (!sheet) {
        owner = qobject_cast<QWidget*>(request.window);
        if (!owner || !owner->window()->isVisible()) owner = frontWindow();
    }
    // Owned through a guard: the parent window may go away while the alert is open.
    QPointer<AlertDialog> dialog = new AlertDialog(request, owner ? owner->window() : nullptr, sheet);
    const Other::AlertButton answer = dialog->run();
    delete dialog.data();
    return answer;
}
