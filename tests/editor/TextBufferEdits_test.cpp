// Many edits applied to the chunked text at once, their undoing edits, and the edits between the
// text and another one, against a plain QString.
#include "editor/TextBuffer.h"

#include "TextBufferReference.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace bufferReference;

namespace {

struct Change {
    qsizetype start;
    qsizetype length;
    QString text;
};

// The reference: the changes made on a copy, last first, so that each position is one of the old
// text.
QString applied(const QString& text, const std::vector<Change>& changes) {
    QString out;
    qsizetype kept = 0;
    for (const Change& c : changes) {
        out += QStringView(text).sliced(kept, c.start - kept);
        out += c.text;
        kept = c.start + c.length;
    }
    return out + QStringView(text).sliced(kept);
}

TextEdits editsOf(const std::vector<Change>& changes) {
    TextEdits edits;
    for (const Change& c : changes)
        EXPECT_TRUE(edits.add(c.start, c.length, c.text));
    return edits;
}

// Loads a copy of `text` that only `buffer` holds, as a file's text is (no caller shares it), and
// gives where its units lie.
const QChar* loadUnshared(TextBuffer& buffer, const QString& text) {
    QString own = text;
    own.detach();
    const QChar* base = own.constData();
    buffer.setText(own);
    return base;
}

// Applies, checks the text and its lines, then undoes and redoes, checking each time. `unshared`
// loads a copy only the buffer holds, whose chunks may be written where they lie.
void expectRoundTrip(const QString& old, const std::vector<Change>& changes, bool unshared = false) {
    const QString expected = applied(old, changes);
    TextBuffer buffer;
    if (unshared)
        loadUnshared(buffer, old);
    else
        buffer.setText(old);
    TextEdits undo = editsOf(changes);
    LineChange lines;
    TextBuffer::ChangedSpan span;
    ASSERT_TRUE(buffer.apply(undo, &lines, &span));
    expectSame(buffer, expected, false);
    ASSERT_EQ(undo.isEmpty(), old == expected);
    if (old != expected) {
        // The span holds every change; lines outside it are the old ones, moved.
        ASSERT_EQ(old.left(span.start), expected.left(span.start));
        ASSERT_EQ(old.mid(span.start + span.removed), expected.mid(span.start + span.added));
        ASSERT_EQ(qsizetype(splitLines(expected).size()) - qsizetype(splitLines(old).size()),
                  lines.addedLines - lines.removedLines);
    }
    ASSERT_TRUE(buffer.apply(undo)); // now the edits that redo
    expectSame(buffer, old, false);
    ASSERT_TRUE(buffer.apply(undo));
    expectSame(buffer, expected, false);
}

QString lettersWithBreaks(qsizetype n) {
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i % 37 == 36 ? QChar(u'\n') : i % 53 == 52 ? QChar(u'\r') : QChar(u'a' + char16_t(i % 26));
    return s;
}

} // namespace

TEST(TextBufferEdits, AddJoinsTouchingEditsAndRefusesOverlaps) {
    TextEdits edits;
    EXPECT_TRUE(edits.add(2, 1, u"x"));
    EXPECT_TRUE(edits.add(3, 2, u"yz"));
    EXPECT_FALSE(edits.add(4, 0, u"w"));
    EXPECT_FALSE(edits.add(-1, 0, u"w"));
    EXPECT_TRUE(edits.add(9, 0, QString()));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.firstStart(), 2);
    EXPECT_EQ(edits.lastEnd(), 5);
    EXPECT_EQ(edits.delta(), 0);
    TextEdits::Reader r(edits);
    EXPECT_EQ(r.replacement(), QStringLiteral("xyz"));
}

