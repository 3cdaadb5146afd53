/*
 * Replays tables of folder reports through one FolderLoadProgress and compares each answer, a pair
 * of position and total, with the expected one.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/FolderLoadProgress.h"

namespace {

// One report: the folder it belongs to, the entries of it done (counting the one being read) and the
// loader's own total; what the splash gets.
struct Step {
    int folder;
    int current;
    // A value of -1 means the loader has no total of its own.
    int folderTotal;
    std::pair<int, int> expected;
};

struct Case {
    const char* name;
    std::vector<int> counted;
    std::vector<int> items;  // what each folder's loader answers when done
    std::vector<Step> steps;
};

TEST(FolderLoadProgress, ReportsOfAllFoldersRunAgainstOneTotalAndNeverPassIt) {
    // In the third case the counts add up to 2. Entry 2 of folder 0 passes its count of 1 and
    // lifts the total to 3, and entry 3 lifts it to 4, so folder 1 starts at 4 of 4. In the last
    // case folder 0 has one entry instead of 3, yet folder 1 still starts at 4 of 5.
    const Case cases[] = {
        {"counted folders number on",
         {2, 1},
         {2, 1},
         {{0, 1, -1, {1, 3}}, {0, 2, -1, {2, 3}}, {1, 1, -1, {3, 3}}}},
        {"a loader's own total above the count raises the total",
         {0, 0},
         {0, 0},
         {{0, 1, 4, {1, 4}}, {0, 4, 4, {4, 4}}}},
        {"a folder holding more than counted raises the total with it",
         {1, 1},
         {3, 1},
         {{0, 1, -1, {1, 2}}, {0, 2, -1, {2, 3}}, {0, 3, -1, {3, 4}}, {1, 1, -1, {4, 4}}}},
        {"a later folder's own total continues after the earlier folders",
         {3, 0},
         {3, 1},
         {{0, 3, -1, {3, 3}}, {1, 1, 1, {4, 4}}}},
        {"nothing counted and no totals: uncounted", {0, 0}, {0, 0}, {{0, 0, -1, {0, -1}}}},
        {"fewer entries than counted keep the total",
         {3, 2},
         {1, 2},
         {{0, 1, -1, {1, 5}}, {1, 1, -1, {4, 5}}, {1, 2, -1, {5, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderLoadProgress progress(c.counted);
        int folder = 0;
        for (const Step& step : c.steps) {
            // nextFolder is called once for each folder left behind, with that folder's real item
            // count, before the next folder reports.
            while (folder < step.folder) {
                progress.nextFolder(c.items[static_cast<size_t>(folder)]);
                ++folder;
            }
            const std::pair<int, int> got = progress.report(step.current, step.folderTotal);
            EXPECT_EQ(got, step.expected) << "folder " << step.folder << " entry " << step.current;
            // An uncounted total is -1, which position 0 would exceed, so the limit is checked
            // only for real totals.
            if (got.second >= 1) {
                EXPECT_LE(got.first, got.second);
            }
        }
    }
}

}  // namespace
