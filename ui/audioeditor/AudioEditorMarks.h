#pragma once
// The marks of the audio editor: a user mark on the loaded audio (its time and whether the waveform
// shows it selected) and one point found by the beat analysis. A user mark has identity: the
// manager's list adds and removes the very objects it is handed, so two marks at one time are two
// marks. Its time and selection may be written on the editor's job thread (an effect re-times the
// marks it covers) while the waveform reads them: both are atomics.

#include <atomic>
#include <memory>
#include <vector>

#include "bridge/IAudioEditorMark.h"
#include "controls/UiHelpers.h"

class OBJC_AudioEditorMark : public IAudioEditorMark, public std::enable_shared_from_this<OBJC_AudioEditorMark> {
public:
    explicit OBJC_AudioEditorMark(double timeSec) : markTime_(timeSec) {}
    static std::shared_ptr<OBJC_AudioEditorMark> audioEditorMarkAtTime(double timeSec) {
        return std::make_shared<OBJC_AudioEditorMark>(timeSec);
    }

    double markTime() const override { return markTime_.load(); }
    void setMarkTime(double timeSec) override { markTime_.store(timeSec); }
    std::shared_ptr<IAudioEditorMark> markAtTime(double timeSec) const override {
        return audioEditorMarkAtTime(timeSec);
    }
    bool isSelected() const { return selected_.load(); }
    void setSelected(bool selected) { selected_.store(selected); }

private:
    std::atomic<double> markTime_;
    std::atomic<bool> selected_{false};
};
using AudioEditorMarkList = std::vector<std::shared_ptr<OBJC_AudioEditorMark>>;

// One analysis point. Kinds (paramType): 1 beat, 2 onset, 3 start or end of a quiet stretch, 4 a
// beat the user moved. `display` is the waveform's: whether it drew the point the last time.
class OBJC_MarkInfo {
public:
    OBJC_MarkInfo(float value, int paramType) : value_(value), paramType_(paramType) {}
    float value() const { return value_.load(); }
    void setValue(float value) { value_.store(value); }
    float duration() const { return duration_.load(); }
    void setDuration(float duration) { duration_.store(duration); }
    int paramType() const { return paramType_.load(); }
    void setParamType(int type) { paramType_.store(type); }
    bool display() const { return display_.load(); }
    void setDisplay(bool display) { display_.store(display); }

private:
    std::atomic<float> value_;
    std::atomic<float> duration_{0.0f};
    std::atomic<int> paramType_;
    std::atomic<bool> display_{false};
};
using AudioMarkInfoList = std::vector<std::shared_ptr<OBJC_MarkInfo>>;

// One analysis mark per value, in order, all of `type`, not displayed.
AudioMarkInfoList ConvertVectorToMarkInfos(const std::vector<float>& values, int type);
