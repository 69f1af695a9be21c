// Without wrapping: the x of each piece of a line (the sum of the widths before it), kept across edits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

// The pieces' x are known from the first on, up to `known()`. An edit changes the widths of the
// pieces it touches and so moves every piece after them by one amount: their sums stay, as a run
// known but for that amount (the tail), and once the x before the run is known again the amount
// follows from it, one shift that applies to all of them on reading. So a jump to the end of a
// long line after a keystroke sums, and measures, only what the keystroke changed.
//
// The pieces are any type with a `double x` (kept here, read through x()) and a `double width`.
class PieceXs {
public:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    size_t known() const { return known_; }
    bool hasTail() const { return tailEnd_ > tailFrom_; }

    template <class P> double x(const std::vector<P>& pieces, size_t i) const {
        return pieces[i].x + (i >= shiftFrom_ ? shift_ : 0.0);
    }

    // Makes the x of the first `count` pieces known, taking the width of piece i from width(i)
    // (which measures it when needed); `widest` grows to the largest x that becomes known.
    template <class P, class Width>
    void extend(std::vector<P>& pieces, size_t count, Width&& width, double& widest) {
        count = std::min(count, pieces.size());
        if (known_ == 0 && count > 0) {
            if (tailFrom_ == 0 && hasTail())
                connect(pieces, 0.0, widest);
            else {
                setX(pieces, 0, 0.0);
                known_ = 1;
            }
        }
        while (known_ < count) {
            const size_t i = known_;
            const double next = x(pieces, i - 1) + width(i - 1);
            if (i == tailFrom_ && hasTail()) {
                connect(pieces, next, widest);
                continue;
            }
            setX(pieces, i, next);
            known_ = i + 1;
            widest = std::max(widest, next);
        }
    }

    // The first `count` pieces stand where they did; the x of those after them is no longer known.
    void forgetFrom(size_t count) {
        known_ = std::min(known_, count);
        tailEnd_ = std::min(tailEnd_, count);
        if (!hasTail()) tailFrom_ = tailEnd_ = 0;
    }

    // The width of piece from - 1 changed: the pieces from `from` on move by as much, up to `end`
    // (a piece whose width depends on where it stands ends the run after itself).
    void widthChangedBefore(size_t from, size_t end) {
        if (from < known_) {
            tailFrom_ = from;
            tailEnd_ = std::min(known_, end);
            known_ = from;
        } else if (from <= tailEnd_ && from > tailFrom_) {
            tailEnd_ = std::min(from, end); // the run holds its x up to the piece that changed
        }
        if (!hasTail()) tailFrom_ = tailEnd_ = 0;
    }

    // An edit replaced the pieces [keep, oldAfter) by those of [keep, newAfter): the pieces after
    // them are the same, moved by newAfter - oldAfter indices, and stand wherever the new ones end.
    // None of them stands beyond `end` (a piece whose width depends on where it stands).
    void replaced(size_t keep, size_t oldAfter, size_t newAfter, size_t end) {
        const auto moved = [&](size_t i) { return i - oldAfter + newAfter; };
        size_t from = 0, to = 0;
        if (known_ > oldAfter) {
            from = newAfter;
            to = moved(known_);
        } else if (hasTail() && tailEnd_ > oldAfter) {
            from = moved(std::max(tailFrom_, oldAfter));
            to = moved(tailEnd_);
        }
        if (shiftFrom_ != kNone && shiftFrom_ >= keep)
            shiftFrom_ = shiftFrom_ >= oldAfter ? moved(shiftFrom_) : newAfter;
        known_ = std::min(known_, keep);
        tailFrom_ = from;
        tailEnd_ = std::min(to, end);
        if (!hasTail()) tailFrom_ = tailEnd_ = 0;
    }

private:
    template <class P> void setX(std::vector<P>& pieces, size_t i, double value) {
        pieces[i].x = value - (i >= shiftFrom_ ? shift_ : 0.0);
    }

    // The x before the tail is known: it is `at`, and the whole tail moves with it.
    template <class P> void connect(std::vector<P>& pieces, double at, double& widest) {
        const size_t t = tailFrom_;
        const size_t end = std::min(tailEnd_, pieces.size());
        const double delta = at - x(pieces, t);
        if (delta != 0.0) {
            // One shift from t on: the pieces between it and the shift of before take theirs into
            // what they hold (a few pieces, where the edits were near each other).
            if (shiftFrom_ == kNone || shiftFrom_ >= end) {
                shiftFrom_ = t;
                shift_ = delta;
            } else if (shiftFrom_ <= t) {
                for (size_t i = shiftFrom_; i < t; ++i)
                    pieces[i].x += shift_;
                shiftFrom_ = t;
                shift_ += delta;
            } else {
                for (size_t i = t; i < shiftFrom_; ++i)
                    pieces[i].x -= shift_;
                shiftFrom_ = t;
                shift_ += delta;
            }
        }
        known_ = std::max(known_, end);
        tailFrom_ = tailEnd_ = 0;
        if (known_ > 0) widest = std::max(widest, x(pieces, known_ - 1));
    }

    size_t known_ = 0;
    size_t tailFrom_ = 0, tailEnd_ = 0; // x known but for one amount, from tailFrom_ > known_ on
    size_t shiftFrom_ = kNone;          // the x held from here on are off by shift_
    double shift_ = 0.0;
};
