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
    std::vector<std::int32_t> fresh;
    fresh.reserve(size_t(added));
    for (qsizetype i = 0; i < added; ++i) {
        if ((i & 4095) == 4095) LongWork::keepPainting();
        fresh.push_back(rowsOf(first + i));
    }
    Place p = place(first);
    if (p.block == qsizetype(blocks_.size())) { // at the very end
        p.block = qsizetype(blocks_.size()) - 1;
        p.index = qsizetype(blocks_.back().rows.size());
    }
    // Remove across blocks, then insert into the block where the removal began.
    qsizetype toRemove = removed;
    qsizetype b = p.block;
    qsizetype index = p.index;
    while (toRemove > 0 && b < qsizetype(blocks_.size())) {
        Block& block = blocks_[size_t(b)];
        const qsizetype take = std::min(toRemove, qsizetype(block.rows.size()) - index);
        for (qsizetype i = index; i < index + take; ++i)
            block.sum -= block.rows[size_t(i)], total_ -= block.rows[size_t(i)];
        block.rows.erase(block.rows.begin() + index, block.rows.begin() + index + take);
        toRemove -= take;
        ++b;
        index = 0;
    }
    Block& target = blocks_[size_t(p.block)];
    target.rows.insert(target.rows.begin() + p.index, fresh.begin(), fresh.end());
    for (std::int32_t r : fresh)
        target.sum += r, total_ += r;
    lines_ += added - removed;
    rebalance(p.block);
    hint_ = {};
}

void RowIndex::rebalance(qsizetype first) {
    // Drop emptied blocks (keep one), cut overfull ones into blocks of kBlock lines in one pass.
    std::erase_if(blocks_, [](const Block& block) { return block.rows.empty(); });
    if (blocks_.empty()) blocks_.push_back(Block{});
    for (qsizetype b = std::max<qsizetype>(0, first - 1); b < qsizetype(blocks_.size()); ++b) {
        Block& block = blocks_[size_t(b)];
        const qsizetype size = qsizetype(block.rows.size());
        if (size <= 2 * kBlock) {
            if (b > first + 1) break;
            continue;
        }
        std::vector<Block> cut;
        for (qsizetype from = kBlock; from < size; from += kBlock) {
            Block part;
            part.rows.assign(block.rows.begin() + from, block.rows.begin() + std::min(size, from + kBlock));
            for (std::int32_t r : part.rows)
                part.sum += r;
            block.sum -= part.sum;
            cut.push_back(std::move(part));
        }
        block.rows.resize(size_t(kBlock));
        blocks_.insert(blocks_.begin() + b + 1, std::make_move_iterator(cut.begin()),
                       std::make_move_iterator(cut.end()));
        b += qsizetype(cut.size());
    }
}
