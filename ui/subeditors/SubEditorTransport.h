#pragma once
// What a sub-editor's preview transport shows, kept free of widgets: it hears the player's time and
// state reports and the user's transport actions, and answers what the time labels and the seek
// slider (0 to 100 per cent of the played range) show and what the player is to do.

#include <QString>

#include <optional>

class SubEditorTransport {
public:
    static constexpr int kFrameStepTag = 110;

    struct Display {
        QString current;
        QString total;
        double slider = 0.0;
    };

    bool playing() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    int sliderTag() const { return tag_; }

    // A time report: shown while playing or once after a frame step; ignored otherwise.
    std::optional<Display> timeReport(double currentMs, double totalMs);
    // The display for a time (the labels and the slider), e.g. after a stop.
    static Display displayFor(double currentMs, double totalMs);
    // A frame step was asked for: the next report is shown although the player is paused.
    void frameStepRequested() { tag_ = kFrameStepTag; }
    // The end of the stream: the player seeks to 0; the display to show then.
    Display endOfStream();
    // Play pressed: whether to play now (else pause).
    bool togglePlay() {
        playing_ = !playing_;
        return playing_;
    }

private:
    bool playing_ = false;
    int tag_ = 0;
};
