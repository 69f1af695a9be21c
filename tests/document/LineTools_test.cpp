// The text tools: rows of a selection, sorting, reversing, removing and unifying line breaks, and the
// decomposing delete.
#include "document/LineTools.h"

#include "TestSupport.h"

#include "text/LongWork.h"
#include "text/SortArray.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace LineTools;

enum class Tool { Ascending, Descending, Reverse, DeleteSpecial, Compose };

Rewrite run(Tool tool, const Source& doc, Range sel) {
    switch (tool) {
    case Tool::Ascending:
        return SortSelectedRows(doc, sel, true);
    case Tool::Descending:
        return SortSelectedRows(doc, sel, false);
    case Tool::Reverse:
        return ReverseSelectedRows(doc, sel);
    case Tool::DeleteSpecial:
        return DeleteSpecial(doc, sel);
    case Tool::Compose:
        return ComposeSelection(doc, sel);
    }
    return {};
}

QString applied(const QString& doc, const Rewrite& r) {
    QString out = doc;
    return out.replace(r.replaced.start, r.replaced.length, r.text);
}

struct Case {
    const char* name;
    Tool tool;
    QString doc;
    Range sel;
    bool apply;
    QString after;  // the document afterwards
    Range selected; // the selection afterwards
    bool breakUndo;
};

