#pragma once
// The audio editor's channel header (header type 8): the channel's name as an on/off button, a
// vertical volume slider in percent with an editable percent text, and a mute button. It forwards
// its controls to the functions the audio editor window connects and holds no channel state of its
// own. The general header's interface set-up is not run for it: its own controls replace the track
// controls (which stay built, hidden). GUI thread only.

#include <functional>

#include "timeline/VEHeaderItemBaseViewController.h"

class DoubleStickSlider;
class ColorView;
class QLineEdit;
class QPushButton;
class TitleColoredButton;

class VEHeaderItemAudioEditorViewController : public VEHeaderItemBaseViewController {
    Q_OBJECT
public:
    static constexpr int32_t kHeaderType = 8;
    using ChannelAction = std::function<void(VEHeaderItemAudioEditorViewController* header)>;
    // What made the volume report the receiver hears now: the slider's press, a drag step, its
    // release (also a press the slider lost without a release), or a typed percent text.
    enum class VolumeEvent { Press, Drag, Release, Typed, Other };

    explicit VEHeaderItemAudioEditorViewController(int32_t headerType = kHeaderType, QObject* parent = nullptr);

    // Connections (an empty function disconnects).
    void connectTrackVolumeSliderAction(ChannelAction action) { sliderAction_ = std::move(action); }
    void connectTrackMuteButtonAction(ChannelAction action) { muteAction_ = std::move(action); }
    void connectTrackEnabledAction(ChannelAction action) { enabledAction_ = std::move(action); }

    // The slider reports `percent`: the volume action, then the text shows it ("%.0lf%%").
    void sliderAction(double percent);
    void muteAction();
    void enableTrackAction();
    // The percent text was edited: at or below the slider's minimum the slider's value stands (the
    // slider keeps it); above its maximum the maximum; otherwise the slider takes the value. The
    // result is reported as a slider change.
    void volumeTextDidEndEditing();
    // The event behind the current volume report (Other outside a report).
    VolumeEvent currentVolumeEvent() const { return currentEvent_; }

    TitleColoredButton* trackTitleButton() const { return trackTitleButton_; }
    DoubleStickSlider* trackVolumeSlider() const { return trackVolumeSlider_; }
    QPushButton* trackMuteButton() const { return trackMuteButton_; }
    QLineEdit* trackVolumeValueLabel() const { return trackVolumeValueLabel_; }
    QLineEdit* trackTitleField() const { return trackTitleField_; }

protected:
    // Not run for this kind of header.
    void configureDefaultInterface() override {}
    void viewDidLayout() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showVolume(double percent);
    void report(double percent, VolumeEvent event);

    ChannelAction sliderAction_;
    ChannelAction muteAction_;
    ChannelAction enabledAction_;
    ColorView* background_ = nullptr;
    TitleColoredButton* trackTitleButton_ = nullptr;
    DoubleStickSlider* trackVolumeSlider_ = nullptr;
    VolumeEvent currentEvent_ = VolumeEvent::Other;
    // The slider's mouse event being handled, and whether a press is running.
    VolumeEvent sliderPhase_ = VolumeEvent::Other;
    bool sliderPressed_ = false;
    QPushButton* trackMuteButton_ = nullptr;
    QLineEdit* trackVolumeValueLabel_ = nullptr;
    QLineEdit* trackTitleField_ = nullptr;
};
