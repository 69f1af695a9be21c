// A layout cache kept up with its text model in the tests, as the text view keeps its own.
#pragma once

#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"

#include <QObject>

namespace tovtest {

// Passes the model's changes on to `cache` while both live, as the view does.
inline void passChangesOn(TextModel& model, TextLayoutCache& cache) {
    QObject::connect(&model, &TextModel::linesChanged, [&cache](qsizetype first, qsizetype removed, qsizetype added) {
        cache.linesChanged(first, removed, added);
    });
    QObject::connect(&model, &TextModel::contentsChanged,
                     [&cache](qsizetype position, qsizetype removed, qsizetype added) {
                         cache.contentsChanged(position, removed, added);
                     });
}

} // namespace tovtest
