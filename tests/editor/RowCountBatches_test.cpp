// Idle measuring of every line's wrapped rows: counted in batches by the counting threads where the
// measurer can count them, the rest (long lines, lines the cache holds, what the measurer declines)
// measured by the lines' own measureLine; after an edit the lines it touched are measured first, a
// few at once by measureLine, many in batches as unmeasured lines are.
#include "LinePartsSupport.h"
#include "editor/ui/RowCountBatches.h"
#include "text/TextEdits.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The rows of every line, as measuring gives them; measureLine counts a line as the cache counts a
// line of one piece, laying it out when the measurer declines.
class CountedLines final : public RowCountBatches::Lines {
public:
    explicit CountedLines(tovtest::LineParts& parts) : parts_(parts) {
        rows.assign(size_t(parts.model.lineCount()), -1);
    }

    bool measureLine(qsizetype line, const QElapsedTimer&, int) override {
        measured.push_back(line);
        unfinished.erase(line);
        LinePiece piece;
        piece.length = parts_.model.lineEnd(line) - parts_.model.lineStart(line);
        const int counted = parts_.measurer.countRows(line, piece);
        rows[size_t(line)] = counted >= 0 ? counted : laidOut(line);
        return true;
    }
    bool measuredHere(qsizetype line) const override { return held.count(line) > 0; }
    qsizetype unfinishedFrom(qsizetype from) const override {
        const auto it = unfinished.lower_bound(from);
        return it == unfinished.end() ? -1 : *it;
    }
    void counted(qsizetype first, const int* counted, qsizetype count) override {
        std::copy(counted, counted + count, rows.begin() + first);
        for (qsizetype line = first; line < first + count; ++line)
            inBatches.insert(line);
    }
    // The model's lines [first, first + removed] became [first, first + added]: the rows of those
    // after them move with them, those in between are unknown.
    void linesChanged(qsizetype first, qsizetype removed, qsizetype added) {
        rows.erase(rows.begin() + first, rows.begin() + first + removed + 1);
        rows.insert(rows.begin() + first, size_t(added) + 1, -1);
    }

    int laidOut(qsizetype line) const {
        const QString text = parts_.model.lineText(line);
        return std::max<int>(1, int(tovtest::rowStartsOfOneLayout(text, parts_.config).size()));
    }
    void expectEveryLineLaidOut() const {
        for (qsizetype line = 0; line < qsizetype(rows.size()); ++line)
            ASSERT_EQ(rows[size_t(line)], laidOut(line)) << line;
    }

    std::vector<int> rows;
    std::vector<qsizetype> measured; // by measureLine
    std::set<qsizetype> inBatches;   // given by a batch
    std::set<qsizetype> held;
    std::set<qsizetype> unfinished;

private:
    tovtest::LineParts& parts_;
};

QString linesOf(int count, quint32 seed) {
    QRandomGenerator random(seed);
    QString text;
    for (int i = 0; i < count; ++i) {
        const int words = random.bounded(30);
        for (int w = 0; w < words; ++w)
            text += QStringLiteral("word%1 ").arg(random.bounded(100));
        text += u'\n';
    }
    return text;
}

void measureAll(RowCountBatches& batches) {
    while (batches.measureSome(50)) {
    }
}

} // namespace

// A text of thousands of short lines, a long one, one the cache holds and one an edit left
// unfinished: every line gets the rows of its layout, the long, held and unfinished ones from
// measureLine, the unfinished first; the rest counted, most by the threads.
TEST(RowCountBatches, EveryLineGetsTheRowsOfItsLayout) {
    QString text = linesOf(3000, 3);
    text += QStringLiteral("long ").repeated(kPieceUnits) + u'\n' + linesOf(500, 4);
    LayoutConfig config = tovtest::layoutAt(300.0);
    config.measureAll = true;
    tovtest::LineParts parts(text, config);
    CountedLines lines(parts);
    lines.held = {17};
    lines.unfinished = {2500};
    RowCountBatches batches(parts.model, parts.config, parts.measurer, lines);
    measureAll(batches);
    lines.expectEveryLineLaidOut();
    ASSERT_FALSE(lines.measured.empty());
    EXPECT_EQ(lines.measured.front(), 2500);
    for (const qsizetype line : {qsizetype(17), qsizetype(3000)})
        EXPECT_NE(std::find(lines.measured.begin(), lines.measured.end(), line), lines.measured.end())
            << line;
    EXPECT_GT(parts.measurer.counted(), 3000);
    EXPECT_FALSE(batches.measureSome(50));
}

// Without wrapping, or while only estimating, there is nothing to measure.
TEST(RowCountBatches, NothingIsMeasuredUnlessAskedFor) {
    for (const auto& [wrapWidth, measureAll] : {std::pair{0.0, true}, std::pair{300.0, false}}) {
        LayoutConfig config = tovtest::layoutAt(wrapWidth);
        config.measureAll = measureAll;
        tovtest::LineParts parts(linesOf(100, 5), config);
        CountedLines lines(parts);
        RowCountBatches batches(parts.model, parts.config, parts.measurer, lines);
        EXPECT_FALSE(batches.measureSome(50));
        EXPECT_TRUE(lines.measured.empty());
        EXPECT_EQ(std::count(lines.rows.begin(), lines.rows.end(), -1), qsizetype(lines.rows.size()));
    }
}

