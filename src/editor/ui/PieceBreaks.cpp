// Where the pieces of a long line end: at a line-break opportunity near the size asked for, else at
// a grapheme boundary.
#include "editor/ui/PieceBreaks.h"

#include "editor/TextModel.h"

#include <QTextBoundaryFinder>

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