// Positions are kept in as few bytes as they need: small and very large ones, and a joined edit
// that outgrows its first size, read back as they were given.
TEST(TextBufferEdits, PositionsOfAnySizeReadBackAsWritten) {
    const qsizetype big = qsizetype(5) << 32;
    const std::vector<Change> changes = {{0, 0, QStringLiteral("a")},     {127, 128, QString()},
                                         {300, 16383, QStringLiteral("bc")}, {20000, 1, QString(200, u'd')},
                                         {big, big, QStringLiteral("e")}};
    TextEdits edits = editsOf(changes);
    ASSERT_TRUE(edits.add(big + big, 3, QString(300, u'f'))); // joins the last one
    ASSERT_EQ(edits.count(), qsizetype(changes.size()));
    EXPECT_EQ(edits.lastEnd(), big + big + 3);
    EXPECT_EQ(edits.delta(), 1 - 128 + 2 - 16383 + 200 - 1 + 1 + 300 - big - 3);
    std::size_t i = 0;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next(), ++i) {
        const Change& c = changes[i];
        const bool last = i + 1 == changes.size();
        EXPECT_EQ(r.edit().start, c.start);
        EXPECT_EQ(r.edit().length, last ? c.length + 3 : c.length);
        EXPECT_EQ(r.replacement(), last ? c.text + QString(300, u'f') : c.text);
    }
    EXPECT_EQ(i, changes.size());
}

