/*
 * Stands between a caller and a real player: each player call goes on with its arguments and
 * result unchanged, and two of them raise a counter on the way. Only calls made through this
 * object reach the counters, so what the real player calls on itself is not counted. The wrapped
 * player is neither owned nor checked for null, so it must stay valid for as long as calls arrive.
 */
#pragma once
// An engine player that forwards every call to a real one and counts the calls a test watches
// (refreshFrame and setTimeline). Interpose it with MediaPlayerWrapper::exchangePlayerInst and
// hand the real player back before the wrapper's prepareRemove.

#include <atomic>

#include "player/IPlayer.h"

class CountingPlayer : public IPlayer {
public:
    explicit CountingPlayer(IPlayer* real) : real_(real) {}
    // Returns the pointer given at construction, which lets a test put the real player back
    // without keeping its own copy.
    IPlayer* real() const { return real_; }

    // Atomic, so a test can read a count while another thread calls the player. Nothing here
    // resets the counts, so a check on one step needs the value from before it.
    std::atomic<int> refreshFrames{0};
    std::atomic<int> setTimelines{0};

    void getCtrlMgr(CGLCtrlMgr** mgr, CGLCtrlMgr** child) override { real_->getCtrlMgr(mgr, child); }
    // The callback and its user pointer go straight to the real player, so taking this object out
    // does not unregister them.
    void setTimeCallback(void* user, PlayerTimeCallback callback) override { real_->setTimeCallback(user, callback); }
    void setStateCallback(void* user, PlayerStateCallback callback) override {
        real_->setStateCallback(user, callback);
    }
    void setProgressCallback(void* user, PlayerProgressCallback callback) override {
        real_->setProgressCallback(user, callback);
    }
    void setContentCallback(void* user, PlayerContentCallback callback) override {
        real_->setContentCallback(user, callback);
    }
    void setProperties(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                       uint8_t b) override {
        real_->setProperties(width, height, rateNum, rateDen, r, g, b);
    }
    void setPropertiesCmd(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                          uint8_t b) override {
        real_->setPropertiesCmd(width, height, rateNum, rateDen, r, g, b);
    }
    void setHWDecoding(int32_t device) override { real_->setHWDecoding(device); }
    int32_t getHWDecoding() override { return real_->getHWDecoding(); }
    void setMaxDisplayRate(const int32_t rate[2]) override { real_->setMaxDisplayRate(rate); }
    void setClearColor(int32_t r, int32_t g, int32_t b) override { real_->setClearColor(r, g, b); }
    void setDrawBackground(bool draw) override { real_->setDrawBackground(draw); }
    SYNC_TYPE getAVSyncType() override { return real_->getAVSyncType(); }
    void setAVSyncType(SYNC_TYPE type) override { real_->setAVSyncType(type); }
    void setTimeline(GraphicItem* timeline, GraphicItem* clip, bool keepSpeed) override {
        // Raised before forwarding, so the count shows that a call arrived, not that the real
        // player has finished with it.
        ++setTimelines;
        real_->setTimeline(timeline, clip, keepSpeed);
    }
    // Leaves setTimelines alone, even if the real player sets its timeline again while handling
    // this.
    void refreshTimeline() override { real_->refreshTimeline(); }
    void reopenTimeline() override { real_->reopenTimeline(); }
    void setExternalResource(Resource* resource) override { real_->setExternalResource(resource); }
    double getTotalTime(bool* hasVideo, double* startOffset) override {
        return real_->getTotalTime(hasVideo, startOffset);
    }
    double getFileTimeInfo(double* cutStart, double* cutDuration) override {
        return real_->getFileTimeInfo(cutStart, cutDuration);
    }
    double getVideoFrameRate() override { return real_->getVideoFrameRate(); }
    void setVolume(double volume) override { real_->setVolume(volume); }
    double getVolume() override { return real_->getVolume(); }
    void resetView() override { real_->resetView(); }
    void reset(bool clearDisplay) override { real_->reset(clearDisplay); }
    void play() override { real_->play(); }
    void pause() override { real_->pause(); }
    void nextFrame() override { real_->nextFrame(); }
    void prevFrame() override { real_->prevFrame(); }
    double seek(void* seekData, double time) override { return real_->seek(seekData, time); }
    double fileSeek(void* seekData, double fileTime) override { return real_->fileSeek(seekData, fileTime); }
    void stateRecovery() override { real_->stateRecovery(); }
    void refreshFrame() override {
        ++refreshFrames;
        real_->refreshFrame();
    }
    // The pointer is passed on as it came, so the caller has the same duties towards it as with
    // the real player.
    CPlayerInfo* createPlayerInfo() override { return real_->createPlayerInfo(); }
    CPlayerInfo* getPlayerInfo() override { return real_->getPlayerInfo(); }

private:
    // A plain pointer with no delete: destroying this object leaves the real player alive.
    IPlayer* real_;
};
