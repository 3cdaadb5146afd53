#pragma once
// A user mark of the audio editor. The window implements it and owns the collection the marks live
// in; the engine only drives marks through this interface (add to and remove from the collection,
// move, re-time, clone). Implementations must accept calls from the editor's job thread.

class AudioMark {
public:
    virtual ~AudioMark() = default;
    // Puts the mark into its owner's collection.
    virtual bool addMark() = 0;
    // Takes the mark out of its owner's collection.
    virtual bool removeMark() = 0;
    // New time = time + offsetSec.
    virtual bool moveMark(double offsetSec) = 0;
    // A new mark at the same time with the same owner, not in the collection; the caller owns it.
    virtual AudioMark* copyMark() = 0;
    virtual double getMarkTime() = 0;
    virtual void setMarkTime(double timeSec) = 0;
};
