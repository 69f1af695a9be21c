// Changing a text view's appearance in a test: a copy of the present one, changed and given back.
#pragma once

#include "editor/ui/QuimbrelTextView.h"

namespace tovtest {

// Gives the view its present appearance as `change` leaves it.
template <class Change> void restyle(QuimbrelTextView& view, Change change) {
    TextAppearance look = view.appearance();
    change(look);
    view.setAppearance(look);
}

} // namespace tovtest
