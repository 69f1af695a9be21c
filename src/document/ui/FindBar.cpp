// The find bar: incremental search in the text view, next and previous with wrap-around, over
// the model's pieces; a large text is read beside the window's thread.
#include "document/ui/FindBar.h"

#include "document/ui/DocumentWindowLocalized.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Appearance.h"
#include "shared/LongWorkLocalized.h"
#include "text/LongWork.h"
#include "text/PieceFind.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <system_error>
#include <thread>

namespace L = DocumentWindowLocalized;

namespace {

// From this many units a search that reads the whole text (a find text that is nowhere) holds the
// window long enough to be seen, as the find panel's Find Next takes it: it reads beside the
// window's thread. A smaller text is searched at once.
constexpr qsizetype kLongSearch = qsizetype(1) << 20;

} // namespace

// A search that typing started, reading on a thread of its own. Its answer goes to the bar from
// the window's event loop; destroyed, it stops the reading and waits for the thread, which looks
// at its stop flag every few hundred thousand units.
class FindBar::Typed {
public:
    Typed(std::shared_ptr<const Text> text, QString what, qsizetype from)
        : text_(std::move(text)), what_(std::move(what)), from_(from) {}
    ~Typed() {
        stop_.store(true, std::memory_order_relaxed);
        if (thread_.joinable()) thread_.join();
    }
    Typed(const Typed&) = delete;
    Typed& operator=(const Typed&) = delete;

    const QString& what() const { return what_; }
    qsizetype from() const { return from_; }
    // Starts the reading, which hands its hit to `ended` on its thread; false when no thread can be
    // had.
    bool start(std::function<void(qsizetype)> ended) {
        try {
            thread_ = std::thread([this, ended = std::move(ended)] {
                const qsizetype hit = find(text_->pieces, what_, from_, false, &stop_);
                if (hit != PieceFind::kStopped) ended(hit);
            });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    std::shared_ptr<const Text> text_;
    const QString what_;
    const qsizetype from_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

FindBar::FindBar(QuimbrelTextView* view, std::function<LongWork::Host&()> longWorkHost, QWidget* parent)
    : QWidget(parent), view_(view), longWorkHost_(std::move(longWorkHost)) {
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

    connect(field_, &QLineEdit::textEdited, this, &FindBar::typed);
    connect(previous_, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &FindBar::findNext);
    connect(done_, &QPushButton::clicked, this, &FindBar::closeBar);
    // The kept text is let go before a change, so that the change may write the document's
    // storage in place; a search of the text as it was reads on with its own, and begins again on
    // the changed text once it is made.
    connect(view_->model(), &TextModel::aboutToChange, this, [this] { text_.reset(); });
    connect(view_->model(), &TextModel::contentsChanged, this, [this] {
        if (!typed_) return;
        stopTyped();
        // Not inside the change (an undo reports each of its edits): from the event loop.
        LongWork::later(this, [bar = QPointer<FindBar>(this)] {
            if (bar) bar->typed();
        });
    });
}

FindBar::~FindBar() {
    // The view, made before the bar, may have gone already: only the reading is ended.
    typed_.reset();
}

void FindBar::showBar() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::closeBar() {
    stopTyped();
    hide();
    view_->setFocus(Qt::OtherFocusReason);
}

bool FindBar::hasFocusInside() const {
    // The window's own focus widget, not the application's: as the window becomes active again Qt
    // tells it so before it gives that widget the focus back.
    const QWidget* focus = window()->focusWidget();
    return isVisible() && focus && isAncestorOf(focus);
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

qsizetype FindBar::find(const PieceFind::Pieces& text, const QString& what, qsizetype from, bool backward,
                        const std::atomic<bool>* stop) {
    if (what.isEmpty()) return -1;
    from = std::clamp<qsizetype>(from, 0, text.size());
    if (!backward) {
        const qsizetype at = PieceFind::first(text, what, from, Qt::CaseInsensitive, stop);
        if (at != -1 || from == 0) return at;
        return PieceFind::firstBefore(text, what, from, Qt::CaseInsensitive, stop);
    }
    const qsizetype at = PieceFind::lastBefore(text, what, from, Qt::CaseInsensitive, stop);
    if (at != -1 || from == text.size()) return at;
    return PieceFind::lastBefore(text, what, text.size(), Qt::CaseInsensitive, stop);
}

std::shared_ptr<const FindBar::Text> FindBar::text() {
    if (!text_) text_ = view_->model()->keepPieces();
    return text_;
}

void FindBar::typed() {
    stopTyped();
    const QString what = field_->text();
    // Typing searches from the start of the selection, so the match grows with the text.
    const qsizetype from = view_->selectedRange().start;
    if (what.isEmpty() || view_->model()->length() < kLongSearch) {
        showHit(what, what.isEmpty() ? -1 : find(text()->pieces, what, from, false));
        return;
    }
    auto search = std::make_unique<Typed>(text(), what, from);
    const unsigned generation = ++generation_;
    const bool started = search->start([this, generation](qsizetype hit) {
        // The answer is shown from the event loop, and never inside other long work, which may be
        // writing the text.
        QMetaObject::invokeMethod(
            this,
            [this, generation, hit] { LongWork::whenIdle(this, [=, this] { typedEnded(generation, hit); }); },
            Qt::QueuedConnection);
    });
    if (!started) {
        // No thread to be had: searched here, as a small text is.
        showHit(what, find(text()->pieces, what, from, false));
        return;
    }
    typed_ = std::move(search);
    // Busy, and still taking keys.
    viewCursor_ = view_->viewport()->cursor();
    view_->viewport()->setCursor(Qt::BusyCursor);
}

void FindBar::typedEnded(unsigned generation, qsizetype hit) {
    if (!typed_ || generation != generation_) return; // replaced or ended meanwhile
    const QString what = typed_->what();
    stopTyped();
    showHit(what, hit);
}

void FindBar::stopTyped() {
    if (!typed_) return;
    typed_.reset();
    view_->viewport()->setCursor(viewCursor_);
}

bool FindBar::search(qsizetype from, bool backward) {
    QString what = field_->text();
    if (typed_) {
        // The search that typing started, still reading, is the one to finish: Find Next ends it as
        // it would have ended, Find Previous looks back from where it began.
        what = typed_->what();
        from = typed_->from();
        stopTyped();
    }
    if (what.isEmpty()) return showHit(what, -1);
    const std::shared_ptr<const Text> text = this->text();
    qsizetype hit = -1;
    if (text->pieces.size() < kLongSearch) {
        hit = find(text->pieces, what, from, backward);
    } else {
        // The selection changes only once the search has ended: a cancel leaves it as it was.
        const QString name = LongWorkLocalized::kWorkFinding().arg(LongWorkLocalized::shownFindText(what));
        const bool ended = LongWork::run(longWorkHost_(), name, true, [&] {
            LongWork::readBeside(
                [&] { hit = find(text->pieces, what, from, backward, LongWork::cancelFlag()); });
        });
        if (!ended || hit == PieceFind::kStopped) return false;
    }
    return showHit(what, hit);
}

bool FindBar::showHit(const QString& what, qsizetype hit) {
    notFound_->setVisible(!what.isEmpty() && hit < 0);
    if (hit < 0) return false;
    view_->setSelectedRange(hit, what.size());
    view_->scrollRangeToVisible(hit, what.size());
    view_->showFindIndicatorForRange(hit, what.size());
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
    // Hidden with its window (minimised) it searches on.
    if (!event->spontaneous()) stopTyped();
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
