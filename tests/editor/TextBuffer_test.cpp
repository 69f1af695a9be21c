// The chunked text buffer against a plain QString and a plain line split.
#include "editor/TextBuffer.h"

#include "PaintCounter.h"
#include "TextBufferReference.h"

#include "text/LongWork.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <vector>

using namespace bufferReference;

namespace {

QString sample() {
    return QStringLiteral(u"a\r\nb\rc\u2029d\u2028e\u00A0f");
}

} // namespace

TEST(TextBuffer, KeepsEveryUnitAndSplitsLinesAtEachBreak) {
    TextBuffer buffer;
    buffer.setText(sample());
    expectSame(buffer, sample());
    EXPECT_EQ(bufferLines(buffer),
              (std::vector<Line>{{0, 1, 2}, {3, 4, 1}, {5, 6, 1}, {7, 8, 1}, {9, 12, 0}}));
    EXPECT_EQ(buffer.text(9, 3), QStringLiteral(u"e\u00A0f"));
    EXPECT_EQ(buffer.text(1, 2), QStringLiteral("\r\n"));
}

TEST(TextBuffer, EmptyAndInvalidQueries) {
    TextBuffer buffer;
    expectSame(buffer, QString());
    EXPECT_EQ(buffer.lineStart(1), -1);
    EXPECT_EQ(buffer.lineEnd(-1), -1);
    EXPECT_EQ(buffer.lineBreakLength(5), 0);
    EXPECT_EQ(buffer.lineOf(-3), 0);
    buffer.setText(QStringLiteral("ab\ncd"));
    EXPECT_EQ(buffer.lineOf(99), 1);
    EXPECT_EQ(buffer.text(-2, 4), QStringLiteral("ab"));
    EXPECT_EQ(buffer.text(4, 100), QStringLiteral("d"));
    EXPECT_EQ(buffer.text(2, -1), QString());
    constexpr qsizetype huge = std::numeric_limits<qsizetype>::max();
    EXPECT_EQ(buffer.text(1, huge), QStringLiteral("b\ncd"));
    EXPECT_EQ(buffer.text(huge, huge), QString());
    EXPECT_EQ(buffer.text(-huge, huge), QString());
    EXPECT_FALSE(buffer.replace(-1, 0, QStringLiteral("x")));
    EXPECT_FALSE(buffer.replace(3, 3, QStringLiteral("x")));
    EXPECT_FALSE(buffer.replace(6, 0, QStringLiteral("x")));
    expectSame(buffer, QStringLiteral("ab\ncd"));
}

// Edits that join and part CR LF pairs and the other breaks; each against the reference.
TEST(TextBuffer, EditsKeepTheLineIndexExact) {
    struct Case {
        const char16_t* before;
        qsizetype start, length;
        const char16_t* text;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"a\rb", 2, 0, u"\n", u"a\r\nb"},   // LF typed right after a CR joins it
        {u"a\r", 2, 0, u"\n", u"a\r\n"},     // ... also at the very end
        {u"a\r\nb", 2, 1, u"", u"a\rb"},     // deleting the LF of CR LF leaves a CR break
        {u"a\r\nb", 1, 1, u"", u"a\nb"},     // deleting the CR leaves an LF break
        {u"a\r\nb", 2, 0, u"x", u"a\rx\nb"}, // text between them parts the pair
        {u"a\nb", 1, 0, u"\r", u"a\r\nb"},   // CR inserted before an LF joins it
        {u"a\rx\nb", 2, 1, u"", u"a\r\nb"},  // removing what stood between joins them
        {u"\n", 0, 0, u"\r", u"\r\n"},
        {u"\r\r\n\n", 1, 2, u"", u"\r\n"},
        {u"ab", 1, 0, u"\u2028\u2029\r", u"a\u2028\u2029\rb"},
        {u"", 0, 0, u"\r\n\r", u"\r\n\r"},
        {u"x\r\ny", 0, 4, u"", u""},
        {u"a\U0001F600b", 1, 2, u"\r\n", u"a\r\nb"}, // a surrogate pair is two units
        {u"a\r\nb", 1, 2, u"\r\n\r\n", u"a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        TextBuffer buffer;
        buffer.setText(QString::fromUtf16(c.before));
        ASSERT_TRUE(buffer.replace(c.start, c.length, QString::fromUtf16(c.text)));
        SCOPED_TRACE(QString::fromUtf16(c.after).toStdString());
        expectSame(buffer, QString::fromUtf16(c.after));
    }
}

