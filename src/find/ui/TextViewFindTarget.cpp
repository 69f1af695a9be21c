// The find commands act on a QuimbrelTextView through the text-view operations.
#include "find/ui/TextViewFindTarget.h"

#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/forNSTextViewOps.h"
#include "find/FindSubject.h"

// Keeps the view through a QPointer, along with the wrap callback, which may be empty.
TextViewFindTarget::TextViewFindTarget(QuimbrelTextView* view, std::function<void()> wrapped)
    : view_(view), wrapped_(std::move(wrapped)) {}

std::shared_ptr<const PcreSubject> TextViewFindTarget::subject() {
    // The subject is taken for the view's model; releaseSubject hands it back for the same model
    // through FindSubject::release.
    return FindSubject::of(*view_->model());
}

std::shared_ptr<const PieceFind::Kept> TextViewFindTarget::pieces() {
    return view_->model()->keepPieces();
}

QString TextViewFindTarget::textIn(TextRange range) const {
    return view_->model()->text(range.start, range.length);
}

TextRange TextViewFindTarget::selectedRange() const {
    return view_->selectedRange();
}

void TextViewFindTarget::setSelectedRange(qsizetype start, qsizetype length) {
    view_->setSelectedRange(start, length);
}

void TextViewFindTarget::selectHit(qsizetype start, qsizetype length) {
    // Unlike setSelectedRange, a hit is selected through the shared text-view operations rather
    // than on the view directly.
    forNSTextView::selection(view_, start, length);
}

void TextViewFindTarget::wrappedAround() {
    // An empty callback means a wrap shows nothing.
    if (wrapped_) wrapped_();
}

void TextViewFindTarget::breakUndoCoalescing() {
    view_->model()->breakUndoCoalescing();
}

void TextViewFindTarget::insertTextSelection(const QString& text) {
    forNSTextView::insertTextSelection(view_, text);
}

void TextViewFindTarget::replaceAllText(const QString& text) {
    view_->editing().ReplaceAllText(text);
}

bool TextViewFindTarget::replaceAllEdits(TextEdits edits) {
    return view_->editing().ReplaceAllEdits(std::move(edits));
}

bool TextViewFindTarget::changes(const TextEdits& edits) const {
    return view_->model()->changes(edits);
}

qsizetype TextViewFindTarget::length() const {
    return view_->model()->length();
}

void TextViewFindTarget::releaseSubject() {
    FindSubject::release(*view_->model());
}

void TextViewFindTarget::deleteSelection() {
    view_->editing().deleteSelection();
}

void TextViewFindTarget::deleteAll() {
    // Everything is selected first so that the editing's deleteSelection removes the whole text.
    view_->selectAll();
    view_->turnOff();
    view_->editing().deleteSelection();
}
