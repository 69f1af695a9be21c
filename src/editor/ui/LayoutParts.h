// The layout cache's parts that split, measure and lay out the lines of one text, joined as the
// cache joins them.
#pragma once

#include "editor/ui/LineEdits.h"
#include "editor/ui/LineJump.h"
#include "editor/ui/LinePieces.h"
#include "editor/ui/LineSplitter.h"
#include "editor/ui/PieceBreaks.h"
#include "editor/ui/PieceLayouts.h"
#include "editor/ui/PieceMeasurer.h"
#include "editor/ui/RowEstimate.h"

class TextModel;

// Each part keeps references to the text, the layout settings and the composition it is given, and
// to the parts before it here; they read the settings as they are at each call.
struct LayoutParts {
    LayoutParts(const TextModel& model, const LayoutConfig& config, const PieceComposition& composition)
        : estimate(model, config), breaks(model), measurer(model, config, composition),
          layouts(model, config, composition), splitter(model, config, breaks, measurer, estimate),
          jump(config, splitter, measurer, estimate, layouts),
          edits(model, config, composition, splitter, jump, measurer, estimate, layouts) {}
    LayoutParts(const LayoutParts&) = delete;
    LayoutParts& operator=(const LayoutParts&) = delete;

    RowEstimate estimate;
    PieceBreaks breaks;
    PieceMeasurer measurer;
    PieceLayouts layouts;
    LineSplitter splitter;
    LineJump jump;
    LineEdits edits;
};