// CR as the last unit of one chunk and LF as the first of the next: still one break, and edits
// on either side of the seam keep it exact.
TEST(TextBuffer, CrLfAcrossAChunkSeam) {
    const qsizetype seam = TextBuffer::kLoadChunk;
    QString text =
        QString(seam - 1, QLatin1Char('x')) + QStringLiteral("\r\n") + QString(seam, QLatin1Char('y'));
    TextBuffer buffer;
    buffer.setText(text);
    expectSame(buffer, text);
    EXPECT_EQ(buffer.lineBreakLength(0), 2);

    struct Edit {
        qsizetype start, length;
        const char16_t* text;
    };
    const Edit edits[] = {
        {seam, 1, u""},                       // delete the LF: the CR ends a line alone
        {seam, 0, u"\n"},                     // put it back: one CR LF again
        {seam, 0, u"z"},                      // part them
        {seam, 1, u""},                       // join them
        {seam - 1, 1, u""},                   // delete the CR: the LF ends the line
        {seam - 1, 0, u"\r"},                 // CR back before the LF
        {seam - 2, 4, u"\r"},                 // across the seam
        {seam - 1, 0, u"\n"}, {0, seam, u""}, // a whole chunk away
    };
    for (const Edit& e : edits) {
        const QString inserted = QString::fromUtf16(e.text);
        ASSERT_TRUE(buffer.replace(e.start, e.length, inserted));
        text.replace(e.start, e.length, inserted);
        expectSame(buffer, text, false);
    }
}

// Lines of LF alone, whose chunks hold no CR: a CR typed before an LF, or at the end of a chunk
// whose next one begins with LF, and CR LF put back from a kept text, make breaks of two units
// that lineEnd and walking the lines both see.
TEST(TextBuffer, CrLfTypedIntoLinesOfLfAlone) {
    const qsizetype seam = TextBuffer::kLoadChunk;
    QString text;
    for (qsizetype i = 0; text.size() < 3 * seam; ++i)
        text += i % 29 == 28 ? QChar(u'\n') : QChar(u'a' + char16_t(i % 26));
    text[seam] = u'\n';
    TextBuffer buffer;
    buffer.setText(text);
    const qsizetype anLf = text.indexOf(u'\n', seam + 100);
    const auto kept = KeptText::of(u"x\r\ny\r\n");
    struct Edit {
        qsizetype start, length;
        QString text;
        bool keptText = false;
    };
    const Edit edits[] = {
        {anLf, 0, QStringLiteral("\r")},           // before an LF in the second chunk
        {seam, 0, QStringLiteral("\r")},           // at the first chunk's end, before the LF
        {2 * seam + 10, 1, QString(), true},       // CR LF kept, put back
        {seam, 1, QString()},                      // that CR taken away again
        {anLf + 1, 1, QStringLiteral("\n\r\n\r")}, // more, and a lone CR
    };
    for (const Edit& e : edits) {
        if (e.keptText) {
            ASSERT_TRUE(buffer.replace(e.start, e.length, *kept));
            text.replace(e.start, e.length, kept->text());
        } else {
            ASSERT_TRUE(buffer.replace(e.start, e.length, e.text));
            text.replace(e.start, e.length, e.text);
        }
        expectSame(buffer, text, false);
    }
}

// Line breaks are looked for 64 units at a time: every kind of break, and units that look like one
// to that test but end no line, at every place around the edges of those blocks and of a chunk.
TEST(TextBuffer, BreaksAtEveryPlaceAroundBlockEdges) {
    const char16_t* const pieces[] = {
        u"\n",     u"\r",     u"\r\n",         u"\u2028",       u"\u2029",
        u"\n\r",   u"\r\r\n", u"\u2029\r\n",   u"\t",           u"\u000B\u000C",
        u"\u0000", u"\u000E", u"\u2027\u202A", u"\u2028\u2029", u"\r\u2028",
    };
    const qsizetype seam = TextBuffer::kLoadChunk;
    for (const char16_t* piece : pieces) {
        const QString p = QString::fromUtf16(piece);
        for (qsizetype at = 0; at < 134; at = at == 3 ? 58 : at == 69 ? 122 : at + 1) {
            // Around the edges of the first blocks, and of a seam of two chunks and its blocks.
            for (const qsizetype base : {qsizetype(0), seam - 64}) {
                QString text(seam + 200, QChar(u'\u3042'));
                text.replace(base + at, p.size(), p);
                TextBuffer buffer;
                buffer.setText(text);
                expectSame(buffer, text, false);
                // The piece ending a text whose length ends in a short block.
                const QString cut = text.left(base + at + p.size());
                buffer.setText(cut);
                expectSame(buffer, cut, false);
            }
        }
    }
}