TEST(LineTools, Table) {
    // clang-format off
    const Case cases[] = {
        // Rows b and a, each followed by LF: the final break moves to the front in ascending order.
        {"b a LF asc", Tool::Ascending, u"b\na\n"_s, {0, 4}, true, u"\na\nb"_s, {0, 4}, true},
        {"b a LF desc", Tool::Descending, u"b\na\n"_s, {0, 4}, false, u"b\na\n"_s, {0, 4}, false},
        {"b a LF reverse", Tool::Reverse, u"b\na\n"_s, {0, 4}, true, u"\na\nb"_s, {0, 4}, false},
        // CR LF between rows becomes LF, also when the rows are already in order.
        {"b a CRLF asc", Tool::Ascending, u"b\r\na"_s, {0, 4}, true, u"a\nb"_s, {0, 3}, true},
        {"a b CRLF asc", Tool::Ascending, u"a\r\nb"_s, {0, 4}, true, u"a\nb"_s, {0, 3}, true},
        {"a b CR desc", Tool::Descending, u"a\rb"_s, {0, 3}, true, u"b\na"_s, {0, 3}, true},
        // Two equal rows.
        {"equal asc", Tool::Ascending, u"x\nx"_s, {0, 3}, false, u"x\nx"_s, {}, false},
        {"equal desc", Tool::Descending, u"x\nx"_s, {0, 3}, false, u"x\nx"_s, {}, false},
        {"equal reverse", Tool::Reverse, u"x\nx"_s, {0, 3}, true, u"x\nx"_s, {0, 3}, false},
        // No line break in the selection.
        {"one row asc", Tool::Ascending, u"cba"_s, {0, 3}, false, u"cba"_s, {}, false},
        {"one row desc", Tool::Descending, u"abc"_s, {0, 3}, false, u"abc"_s, {}, false},
        {"one row reverse", Tool::Reverse, u"abc"_s, {0, 3}, false, u"abc"_s, {}, false},
        // A selection that starts and ends inside lines: the partial lines are rows of their own.
        {"partial asc", Tool::Ascending, u"zeta\nbeta\nalpha"_s, {2, 10}, true, u"zeal\nbeta\ntapha"_s, {2, 10}, true},
        {"partial reverse", Tool::Reverse, u"one\ntwo\nthree"_s, {1, 9}, true, u"oth\ntwo\nneree"_s, {1, 9}, false},
        // Empty rows, a last row with and without a break, breaks of every kind: each break ends one
        // row, a CR LF counting as one, and the rows come back joined by LF.
        {"empty rows asc", Tool::Ascending, u"b\n\na\n"_s, {0, 5}, true, u"\n\na\nb"_s, {0, 5}, true},
        {"empty rows desc", Tool::Descending, u"\nb\r\na"_s, {0, 5}, true, u"b\na\n"_s, {0, 4}, true},
        {"CR LF rows asc", Tool::Ascending, u"b\r\na\r\n"_s, {0, 6}, true, u"\na\nb"_s, {0, 4}, true},
        {"CR last asc", Tool::Ascending, u"b\ra\r"_s, {0, 4}, true, u"\na\nb"_s, {0, 4}, true},
        {"sorted CR LF asc", Tool::Ascending, u"\r\na\r\nb"_s, {0, 6}, true, u"\na\nb"_s, {0, 4}, true},
        {"sorted asc", Tool::Ascending, u"\na\na\nb"_s, {0, 6}, false, u"\na\na\nb"_s, {}, false},
        {"CR LF empty rows reverse", Tool::Reverse, u"a\r\n\r\nb"_s, {0, 6}, true, u"b\n\na"_s, {0, 4}, false},
        {"CR last reverse", Tool::Reverse, u"a\rb\r"_s, {0, 4}, true, u"\nb\na"_s, {0, 4}, false},
        {"breaks only reverse", Tool::Reverse, u"\r\n\r"_s, {0, 3}, true, u"\n\n"_s, {0, 2}, false},
        {"CR CR LF reverse", Tool::Reverse, u"a\r\r\nb"_s, {0, 5}, true, u"b\n\na"_s, {0, 4}, false},
        // Numbers are ordered by value.
        {"numbers asc", Tool::Ascending, u"item10\nitem2"_s, {0, 12}, true, u"item2\nitem10"_s, {0, 12}, true},
        {"numbers desc", Tool::Descending, u"item2\nitem10"_s, {0, 12}, true, u"item10\nitem2"_s, {0, 12}, true},
        // Empty selections do nothing.
        {"empty asc", Tool::Ascending, u"b\na"_s, {1, 0}, false, u"b\na"_s, {}, false},
        {"empty reverse", Tool::Reverse, u"b\na"_s, {1, 0}, false, u"b\na"_s, {}, false},
        // A selection longer than the text takes the whole text.
        {"past the end", Tool::Ascending, u"b\na"_s, {1, 9}, true, u"a\nb"_s, {0, 3}, true},
        // Delete Special: a decomposable character loses its last part, any other goes whole.
        {"ga", Tool::DeleteSpecial, u"xが"_s, {2, 0}, true, u"xか"_s, {2, 0}, false},
        {"pa", Tool::DeleteSpecial, u"パy"_s, {1, 0}, true, u"ハy"_s, {1, 0}, false},
        {"e acute", Tool::DeleteSpecial, u"\u00E9"_s, {1, 0}, true, u"e"_s, {1, 0}, false},
        {"e combining", Tool::DeleteSpecial, u"e\u0301"_s, {2, 0}, true, u"e"_s, {1, 0}, false},
        {"u two marks", Tool::DeleteSpecial, u"\u01D8"_s, {1, 0}, true, u"\u00FC"_s, {1, 0}, false},
        {"hangul", Tool::DeleteSpecial, u"한"_s, {1, 0}, true, u"하"_s, {1, 0}, false},
        {"plain", Tool::DeleteSpecial, u"ab"_s, {2, 0}, true, u"a"_s, {1, 0}, false},
        {"pair", Tool::DeleteSpecial, u"a\U0001F600"_s, {3, 0}, true, u"a"_s, {1, 0}, false},
        {"crlf", Tool::DeleteSpecial, u"a\r\n"_s, {3, 0}, true, u"a"_s, {1, 0}, false},
        {"start", Tool::DeleteSpecial, u"ab"_s, {0, 0}, false, u"ab"_s, {}, false},
        {"selection", Tool::DeleteSpecial, u"abcd"_s, {1, 2}, true, u"ad"_s, {1, 0}, false},
        // Surrogate pairs, and line breaks of each kind in one selection.
        {"pairs asc", Tool::Ascending, u"b\U0001F600\r\na\U0001F601\rc"_s, {0, 10}, true, u"a\U0001F601\nb\U0001F600\nc"_s, {0, 9}, true},
        {"pairs reverse", Tool::Reverse, u"x\U0001F600a\r\nb\U0001F601\ry"_s, {1, 9}, true, u"x\nb\U0001F601\n\U0001F600ay"_s, {1, 8}, false},
        {"pair delete", Tool::DeleteSpecial, u"\r\n\U0001F600"_s, {4, 0}, true, u"\r\n"_s, {2, 0}, false},
        // Compose Selection: rows compose each on its own, nothing across a line break.
        {"compose", Tool::Compose, u"xか\u3099\re\u0301\r\n\u0301y"_s, {1, 8}, true, u"xが\ré\r\n\u0301y"_s, {1, 6}, true},
        {"compose pair", Tool::Compose, u"\U0001F600e\u0301"_s, {0, 4}, true, u"\U0001F600é"_s, {0, 3}, true},
        {"composed", Tool::Compose, u"が\né"_s, {0, 3}, false, u"が\né"_s, {}, false},
        {"compose empty", Tool::Compose, u"e\u0301"_s, {1, 0}, false, u"e\u0301"_s, {}, false},
        // Characters NFC's quick check cannot pass, already composed: a lone acute after a letter
        // without an accented form, a voiced sound mark after a kana without a voiced form, a Hangul
        // vowel jamo after no leading consonant. Nothing changes, and a row of them before one that
        // composes stays as it was.
        {"composed maybes", Tool::Compose, u"x\u0301\r\n\u3042\u3099\ra\u1161"_s, {0, 9}, false, u"x\u0301\r\n\u3042\u3099\ra\u1161"_s, {}, false},
        {"maybes before a change", Tool::Compose, u"x\u0301\ne\u0301"_s, {0, 5}, true, u"x\u0301\n\u00E9"_s, {0, 4}, true},
    };
    // clang-format on
    // The text held whole, and read in stretches as short as a unit (which part a CR LF and a
    // surrogate pair), as the document's storage may hand it over.
    for (const qsizetype stretch : {qsizetype(-1), qsizetype(1), qsizetype(2), qsizetype(3)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in stretches of " + std::to_string(stretch));
            const Rewrite r = run(c.tool, HeldText(c.doc, stretch), c.sel);
            EXPECT_EQ(r.apply, c.apply);
            if (!r.apply) continue;
            EXPECT_EQ(applied(c.doc, r), c.after);
            EXPECT_EQ(r.selection, c.selected);
            EXPECT_EQ(r.breakUndoCoalescing, c.breakUndo);
        }
    }
}

