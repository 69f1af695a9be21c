// The x of a line's pieces kept across edits: always the sum of the widths before each piece, and
// after an edit only the widths it changed are asked for again.
#include "editor/ui/PieceXs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct FakePiece {
    double x = 0.0;
    double width = -1.0;
};

// Pieces whose widths are known as `widths` says; extend() asks for the unknown ones, counted.
struct Line {
    std::vector<FakePiece> pieces;
    std::vector<double> widths;
    PieceXs xs;
    double widest = 0.0;
    int asked = 0;

    explicit Line(size_t count) {
        for (size_t i = 0; i < count; ++i)
            widths.push_back(double(1 + i % 7));
        pieces.resize(count);
    }
    void extend(size_t count) {
        xs.extend(
            pieces, count,
            [&](size_t i) {
                if (pieces[i].width < 0) {
                    pieces[i].width = widths[i];
                    ++asked;
                }
                return pieces[i].width;
            },
            widest);
    }
    // Every x up to `count` is the sum of the widths before it.
    void expectSums(size_t count) {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_DOUBLE_EQ(xs.x(pieces, i), sum) << i;
            sum += widths[i];
        }
        EXPECT_GE(widest, count > 0 ? xs.x(pieces, count - 1) : 0.0);
    }
    // An edit replaces the pieces [keep, oldAfter) by `added` new ones of unknown width.
    void replace(size_t keep, size_t oldAfter, const std::vector<double>& added) {
        pieces.erase(pieces.begin() + std::ptrdiff_t(keep), pieces.begin() + std::ptrdiff_t(oldAfter));
        widths.erase(widths.begin() + std::ptrdiff_t(keep), widths.begin() + std::ptrdiff_t(oldAfter));
        pieces.insert(pieces.begin() + std::ptrdiff_t(keep), added.size(), FakePiece{});
        widths.insert(widths.begin() + std::ptrdiff_t(keep), added.begin(), added.end());
        xs.replaced(keep, oldAfter, keep + added.size(), PieceXs::kNone);
    }
};

} // namespace

TEST(PieceXs, EditsAskOnlyForTheWidthsTheyChanged) {
    struct Edit {
        size_t keep, oldAfter;
        std::vector<double> added;
        size_t readTo; // how far the x are read afterwards (0: to the end)
    };
    struct Case {
        const char* what;
        std::vector<Edit> edits;
    };
    const Case cases[] = {
        {"one piece at the start", {{0, 1, {3.5}, 0}}},
        {"the same piece again and again", {{0, 1, {3.5}, 0}, {0, 1, {4.25}, 0}, {0, 1, {2.0, 1.0}, 0}}},
        {"keys without reading in between", {{0, 1, {3.5}, 1}, {0, 1, {4.0}, 1}, {0, 1, {4.5}, 0}}},
        {"in the middle, then before it", {{500, 501, {9.0}, 0}, {10, 12, {1.0}, 0}, {600, 601, {2.0}, 0}}},
        {"before a shift not taken up", {{500, 501, {9.0}, 400}, {10, 11, {1.5}, 0}}},
        {"inside a run not taken up", {{10, 11, {9.0}, 5}, {500, 501, {1.5}, 0}}},
        {"pieces removed", {{100, 300, {}, 0}, {0, 2, {5.0}, 0}}},
        {"the last piece", {{999, 1000, {7.0}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line line(1000);
        line.extend(line.pieces.size());
        ASSERT_EQ(line.asked, 999); // the last one stands after the others
        line.expectSums(line.pieces.size());
        for (const Edit& edit : c.edits) {
            line.asked = 0;
            line.replace(edit.keep, edit.oldAfter, edit.added);
            const size_t to = edit.readTo ? edit.readTo : line.pieces.size();
            // Only pieces the edits made (of this edit or of one before it not read as far) are measured.
            const auto unknown = std::count_if(line.pieces.begin(), line.pieces.end(),
                                               [](const FakePiece& p) { return p.width < 0; });
            EXPECT_LE(unknown, 3); // and the last piece, whose width no x needs
            line.extend(to);
            EXPECT_LE(line.asked, unknown);
            line.expectSums(std::max(to, line.xs.known()));
        }
        line.extend(line.pieces.size());
        line.expectSums(line.pieces.size());
    }
}

// A width that changes moves the pieces after it (up to one whose width depends on where it stands).
TEST(PieceXs, AChangedWidthMovesThePiecesAfterIt) {
    Line line(200);
    line.extend(200);
    line.pieces[50].width = -1.0;
    line.widths[50] = 30.0;
    line.xs.widthChangedBefore(51, PieceXs::kNone);
    line.asked = 0;
    line.extend(200);
    EXPECT_EQ(line.asked, 1);
    line.expectSums(200);
    // A piece with tabs, 120, is measured again where it now stands: the x after it are summed anew.
    line.pieces[10].width = -1.0;
    line.widths[10] = 0.5;
    line.pieces[120].width = -1.0;
    line.xs.widthChangedBefore(11, 121);
    line.asked = 0;
    line.extend(200);
    EXPECT_EQ(line.asked, 2);
    line.expectSums(200);
}