TEST(TextBufferEdits, TableOfEdits) {
    const qsizetype seam = TextBuffer::kLoadChunk;
    const QString plain = lettersWithBreaks(3 * seam + 5);
    QString crlfAtSeam = plain;
    crlfAtSeam[seam - 1] = u'\r';
    crlfAtSeam[seam] = u'\n';
    QString pairAtSeam = plain;
    pairAtSeam[seam - 1] = QChar(0xD83D);
    pairAtSeam[seam] = QChar(0xDE00);
    const struct {
        const char* what;
        QString text;
        std::vector<Change> changes;
    } cases[] = {
        {"at the start", plain, {{0, 0, QStringLiteral("head")}, {0 + 1, 2, QString()}}},
        {"just before a seam", plain, {{seam - 1, 1, QStringLiteral("XY")}}},
        {"right at a seam", plain, {{seam, 0, QStringLiteral("X")}, {seam + 3, 1, QString()}}},
        {"across a seam", plain, {{seam - 3, 6, QStringLiteral("across")}}},
        {"at each seam", plain,
         {{seam, 1, QString()}, {2 * seam, 1, QStringLiteral("\r")}, {3 * seam, 0, QStringLiteral("\n")}}},
        {"at the end", plain, {{plain.size() - 2, 2, QStringLiteral("\r\n")}}},
        {"CR LF parted at a seam", crlfAtSeam, {{seam, 0, QStringLiteral("-")}}},
        {"CR LF joined across edits", plain,
         {{10, 1, QStringLiteral("\r")}, {12, 0, QString()}, {11, 0, QString()}}},
        {"an LF after a CR left", crlfAtSeam, {{seam, 1, QStringLiteral("\n\n")}}},
        {"CR removed before its LF", crlfAtSeam, {{seam - 1, 1, QString()}}},
        {"a surrogate pair split and joined", pairAtSeam,
         {{seam - 1, 1, QString(QChar(0xD83D)) + QChar(0xDE01)}, {seam + 1, 0, QString(QChar(0xD83D))}}},
        {"growing a chunk past its limit", plain, {{5, 0, QString(3 * seam, QChar(u'g'))}}},
        {"everything removed", plain, {{0, plain.size(), QString()}}},
        {"all but one unit removed", plain, {{0, plain.size() - 1, QString()}}},
        {"one chunk removed whole", plain, {{seam, seam, QString()}}},
        {"equal replacements", plain, {{3, 2, plain.mid(3, 2)}, {seam, 5, plain.mid(seam, 5)}}},
        {"replacements with equal ends", plain, {{3, 4, plain.mid(3, 1) + QStringLiteral("Q") + plain.mid(5, 2)}}},
        {"into an empty text", QString(), {{0, 0, QStringLiteral("a\r\nb")}}},
        {"a short text", QStringLiteral("a\r\nb"), {{1, 1, QString()}, {3, 1, QStringLiteral("\u2028")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sorted, as the list must be; the table gives some out of order to read more easily.
        std::vector<Change> changes = c.changes;
        std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.start < b.start; });
        expectRoundTrip(c.text, changes);
    }
}

TEST(TextBufferEdits, EqualReplacementsChangeNothing) {
    const QString text = lettersWithBreaks(5000);
    TextBuffer buffer;
    buffer.setText(text);
    const TextEdits edits = editsOf({{4, 3, text.mid(4, 3)}, {4000, 0, QString()}});
    EXPECT_FALSE(buffer.changes(edits));
    EXPECT_TRUE(buffer.changes(editsOf({{4, 3, text.mid(4, 3).toUpper()}})));
    TextEdits undo = edits;
    ASSERT_TRUE(buffer.apply(undo));
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_EQ(buffer.text(), text);
}

TEST(TextBufferEdits, RefusesEditsPastTheEnd) {
    TextBuffer buffer;
    buffer.setText(QStringLiteral("abc"));
    TextEdits past = editsOf({{2, 2, QString()}});
    EXPECT_FALSE(buffer.apply(past));
    EXPECT_EQ(buffer.text(), QStringLiteral("abc"));
}

// A loaded text that something else still holds is never written to; one that only the buffer
// holds may be.
TEST(TextBufferEdits, LoadedTextHeldElsewhereStaysAsItWas) {
    const QString original = lettersWithBreaks(5 * TextBuffer::kLoadChunk);
    QString held = original;
    held.detach();
    TextBuffer buffer;
    buffer.setText(held);
    std::vector<Change> changes;
    for (qsizetype at = 7; at + 3 < original.size(); at += 301)
        changes.push_back({at, 2, QStringLiteral("Z")});
    TextEdits undo = editsOf(changes);
    ASSERT_TRUE(buffer.apply(undo));
    EXPECT_EQ(held, original);
    expectSame(buffer, applied(original, changes), false);

    TextBuffer alone;
    loadUnshared(alone, original);
    undo = editsOf(changes);
    ASSERT_TRUE(alone.apply(undo));
    expectSame(alone, applied(original, changes), false);
    ASSERT_TRUE(alone.apply(undo));
    expectSame(alone, original, false);
}

// Seeded random lists of edits with every kind of break and surrogate pairs, applied, undone and
// redone, and the difference between random texts.
// Edits of a loaded text only the buffer holds, whose chunks are written where they lie: a few
// edits in one chunk with room for them move only the units after them and look for the line
// starts around them only; the others rewrite their chunks. Lines of LF alone (chunks without a
// CR) and CR LF made, parted and split across a seam by the edits.
TEST(TextBufferEdits, EditsWrittenWhereTheLoadedTextLies) {
    const qsizetype seam = TextBuffer::kLoadChunk;
    QString lf;
    for (qsizetype i = 0; lf.size() < 4 * seam + 300; ++i)
        lf += i % 41 == 40 ? QChar(u'\n') : QChar(u'a' + char16_t(i % 26));
    const qsizetype end = lf.size();
    const qsizetype anLf = lf.indexOf(u'\n', seam + 50); // inside the second chunk
    QString lfAtSeam = lf;
    lfAtSeam[seam] = u'\n';
    QString crlfAtSeam = lf;
    crlfAtSeam[seam - 1] = u'\r';
    crlfAtSeam[seam] = u'\n';
    const struct {
        const char* what;
        QString text;
        std::vector<Change> changes;
    } cases[] = {
        {"one unit in the first chunk", lf, {{5, 1, QStringLiteral("Z")}}},
        {"the first unit made an LF", lf, {{0, 1, QStringLiteral("\n")}}},
        {"the same length in the first, a middle and the last chunk",
         lf,
         {{5, 1, QStringLiteral("Z")},
          {2 * seam + 100, 2, QStringLiteral("Y\n")},
          {end - 3, 2, QStringLiteral("\n\n")}}},
        {"shorter in a middle chunk, several edits",
         lf,
         {{seam + 10, 3, QString()},
          {seam + 20, 1, QStringLiteral("ab")},
          {seam + 30, 0, QStringLiteral("\r\n")},
          {seam + 40, 4, QString()}}},
        {"CR LF made in a chunk without a CR", lf, {{seam + 30, 2, QStringLiteral("\r\n")}}},
        {"a CR put before an LF", lf, {{anLf - 1, 1, QStringLiteral("\r")}}},
        {"an LF taken from after a CR", lf, {{anLf - 1, 2, QStringLiteral("\rx")}}},
        {"a CR at a chunk's end before the next chunk's LF", lfAtSeam, {{seam - 1, 1, QStringLiteral("\r")}}},
        {"a CR inserted at a chunk's end, room made before it",
         lfAtSeam,
         {{seam - 9, 3, QString()}, {seam, 0, QStringLiteral("\r")}}},
        {"CR LF across a seam parted", crlfAtSeam, {{seam - 1, 1, QStringLiteral("x")}}},
        {"CR LF across a seam parted from its LF", crlfAtSeam, {{seam, 1, QStringLiteral("y")}}},
        {"across a seam", lf, {{seam - 3, 6, QStringLiteral("across")}}},
        {"longer than the chunk's room", lf, {{seam + 5, 1, QStringLiteral("longer")}}},
        {"a chunk emptied", lf, {{seam + 1, seam - 1, QString()}}},
        {"at the end of the text", lf, {{end - 1, 1, QStringLiteral("\r")}, {end, 0, QString()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Change> changes = c.changes;
        std::sort(changes.begin(), changes.end(),
                  [](const Change& a, const Change& b) { return a.start < b.start; });
        expectRoundTrip(c.text, changes, true);
    }
}

TEST(TextBufferEdits, RandomListsMatchTheReference) {
    const QString alphabet = QStringLiteral(u"abcdef\r\n\r\n\u2028\u2029あ\U0001F600");
    QRandomGenerator random(20261214);
    auto randomText = [&](qsizetype n) {
        QString s;
        while (s.size() < n)
            s += alphabet.at(random.bounded(alphabet.size()));
        return s;
    };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const QString old = randomText(random.bounded(6 * TextBuffer::kLoadChunk));
        std::vector<Change> changes;
        qsizetype at = 0;
        const int gap = 1 + random.bounded(round % 2 ? 40 : 3000);
        while (true) {
            at += random.bounded(gap);
            if (at > old.size()) break;
            const qsizetype length =
                std::min<qsizetype>(old.size() - at, random.bounded(100) < 95 ? random.bounded(4) : random.bounded(5000));
            changes.push_back({at, length, randomText(random.bounded(100) < 95 ? random.bounded(4) : random.bounded(3000))});
            at += length + 1;
        }
        expectRoundTrip(old, changes);

        // The difference to the changed text, applied, gives that text.
        const QString target = applied(old, changes);
        TextBuffer buffer;
        buffer.setText(old);
        TextEdits difference = buffer.differenceTo(target);
        ASSERT_TRUE(buffer.apply(difference));
        ASSERT_EQ(buffer.text(), target);
        ASSERT_EQ(buffer.differenceTo(target).count(), 0);
    }
}

// Random lists on a loaded text only the buffer holds, mostly of edits of one or a few units that
// keep their length, as a set that changes little makes them; the texts hold CR rarely, so that
// most chunks have none until an edit puts one in.
TEST(TextBufferEdits, RandomListsOnAnUnsharedTextMatchTheReference) {
    const QString alphabet = QStringLiteral(u"abcdefghij\n\n\n\u2028あ\U0001F600");
    QRandomGenerator random(20261216);
    auto randomText = [&](qsizetype n) {
        QString s;
        while (s.size() < n)
            s += random.bounded(400) == 0 ? QChar(u'\r') : alphabet.at(random.bounded(alphabet.size()));
        return s;
    };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const QString old = randomText(random.bounded(8 * TextBuffer::kLoadChunk));
        std::vector<Change> changes;
        qsizetype at = 0;
        const int gap = 1 + random.bounded(round % 3 == 0 ? 40 : 3000);
        while (true) {
            at += random.bounded(gap);
            if (at > old.size()) break;
            const qsizetype length = std::min<qsizetype>(old.size() - at, random.bounded(4));
            const int kind = random.bounded(10);
            const QString text = kind < 6   ? randomText(length)
                                 : kind < 7 ? QStringLiteral("\r\n").left(length + 1)
                                            : randomText(random.bounded(kind < 9 ? 4 : 300));
            changes.push_back({at, length, text});
            at += length + 1;
        }
        expectRoundTrip(old, changes, true);
    }
}

TEST(TextBufferEdits, DifferenceOfSpreadChangesStaysSmall) {
    QString old;
    for (int i = 0; i < 2000; ++i)
        old += QStringLiteral(u"テスト Test 東京 Tokyo これは日本語の文章です。\r\n");
    QString target = old;
    target.replace(QStringLiteral(u"ト T"), QStringLiteral(u"トT"));
    TextBuffer buffer;
    buffer.setText(old);
    TextEdits difference = buffer.differenceTo(target);
    EXPECT_EQ(difference.count(), 2000);
    EXPECT_EQ(difference.delta(), target.size() - old.size());
    ASSERT_TRUE(buffer.apply(difference));
    expectSame(buffer, target, false);
}

// Edits all over the text with the text they make: that text is shared, and undo still gives the
// old text back exactly, then the new one again.
TEST(TextBufferEdits, ResultOfEditsAllOverTheTextIsShared) {
    const QString old = lettersWithBreaks(6 * TextBuffer::kLoadChunk);
    std::vector<Change> changes;
    for (qsizetype at = 3; at + 2 < old.size(); at += 97)
        changes.push_back({at, 1, QStringLiteral("\r\n")});
    const QString expected = applied(old, changes);
    TextBuffer buffer;
    buffer.setText(old);
    TextEdits undo = editsOf(changes);
    LineChange lines;
    ASSERT_TRUE(buffer.apply(undo, &lines, nullptr, &expected));
    EXPECT_TRUE(buffer.text().isSharedWith(expected));
    expectSame(buffer, expected, false);
    EXPECT_EQ(lines.addedLines - lines.removedLines,
              qsizetype(splitLines(expected).size()) - qsizetype(splitLines(old).size()));
    ASSERT_TRUE(buffer.apply(undo));
    expectSame(buffer, old, false);
    ASSERT_TRUE(buffer.apply(undo));
    expectSame(buffer, expected, false);
}

// A list long enough to live in memory of its own: applied, undone and redone exactly.
TEST(TextBufferEdits, LongListsOfEdits) {
    const QString old = lettersWithBreaks(4500000);
    std::vector<Change> changes;
    for (qsizetype at = 0; at + 1 < old.size(); at += 3)
        changes.push_back({at, 1, at % 2 ? QString() : QStringLiteral("XY")});
    const QString expected = applied(old, changes);
    TextBuffer buffer;
    buffer.setText(old);
    TextEdits edits = editsOf(changes);
    ASSERT_GT(edits.positionBytes(), textEditsMemory::kLarge);
    ASSERT_TRUE(buffer.apply(edits));
    ASSERT_EQ(buffer.text(), expected);
    ASSERT_TRUE(buffer.apply(edits));
    ASSERT_EQ(buffer.text(), old);
    ASSERT_TRUE(buffer.apply(edits));
    expectSame(buffer, expected, false);
}

// Edits written into the loaded text and undone leave that text whole again: it is the text,
// shared rather than copied.
TEST(TextBufferEdits, UndoneEditsGiveTheLoadedTextBack) {
    const QString original = lettersWithBreaks(5 * TextBuffer::kLoadChunk);
    TextBuffer buffer;
    loadUnshared(buffer, original);
    TextEdits edits = editsOf({{10, 3, QStringLiteral("x")}, {3 * TextBuffer::kLoadChunk + 5, 2, QString()}});
    ASSERT_TRUE(buffer.apply(edits));
    EXPECT_NE(buffer.text(), original);
    ASSERT_TRUE(buffer.apply(edits));
    const QString back = buffer.text();
    EXPECT_EQ(back, original);
    EXPECT_TRUE(back.isSharedWith(buffer.text()));
}

// Edits that lengthen every chunk of a loaded text a little write it where it lies: only the units
// that do not fit take memory of their own. Undone, the loaded text is the text again.
TEST(TextBufferEdits, LengthenedChunksStayInTheLoadedText) {
    const qsizetype chunks = 40;
    const QString original = lettersWithBreaks(chunks * TextBuffer::kLoadChunk);
    TextBuffer buffer;
    const QChar* base = loadUnshared(buffer, original);
    std::vector<Change> changes;
    for (qsizetype i = 0; i < chunks; ++i)
        changes.push_back({i * TextBuffer::kLoadChunk + 7, 1, QStringLiteral("\r\nXY")});
    const QString expected = applied(original, changes);
    TextEdits edits = editsOf(changes);
    ASSERT_TRUE(buffer.apply(edits));
    expectSame(buffer, expected, false);
    qsizetype inLoaded = 0;
    buffer.forEachPiece([&](QStringView piece) {
        if (piece.data() >= base && piece.data() < base + original.size()) inLoaded += piece.size();
        return true;
    });
    EXPECT_EQ(inLoaded, original.size());
    ASSERT_TRUE(buffer.apply(edits));
    const QString back = buffer.text();
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.constData(), base);
    ASSERT_TRUE(buffer.apply(edits));
    expectSame(buffer, expected, false);
}

// Edits that take away the first unit of chunks, undone: the units go back in front of those chunks,
// where the chunk before them has no room (and where, after runs of such chunks, the room is
// several chunks further on). The loaded text is the text again, in as many pieces as when it was
// loaded, so that reading it whole (a search's subject) copies nothing.
TEST(TextBufferEdits, UndoneEditsAtChunkStartsLeaveNoPiecesBehind) {
    const qsizetype chunks = 40;
    const QString original = lettersWithBreaks(chunks * TextBuffer::kLoadChunk);
    TextBuffer buffer;
    const QChar* base = loadUnshared(buffer, original);
    const auto pieces = [&] {
        qsizetype count = 0;
        buffer.forEachPiece([&](QStringView) {
            ++count;
            return true;
        });
        return count;
    };
    const qsizetype loadedPieces = pieces();
    std::vector<Change> changes;
    for (qsizetype i = 1; i < chunks; ++i)
        if (i % 4 != 0) changes.push_back({i * TextBuffer::kLoadChunk, 1, QString()});
    TextEdits edits = editsOf(changes);
    ASSERT_TRUE(buffer.apply(edits));
    expectSame(buffer, applied(original, changes), false);
    ASSERT_TRUE(buffer.apply(edits));
    expectSame(buffer, original, false);
    EXPECT_EQ(pieces(), loadedPieces);
    EXPECT_EQ(buffer.text().constData(), base);
}

// A long run of changed characters (each of another length) in a large text: the difference goes
// on after it, so the edits hold that run only, not the rest of the text.
TEST(TextBufferEdits, DifferenceGoesOnAfterALongRunOfChanges) {
    const QString line = lettersWithBreaks(3000);
    QString run;
    QString converted;
    for (int i = 0; i < 400; ++i) {
        run += QStringLiteral(u"\uFF76\uFF9E"); // half-width KA and the voiced mark
        converted += QStringLiteral(u"\u30AC");  // GA
    }
    const QString old = line + run + line + run + line;
    const QString target = line + converted + line + converted + line;
    TextBuffer buffer;
    buffer.setText(old);
    TextEdits difference = buffer.differenceTo(target);
    EXPECT_LT(difference.count(), 200);
    ASSERT_TRUE(buffer.apply(difference));
    expectSame(buffer, target, false);
    qsizetype removed = 0;
    for (TextEdits::Reader r(difference); !r.atEnd(); r.next())
        removed += r.replacement().size();
    EXPECT_LT(removed, 2 * (run.size() + line.size() / 2)); // about the runs, far from the whole rest
}