TEST(TextBuffer, LongLineReadsInWindowsAndGrowsAtItsEnd) {
    TextBuffer buffer;
    QString line(1000000, QLatin1Char('w'));
    for (qsizetype i = 0; i < line.size(); i += 997)
        line[i] = QChar(u'語');
    buffer.setText(line);
    EXPECT_EQ(buffer.lineCount(), 1);
    EXPECT_EQ(buffer.text(500000, 80), line.mid(500000, 80));
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(buffer.replace(buffer.length(), 0, QStringLiteral("z")));
    line += QString(5000, QLatin1Char('z'));
    EXPECT_EQ(buffer.text(), line);
    EXPECT_EQ(buffer.lineEnd(0), line.size());
    EXPECT_EQ(buffer.text(999990, 20), line.mid(999990, 20));
}

TEST(TextBuffer, WholeTextReplacementAndLoadShareTheString) {
    const QString big(3 * TextBuffer::kLoadChunk, QLatin1Char('q'));
    TextBuffer buffer;
    buffer.setText(big);
    EXPECT_TRUE(buffer.text().isSharedWith(big));
    const QString other = big + QStringLiteral("\n");
    ASSERT_TRUE(buffer.replace(0, buffer.length(), other));
    EXPECT_TRUE(buffer.text().isSharedWith(other));
    ASSERT_TRUE(buffer.replace(5, 0, QStringLiteral("\r")));
    EXPECT_FALSE(buffer.text().isSharedWith(other));
    expectSame(buffer, QString(other).insert(5, QLatin1Char('\r')), false);
}

// Long work makes a large text's chunks and lets the one replaced go on another thread while its
// window paints: the buffer is the same as one loaded outside long work, line for line.
TEST(TextBuffer, ALargeTextLoadedInLongWorkIsExact) {
    QString first;
    QString second;
    for (int i = 0; i < 120000; ++i) {
        first += QStringLiteral(u"line %1 あいう\r\n").arg(i);
        second += QStringLiteral(u"%1\u2028x\n").arg(i * 7);
    }
    ASSERT_GE(first.size(), qsizetype(1) << 20);
    ASSERT_GE(second.size(), qsizetype(1) << 20);
    TextBuffer buffer;
    tovtest::PaintCounter counter;
    LongWork::run(counter, QStringLiteral("Load"), false, [&] { buffer.setText(first); });
    expectSame(buffer, first, false);
    EXPECT_TRUE(buffer.text().isSharedWith(first));
    LongWork::run(counter, QStringLiteral("Replace"), false,
                  [&] { ASSERT_TRUE(buffer.replace(0, buffer.length(), second)); });
    expectSame(buffer, second, false);
    ASSERT_TRUE(buffer.replace(3, 2, QStringLiteral("\r")));
    expectSame(buffer, QString(second).replace(3, 2, QStringLiteral("\r")), false);
}

