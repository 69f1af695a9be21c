// The number of displayed rows of every line of a text, with prefix sums, for wrapped views.
#include "editor/ui/RowIndex.h"

#include "text/LongWork.h"

#include <algorithm>

void RowIndex::resetUniform(qsizetype lines) {
    hint_ = {};
    uniform_ = true;
    lines_ = std::max<qsizetype>(lines, 0);
    total_ = lines_;
    blocks_.clear();
}

void RowIndex::reset(qsizetype lines, const std::function<int(qsizetype)>& rowsOf) {
    hint_ = {};
    uniform_ = false;
    lines_ = std::max<qsizetype>(lines, 0);
    total_ = 0;
    blocks_.clear();
    for (qsizetype line = 0; line < lines_; line += kBlock) {
        Block block;
        const qsizetype end = std::min(lines_, line + kBlock);
        block.rows.reserve(size_t(end - line));
        for (qsizetype l = line; l < end; ++l) {
            block.rows.push_back(rowsOf(l));
            block.sum += block.rows.back();
        }
        total_ += block.sum;
        blocks_.push_back(std::move(block));
        LongWork::keepPainting(); // millions of lines
    }
}

RowIndex::Place RowIndex::place(qsizetype line) const {
    // Lines are mostly looked up in order (measuring, painting): the search starts from the block
    // last found when the line lies at or after it.
    qsizetype b = 0, first = 0;
    if (hint_.block < qsizetype(blocks_.size()) && line >= hint_.first) {
        b = hint_.block;
        first = hint_.first;
    }
    for (; b < qsizetype(blocks_.size()); ++b) {
        const qsizetype size = qsizetype(blocks_[size_t(b)].rows.size());
        if (line - first < size) {
            hint_ = {b, first};
            return {b, line - first};
        }
        first += size;
    }
    return {b, line - first};
}

int RowIndex::rows(qsizetype line) const {
    if (line < 0 || line >= lines_) return 0;
    if (uniform_) return 1;
    const Place p = place(line);
    return blocks_[size_t(p.block)].rows[size_t(p.index)];
}

bool RowIndex::setRows(qsizetype line, int rows) {
    if (uniform_ || line < 0 || line >= lines_) return false;
    const Place p = place(line);
    Block& block = blocks_[size_t(p.block)];
    std::int32_t& slot = block.rows[size_t(p.index)];
    if (slot == rows) return false;
    block.sum += rows - slot;
    total_ += rows - slot;
    slot = rows;
    return true;
}

bool RowIndex::setRows(qsizetype first, const int* rows, qsizetype count) {
    if (uniform_ || first < 0 || count <= 0 || first + count > lines_) return false;
    bool changed = false;
    Place p = place(first);
    for (qsizetype done = 0; done < count; ++p.block, p.index = 0) {
        Block& block = blocks_[size_t(p.block)];
        const qsizetype take = std::min(count - done, qsizetype(block.rows.size()) - p.index);
        std::int32_t* slot = block.rows.data() + p.index;
        qsizetype delta = 0;
        for (qsizetype i = 0; i < take; ++i) {
            delta += rows[done + i] - slot[i];
            changed |= slot[i] != rows[done + i];
            slot[i] = rows[done + i];
        }
        block.sum += delta;
        total_ += delta;
        done += take;
    }
    return changed;
}

qsizetype RowIndex::rowsBefore(qsizetype line) const {
    line = std::clamp<qsizetype>(line, 0, lines_);
    if (uniform_) return line;
    qsizetype sum = 0;
    for (const Block& block : blocks_) {
        const qsizetype size = qsizetype(block.rows.size());
        if (line >= size) {
            sum += block.sum;
            line -= size;
            continue;
        }
        for (qsizetype i = 0; i < line; ++i)
            sum += block.rows[size_t(i)];
        break;
    }
    return sum;
}

