#pragma once
// The abstract base of a player's two outputs (video display and audio output): the callbacks
// through which an output learns the synchronisation mode and the master clock and reports the
// time it has reached, and the six operations the player's task thread drives.

#include <functional>

class SourceMap;

// 0 video priority, 1 audio priority (default), 2 audio priority with frame dropping, 3 and 4 the
// play-time ticker.
enum SYNC_TYPE : int {
    SYNC_VIDEO = 0,
    SYNC_AUDIO = 1,
    SYNC_AUDIO_DROP = 2,
    SYNC_TICKER = 3,
    SYNC_TICKER_ALT = 4,
};

class CAVPlayer {
public:
    using SyncTypeFn = std::function<SYNC_TYPE()>;
    using TimeReportFn = std::function<void(double time, bool paused)>;
    using MasterClockFn = std::function<double()>;

    CAVPlayer(SyncTypeFn syncType, TimeReportFn timeReport, MasterClockFn masterClock);
    virtual ~CAVPlayer();
    CAVPlayer(const CAVPlayer&) = delete;
    CAVPlayer& operator=(const CAVPlayer&) = delete;

    // Begin showing or playing a source map from startTime (seconds); duration is where the
    // content ends, endTime where the whole range ends.
    virtual void start(SourceMap* source, double startTime, double duration, double endTime) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void waitPaused() = 0;
    virtual void stop() = 0;
    virtual void waitStopped() = 0;

    SYNC_TYPE syncType() const;
    void reportTime(bool paused, double time) const;
    double masterClock() const;

private:
    SyncTypeFn syncTypeFn;
    TimeReportFn timeReportFn;
    MasterClockFn masterClockFn;
};
