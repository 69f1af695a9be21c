// The number of displayed rows of every line of a text, with prefix sums, for wrapped views.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

// Rows are kept in blocks of about kBlock lines (at most twice that), each with its sum, so that a
// query or an edit costs O(blocks + kBlock) rather than O(lines): inserting lines in the middle of a
// text of a million lines moves one block, not the whole array. In uniform mode every line is one
// row and nothing is stored.
class RowIndex {
public:
    static constexpr qsizetype kBlock = 1024;

    // Every line one row (views without wrapping).
    void resetUniform(qsizetype lines);
    // `rowsOf(line)` for each line, in order.
    void reset(qsizetype lines, const std::function<int(qsizetype)>& rowsOf);

    bool uniform() const { return uniform_; }
    qsizetype lineCount() const { return lines_; }
    qsizetype totalRows() const { return uniform_ ? lines_ : total_; }
    int rows(qsizetype line) const;
    // Changes one line's rows; false when it already had that many.
    bool setRows(qsizetype line, int rows);
    // Changes the rows of `count` lines from `first` on, in one pass; false when none changed.
    bool setRows(qsizetype first, const int* rows, qsizetype count);
    qsizetype rowsBefore(qsizetype line) const;
    // The line holding the row (row clamped into the text).
    qsizetype lineAtRow(qsizetype row) const;

    // Lines [first, first + removed) give way to `added` lines with rowsOf(first + i) rows each.
    void replaceLines(qsizetype first, qsizetype removed, qsizetype added,
                      const std::function<int(qsizetype)>& rowsOf);

private:
    struct Block {
        std::vector<std::int32_t> rows;
        qsizetype sum = 0;
    };
    struct Place {
        qsizetype block;
        qsizetype index;
    };
    Place place(qsizetype line) const;

    bool uniform_ = true;
    qsizetype lines_ = 1;
    qsizetype total_ = 1;
    std::vector<Block> blocks_;
    struct Hint {
        qsizetype block = 0;
        qsizetype first = 0; // the block's first line
    };
    mutable Hint hint_; // the block place() found last; dropped when blocks change
};
