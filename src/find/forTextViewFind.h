// The searches of the find panel on a document's text, forward and backward, plain or PCRE, with
// their wrap-around continuation, and the text operations the find and replace commands share.
#pragma once

#include "editor/UndoStack.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"
#include "text/PieceFind.h"
#include "text/TextServices.h"

#include <QString>

#include <memory>

// What a search and the find and replace commands act on: the text and selection of one document
// view. Positions and lengths are UTF-16 units.
class FindTarget {
public:
    virtual ~FindTarget();
    // The whole text, prepared for matching (shared until the text changes).
    virtual std::shared_ptr<const PcreSubject> subject() = 0;
    // The whole text as it is now, where it lies, for a plain search: nothing is copied.
    virtual std::shared_ptr<const PieceFind::Kept> pieces() = 0;
    // A copy of the part of the text in `range` alone.
    virtual QString textIn(TextRange range) const = 0;
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(qsizetype start, qsizetype length) = 0;
    // A hit: scrolled into view, selected and marked with the find indicator.
    virtual void selectHit(qsizetype start, qsizetype length) = 0;
    // The "Wrapped around" message of the find panel.
    virtual void wrappedAround() = 0;

    // The edits of the commands.
    virtual void breakUndoCoalescing() = 0;
    // Replaces the selection as one undo step; the inserted text ends selected.
    virtual void insertTextSelection(const QString& text) = 0;
    // Replaces the whole text as one undo step, keeping the selected range and the scroll position.
    virtual void replaceAllText(const QString& text) = 0;
    // The same with the text that edits made for the present text give; only what changes is
    // written. False when the edits change nothing.
    virtual bool replaceAllEdits(TextEdits edits) = 0;
    // Whether the edits would change the text.
    virtual bool changes(const TextEdits& edits) const = 0;
    // The text's length.
    virtual qsizetype length() const = 0;
    // Lets go of the prepared subject before a change, so that the text it shares is no longer
    // held and may be written in place.
    virtual void releaseSubject() = 0;
    // Deletes the selection as an undoable edit.
    virtual void deleteSelection() = 0;
    // Selects all, turns kerning off and deletes it.
    virtual void deleteAll() = 0;
};

// The outcome of a search: 0 found (the hit is selected), -1 not found, -2 the pattern did not
// compile (reported), kSearchTookTooLong a search reached the engine's limits or spent its budget of
// processor time (reported through TextServices::reportSearchTooLong; the command ends there, with
// no wrap-around). Only the forward regular-expression searches give -2, only the
// regular-expression searches kSearchTookTooLong.
using SearchResult = int;
constexpr SearchResult kSearchTookTooLong = -3;

namespace forTextViewFind {

// Forward from the end of the selection; backward to hits that end at or before its start. When
// nothing is found and forPlefs::pFindWrapAround is on, "Wrapped around" is shown first (also when
// the text holds no hit at all) and the search goes on from the other end of the text. A regular
// expression's search outside long work becomes long work once it is seen to last, when given
// `slow` (see LongWork::WhenSlow). A plain search reads the text where it lies (FindTarget::pieces).
// Under long work that is cancelled meanwhile, each throws LongWork::Cancelled.
SearchResult NonRegEx_LoopSearch(FindTarget& view, const QString& findText, bool ignoreCase);
SearchResult RegExMBS_LoopSearch(FindTarget& view, const QString& pattern, bool ignoreCase,
                                 TextServices& failures, const LongWork::WhenSlow* slow = nullptr);
SearchResult RegExMBS_WrapAround(FindTarget& view, const QString& pattern, bool ignoreCase,
                                 TextServices& failures, const LongWork::WhenSlow* slow = nullptr);
SearchResult NonRegEx_PreviousLoopSearch(FindTarget& view, const QString& findText, bool ignoreCase);
SearchResult RegEx_PreviousLoopSearch(FindTarget& view, const QString& pattern, bool ignoreCase,
                                      TextServices& failures, const LongWork::WhenSlow* slow = nullptr);

// Plain texts: occurrences are taken left to right without overlap, compared unit for unit or,
// ignoring case, folded per code point (so an occurrence is as long as the find text).
bool NonRegEx_IsFindStr(const QString& text, const QString& findText, bool ignoreCase);
QString NonRegEx_ReplaceAll(const QString& text, const QString& findText, const QString& replacement,
                            bool ignoreCase);

// The pattern matches somewhere in the subject; false without a message for an empty subject or
// pattern, false after the "RegEx Error: " message for a pattern that does not compile or a search
// that took too long (reportSearchTooLong). Under long
// work it can be cancelled as the searches above.
bool RegExMBS_IsMatch(const QString& subject, const QString& pattern, bool caseless, TextServices& failures);
bool RegExMBS_IsMatch(const PcreSubject& subject, const QString& pattern, bool caseless,
                      TextServices& failures);

} // namespace forTextViewFind