qsizetype RowIndex::lineAtRow(qsizetype row) const {
    if (lines_ == 0) return 0;
    if (uniform_) return std::clamp<qsizetype>(row, 0, lines_ - 1);
    if (row < 0) return 0;
    qsizetype line = 0;
    for (const Block& block : blocks_) {
        if (row >= block.sum) {
            row -= block.sum;
            line += qsizetype(block.rows.size());
            continue;
        }
        for (std::int32_t r : block.rows) {
            if (row < r) return line;
            row -= r;
            ++line;
        }
    }
    return lines_ - 1;
}

void RowIndex::replaceLines(qsizetype first, qsizetype removed, qsizetype added,
                            const std::function<int(qsizetype)>& rowsOf) {
    first = std::clamp<qsizetype>(first, 0, lines_);
    removed = std::clamp<qsizetype>(removed, 0, lines_ - first);
    added = std::max<qsizetype>(added, 0);
    if (uniform_) {
        lines_ += added - removed;
        total_ = lines_;
        return;
    }
    if (blocks_.empty()) blocks_.push_back(Block{});
    if (removed == added) {
        // As many lines as before (edits spread over a text): their rows change where they lie.
        for (qsizetype i = 0; i < added; ++i) {
            const Place p = place(first + i);
            Block& block = blocks_[size_t(p.block)];
            std::int32_t& slot = block.rows[size_t(p.index)];
            if ((i & 4095) == 4095) LongWork::keepPainting(); // millions of lines rewritten
            const int rows = rowsOf(first + i);
            block.sum += rows - slot;
            total_ += rows - slot;
            slot = rows;
        }
        return;
    }
    // The blocks from the one where the removal begins to the one where it ends give way to blocks
    // made afresh of what is kept of them around the new lines: a change of millions of lines copies
    // the counts once, block by block with chances to paint, instead of moving the tail of the text.
    const auto placeOrEnd = [&](qsizetype line) {
        const Place p = place(line);
        return p.block < qsizetype(blocks_.size())
                   ? p
                   : Place{p.block - 1, qsizetype(blocks_.back().rows.size())};
    };
    const Place from = placeOrEnd(first);
    const Place to = placeOrEnd(first + removed);
    const Block& head = blocks_[size_t(from.block)];
    const Block& tail = blocks_[size_t(to.block)];
    std::vector<Block> made;
    Block block;
    const auto add = [&](std::int32_t rows) {
        block.rows.push_back(rows);
        block.sum += rows;
        if (qsizetype(block.rows.size()) < kBlock) return;
        made.push_back(std::move(block));
        block = Block{};
        block.rows.reserve(size_t(kBlock));
        LongWork::keepPainting(); // millions of lines
    };
    block.rows.reserve(size_t(kBlock));
    for (qsizetype i = 0; i < from.index; ++i)
        add(head.rows[size_t(i)]);
    for (qsizetype i = 0; i < added; ++i)
        add(rowsOf(first + i));
    for (qsizetype i = to.index; i < qsizetype(tail.rows.size()); ++i)
        add(tail.rows[size_t(i)]);
    // A short rest joins the block before it, so that lines typed one by one into a block leave no
    // trail of tiny blocks behind.
    if (!made.empty() && qsizetype(made.back().rows.size() + block.rows.size()) <= 2 * kBlock) {
        made.back().rows.insert(made.back().rows.end(), block.rows.begin(), block.rows.end());
        made.back().sum += block.sum;
    } else if (!block.rows.empty() || made.empty()) {
        made.push_back(std::move(block));
    }
    qsizetype replaced = 0;
    for (qsizetype b = from.block; b <= to.block; ++b)
        replaced += blocks_[size_t(b)].sum;
    qsizetype sum = 0;
    for (const Block& b : made)
        sum += b.sum;
    total_ += sum - replaced;
    lines_ += added - removed;
    const auto at = blocks_.erase(blocks_.begin() + from.block, blocks_.begin() + to.block + 1);
    blocks_.insert(at, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    if (blocks_.size() > 1) std::erase_if(blocks_, [](const Block& b) { return b.rows.empty(); });
    hint_ = {};
}
