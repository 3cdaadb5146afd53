#pragma once
// What the audio mark wrapper needs of a mark of the audio editor window: its time, and a new mark
// of the same kind at a given time. Implementations must accept calls from the editor's job thread.

#include <memory>

class IAudioEditorMark {
public:
    virtual ~IAudioEditorMark() = default;
    virtual double markTime() const = 0;
    virtual void setMarkTime(double timeSec) = 0;
    // A new mark at `timeSec`, in no manager's list yet.
    virtual std::shared_ptr<IAudioEditorMark> markAtTime(double timeSec) const = 0;
};
