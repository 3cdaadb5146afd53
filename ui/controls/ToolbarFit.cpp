/*
 * Works out which toolbar items stay visible by starting with all of them and hiding one at a time
 * until the rest fit beside the "more" button.
 */
#include "controls/ToolbarFit.h"

#include <algorithm>

int ToolbarFit::Width(const std::vector<ToolbarFitItem>& items, const std::vector<bool>& shown, int spacing) {
    int width = 0;
    int count = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (shown[i]) {
            width += items[i].width;
            ++count;
        }
    }
    // The guard keeps the width at 0, not minus one spacing, when nothing is shown.
    return width + std::max(count - 1, 0) * spacing;
}

ToolbarFitResult ToolbarFit::Fit(const std::vector<ToolbarFitItem>& items, int room, int spacing, int moreWidth) {
    ToolbarFitResult result;
    result.shown.assign(items.size(), true);
    if (Width(items, result.shown, spacing) <= room) {
        return result;
    }
    // The order in which items are given up: by rank, the rightmost first among equals.
    std::vector<size_t> order;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].rank > 0) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&items](size_t a, size_t b) {
        return items[a].rank != items[b].rank ? items[a].rank < items[b].rank : a > b;
    });
    // Widths 50, 40, 30 with ranks 0, 1, 1, spacing 10, room 120 and a button of 20: all need 140,
    // and 90 is left beside the button. Hiding the third leaves 100, hiding the second leaves 50,
    // which fits. Rank 0 items stay even if they alone are too wide.
    const int roomBesideMore = room - moreWidth - spacing;
    for (const size_t i : order) {
        if (Width(items, result.shown, spacing) <= roomBesideMore) {
            break;
        }
        result.shown[i] = false;
        result.more = true;
    }
    return result;
}