// Thousands of seeded random replaces with every kind of break, surrogate pairs and chunk-sized
// texts, each checked against the reference, including which lines the edit reports as touched.
TEST(TextBuffer, RandomEditsMatchTheReference) {
    const QString alphabet = QStringLiteral(u"abcdef\r\n\r\n\u2028\u2029\u00A0あ\U0001F600");
    QRandomGenerator random(20240611);
    auto randomText = [&](qsizetype n) {
        QString s;
        while (s.size() < n) {
            const qsizetype i = random.bounded(alphabet.size());
            s += alphabet.at(i).isHighSurrogate()  ? alphabet.mid(i, 2)
                 : alphabet.at(i).isLowSurrogate() ? alphabet.mid(i - 1, 2)
                                                   : QString(alphabet.at(i));
        }
        return s;
    };
    QString reference = randomText(3 * TextBuffer::kLoadChunk + 100);
    TextBuffer buffer;
    buffer.setText(reference);
    for (int round = 0; round < 3000; ++round) {
        if (round % 1000 == 999) {
            reference = randomText(random.bounded(5 * TextBuffer::kLoadChunk));
            buffer.setText(reference);
        }
        const qsizetype size = reference.size();
        qsizetype start = random.bounded(size + 1);
        if (round % 3 == 0) // near where the chunks of a load meet
            start = std::clamp<qsizetype>(
                TextBuffer::kLoadChunk * random.bounded(1, 4) + random.bounded(-2, 3), 0, size);
        const int pick = random.bounded(100);
        const qsizetype length = std::min(size - start, pick < 90 ? qsizetype(random.bounded(4))
                                                                  : qsizetype(random.bounded(3000)));
        const QString inserted = randomText(pick < 45   ? random.bounded(3)
                                            : pick < 95 ? random.bounded(12)
                                                        : random.bounded(5000));

        const std::vector<Line> oldLines = splitLines(reference);
        LineChange change;
        ASSERT_TRUE(buffer.replace(start, length, inserted, &change));
        reference.replace(start, length, inserted);
        SCOPED_TRACE(round);
        const std::vector<Line> newLines = splitLines(reference);
        if (round % 8 == 0) {
            expectSame(buffer, reference, false);
        } else { // the lines around the edit
            ASSERT_EQ(buffer.lineCount(), qsizetype(newLines.size()));
            const qsizetype from = std::max<qsizetype>(change.firstLine - 2, 0);
            const qsizetype to =
                std::min<qsizetype>(change.firstLine + change.addedLines + 3, buffer.lineCount());
            for (qsizetype i = from; i < to; ++i) {
                const Line line{buffer.lineStart(i), buffer.lineEnd(i), buffer.lineBreakLength(i)};
                ASSERT_EQ(line, newLines[std::size_t(i)]) << "line " << i;
                ASSERT_EQ(buffer.lineOf(line.end), i);
            }
        }
        ASSERT_EQ(buffer.text(start, inserted.size() + 3), reference.mid(start, inserted.size() + 3));

        // Lines outside the reported span are the old ones, shifted.
        const qsizetype shift = inserted.size() - length;
        ASSERT_EQ(qsizetype(newLines.size()) - qsizetype(oldLines.size()),
                  change.addedLines - change.removedLines);
        for (qsizetype i = 0; i < change.firstLine; ++i)
            ASSERT_EQ(newLines[std::size_t(i)], oldLines[std::size_t(i)]);
        for (qsizetype i = change.firstLine + change.removedLines + 1; i < qsizetype(oldLines.size()); ++i) {
            const Line& old = oldLines[std::size_t(i)];
            const Line moved{old.start + shift, old.end + shift, old.breakLength};
            ASSERT_EQ(newLines[std::size_t(i + change.addedLines - change.removedLines)], moved);
        }
    }
}

