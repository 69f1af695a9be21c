// The text view's vertical scroll position: the row shown at the top of the view and the pixels into it.
#pragma once

#include "editor/ui/TextLayoutCache.h"

class TextModel;

// The position is a row of a piece of a line, not a pixel, so that rows above the view that are
// measured after being estimated never move what is shown. Pixel positions (y) are those of the
// whole text area, top margin included; the view's height is given by each call that needs it. In a
// long line the anchor also keeps where its row starts: a jump or measuring that gives the line's
// pieces new indices leaves it on the row it showed.
class TextViewScrollAnchor {
public:
    // A row of a piece of a line: what the top of the view shows, `pixel` into that row.
    struct Anchor {
        qsizetype line = 0;
        int piece = 0;
        int row = 0;
        double pixel = 0.0; // from the row's top; negative above the first row (the top margin)
    };

    TextViewScrollAnchor(const TextModel& model, TextLayoutCache& cache) : model_(model), cache_(cache) {}

    const Anchor& anchor() const { return anchor_; }
    LayoutRow row();
    // Puts the anchor where given, unclamped.
    void set(const Anchor& anchor);
    // The top of the text area, margin included.
    void toTop() { set(Anchor{0, 0, 0, -topMargin_}); }

    // Space above the first row (and below the last).
    double topMargin() const { return topMargin_; }
    void setTopMargin(double margin) { topMargin_ = margin; }

    // Rows before a displayed row, in the whole text.
    qsizetype globalRow(const LayoutRow& ref);
    double documentHeight() const;
    // How far a view of that height can scroll.
    double maxY(int viewHeight) const;
    double y();
    // Anchors at a pixel position, clamped to what a view of that height can reach.
    void setY(double y, int viewHeight);
    // Moves by pixels from the anchor, row by row (so estimates on the way do not count), or by
    // position for long jumps; never past what the view can reach.
    void scrollByPixels(double dy, int viewHeight);
    // Brings the anchor back into the text and into its row.
    void clamp();
    // The model's lines [firstLine, firstLine + removed) became `added` lines: an anchor after them
    // moves with its line, one inside them goes to the first line's start.
    void linesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines);

private:
    double rowHeight() const { return cache_.config().rowHeight; }
    // Keeps where the anchor's row starts in a long line; finds the row again by it once the
    // line's pieces have new indices.
    void noteStart();
    void findAgain();

    const TextModel& model_;
    TextLayoutCache& cache_;
    Anchor anchor_;
    qsizetype rowStart_ = -1; // in the line; -1 where indices do not change (short lines, no wrapping)
    qint64 seen_ = 0;         // the cache's renumberings when rowStart_ was taken
    double topMargin_ = 13.0;
};
