// The colour editor's redraw pacing without widgets: at most one redraw begins per display frame,
// an idle editor redraws at once, and requests within a frame after a redraw become one redraw at
// the frame's end.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "subeditors/colour/RedrawPacer.h"

namespace {

using Answer = RedrawPacer::Answer;

// One event of a sequence: a request at `ms` expecting `answer`, or (fire) the scheduled redraw
// running at `ms`.
struct Event {
    double ms;
    bool fire;
    Answer answer;
};

TEST(RedrawPacer, RequestsWithinAFrameAfterARedrawBecomeOneRedrawAtTheFramesEnd) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        int redraws;
        double due;  // the due time after the last event (-1: nothing scheduled)
    };
    const Case cases[] = {
        {"an idle editor redraws at once, and again a frame later", {{0, false, Answer::Now}, {20, false, Answer::Now}},
         2, -1},
        {"five moves within the frame after a redraw: one more redraw at its end",
         {{0, false, Answer::Now}, {2, false, Answer::Later}, {5, false, Answer::Merged}, {9, false, Answer::Merged},
          {12, false, Answer::Merged}, {15, false, Answer::Merged}},
         1, 16},
        {"the scheduled redraw runs, a move right after it waits for the next frame's end",
         {{0, false, Answer::Now}, {2, false, Answer::Later}, {16, true, Answer::Now}, {17, false, Answer::Later}},
         2, 32},
        {"a late timer: the frame counts from when the redraw ran",
         {{0, false, Answer::Now}, {3, false, Answer::Later}, {40, true, Answer::Now}, {50, false, Answer::Later},
          {56, true, Answer::Now}, {72, false, Answer::Now}},
         4, -1},
        {"a fire with nothing scheduled begins nothing", {{5, true, Answer::Now}, {6, false, Answer::Now}}, 1, -1},
        {"a clock that went back redraws at once", {{100, false, Answer::Now}, {50, false, Answer::Now}}, 2, -1},
        {"exactly one frame later is the next frame", {{0, false, Answer::Now}, {16, false, Answer::Now}}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RedrawPacer pacer(16.0);
        for (const Event& event : c.events) {
            SCOPED_TRACE(event.ms);
            if (event.fire) {
                pacer.fire(event.ms);
            } else {
                EXPECT_EQ(pacer.request(event.ms), event.answer);
            }
        }
        EXPECT_EQ(pacer.redraws(), c.redraws);
        EXPECT_EQ(pacer.scheduled(), c.due >= 0);
        if (c.due >= 0) {
            EXPECT_DOUBLE_EQ(pacer.dueMs(), c.due);
        }
    }
}

TEST(RedrawPacer, AFramePeriodThatIsNoDisplaysMeansSixtyHertzAndCancelDropsTheScheduledRedraw) {
    for (double period : {0.0, -5.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
        RedrawPacer pacer(period);
        EXPECT_DOUBLE_EQ(pacer.frameMs(), 1000.0 / 60.0) << period;
    }
    RedrawPacer pacer(1000.0 / 144.0);
    EXPECT_DOUBLE_EQ(pacer.frameMs(), 1000.0 / 144.0);
    EXPECT_EQ(pacer.request(0), Answer::Now);
    EXPECT_EQ(pacer.request(1), Answer::Later);
    pacer.cancel();
    EXPECT_FALSE(pacer.scheduled());
    pacer.fire(7);  // a timer that fires after the cancel begins nothing
    EXPECT_EQ(pacer.redraws(), 1);
    EXPECT_EQ(pacer.request(7.5), Answer::Now);
}

}  // namespace