namespace {

// A text of 1,000 units, the same for each round: letters, U+2028, CRs and LFs, sparse or (in odd
// rounds) dense, so that breaks, CR LF pairs and runs of breaks lie on every side of the edges of
// the 64-unit blocks that the tools read.
QString seededText(int round) {
    quint32 state = 99 + quint32(round);
    QString text;
    for (int i = 0; i < 1000; ++i) {
        state = state * 1664525u + 1013904223u;
        const quint32 pick = (state >> 24) % (round % 2 ? 4 : 16);
        text += pick == 0 ? u'\n' : pick == 1 ? u'\r' : pick == 2 ? QChar(0x2028) : QChar(u'a' + pick);
    }
    return text;
}

} // namespace

// Remove Line Breaks in Selection gives the edits that take every CR and LF out of the selection, at
// their places in the document, breaks next to each other (a CR LF among them) as one edit, however
// the text is handed over: a CR LF split between two stretches too. A selection may begin or end
// between the CR and the LF of a pair: only its own half goes. Other separators are no line breaks
// here.
TEST(LineTools, RemoveLineBreaksGivesEditsThatTakeOutEveryBreak) {
    // clang-format off
    const struct {
        const char* name;
        QString doc;
        Range sel;
        QString after;   // the document with the edits applied
        qsizetype edits; // how many
    } cases[] = {
        {"mixed, inside lines", u"x a\r\nb\rc\nd y"_s, {2, 8}, u"x abcd y"_s, 3},
        {"at the ends", u"\ra\r\nb\n"_s, {0, 6}, u"ab"_s, 3},
        {"CR CR LF, LF LF", u"a\r\r\nb\n\n"_s, {0, 7}, u"ab"_s, 2},
        {"only breaks", u"a\r\n\r\nb"_s, {1, 4}, u"ab"_s, 1},
        {"CR alone", u"a\rb"_s, {0, 3}, u"ab"_s, 1},
        {"LF CR", u"a\n\rb"_s, {0, 4}, u"ab"_s, 1},
        {"begins inside a CR LF", u"a\r\nb\r\nc"_s, {2, 4}, u"a\rbc"_s, 2},
        {"ends inside a CR LF", u"a\r\nb\r\nc"_s, {0, 5}, u"ab\nc"_s, 2},
        {"other separators stay", u"a\u2028b\u2029c\u0085d\r\ne"_s, {0, 10}, u"a\u2028b\u2029c\u0085de"_s, 1},
        {"pairs", u"\U0001F600\r\n\U0001F601"_s, {0, 6}, u"\U0001F600\U0001F601"_s, 1},
        {"no break", u"abc"_s, {1, 2}, u"abc"_s, 0},
        {"empty selection", u"b\na"_s, {1, 0}, u"b\na"_s, 0},
        {"past the end", u"b\na"_s, {1, 9}, u"ba"_s, 1},
    };
    // clang-format on
    for (const qsizetype stretch : {qsizetype(-1), qsizetype(1), qsizetype(2), qsizetype(3)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in stretches of " + std::to_string(stretch));
            const TextEdits edits = RemoveLineBreaks(HeldText(c.doc, stretch), c.sel);
            EXPECT_EQ(edits.count(), c.edits);
            EXPECT_EQ(tovtest::applied(c.doc, edits), c.after);
            EXPECT_EQ(edits.delta(), c.after.size() - c.doc.size());
            EXPECT_EQ(edits.bytes(), qint64(edits.positionBytes())); // nothing is put in
        }
    }
    // Long texts, read 64 units at a time, and a selection that starts and ends inside blocks.
    for (int round = 0; round < 20; ++round) {
        const QString doc = seededText(round);
        const Range sel{round, doc.size() - 2 * round};
        QString after = doc.left(sel.start);
        qsizetype runs = 0;
        for (qsizetype i = sel.start; i < sel.start + sel.length; ++i) {
            const bool lineBreak = doc[i] == u'\n' || doc[i] == u'\r';
            if (!lineBreak)
                after += doc[i];
            else if (i == sel.start || (doc[i - 1] != u'\n' && doc[i - 1] != u'\r'))
                ++runs;
        }
        after += doc.mid(sel.start + sel.length);
        for (const qsizetype stretch : {qsizetype(-1), qsizetype(3), qsizetype(64), qsizetype(100)}) {
            SCOPED_TRACE("round " + std::to_string(round) + " in stretches of " + std::to_string(stretch));
            const TextEdits edits = RemoveLineBreaks(HeldText(doc, stretch), sel);
            EXPECT_EQ(edits.count(), runs);
            EXPECT_EQ(tovtest::applied(doc, edits), after);
        }
    }
}