// A kept part of the text comes back exact wherever its ends fall (inside chunks, on their seams,
// between a CR and an LF) and wherever it is put, in a text loaded or edited anywhere; the lines
// the putting back reports as touched are those that changed.
TEST(TextBuffer, AKeptPartPutBackIsExactWhereverItsEndsFall) {
    const QString alphabet = QStringLiteral(u"abc\r\n\r\r\n\n\u2028\u2029あ\U0001F600");
    QRandomGenerator random(4711);
    auto randomText = [&](qsizetype n) {
        QString s;
        while (s.size() < n) {
            const qsizetype i = random.bounded(alphabet.size());
            s += alphabet.at(i).isSurrogate() ? alphabet.mid(alphabet.at(i).isHighSurrogate() ? i : i - 1, 2)
                                              : QString(alphabet.at(i));
        }
        return s;
    };
    QString reference = randomText(12 * TextBuffer::kLoadChunk);
    TextBuffer buffer;
    buffer.setText(reference);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        if (round % 100 == 50) { // loaded afresh: whole chunks lie in the loaded text
            reference = randomText(random.bounded(1, 14 * TextBuffer::kLoadChunk));
            buffer.setText(reference);
        }
        for (int n = random.bounded(4); n > 0; --n) { // edits anywhere, cutting chunks
            const qsizetype at = random.bounded(reference.size() + 1);
            const qsizetype length = std::min<qsizetype>(reference.size() - at, random.bounded(3));
            const QString text = randomText(random.bounded(3));
            ASSERT_TRUE(buffer.replace(at, length, text));
            reference.replace(at, length, text);
        }
        const qsizetype size = reference.size();
        const int pick = random.bounded(4);
        qsizetype start = pick == 0 ? 0 : random.bounded(size + 1);
        if (pick == 1) // where the chunks of a load meet, or a unit off
            start = std::clamp<qsizetype>(TextBuffer::kLoadChunk * random.bounded(1, 6) + random.bounded(-1, 2),
                                          0, size);
        const qsizetype length = pick == 0 ? size : random.bounded(size - start + 1);
        const qint64 copied = buffer.unitsCopied();
        const std::shared_ptr<KeptText> kept = buffer.keep(start, length);
        EXPECT_LE(buffer.unitsCopied() - copied, 2 * TextBuffer::kMaxChunk) << "only the ends are copied";
        ASSERT_EQ(kept->length(), length);
        ASSERT_EQ(kept->text(), reference.mid(start, length));
        const QString typed = randomText(random.bounded(3));
        ASSERT_TRUE(buffer.replace(start, length, typed));
        // Put back where it was (an undo), or anywhere else.
        const bool back = random.bounded(3) > 0;
        const qsizetype at = back ? start : random.bounded(buffer.length() + 1);
        const qsizetype over = back ? typed.size() : std::min<qsizetype>(buffer.length() - at, random.bounded(3));
        reference.replace(start, length, typed);
        const std::vector<Line> oldLines = splitLines(reference);
        LineChange change;
        ASSERT_TRUE(buffer.replace(at, over, *kept, &change));
        reference.replace(at, over, kept->text());
        expectSame(buffer, reference, false);
        const std::vector<Line> newLines = splitLines(reference);
        // Lines before the touched ones and after them are the same, moved by the difference.
        for (qsizetype i = 0; i < change.firstLine; ++i)
            ASSERT_EQ(newLines[std::size_t(i)], oldLines[std::size_t(i)]) << "line " << i;
        const qsizetype delta = kept->length() - over;
        for (qsizetype i = change.firstLine + change.removedLines + 1; i < qsizetype(oldLines.size()); ++i) {
            const Line moved = oldLines[std::size_t(i)];
            ASSERT_EQ(newLines[std::size_t(i - change.removedLines + change.addedLines)],
                      (Line{moved.start + delta, moved.end + delta, moved.breakLength}))
                << "line " << i;
        }
    }
}

// A kept part holds the storage it shares: an edit written into the loaded text's own memory
// afterwards does not change it, and a text loaded over it does not end it.
TEST(TextBuffer, AKeptPartHoldsTheStorageItShares) {
    QString loaded;
    for (int i = 0; loaded.size() < 40 * TextBuffer::kLoadChunk; ++i)
        loaded += QStringLiteral("line %1\n").arg(i);
    const QString original = loaded;
    TextBuffer buffer;
    buffer.setText(QString(original.constData(), original.size())); // the buffer's own copy
    std::shared_ptr<KeptText> kept = buffer.keep(1000, 30000);
    TextEdits edits; // written into the loaded text where nothing else holds it
    for (qsizetype at = 1000; at < 31000; at += 97)
        ASSERT_TRUE(edits.add(at, 1, u"#"));
    ASSERT_TRUE(buffer.apply(edits));
    EXPECT_EQ(kept->text(), original.mid(1000, 30000));

    const QString other(5 * TextBuffer::kLoadChunk, QLatin1Char('o'));
    ASSERT_TRUE(buffer.replace(0, buffer.length(), other)); // a load: the old block is let go
    ASSERT_TRUE(buffer.replace(7, 0, *kept));
    const std::weak_ptr<KeptText> gone = kept;
    kept.reset(); // the buffer alone holds the old block now (a sanitizer sees it otherwise)
    ASSERT_TRUE(gone.expired());
    expectSame(buffer, QString(other).insert(7, original.mid(1000, 30000)), false);
}
