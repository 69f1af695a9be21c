// Replace-all on plain texts in one pass, and the width of a text in a font.
#pragma once

#include "text/TextEdits.h"

#include <QFont>
#include <QString>
#include <QStringMatcher>

namespace forText {

// Finds a find text left to right, exactly or ignoring case (Qt's case-insensitive comparison).
// Ignoring case, Qt folds a low surrogate of the text together with the high one before it, but
// the low surrogate that opens a find text alone, so the second half of a pair whose character
// has a case would never be found where the exact search finds it. Half a pair has no case: such
// a find text has its first unit matched exactly, the rest ignoring case.
class FindMatcher {
public:
    FindMatcher(const QString& findText, Qt::CaseSensitivity cs);

    // The first occurrence at or after from; -1 when there is none.
    // A long text is read a stretch at a time, with a chance for the windows to paint between
    // stretches; under long work that is cancelled meanwhile, the next stretch's end throws
    // LongWork::Cancelled (LongWork::pollStretch), on the main thread as beside it.
    qsizetype indexIn(QStringView text, qsizetype from) const;
    // The last occurrence that ends at or before limit, as text.first(limit).lastIndexOf would find
    // it (occurrences may overlap); -1 when there is none. Read backwards a stretch at a time, as
    // indexIn reads forwards.
    qsizetype lastIndexIn(QStringView text, qsizetype limit) const;

private:
    class BackwardSkips;

    qsizetype indexInStretch(QStringView text, qsizetype from) const;
    // The last occurrence in piece that starts at or before from; skips, when given, those of the
    // find text ignoring case.
    qsizetype lastInPiece(QStringView piece, qsizetype from, const BackwardSkips* skips) const;

    QStringMatcher matcher_;
    QString findText_;
    bool halfFirst_;
};

// Whether a proper prefix of the find text equals a proper suffix of it (compared as the matcher
// compares, folded when ignoring case): only then can two occurrences overlap, and only then does
// the last occurrence found from the end differ from the last of those taken left to right.
bool canOverlapItself(const QString& findText, Qt::CaseSensitivity cs);

// Every occurrence of find, taken left to right without overlap and ignoring letter case (as
// FindMatcher finds them), replaced by replacement as given. An empty source gives an empty
// text; an empty find gives the source unchanged. Within a command's memory bound
// (MemoryBound::Scope) a result or list of edits that would pass it throws MemoryBound::TooLarge.
QString ReplaceFastAll(const QString& source, const QString& find, const QString& replacement);

// The same with occurrences that are identical unit for unit (no case folding, no normalization).
QString ReplaceFastAllB(const QString& source, const QString& find, const QString& replacement);

// The occurrences that ReplaceFastAll (Qt::CaseInsensitive) or ReplaceFastAllB (Qt::CaseSensitive)
// replace, as the edits that make its result.
void ReplaceAllEdits(const QString& source, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity cs, TextEdits& edits);

// The advance width of the text drawn in the font, in the units of widget geometry (the unit a Mac
// calls a point).
double textWidth(const QString& text, const QFont& font);

} // namespace forText
