// The reference a chunked text buffer is checked against: a plain QString and a plain line split.
#pragma once

#include "editor/TextBuffer.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <vector>

namespace bufferReference {

struct Line {
    qsizetype start, end;
    int breakLength;
    bool operator==(const Line&) const = default;
};

// The reference split: CR LF is one break, CR, LF, U+2028 and U+2029 are one each.
inline std::vector<Line> splitLines(const QString& text) {
    std::vector<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int length = 0;
        if (c == u'\r')
            length = i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
        else if (c == u'\n' || c == 0x2028 || c == 0x2029)
            length = 1;
        if (length == 0) continue;
        lines.push_back({start, i, length});
        i += length - 1;
        start = i + 1;
    }
    lines.push_back({start, text.size(), 0});
    return lines;
}

inline std::vector<Line> bufferLines(const TextBuffer& buffer) {
    std::vector<Line> lines;
    for (qsizetype i = 0; i < buffer.lineCount(); ++i)
        lines.push_back({buffer.lineStart(i), buffer.lineEnd(i), buffer.lineBreakLength(i)});
    return lines;
}

// Checks everything the buffer answers against the reference; lineOf at every position when
// `everyPosition`, else at the line bounds and around them.
inline void expectSame(const TextBuffer& buffer, const QString& reference, bool everyPosition = true) {
    ASSERT_EQ(buffer.length(), reference.size());
    ASSERT_EQ(buffer.text(), reference);
    const std::vector<Line> lines = splitLines(reference);
    ASSERT_EQ(bufferLines(buffer), lines);
    // Walking the lines from the first, from inside and from past the end gives the same bounds.
    const qsizetype count = qsizetype(lines.size());
    for (const qsizetype first : {qsizetype(0), qsizetype(1), count / 2, count - 1, count}) {
        TextBuffer::LineWalker walker = buffer.walkLines(first);
        qsizetype start = -1, end = -1;
        for (qsizetype i = first; i < count; ++i) {
            ASSERT_TRUE(walker.next(start, end)) << "from " << first << " at line " << i;
            ASSERT_EQ(start, lines[std::size_t(i)].start) << "from " << first << " at line " << i;
            ASSERT_EQ(end, lines[std::size_t(i)].end) << "from " << first << " at line " << i;
        }
        ASSERT_FALSE(walker.next(start, end)) << "from " << first;
    }
    auto lineOf = [&](qsizetype pos) { // the last line starting at or before pos
        const auto after = std::upper_bound(lines.begin(), lines.end(), pos,
                                            [](qsizetype p, const Line& line) { return p < line.start; });
        return qsizetype(after - lines.begin()) - 1;
    };
    if (everyPosition) {
        for (qsizetype pos = 0; pos <= reference.size(); ++pos) {
            ASSERT_EQ(buffer.lineOf(pos), lineOf(pos)) << "at " << pos;
            ASSERT_EQ(buffer.at(pos), pos < reference.size() ? reference.at(pos) : QChar());
        }
    } else {
        for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
            for (qsizetype pos : {lines[std::size_t(i)].start, lines[std::size_t(i)].end}) {
                ASSERT_EQ(buffer.lineOf(pos), i) << "at " << pos;
                if (pos > 0) {
                    ASSERT_EQ(buffer.lineOf(pos - 1), lineOf(pos - 1)) << "at " << pos - 1;
                }
            }
        }
    }
}

} // namespace bufferReference