// Reverse finds the rows of long texts as it does of short ones: each CR LF, CR and LF ends a row,
// also where it lies on a block's edge or is split between two stretches.
TEST(LineTools, ReverseFindsEveryRowOfLongTexts) {
    for (int round = 0; round < 20; ++round) {
        const QString doc = seededText(round);
        const Range sel{round, doc.size() - 2 * round};
        QStringList rows = doc.mid(sel.start, sel.length).split(QRegularExpression(u"\r\n|\r|\n"_s));
        std::reverse(rows.begin(), rows.end());
        const QString after = doc.left(sel.start) + rows.join(u'\n') + doc.mid(sel.start + sel.length);
        for (const qsizetype stretch : {qsizetype(-1), qsizetype(3), qsizetype(64), qsizetype(100)}) {
            SCOPED_TRACE("round " + std::to_string(round) + " in stretches of " + std::to_string(stretch));
            const Rewrite r = ReverseSelectedRows(HeldText(doc, stretch), sel);
            ASSERT_TRUE(r.apply);
            EXPECT_EQ(applied(doc, r), after);
        }
    }
}

// Sorting gives the rows in the order SortArray gives them (the Finder's, through QCollator), also
// for rows that the collator finds equal or that differ only far in: case, accents, numbers of any
// length, punctuation, blanks, kana and kanji, controls and empty rows.
TEST(LineTools, SortsInTheFindersOrder) {
    // clang-format off
    const QStringList parts = {u"item"_s,  u"Item"_s,   u"ITEM"_s,    u"\u00E9t\u00E9"_s, u"ete"_s,   u"e\u0301te"_s,
                               u"2"_s,     u"10"_s,     u"007"_s,     u"1234567890123"_s, u" "_s,     u"-"_s,
                               u"_"_s,     u"\u3042"_s, u"\u30A2"_s,   u"\u6F22\u5B57"_s,   u"\u0001"_s, u"\t"_s,
                               u""_s,      u"z"_s,      u"\U0001F600"_s, u"a long common beginning "_s};
    // clang-format on
    QStringList rows;
    quint32 state = 7;
    for (int i = 0; i < 3000; ++i) {
        QString row;
        state = state * 1664525u + 1013904223u;
        for (quint32 k = (state >> 28) % 5; k > 0; --k) {
            state = state * 1664525u + 1013904223u;
            row += parts[qsizetype((state >> 16) % quint32(parts.size()))];
        }
        rows.append(row);
    }
    const QString doc = rows.join(u'\n');
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        QStringList expected = rows;
        if (ascending)
            SortArray::Ascending(expected);
        else
            SortArray::Descending(expected);
        const Rewrite r = SortSelectedRows(HeldText(doc, 1000), {0, doc.size()}, ascending);
        ASSERT_TRUE(r.apply);
        EXPECT_TRUE(r.text == expected.join(u'\n'));
    }
}

