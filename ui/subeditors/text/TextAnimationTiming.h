#pragma once
// The arithmetic of the text editor's animation timing: when a line's animation starts after the
// line starts (delay) and how long it lasts (duration), both whole milliseconds, kept inside the
// line's length: 0 <= delay, 0 <= duration, delay + duration <= length.

#include <QString>

struct TimingEntry {
    int value = 0;       // what is stored
    QString fieldText;   // what the field shows now; null: the field keeps what was typed
};

class TextAnimationTiming {
public:
    // What a number field's text reads as: its leading number cut to a whole number; 0 for text
    // that is no number.
    static long long IntValueOf(const QString& text);
    // A typed delay (or duration) `typed`, in a line of `maxTime` whose other value is `other`:
    // a negative entry becomes 0 (shown "0"); an entry past the room left (maxTime - other) becomes
    // the largest whole number inside it (shown). The room is never below 0.
    static TimingEntry clampEntry(long long typed, double maxTime, double other);
    // The slider's bar without an animation: a span of 50 ms at 0 in 5000 ms.
    static constexpr double kIdleMaxTime = 5000;
    static constexpr double kIdleDuration = 50;
};
