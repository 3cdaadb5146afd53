// Which clips' strips are released: out of view for the wait, or over the bound by memory the one
// last in view longest ago first, never one in view; and the wait until the next release.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "timeline/ClipStripKeeper.h"

namespace {

int clipA, clipB, clipC, clipD;
const StripBudget::Key A = &clipA;
const StripBudget::Key B = &clipB;
const StripBudget::Key C = &clipC;
const StripBudget::Key D = &clipD;

std::set<StripBudget::Key> Due(StripBudget& budget, int64_t at) {
    const std::vector<StripBudget::Key> due = budget.takeDue(at);
    return {due.begin(), due.end()};
}

TEST(StripBudget, AStripIsReleasedOnceOutOfViewForTheWholeWait) {
    struct Case {
        const char* name;
        std::function<void(StripBudget&)> story;  // what happened to A (and B) up to t = 9000
        std::set<StripBudget::Key> dueBefore;     // due at the moment the wait would end, minus 1 ms
        std::set<StripBudget::Key> dueAt;         // due at that moment
        int64_t waitEnds;
    };
    const std::vector<Case> cases = {
        {"always in view", [](StripBudget& b) { b.update(A, 100, true, 0); }, {}, {}, 9000},
        {"left the view at 1000", [](StripBudget& b) {
             b.update(A, 100, true, 0);
             b.update(A, 100, false, 1000);
         }, {}, {A}, 6000},
        {"delivered while out of view (counts from the delivery)", [](StripBudget& b) {
             b.update(A, 100, false, 2000);
         }, {}, {A}, 7000},
        {"left, came back, left again: the wait starts again", [](StripBudget& b) {
             b.update(A, 100, false, 1000);
             b.update(A, 100, true, 3000);
             b.update(A, 100, false, 4000);
         }, {}, {A}, 9000},
        {"left and came back", [](StripBudget& b) {
             b.update(A, 100, false, 1000);
             b.update(A, 100, true, 3000);
         }, {}, {}, 9000},
        {"more pictures arriving out of view do not put the release off", [](StripBudget& b) {
             b.update(A, 100, true, 0);
             b.update(A, 100, false, 1000);
             b.update(A, 300, false, 5000);
         }, {}, {A}, 6000},
        {"two out of view, one later", [](StripBudget& b) {
             b.update(A, 100, false, 1000);
             b.update(B, 100, false, 2500);
         }, {}, {A}, 6000},
        {"emptied (a new request) and forgotten", [](StripBudget& b) {
             b.update(A, 100, false, 1000);
             b.update(A, 0, false, 1500);
             b.update(B, 100, false, 1000);
             b.forget(B);
         }, {}, {}, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripBudget before(StripLimits{5000, 1u << 30});
        c.story(before);
        EXPECT_EQ(Due(before, c.waitEnds - 1), c.dueBefore);
        StripBudget at(StripLimits{5000, 1u << 30});
        c.story(at);
        EXPECT_EQ(Due(at, c.waitEnds), c.dueAt);
        for (StripBudget::Key key : c.dueAt) {
            EXPECT_FALSE(at.holds(key)) << "a released strip is forgotten";
        }
        EXPECT_TRUE(Due(at, c.waitEnds).empty()) << "released once";
    }
}

TEST(StripBudget, OverTheBoundTheStripsOutOfViewGoLeastRecentlyShownFirstAndNoneInView) {
    StripBudget budget(StripLimits{60000, 100});
    budget.update(D, 50, true, 0);    // in view, never released
    budget.update(A, 20, true, 0);
    budget.update(A, 20, false, 100);  // left first
    budget.update(B, 20, true, 0);
    budget.update(B, 20, false, 300);  // left last
    budget.update(C, 20, true, 0);
    budget.update(C, 20, false, 200);
    EXPECT_EQ(budget.heldBytes(), 110u);
    EXPECT_EQ(budget.nextDueIn(400), std::optional<int64_t>(0)) << "over the bound: at once";
    EXPECT_EQ(Due(budget, 400), (std::set<StripBudget::Key>{A}));
    EXPECT_EQ(budget.heldBytes(), 90u);
    EXPECT_EQ(budget.nextDueIn(400), std::optional<int64_t>(200 + 60000 - 400)) << "C's wait is next";

    // More pictures for the strip in view: over again, C (left before B) goes.
    budget.update(D, 80, true, 500);
    EXPECT_EQ(Due(budget, 500), (std::set<StripBudget::Key>{C}));
    EXPECT_EQ(budget.heldBytes(), 100u);
    budget.update(D, 200, true, 600);
    EXPECT_EQ(Due(budget, 600), (std::set<StripBudget::Key>{B}));
    // Only the strip in view is left, over the bound by itself: it stays, and nothing waits.
    EXPECT_EQ(budget.heldBytes(), 200u);
    EXPECT_TRUE(Due(budget, 700).empty());
    EXPECT_EQ(budget.nextDueIn(700), std::nullopt);
    EXPECT_TRUE(budget.holds(D));
}

TEST(StripBudget, TheBytesHeldFollowEachStripsLatestSize) {
    StripBudget budget;
    budget.update(A, 1000, true, 0);
    budget.update(B, 500, false, 0);
    budget.update(A, 300, true, 10);  // emptied and refilled at another scale
    EXPECT_EQ(budget.heldBytes(), 800u);
    EXPECT_EQ(budget.heldCount(), 2u);
    EXPECT_EQ(budget.outOfViewCount(), 1u);
    budget.update(B, 500, true, 20);
    EXPECT_EQ(budget.outOfViewCount(), 0u);
    EXPECT_EQ(budget.nextDueIn(20), std::nullopt);
    budget.forget(A);
    budget.update(B, 0, true, 30);
    EXPECT_EQ(budget.heldBytes(), 0u);
    EXPECT_EQ(budget.heldCount(), 0u);
}

}  // namespace
