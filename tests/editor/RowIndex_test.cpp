// The rows of every line of a wrapped view against a plain vector of rows.
#include "PaintCounter.h"
#include "editor/ui/RowIndex.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <numeric>
#include <vector>

namespace {

void expectSame(const RowIndex& index, const std::vector<int>& rows) {
    ASSERT_EQ(index.lineCount(), qsizetype(rows.size()));
    ASSERT_EQ(index.totalRows(), std::accumulate(rows.begin(), rows.end(), qsizetype(0)));
    qsizetype before = 0;
    for (qsizetype line = 0; line < qsizetype(rows.size()); line += 1 + line / 7) {
        before = std::accumulate(rows.begin(), rows.begin() + line, qsizetype(0));
        ASSERT_EQ(index.rows(line), rows[size_t(line)]) << line;
        ASSERT_EQ(index.rowsBefore(line), before) << line;
        ASSERT_EQ(index.lineAtRow(before), line) << line;
    }
}

} // namespace

// Replacements of every size, many lines at once among them, and as many lines as before.
TEST(RowIndex, ReplacedLinesMatchTheReference) {
    QRandomGenerator random(31);
    std::vector<int> rows(5000);
    for (int& r : rows)
        r = 1 + random.bounded(4);
    RowIndex index;
    index.reset(qsizetype(rows.size()), [&](qsizetype line) { return rows[size_t(line)]; });
    expectSame(index, rows);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const qsizetype first = random.bounded(qsizetype(rows.size()));
        const qsizetype removed = std::min<qsizetype>(
            qsizetype(rows.size()) - first, round % 3 == 0 ? random.bounded(4000) : random.bounded(5));
        const qsizetype added = round % 4 == 0 ? removed : round % 5 == 0 ? 9000 : random.bounded(6);
        std::vector<int> fresh(static_cast<size_t>(added));
        for (int& r : fresh)
            r = 1 + random.bounded(5);
        index.replaceLines(first, removed, added,
                           [&](qsizetype line) { return fresh[size_t(line - first)]; });
        rows.erase(rows.begin() + first, rows.begin() + first + removed);
        rows.insert(rows.begin() + first, fresh.begin(), fresh.end());
        expectSame(index, rows);
    }
}

// Runs of lines set at once, across blocks of every size the edits leave, against one line at a time.
TEST(RowIndex, RunsOfRowsSetAtOnceMatchTheReference) {
    QRandomGenerator random(7);
    std::vector<int> rows(6000, 1);
    RowIndex index;
    index.reset(qsizetype(rows.size()), [](qsizetype) { return 1; });
    // Uneven blocks: lines inserted and removed in the middle.
    index.replaceLines(100, 0, 3000, [](qsizetype) { return 1; });
    index.replaceLines(5000, 700, 0, [](qsizetype) { return 1; });
    rows.resize(rows.size() + 3000 - 700, 1);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const qsizetype first = random.bounded(qsizetype(rows.size()));
        const qsizetype count =
            std::min<qsizetype>(qsizetype(rows.size()) - first, random.bounded(round % 2 ? 5 : 3000));
        std::vector<int> fresh(static_cast<size_t>(count));
        for (int& r : fresh)
            r = round % 5 == 0 ? 1 : 1 + random.bounded(4);
        bool changes = false;
        for (qsizetype i = 0; i < count; ++i)
            changes |= rows[size_t(first + i)] != fresh[size_t(i)];
        EXPECT_EQ(index.setRows(first, fresh.data(), count), changes);
        std::copy(fresh.begin(), fresh.end(), rows.begin() + first);
        expectSame(index, rows);
    }
    // Past the end nothing changes.
    const int more[2] = {3, 3};
    EXPECT_FALSE(index.setRows(qsizetype(rows.size()) - 1, more, 2));
    expectSame(index, rows);
}

// Each kind of edit, at the start, in the middle across blocks, at the end and over the whole text.
TEST(RowIndex, EditsAtEveryPlaceMatchTheReference) {
    struct Case {
        const char* what;
        qsizetype first;
        qsizetype removed;
        qsizetype added;
    };
    constexpr qsizetype kLines = 5000;
    const Case cases[] = {
        {"lines added at the start", 0, 0, 3000},
        {"lines removed at the start", 0, 2500, 0},
        {"one line for one at the start", 0, 1, 1},
        {"lines added in the middle", 2222, 0, 1500},
        {"lines removed across blocks", 1000, 3100, 0},
        {"lines replaced across blocks by fewer", 1000, 3100, 17},
        {"lines replaced within a block by more", 2050, 3, 900},
        {"lines added at the end", kLines, 0, 4100},
        {"the last lines removed", 4000, 1000, 0},
        {"the whole text by more lines", 0, kLines, 9000},
        {"the whole text by as many lines", 0, kLines, kLines},
        {"the whole text by one line", 0, kLines, 1},
        {"the whole text removed", 0, kLines, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> rows(static_cast<size_t>(kLines));
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = 1 + int(i % 5);
        RowIndex index;
        index.reset(kLines, [&](qsizetype line) { return rows[size_t(line)]; });
        std::vector<int> fresh(size_t(c.added));
        for (size_t i = 0; i < fresh.size(); ++i)
            fresh[i] = 2 + int(i % 3);
        index.replaceLines(c.first, c.removed, c.added,
                           [&](qsizetype line) { return fresh[size_t(line - c.first)]; });
        rows.erase(rows.begin() + c.first, rows.begin() + c.first + c.removed);
        rows.insert(rows.begin() + c.first, fresh.begin(), fresh.end());
        expectSame(index, rows);
        // And an edit after it, in the blocks it made.
        const qsizetype at = qsizetype(rows.size()) / 2;
        index.replaceLines(at, 0, 2, [](qsizetype) { return 7; });
        rows.insert(rows.begin() + at, 2, 7);
        expectSame(index, rows);
    }
}

// Lines typed one by one at the same place, and removed again.
TEST(RowIndex, LinesTypedOneByOneMatchTheReference) {
    std::vector<int> rows(3000, 1);
    RowIndex index;
    index.reset(qsizetype(rows.size()), [](qsizetype) { return 1; });
    for (int i = 0; i < 2500; ++i) {
        index.replaceLines(1500, 1, 2, [i](qsizetype) { return 1 + i % 4; });
        rows[1500] = 1 + i % 4;
        rows.insert(rows.begin() + 1500, 1 + i % 4);
    }
    expectSame(index, rows);
    for (int i = 0; i < 2000; ++i)
        index.replaceLines(1500, 1, 0, [](qsizetype) { return 1; });
    rows.erase(rows.begin() + 1500, rows.begin() + 3500);
    expectSame(index, rows);
}

// A change of many lines gives the work's window a chance to paint for every block of lines it
// writes, none of them the whole text at once.
TEST(RowIndex, AChangeOfManyLinesPaintsBetweenBlocks) {
    constexpr qsizetype kLines = 200 * RowIndex::kBlock;
    RowIndex index;
    index.reset(kLines, [](qsizetype line) { return 1 + int(line % 3); });
    tovtest::PaintCounter counter;
    LongWork::run(counter, QStringLiteral("Work"), false,
                  [&] { index.replaceLines(0, kLines, kLines + 100, [](qsizetype) { return 2; }); });
    EXPECT_GE(counter.paints, 150);
    EXPECT_EQ(index.lineCount(), kLines + 100);
    EXPECT_EQ(index.totalRows(), 2 * (kLines + 100));
}
