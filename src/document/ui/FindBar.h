// The find bar of a document window: a find field with previous and next over the text view;
// typing searches at once, Return finds the next, Shift+Return the previous, Escape closes it.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QuimbrelTextView;

class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(QuimbrelTextView* view, QWidget* parent = nullptr);

    // Shows the bar with its field focused and its text selected.
    void showBar();
    // Hides the bar and gives the focus back to the text.
    void closeBar();
    bool hasFocusInside() const;

    // Selects the next (previous) occurrence of the field's text after (before) the selection,
    // wrapping around the end (start); false when the text has none.
    bool findNext();
    bool findPrevious();

    QLineEdit* field() const { return field_; }
    // Whether the last search found nothing (the bar then says so).
    bool notFoundShown() const;

    // The position of the first occurrence of `what` in `text` at or after `from` (forward), or
    // the last one starting before `from` (backward), letter case ignored, wrapping around once;
    // -1 when there is none or `what` is empty.
    static qsizetype find(const QString& text, const QString& what, qsizetype from, bool backward);

Q_SIGNALS:
    // Shown or hidden: the window lays its content out again.
    void visibilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool search(qsizetype from, bool backward);

    QuimbrelTextView* view_;
    QLineEdit* field_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* notFound_;
    QPushButton* done_;
};
