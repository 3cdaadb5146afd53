#pragma once
// What a sub-editor's preview transport shows, kept free of widgets: it hears the player's time and
// state reports and the user's transport actions, and answers what the time labels and the seek
// slider (0 to 100 per cent of the played range) show and what the player is to do.

#include <QString>

#include <optional>

class MainProgressSilder;
class MediaPlayerWrapper;
class QAbstractButton;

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

// What the play, stop, frame-step and seek controls of a sub-editor do to its own player; the
// editors hold the player, the state and the widgets (none owned here).
struct SubEditorPlayerControls {
    MediaPlayerWrapper* player = nullptr;
    SubEditorTransport* transport = nullptr;
    QAbstractButton* playbackButton = nullptr;
    MainProgressSilder* progressSlider = nullptr;

    void pauseIfPlaying() const;
    void togglePlayback() const;
    // Pauses and goes back to the start: the display to show then; none without a player.
    std::optional<SubEditorTransport::Display> stop() const;
    void frameStep(bool forward) const;
    // Seeks to `percent` of the played range (the player settles when the drag ends): the display
    // to show while paused; none while playing or without a player.
    std::optional<SubEditorTransport::Display> seekTo(double percent, bool continues) const;
};

// A preview view's aspect changed: the player's attached device or its main one takes it.
void ApplyPlayerAspect(MediaPlayerWrapper* player, double aspect, bool attached);
