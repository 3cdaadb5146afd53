#pragma once
// What the editor benchmarks stand in for the editor view: its time display (time and duration
// labels, the seek bar, the timeline's duration label and the full-screen controls' values) in a
// shown window, with no player or timeline behind it. A benchmark lays the widgets out in `window`
// and overrides what it measures beyond the display (the play-head's cursor, for one).

#include <QLabel>
#include <QWidget>

#include "controls/MainProgressSilder.h"
#include "shell/EditorPlayHead.h"

namespace benchsupport {

// The full-screen controls' values, kept as the preview container keeps them.
class FullScreenValues : public EditorFullScreenDisplay {
public:
    void setFullScreenMax(double max, double min, double value, double frameRate) override {
        values_[0] = max;
        values_[1] = min;
        values_[2] = value;
        values_[3] = frameRate;
    }

private:
    double values_[4] = {};
};

class EditorHostStandIn : public EditorViewHost {
public:
    // `state` is what macState() answers (1 playing, 2 paused).
    explicit EditorHostStandIn(int state)
        : timeLabel(new QLabel(&window)),
          durLabel(new QLabel(&window)),
          durationLabel(new QLabel(&window)),
          slider(new MainProgressSilder(&window)),
          state_(state) {}

    MediaPlayerWrapper* currPlayer() override { return nullptr; }
    int macState() const override { return state_; }
    void setMacState(int) override {}
    double playStartPos() const override { return 0.0; }
    void setPlayStartPos(double) override {}
    double cursorLocation() const override { return 0.0; }
    void setCursorLocation(double) override {}
    TimelineWrapper* timelineController() override { return nullptr; }
    EditorFullScreenDisplay* previewView() override { return &fullScreen; }
    MainProgressSilder* progressSlider() override { return slider; }
    QLabel* playerTimeLabel() override { return timeLabel; }
    QLabel* playerDurLabel() override { return durLabel; }
    QLabel* timelineDurationLabel() override { return durationLabel; }
    double quickFrameRate() const override { return 25.0; }
    void letWindowLoseFirstResponse() override {}
    void startPlayTimelineHelper(double, bool) override {}
    void pausePlayback() override {}
    void callPlayCellEnd() override {}
    void setScaleSliderValue(double) override {}

    QWidget window;
    QLabel* timeLabel = nullptr;
    QLabel* durLabel = nullptr;
    QLabel* durationLabel = nullptr;
    MainProgressSilder* slider = nullptr;
    FullScreenValues fullScreen;

private:
    int state_ = 2;
};

}  // namespace benchsupport
