// The find panel's searches on a document's text, all in UTF-16 units: a regular expression's in the
// one prepared subject, a plain one in the text's pieces.
#include "find/forTextViewFind.h"

#include "shared/forPlefs.h"
#include "text/LongWork.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

FindTarget::~FindTarget() = default;

namespace forTextViewFind {
namespace {

Qt::CaseSensitivity sensitivity(bool ignoreCase) {
    return ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The find panel finds what Replace All replaces.
class Finder : public forText::FindMatcher {
public:
    Finder(const QString& findText, bool ignoreCase) : FindMatcher(findText, sensitivity(ignoreCase)) {}
};

// Whether the text holds an occurrence.
bool holds(QStringView text, const QString& findText, bool ignoreCase) {
    if (findText.isEmpty()) return false;
    const bool held = Finder(findText, ignoreCase).indexIn(text, 0) >= 0;
    LongWork::poll();
    return held;
}

// Selects a hit and reports it found.
SearchResult found(FindTarget& view, qsizetype start, qsizetype length) {
    view.selectHit(start, length);
    return 0;
}

// Selects the last occurrence that ends at or before `limit`, the occurrences taken left to right
// without overlap.
SearchResult lastBefore(FindTarget& view, const PieceFind::Pieces& text, const QString& findText,
                        qsizetype limit, bool ignoreCase) {
    const qsizetype hit = PieceFind::lastBefore(text, findText, limit, sensitivity(ignoreCase), nullptr);
    if (hit < 0) return -1;
    return found(view, hit, findText.size());
}

// A search that the engine's limits or its budget stopped ends the whole command once that is
// reported: no wrap-around, and no "Not found".
struct StoppedTooLong {};

// The failures of a search made beside the main thread, reported on it once the search has ended.
class HeldFailures : public TextServices {
public:
    void reportTextError(const QString& message) override { failures_.push_back({message, false}); }
    void reportSearchTooLong(const QString& message) override { failures_.push_back({message, true}); }
    // Reports them in order; a search that took too long then throws StoppedTooLong.
    void reportTo(TextServices& failures) const {
        bool tooLong = false;
        for (const Failure& failure : failures_) {
            if (failure.tooLong)
                failures.reportSearchTooLong(failure.message);
            else
                failures.reportTextError(failure.message);
            tooLong = tooLong || failure.tooLong;
        }
        if (tooLong) throw StoppedTooLong();
    }

private:
    struct Failure {
        QString message;
        bool tooLong;
    };
    std::vector<Failure> failures_;
};

// The outcome of a search command, or kSearchTookTooLong when one of its searches took too long.
template <class Command> SearchResult orStopped(const Command& command) {
    try {
        return command();
    } catch (const StoppedTooLong&) {
        return kSearchTookTooLong;
    }
}

// A regular-expression search. Under long work it runs beside the main thread, which keeps the
// windows painted and takes Cancel and Escape however long one run of the engine takes (a pattern
// that backtracks without end may spend seconds at one start position): a cancel stops the search
// at its next look at the budget and throws LongWork::Cancelled here, with nothing reported. The
// selection is never changed before a search has ended, so that a cancel leaves it as it was.
template <class Search>
auto sought(TextServices& failures, const LongWork::WhenSlow* slow, const Search& search) {
    HeldFailures held;
    decltype(search(held)) result{};
    LongWork::readBeside(
        [&] {
            const PcreBudget::StopAll stop(LongWork::cancelFlag());
            result = search(held);
        },
        slow);
    held.reportTo(failures);
    return result;
}

// The first match from `from` in the text's pieces, read where they lie.
QList<qint64> firstMatch(const PieceFind::Pieces& text, const QString& pattern, qsizetype from,
                         bool ignoreCase, TextServices& failures, const LongWork::WhenSlow* slow,
                         bool& failed) {
    return sought(failures, slow, [&](TextServices& held) {
        return forRegExMBSGeneral::RegExMBS_FirstMatch(text, pattern, from, ignoreCase, held, &failed);
    });
}

// The position one whole character after pos (a surrogate pair is one).
qsizetype nextCharacter(const PieceFind::Pieces& text, qsizetype pos) {
    QString scratch;
    const QStringView two = text.view(pos, 2, scratch);
    return two.size() == 2 && two[0].isHighSurrogate() && two[1].isLowSurrogate() ? pos + 2 : pos + 1;
}

bool matches(const PcreSubject& subject, const QString& pattern, bool ignoreCase, TextServices& failures,
             const LongWork::WhenSlow* slow) {
    return sought(failures, slow, [&](TextServices& held) {
        return forRegExMBSGeneral::RegExMBS_Match(subject, pattern, ignoreCase, held);
    });
}

// The last match that ends at or before limit, selected.
SearchResult lastMatchBefore(FindTarget& view, qsizetype limit, const QString& pattern, bool ignoreCase,
                             TextServices& failures, const LongWork::WhenSlow* slow) {
    const auto subject = view.subject();
    const QList<qint64> match = sought(failures, slow, [&](TextServices& held) {
        return forRegExMBSGeneral::RegExMBS_LastMatchStartBLenB(*subject, pattern, limit, ignoreCase, held);
    });
    if (match.isEmpty()) return -1;
    return found(view, match.at(0), match.at(1));
}

} // namespace

SearchResult NonRegEx_LoopSearch(FindTarget& view, const QString& findText, bool ignoreCase) {
    const auto text = view.pieces();
    const Qt::CaseSensitivity cs = sensitivity(ignoreCase);
    const qsizetype e = view.selectedRange().end();
    const qsizetype hit = PieceFind::first(text->pieces, findText, e, cs, nullptr);
    if (hit >= 0) return found(view, hit, findText.size());
    if (!forPlefs::pFindWrapAround) return -1;
    view.wrappedAround();
    const qsizetype first = PieceFind::firstBefore(text->pieces, findText, e, cs, nullptr);
    if (first < 0) return -1;
    view.setSelectedRange(0, 0);
    return found(view, first, findText.size());
}

SearchResult RegExMBS_LoopSearch(FindTarget& view, const QString& pattern, bool ignoreCase,
                                 TextServices& failures, const LongWork::WhenSlow* slow) {
    return orStopped([&]() -> SearchResult {
        // The text where it lies: an edited one is not copied whole, and nothing is kept once the
        // search has ended.
        const auto kept = view.pieces();
        const PieceFind::Pieces& text = kept->pieces;
        const qsizetype e = view.selectedRange().end();
        bool failed = false;
        QList<qint64> match = firstMatch(text, pattern, e, ignoreCase, failures, slow, failed);
        if (failed) return -2;
        // An empty match at the selection's end would hold the search there: step over one code point.
        if (!match.isEmpty() && match.at(0) == e && match.at(1) == 0) {
            if (e < text.size()) {
                match = firstMatch(text, pattern, nextCharacter(text, e), ignoreCase, failures, slow, failed);
                if (failed) return -2;
            } else {
                match.clear();
            }
        }
        if (!match.isEmpty()) return found(view, match.at(0), match.at(1));
        if (!forPlefs::pFindWrapAround) return -1;
        view.wrappedAround();
        return RegExMBS_WrapAround(view, pattern, ignoreCase, failures, slow);
    });
}

SearchResult RegExMBS_WrapAround(FindTarget& view, const QString& pattern, bool ignoreCase,
                                 TextServices& failures, const LongWork::WhenSlow* slow) {
    return orStopped([&]() -> SearchResult {
        const auto kept = view.pieces();
        bool failed = false;
        const QList<qint64> match = firstMatch(kept->pieces, pattern, 0, ignoreCase, failures, slow, failed);
        if (failed) return -2;
        if (match.isEmpty()) return -1;
        return found(view, match.at(0), match.at(1));
    });
}

SearchResult NonRegEx_PreviousLoopSearch(FindTarget& view, const QString& findText, bool ignoreCase) {
    const auto text = view.pieces();
    if (lastBefore(view, text->pieces, findText, view.selectedRange().start, ignoreCase) == 0) return 0;
    if (!forPlefs::pFindWrapAround) return -1;
    view.wrappedAround();
    return lastBefore(view, text->pieces, findText, text->pieces.size(), ignoreCase);
}

SearchResult RegEx_PreviousLoopSearch(FindTarget& view, const QString& pattern, bool ignoreCase,
                                      TextServices& failures, const LongWork::WhenSlow* slow) {
    return orStopped([&]() -> SearchResult {
        if (lastMatchBefore(view, view.selectedRange().start, pattern, ignoreCase, failures, slow) == 0)
            return 0;
        if (!forPlefs::pFindWrapAround) return -1;
        view.wrappedAround();
        const auto subject = view.subject();
        if (!matches(*subject, pattern, ignoreCase, failures, slow)) return -1;
        // From the end of the text, where the selection goes when nothing is found there either.
        const SearchResult result =
            lastMatchBefore(view, subject->size(), pattern, ignoreCase, failures, slow);
        if (result != 0) view.setSelectedRange(subject->size(), 0);
        return result;
    });
}

bool NonRegEx_IsFindStr(const QString& text, const QString& findText, bool ignoreCase) {
    return holds(text, findText, ignoreCase);
}

QString NonRegEx_ReplaceAll(const QString& text, const QString& findText, const QString& replacement,
                            bool ignoreCase) {
    return ignoreCase ? forText::ReplaceFastAll(text, findText, replacement)
                      : forText::ReplaceFastAllB(text, findText, replacement);
}

bool RegExMBS_IsMatch(const QString& subject, const QString& pattern, bool caseless, TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return false;
    return RegExMBS_IsMatch(PcreSubject(subject), pattern, caseless, failures);
}

bool RegExMBS_IsMatch(const PcreSubject& subject, const QString& pattern, bool caseless,
                      TextServices& failures) {
    try {
        return matches(subject, pattern, caseless, failures, nullptr);
    } catch (const StoppedTooLong&) {
        return false;
    }
}

} // namespace forTextViewFind