// After everything is measured, the lines of an edit of a few lines are measured again first, on
// this thread, and the lines after it keep their rows, moved with it.
TEST(RowCountBatches, AnEditsLinesAreMeasuredAgainFirst) {
    struct Case {
        const char* what;
        qsizetype first;
        qsizetype removed;
        int added;
    };
    const Case cases[] = {
        {"lines added at the start", 0, 0, 40},
        {"lines replaced in the middle", 1000, 300, 20},
        {"a line edited in place", 700, 0, 0},
        {"lines removed at the end", 1800, 199, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutConfig config = tovtest::layoutAt(300.0);
        config.measureAll = true;
        tovtest::LineParts parts(linesOf(2000, 7), config);
        CountedLines lines(parts);
        RowCountBatches batches(parts.model, parts.config, parts.measurer, lines);
        measureAll(batches);
        lines.measured.clear();

        const qsizetype start = parts.model.lineStart(c.first);
        const qsizetype end = parts.model.lineEnd(c.first + c.removed);
        parts.model.replace(start, end - start, QString(linesOf(c.added, 9) + QStringLiteral("edited")));
        lines.rows.erase(lines.rows.begin() + c.first, lines.rows.begin() + c.first + c.removed + 1);
        lines.rows.insert(lines.rows.begin() + c.first, size_t(c.added) + 1, -1);
        batches.drop();
        batches.linesChanged(c.first, c.removed, c.added);
        measureAll(batches);
        std::vector<qsizetype> edited;
        for (qsizetype line = c.first; line <= c.first + c.added; ++line)
            edited.push_back(line);
        EXPECT_EQ(lines.measured, edited);
        lines.expectEveryLineLaidOut();
    }
}

// A replacement all over a measured text of thousands of wrapped lines (one change from its first
// line to its last, as Replace All reports it): the edited lines are measured again in batches, as
// unmeasured lines are, not one by one by measureLine, which is left the line the cache holds and
// the one the edit left unfinished; and the rows of every line end up those a fresh measuring of
// the new text gives, also when a line is typed while the batches are counting, which drops them.
TEST(RowCountBatches, ManyEditedLinesAreMeasuredAgainInBatches) {
    for (const bool typedMeanwhile : {false, true}) {
        SCOPED_TRACE(typedMeanwhile ? "a line typed while the batches count" : "measured to the end");
        LayoutConfig config = tovtest::layoutAt(300.0);
        config.measureAll = true;
        tovtest::LineParts parts(linesOf(6000, 11), config);
        CountedLines lines(parts);
        RowCountBatches batches(parts.model, parts.config, parts.measurer, lines);
        QObject::connect(&parts.model, &TextModel::linesChanged,
                         [&](qsizetype first, qsizetype removed, qsizetype added) {
                             lines.linesChanged(first, removed, added);
                             batches.linesChanged(first, removed, added);
                         });
        measureAll(batches);
        lines.measured.clear();
        lines.inBatches.clear();

        // Every "word7" becomes a word four times as long (of letters measured already), so that many
        // lines take more rows.
        const QString text = parts.model.text();
        const QString found = QStringLiteral("word7 ");
        TextEdits edits;
        for (qsizetype at = text.indexOf(found); at >= 0; at = text.indexOf(found, at + found.size()))
            ASSERT_TRUE(edits.add(at, found.size(), QStringLiteral("wordwordwordword7 ")));
        const qsizetype firstEdited = parts.model.lineOf(edits.firstStart());
        const qsizetype lastEdited = parts.model.lineOf(edits.lastEnd());
        ASSERT_LT(firstEdited, 100);
        ASSERT_GT(lastEdited, 5900);
        lines.held = {3000};
        lines.unfinished = {4000};
        ASSERT_TRUE(parts.model.applyEdits(std::move(edits)));

        if (typedMeanwhile) {
            batches.measureSome(1);
            parts.model.replace(parts.model.lineStart(2000), 0, QStringLiteral("typed "));
        }
        measureAll(batches);

        if (!typedMeanwhile) {
            EXPECT_EQ(lines.measured, (std::vector<qsizetype>{3000, 4000}));
            for (qsizetype line = firstEdited; line <= lastEdited; ++line) {
                if (line != 3000 && line != 4000) {
                    ASSERT_TRUE(lines.inBatches.count(line)) << line;
                }
            }
        }
        tovtest::LineParts fresh(parts.model.text(), config);
        CountedLines freshLines(fresh);
        RowCountBatches freshBatches(fresh.model, fresh.config, fresh.measurer, freshLines);
        measureAll(freshBatches);
        EXPECT_EQ(lines.rows, freshLines.rows);
        EXPECT_TRUE(lines.unfinished.empty());
    }
}
