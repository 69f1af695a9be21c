// The find bar: incremental search in the text view, next and previous with wrap-around.
#include "document/ui/FindBar.h"

#include "document/ui/DocumentWindowLocalized.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Appearance.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace L = DocumentWindowLocalized;

FindBar::FindBar(QuimbrelTextView* view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("FindBar"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("FindField"));
    field_->setPlaceholderText(L::kFindField());
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    previous_ = new QToolButton(this);
    previous_->setObjectName(QStringLiteral("FindPrevious"));
    previous_->setArrowType(Qt::LeftArrow);
    previous_->setToolTip(L::kFindPrevious());
    previous_->setAutoRaise(true);
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("FindNext"));
    next_->setArrowType(Qt::RightArrow);
    next_->setToolTip(L::kFindNext());
    next_->setAutoRaise(true);
    notFound_ = new QLabel(L::kFindNotFound(), this);
    notFound_->setObjectName(QStringLiteral("FindNotFound"));
    notFound_->setVisible(false);
    done_ = new QPushButton(L::kFindDone(), this);
    done_->setObjectName(QStringLiteral("FindDone"));
    done_->setAutoDefault(false);
    done_->setFocusPolicy(Qt::TabFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(4);
    layout->addWidget(field_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(notFound_);
    layout->addStretch();
    layout->addWidget(done_);

    connect(field_, &QLineEdit::textEdited, this, [this] {
        // Typing searches from the start of the selection, so the match grows with the text.
        search(view_->selectedRange().start, false);
    });
    connect(previous_, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &FindBar::findNext);
    connect(done_, &QPushButton::clicked, this, &FindBar::closeBar);
}

void FindBar::showBar() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::closeBar() {
    hide();
    view_->setFocus(Qt::OtherFocusReason);
}

bool FindBar::hasFocusInside() const {
    const QWidget* focus = focusWidget();
    return isVisible() && focus && focus->hasFocus();
}

bool FindBar::notFoundShown() const {
    return !notFound_->isHidden();
}

bool FindBar::findNext() {
    return search(view_->selectedRange().end(), false);
}

bool FindBar::findPrevious() {
    return search(view_->selectedRange().start, true);
}

qsizetype FindBar::find(const QString& text, const QString& what, qsizetype from, bool backward) {
    if (what.isEmpty() || text.size() < what.size()) return -1;
    from = std::clamp<qsizetype>(from, 0, text.size());
    if (!backward) {
        const qsizetype at = text.indexOf(what, from, Qt::CaseInsensitive);
        return at >= 0 ? at : text.indexOf(what, 0, Qt::CaseInsensitive);
    }
    const qsizetype at = from > 0 ? text.lastIndexOf(what, from - 1, Qt::CaseInsensitive) : -1;
    return at >= 0 ? at : text.lastIndexOf(what, -1, Qt::CaseInsensitive);
}

bool FindBar::search(qsizetype from, bool backward) {
    const QString what = field_->text();
    const qsizetype at = find(view_->copyOfWholeText(), what, from, backward);
    notFound_->setVisible(!what.isEmpty() && at < 0);
    if (at < 0) return false;
    view_->setSelectedRange(at, what.size());
    view_->scrollRangeToVisible(at, what.size());
    view_->showFindIndicatorForRange(at, what.size());
    return true;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Q_EMIT visibilityChanged();
}

void FindBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT visibilityChanged();
}

void FindBar::paintEvent(QPaintEvent*) {
    // A plain band with a hairline under it, apart from the text below.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QColor line = Appearance::isDark() ? QColor(0x66, 0x66, 0x66) : QColor(0xA5, 0xA5, 0xA5);
    painter.fillRect(QRectF(0.0, height() - 1.0 / devicePixelRatioF(), width(), 1.0 / devicePixelRatioF()),
                     line);
}
