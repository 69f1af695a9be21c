// The rows of every line of a wrapped view against a plain vector of rows.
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
        const qsizetype removed =
            std::min<qsizetype>(qsizetype(rows.size()) - first, round % 3 == 0 ? random.bounded(4000) : random.bounded(5));
        const qsizetype added = round % 4 == 0 ? removed : round % 5 == 0 ? 9000 : random.bounded(6);
        std::vector<int> fresh(static_cast<size_t>(added));
        for (int& r : fresh)
            r = 1 + random.bounded(5);
        index.replaceLines(first, removed, added, [&](qsizetype line) { return fresh[size_t(line - first)]; });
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
        const qsizetype count = std::min<qsizetype>(qsizetype(rows.size()) - first, random.bounded(round % 2 ? 5 : 3000));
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