// Rows by the hundred thousand, more than the row finder gathers in one block, read in stretches
// that cut rows: every row comes back once, in order (numbers by value, here all as long).
TEST(LineTools, SortsRowsByTheHundredThousand) {
    constexpr int kRows = 2 * 65536 + 5;
    QStringList rows;
    for (int i = 0; i < kRows; ++i)
        rows.append(QString::number((qint64(i) * 7919) % kRows).rightJustified(6, u'0'));
    const QString doc = rows.join(u"\r\n"_s);
    QStringList expected;
    for (int i = 0; i < kRows; ++i)
        expected.append(QString::number(i).rightJustified(6, u'0'));
    const Rewrite r = SortSelectedRows(HeldText(doc, 4093), {0, doc.size()}, true);
    ASSERT_TRUE(r.apply);
    EXPECT_TRUE(r.text == expected.join(u'\n'));
    EXPECT_EQ(r.selection, (Range{0, doc.size() - (kRows - 1)}));
}

// A text with LF line breaks, made by applying the edits that LineBreaksToLF finds in the text
// given in pieces of `pieceSize` units.
QString lfFromPieces(const QString& in, qsizetype pieceSize) {
    LineBreaksToLF toLF;
    for (qsizetype at = 0; at < in.size(); at += pieceSize)
        toLF.add(QStringView(in).mid(at, pieceSize));
    return tovtest::applied(in, toLF.finish());
}

TEST(LineTools, ClampSelection) {
    EXPECT_EQ(clampSelection(3, {5, 0}), (Range{3, 0}));
    EXPECT_EQ(clampSelection(3, {2, 2}), (Range{2, 1}));
    EXPECT_EQ(clampSelection(3, {1, 4}), (Range{0, 3}));
}

TEST(LineTools, ToLF) {
    const struct {
        QString in, out;
    } cases[] = {
        {u""_s, u""_s},
        {u"no breaks"_s, u"no breaks"_s},
        {u"a\nb"_s, u"a\nb"_s},
        {u"\r\n\r\r\n\n"_s, u"\n\n\n\n"_s},
        {u"\ra\r\nb\rc\r"_s, u"\na\nb\nc\n"_s},
        {u"\u3042\r\r\n\u2028\n\r"_s, u"\u3042\n\n\u2028\n\n"_s}, // U+2028 is no line break here
        {u"x\r\n"_s, u"x\n"_s},
        {u"\n\r"_s, u"\n\n"_s},
        {u"\r\r\r"_s, u"\n\n\n"_s},
    };
    for (const auto& c : cases) {
        // Replace All Line Breaks with LF from the document's pieces: in one piece and in pieces of
        // one, two and three units, which cut CR LF pairs and runs of CRs at every place.
        for (const qsizetype pieceSize : {qsizetype(1 << 20), qsizetype(1), qsizetype(2), qsizetype(3)})
            EXPECT_EQ(lfFromPieces(c.in, pieceSize), c.out)
                << c.in.toStdString() << " in pieces of " << pieceSize;
        // A text of one's own, and one also held elsewhere, which must stay as it was.
        EXPECT_EQ(toLF(QString(c.in.constData(), c.in.size())), c.out) << c.in.toStdString();
        const QString shared = c.in;
        EXPECT_EQ(toLF(shared), c.out) << c.in.toStdString();
        EXPECT_EQ(shared, c.in);
    }
}

