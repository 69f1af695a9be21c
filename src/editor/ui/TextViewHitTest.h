// The text view's positions to points of its viewport and back, with the horizontal geometry.
#pragma once

#include "editor/ui/TextLayoutCache.h"

#include <QPointF>
#include <QRectF>

class TextModel;
class TextViewComposition;
class TextViewScrollAnchor;

// Points are viewport coordinates. The vertical position is the scroll anchor's; the left margin
// and the horizontal scroll (without wrapping) are kept here.
class TextViewHitTest {
public:
    // The row, piece layout and origin of a position.
    struct Located {
        qsizetype line;
        int piece;
        QTextLayout* layout;
        QPointF origin;
        int cursor; // offset inside the layout (preedit included)
        // The row of the layout holding the position (the last one past its end).
        QTextLine row() const;
    };

    TextViewHitTest(const TextModel& model, TextLayoutCache& cache, TextViewScrollAnchor& scroll,
                    const TextViewComposition& composition)
        : model_(model), cache_(cache), scroll_(scroll), composition_(composition) {}

    // Space between the view's left edge and the text, which starts 5 further right.
    double leftMargin() const { return leftMargin_; }
    void setLeftMargin(double margin) { leftMargin_ = margin; }
    double textLeft() const { return leftMargin_ + 5.0; }
    double horizontalOffset() const { return offset_; }
    void setHorizontalOffset(double x) { offset_ = x; }

    Located locate(qsizetype pos);
    // The caret's rectangle at a position, `height` high.
    QRectF caretRect(qsizetype pos, double height);
    // The position at a point: clamped into the text, and never before a byte-order mark that
    // begins it.
    qsizetype positionAt(QPointF point);
    // The row holding a position, and the position in a row nearest to a viewport x.
    LayoutRow rowOf(qsizetype pos);
    qsizetype positionInRow(const LayoutRow& ref, double viewportX);
    // Where the displayed row holding a position starts and ends.
    qsizetype startOfRow(qsizetype pos);
    qsizetype endOfRow(qsizetype pos);

private:
    const TextModel& model_;
    TextLayoutCache& cache_;
    TextViewScrollAnchor& scroll_;
    const TextViewComposition& composition_;
    double leftMargin_ = 4.0;
    double offset_ = 0.0;
};
