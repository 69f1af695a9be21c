// The find bar of a document window: a find field with previous and next over the text view.
// Typing searches at once, Return finds the next, Shift+Return the previous, Escape closes it. It
// finds what the find panel's Find finds ignoring case, reading the text where it lies (the
// model's pieces, never a copy of the whole). On a large text the search that typing starts reads
// beside the window's thread, which goes on taking keys (the pointer over the text shows that it
// is busy): a character typed meanwhile replaces it, and Escape closes the bar and ends it. Return
// and Shift+Return run there as long work, which Escape and the progress window's Cancel end with
// the selection as it was.
#pragma once

#include "text/PieceFind.h"

#include <QCursor>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QuimbrelTextView;

namespace LongWork {
class Host;
}

class FindBar : public QWidget {
    Q_OBJECT
public:
    // `longWorkHost` gives the host that shows a search as long work, asked at each search.
    FindBar(QuimbrelTextView* view, std::function<LongWork::Host&()> longWorkHost, QWidget* parent = nullptr);
    ~FindBar() override;

    // Shows the bar with its field focused and its text selected.
    void showBar();
    // Hides the bar, ending a search that typing started, and gives the focus back to the text.
    void closeBar();
    // Whether the keys go into the bar: into its field now, or once its window is active again.
    bool hasFocusInside() const;

    // Selects the next (previous) occurrence of the field's text after (before) the selection,
    // wrapping around the end (start); false when the text has none or the search was cancelled.
    // While a search that typing started still reads, either finishes that search instead.
    bool findNext();
    bool findPrevious();

    QLineEdit* field() const { return field_; }
    // Whether the last search found nothing (the bar then says so).
    bool notFoundShown() const;

    // The start of the occurrence of `what` in `text` that a search from `from` selects, letter
    // case ignored: forward the first that starts at or after `from`, else the first in the text;
    // backward the last that ends at or before `from`, else the last in the text (the
    // occurrences taken as the find panel's Find takes them). -1 when there is none or `what` is
    // empty, PieceFind::kStopped once `stop` was raised.
    static qsizetype find(const PieceFind::Pieces& text, const QString& what, qsizetype from, bool backward,
                          const std::atomic<bool>* stop = nullptr);

Q_SIGNALS:
    // Shown or hidden: the window lays its content out again.
    void visibilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text as it was when a search began, its storage shared with the document: the search
    // reads it on any thread while the document may change.
    using Text = PieceFind::Kept;
    class Typed;

    // The document's text as it is now, kept for searches until it changes.
    std::shared_ptr<const Text> text();
    // The field's text just changed: searches for it from the start of the selection.
    void typed();
    void typedEnded(unsigned generation, qsizetype hit);
    // Ends the search that typing started, if one still reads; its answer is dropped.
    void stopTyped();
    bool search(qsizetype from, bool backward);
    // Selects a hit, or shows "Not found".
    bool showHit(const QString& what, qsizetype hit);

    QuimbrelTextView* view_;
    std::function<LongWork::Host&()> longWorkHost_;
    QLineEdit* field_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* notFound_;
    QPushButton* done_;
    std::shared_ptr<const Text> text_;
    std::unique_ptr<Typed> typed_;
    // Tells the answers of replaced searches from the newest one's.
    unsigned generation_ = 0;
    // The text view's own pointer, shown again when a search that typing started ends.
    QCursor viewCursor_;
};
