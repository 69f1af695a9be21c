// Where the pieces of a long line end: at a line-break opportunity near the size asked for, else at
// a grapheme boundary.
#include "editor/ui/PieceBreaks.h"

#include "editor/TextModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

qsizetype PieceBreaks::next(qsizetype lineNo, qsizetype start, qsizetype length, qsizetype size) const {
    if (length - start <= size) return length;
    return at(lineNo, start + size);
}

qsizetype PieceBreaks::jumpStart(qsizetype lineNo, qsizetype offset, qsizetype back) const {
    const qsizetype target = offset - back;
    return target <= kPieceUnits ? 0 : at(lineNo, target);
}

qsizetype PieceBreaks::at(qsizetype lineNo, qsizetype target) const {
    if (target <= kLookBack) return target;
    const qsizetype lineStart = model_.lineStart(lineNo);
    if (const qsizetype quick = asciiBoundary(lineStart + target - kLookBack); quick >= 0)
        return target - kLookBack + quick;
    const QString window = model_.text(lineStart + target - kLookBack, kLookBack + 4);
    for (auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        QTextBoundaryFinder finder(type, window);
        finder.setPosition(kLookBack);
        const qsizetype found = finder.isAtBoundary() ? kLookBack : finder.toPreviousBoundary();
        if (found > 0) return target - kLookBack + found;
    }
    return window.at(kLookBack - 1).isHighSurrogate() ? target - 1 : target;
}

bool PieceBreaks::betweenWords(QStringView text, qsizetype at) {
    if (at <= 0 || at >= text.size()) return true;
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    const auto alphaNumeric = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    if (alphaNumeric(before) && alphaNumeric(after)) return false;
    // A layout ends a word at a blank whatever the break rules say after it (but at a no-break
    // space).
    if (before.isSpace() && before.decompositionTag() != QChar::NoBreak) return true;
    const qsizetype from = std::max<qsizetype>(0, at - kLookBack);
    const QStringView window = text.mid(from, std::min<qsizetype>(text.size(), at + 4) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, window);
    finder.setPosition(at - from);
    return finder.isAtBoundary();
}

bool PieceBreaks::breaksAsAlone(QStringView text, qsizetype at) {
    // The rules that read across the start reach a few units on (a number and what goes with it)
    // and a few back.
    constexpr qsizetype kBefore = 32;
    const qsizetype end = std::min(text.size(), at + kReadAhead);
    if (at <= 0 || end - at < 2) return true;
    // A letter reads alike after anything (it ends every rule that reads across it), and so do
    // letters and digits, between which nothing breaks.
    const auto ascii = [&](qsizetype i) { return text[i].unicode() < 128; };
    if (ascii(at) && text[at].isLetter()) return true;
    bool alphaNumeric = true;
    for (qsizetype i = at; i < end && alphaNumeric; ++i)
        alphaNumeric = ascii(i) && text[i].isLetterOrNumber();
    if (alphaNumeric) return true;
    const qsizetype from = std::max<qsizetype>(0, at - kBefore);
    QTextBoundaryFinder joined(QTextBoundaryFinder::Line, text.mid(from, end - from));
    QTextBoundaryFinder alone(QTextBoundaryFinder::Line, text.mid(at, end - at));
    for (qsizetype offset = 1; offset < end - at; ++offset) {
        joined.setPosition(at - from + offset);
        alone.setPosition(offset);
        if (joined.isAtBoundary() != alone.isAtBoundary()) return false;
    }
    return true;
}

qsizetype PieceBreaks::asciiBoundary(qsizetype from) const {
    // Between two ASCII letters or digits there is no line-break opportunity and always a grapheme
    // boundary; after a blank that follows one, before a letter, there is an opportunity. The usual case
    // (a window of such letters and digits, or one with a word start in its letters and digits at its
    // end) is decided by looking at the units, without the boundary finders.
    QString scratch;
    const QStringView window = model_.textView(from, kLookBack + 1, scratch);
    if (window.size() < kLookBack + 1) return -1;
    static constexpr auto kAlphaNumeric = [] {
        std::array<bool, 128> table{};
        for (char16_t u = 0; u < 128; ++u)
            table[u] = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        return table;
    }();
    const char16_t* const units = window.utf16();
    const auto alphaNumeric = [&](qsizetype i) { return units[i] < 128 && kAlphaNumeric[units[i]]; };
    qsizetype at = kLookBack;
    if (!alphaNumeric(at)) return -1;
    while (at > 0 && alphaNumeric(at - 1))
        --at;
    if (at == 0) return kLookBack;
    // (Before a digit Qt's rules look further back: a number after a blank after a number goes on it.)
    const bool letter = units[at] > u'9';
    if (letter && at >= 2 && units[at - 1] == u' ' && alphaNumeric(at - 2)) return at;
    return -1;
}
