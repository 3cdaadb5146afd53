#pragma once
// Which items of a toolbar row stay on the row at a given width. An item is kept for good (rank 0)
// or may be given up (rank 1 goes first, then 2, ...; among equal ranks the rightmost goes first).
// When not every item fits, the row shows a "more" button at its end (its width is reserved) and the
// given-up items are reached through it. Plain arithmetic: no widgets.

#include <vector>

struct ToolbarFitItem {
    int width = 0;
    int rank = 0;  // 0: always shown
};

struct ToolbarFitResult {
    std::vector<bool> shown;  // one per item
    bool more = false;        // the "more" button is shown
};

class ToolbarFit {
public:
    // `room` the row's width inside its margins, `spacing` between two shown items (and before the
    // "more" button), `moreWidth` the "more" button's width.
    static ToolbarFitResult Fit(const std::vector<ToolbarFitItem>& items, int room, int spacing, int moreWidth);
    // The width the shown items take side by side.
    static int Width(const std::vector<ToolbarFitItem>& items, const std::vector<bool>& shown, int spacing);
};
