#pragma once
// Paces the colour player's redraws to the display: at most one redraw begins per display frame.
// A request when no redraw began within the last frame goes at once (an idle editor answers a move
// without delay); requests within the frame after a redraw become one redraw at that frame's end,
// which then draws the values as they are by that time. Plain arithmetic on milliseconds: the
// editor feeds it its clock and runs the timer.

#include <limits>

class RedrawPacer {
public:
    enum class Answer {
        Now,     // redraw at once
        Later,   // schedule one redraw at dueMs()
        Merged,  // one is already scheduled: nothing to do
    };

    explicit RedrawPacer(double frameMs = 1000.0 / 60.0) { setFrameMs(frameMs); }

    // The display's frame period; anything not a positive finite number below a second means 60 Hz.
    void setFrameMs(double frameMs);
    double frameMs() const { return frameMs_; }

    // A redraw request at `nowMs`.
    Answer request(double nowMs);
    // The scheduled redraw is due at `nowMs`: it begins now.
    void fire(double nowMs);
    // Forgets a scheduled redraw (the editor ends).
    void cancel() { scheduled_ = false; }

    bool scheduled() const { return scheduled_; }
    double dueMs() const { return lastMs_ + frameMs_; }
    // How many redraws began (at once or scheduled).
    int redraws() const { return redraws_; }

private:
    double frameMs_ = 1000.0 / 60.0;
    double lastMs_ = -std::numeric_limits<double>::infinity();
    bool scheduled_ = false;
    int redraws_ = 0;
};
