// Painting of the text view's rows from the layout cache: background, tab lines, selection, text,
// invisible-character substitutes and the caret.
#pragma once

#include "editor/UndoStack.h"
#include "editor/ui/TextLayoutCache.h"

#include <QColor>
#include <QRect>
#include <QRectF>

class InvisiblesLayoutManager;
class QPainter;
class QTextLine;
class TextModel;

// What one paint reads of the view; the view gathers it for each paint.
struct TextViewPaintState {
    bool drawsBackground = true;
    QColor background;
    // The tab-line background: lines every tabLineInterval from tabLineOffset (below 1: none).
    double tabLineInterval = 0.0;
    double tabLineOffset = 0.0;
    QColor tabLinesColor;
    QColor textColor;
    QColor selectionColor;
    TextRange selection{0, 0};
    TextRange findIndicator{0, -1}; // a negative length: none
    double textLeft = 0.0;          // where the text starts, viewport x before scrolling
    double horizontalOffset = 0.0;
    double viewportWidth = 0.0;
    // The row at the top of the view and its top in viewport coordinates.
    LayoutRow firstRow{0, 0, 0};
    double firstRowTop = 0.0;
};

// Draws what the layout cache lays out; holds nothing between paints. Rows are laid out as they
// are painted, and the walk to the next row reads the rows that laying out measured.
class TextViewPainter {
public:
    TextViewPainter(const TextModel& model, TextLayoutCache& cache, const InvisiblesLayoutManager& invisibles)
        : model_(model), cache_(cache), invisibles_(invisibles) {}

    // The background, tab lines and every row that meets area.
    void paint(QPainter& painter, const QRect& area, const TextViewPaintState& state);
    static void paintCaret(QPainter& painter, const QRectF& caret, const QColor& color);

private:
    void paintTabLines(QPainter& painter, const QRect& area, const TextViewPaintState& state);
    void paintRow(QPainter& painter, const LayoutRow& ref, double top, const QRect& area,
                  const TextViewPaintState& state);
    void paintInvisibles(QPainter& painter, qsizetype line, int piece, QTextLayout* layout, QPointF origin,
                         const QTextLine& row);

    const TextModel& model_;
    TextLayoutCache& cache_;
    const InvisiblesLayoutManager& invisibles_;
};
