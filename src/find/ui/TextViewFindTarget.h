// The searches' and commands' view of a document's text view.
#pragma once

#include "find/forTextViewFind.h"

#include <QPointer>

#include <functional>

class QuimbrelTextView;

// Adapts one text view to the FindTarget calls, passing each one to the view, its model or its
// editing.
class TextViewFindTarget : public FindTarget {
public:
    // wrapped shows the "Wrapped around" message.
    TextViewFindTarget(QuimbrelTextView* view, std::function<void()> wrapped);

    std::shared_ptr<const PcreSubject> subject() override;
    std::shared_ptr<const PieceFind::Kept> pieces() override;
    QString textIn(TextRange range) const override;
    TextRange selectedRange() const override;
    void setSelectedRange(qsizetype start, qsizetype length) override;
    void selectHit(qsizetype start, qsizetype length) override;
    void wrappedAround() override;
    void breakUndoCoalescing() override;
    void insertTextSelection(const QString& text) override;
    void replaceAllText(const QString& text) override;
    bool replaceAllEdits(TextEdits edits) override;
    bool changes(const TextEdits& edits) const override;
    qsizetype length() const override;
    void releaseSubject() override;
    void deleteSelection() override;
    void deleteAll() override;

private:
    // A QPointer becomes null when the view is destroyed instead of dangling.
    QPointer<QuimbrelTextView> view_;
    // Run by wrappedAround; it may be empty.
    std::function<void()> wrapped_;
};
