#pragma once
// The playback engine's one entrance: a player shows the whole timeline, one clip of it seen
// through the timeline, or one library resource, and is driven by play, pause, seek, step and sync
// requests that return at once. It reports through four plain callbacks with an opaque user pointer;
// the time, state and progress callbacks arrive on engine threads.
//
// Times are seconds. Frame rates are (numerator, denominator) pairs: valid when both are at least 1
// and the whole quotient is below 1000.

#include <cstdint>

#include "player/CAVPlayer.h"

class CApplication;
class CGLCtrlMgr;
class CPlayerInfo;
class GraphicItem;
class Resource;

// (user, seekData, time, endTime, fileTime, fileDuration); the two file values are -1 unless a
// media or picture clip is shown.
using PlayerTimeCallback = void (*)(void* user, void* seekData, double time, double endTime, double fileTime,
                                    double fileDuration);
// 0 playing, 1 paused, 2 stopped (stop, empty content, or both streams at their end).
using PlayerStateCallback = void (*)(void* user, int state);
// (false, 0.0) when new content is being prepared, (true, 1.0) when its sources are ready.
using PlayerProgressCallback = void (*)(void* user, bool finished, double progress);
// After setTimeline with timeline content: whether it has video and audio.
using PlayerContentCallback = void (*)(void* user, bool hasVideo, bool hasAudio);

class IPlayer {
public:
    virtual ~IPlayer() = default;

    // The preview's control manager; `child` receives the first child manager when there is one.
    virtual void getCtrlMgr(CGLCtrlMgr** mgr, CGLCtrlMgr** child) = 0;
    virtual void setTimeCallback(void* user, PlayerTimeCallback callback) = 0;
    virtual void setStateCallback(void* user, PlayerStateCallback callback) = 0;
    virtual void setProgressCallback(void* user, PlayerProgressCallback callback) = 0;
    virtual void setContentCallback(void* user, PlayerContentCallback callback) = 0;
    virtual void setProperties(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                               uint8_t b) = 0;
    // The same as an undoable command of the player's timeline (odd sizes rounded up to even).
    virtual void setPropertiesCmd(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r,
                                  uint8_t g, uint8_t b) = 0;
    virtual void setHWDecoding(int32_t device) = 0;
    virtual int32_t getHWDecoding() = 0;
    virtual void setMaxDisplayRate(const int32_t rate[2]) = 0;
    virtual void setClearColor(int32_t r, int32_t g, int32_t b) = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual SYNC_TYPE getAVSyncType() = 0;
    virtual void setAVSyncType(SYNC_TYPE type) = 0;
    virtual void setTimeline(GraphicItem* timeline, GraphicItem* clip, bool keepSpeed) = 0;
    virtual void refreshTimeline() = 0;
    virtual void reopenTimeline() = 0;
    virtual void setExternalResource(Resource* resource) = 0;
    virtual double getTotalTime(bool* hasVideo, double* startOffset) = 0;
    virtual double getFileTimeInfo(double* cutStart, double* cutDuration) = 0;
    virtual double getVideoFrameRate() = 0;
    virtual void setVolume(double volume) = 0;
    virtual double getVolume() = 0;
    virtual void resetView() = 0;
    virtual void reset(bool clearDisplay) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void nextFrame() = 0;
    virtual void prevFrame() = 0;
    // For a media or picture clip the matching position in its media file, else -1.
    virtual double seek(void* seekData, double time) = 0;
    // For a media or picture clip the clip position of the media-file time, else -1.
    virtual double fileSeek(void* seekData, double fileTime) = 0;
    virtual void stateRecovery() = 0;
    virtual void refreshFrame() = 0;
    virtual CPlayerInfo* createPlayerInfo() = 0;
    virtual CPlayerInfo* getPlayerInfo() = 0;
};

// Player kinds: 0 main preview, 1 speed and subtitle editors, 2 colour editor, 3 crop editor,
// 4 crop editor in key-frame mode.
IPlayer* CreatePlayer(CApplication* application, void* mainTimeline, int32_t kind);
void DeletePlayer(IPlayer* player);

// Block time (from the block's start) to media-file time and back, and the reverse-play mirror;
// -1 for a block without a media attribute or speed attribute.
double TimelineTimeToFileTime(GraphicItem* block, double t);
double FileTimeToTimelineTime(GraphicItem* block, double t);
double ReverseFileTime(GraphicItem* block, double t);

// The frame-rate rule: valid when both parts are positive and num / den (whole) is below 1000.
bool isValidFrameRate(int32_t num, int32_t den);
