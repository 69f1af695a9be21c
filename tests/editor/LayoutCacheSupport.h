// A layout cache kept up with its text model in the tests, as the text view keeps its own, and a
// controller view that answers no geometry.
#pragma once

#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewController.h"

#include <QObject>

namespace tovtest {

// Passes the model's changes on to `cache` while both live, as the view does.
inline void passChangesOn(TextModel& model, TextLayoutCache& cache) {
    QObject::connect(&model, &TextModel::linesChanged,
                     [&cache](qsizetype first, qsizetype removed, qsizetype added) {
                         cache.linesChanged(first, removed, added);
                     });
    QObject::connect(&model, &TextModel::contentsChanged,
                     [&cache](qsizetype position, qsizetype removed, qsizetype added) {
                         cache.contentsChanged(position, removed, added);
                     });
}

// A controller's view for tests that ask it no geometry (editing and selecting move no caret by
// rows).
class NoGeometry final : public TextViewController::View {
public:
    QRectF caretRectAt(qsizetype) override { return {}; }
    LayoutRow rowAt(qsizetype) override { return {0, 0, 0}; }
    qsizetype positionInRowAt(const LayoutRow&, double) override { return 0; }
    qsizetype startOfRow(qsizetype) override { return 0; }
    qsizetype endOfRow(qsizetype) override { return 0; }
    double horizontalOffset() const override { return 0.0; }
    int pageRows() const override { return 1; }
    void scrollRows(int) override {}
    void selectionChanged(qsizetype, qsizetype, bool) override {}
    void caretMoved() override {}
};

} // namespace tovtest