TEST(LineTools, ToLFKeepsTheTextsBuffer) {
    // Without CR the same text comes back; a text held nowhere else is rewritten where it is.
    const QString plain = u"a\nb"_s;
    EXPECT_EQ(toLF(plain).constData(), plain.constData());
    const QString literal = u"a\r\nb\rc"_s;
    QString own(literal.constData(), literal.size()); // a buffer of its own, not the literal's
    const QChar* buffer = own.constData();
    const QString lf = toLF(std::move(own));
    EXPECT_EQ(lf, u"a\nb\nc"_s);
    EXPECT_EQ(lf.constData(), buffer);
}

// A source that tells when it has been read whole.
class WatchedSource : public Source {
public:
    WatchedSource(const QString& text, bool& readWhole) : text_(text, 4096), readWhole_(readWhole) {}
    qsizetype length() const override { return text_.length(); }
    void read(Range range, const std::function<void(QStringView)>& stretch) const override {
        text_.read(range, stretch);
        readWhole_ = true;
    }

private:
    HeldText text_;
    bool& readWhole_;
};

// Sorting goes on after the selection has been read: seconds for a large one; reversing writes each
// row as it reads it. They look at Cancel (LongWork's polls) as they go, at least once for every few
// ten thousand units they go through, so a Cancel ends them at once, however long the rows; the look
// that finds the work cancelled ends it, and a tool that is not cancelled gives what it gives
// outside long work.
TEST(LineToolsCancel, SortingAndReversingLookAtCancelAsTheyGoAndEndAtTheLookThatFindsIt) {
    QString shortRows; // in no order
    for (int i = 0; i < 20'000; ++i)
        shortRows += u"row %1 of the text\n"_s.arg((i * 7919) % 20011);
    QString longRows; // alike up to their ends, so that each comparison reads a whole row
    for (int i = 0; i < 24; ++i)
        longRows += QString(40'000, u'x') + QString::number((i * 7) % 24) + u'\n';
    const struct {
        const char* name;
        Tool tool;
        const QString& text;
        bool whileReading; // its work is done as it reads: its looks count from its start
    } cases[] = {
        // clang-format off
        {"ascending", Tool::Ascending, shortRows, false},
        {"descending", Tool::Descending, shortRows, false},
        {"ascending, long rows", Tool::Ascending, longRows, false},
        {"reverse", Tool::Reverse, shortRows, true},
        {"reverse, long rows", Tool::Reverse, longRows, true},
        // clang-format on
    };
    bool readWhole = false;
    bool countAll = false; // looks count from the start, not once the source was read whole
    int looks = 0;         // since the source was read whole (or since the start)
    int cancelAt = 0;      // the look that cancels, 0: none
    LongWork::setPollObserver([&](LongWork::Scope& scope) {
        if ((readWhole || countAll) && ++looks == cancelAt) scope.cancel();
    });
    LongWork::Unshown host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Range all{0, c.text.size()};
        const Rewrite outside = run(c.tool, HeldText(c.text), all);
        ASSERT_TRUE(outside.apply);
        const WatchedSource source(c.text, readWhole);
        countAll = c.whileReading;
        readWhole = false;
        looks = 0;
        cancelAt = 0;
        {
            const LongWork::Scope work(host, u"Work"_s, true);
            EXPECT_TRUE(run(c.tool, source, all) == outside);
        }
        // Each goes through the whole text at least once after reading it (or as it reads it).
        EXPECT_GE(looks, c.text.size() / 32768) << "too few looks at Cancel";
        // Cancelled halfway through those looks (for a sort, in the sorting itself: making the
        // rows and joining them again take a small share).
        const int lookedWhole = looks;
        readWhole = false;
        looks = 0;
        cancelAt = std::max(1, lookedWhole / 2);
        bool cancelled = false;
        {
            const LongWork::Scope work(host, u"Work"_s, true);
            try {
                run(c.tool, source, all);
            } catch (const LongWork::Cancelled&) {
                cancelled = true;
            }
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(looks, cancelAt) << "looked on after the work was cancelled";
    }
    LongWork::setPollObserver({});
}

} // namespace
