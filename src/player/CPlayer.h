#pragma once
// The one implementation of IPlayer. It converts the content (timeline, clip or resource) into the
// video and audio source maps, keeps what the owner asks about later (durations, the rate it runs
// at, the clip's file times), forwards requests to its CPlayerPrivate, sets up the preview controls
// for its kind and makes the project's player settings (CPlayerInfo). Called from one owner thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/PlayerInfo.h"
#include "preview/CGLCtrlMgr.h"
#include "player/CPlayerPrivate.h"
#include "player/IPlayer.h"

class DataTransformer;
class SourceMap;

class CPlayer : public IPlayer, public IMainPlayer {
public:
    // What the factory makes by default and a test may give instead: the preview's control manager
    // (null: a new one with an on-screen device) and the decoder (null: the timeline decoder).
    struct Parts {
        std::unique_ptr<CGLCtrlMgr> ctrlMgr;
        CPlayerPrivate::DecoderFactory decoder;
    };

    CPlayer(CApplication* application, void* mainTimeline, int32_t kind, Parts parts = {});
    ~CPlayer() override;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // IPlayer.
    void getCtrlMgr(CGLCtrlMgr** mgr, CGLCtrlMgr** child) override;
    void setTimeCallback(void* user, PlayerTimeCallback callback) override;
    void setStateCallback(void* user, PlayerStateCallback callback) override;
    void setProgressCallback(void* user, PlayerProgressCallback callback) override;
    void setContentCallback(void* user, PlayerContentCallback callback) override;
    void setProperties(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                       uint8_t b) override;
    void setPropertiesCmd(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                          uint8_t b) override;
    void setHWDecoding(int32_t device) override;
    int32_t getHWDecoding() override;
    void setMaxDisplayRate(const int32_t rate[2]) override;
    void setClearColor(int32_t r, int32_t g, int32_t b) override;
    void setDrawBackground(bool draw) override;
    SYNC_TYPE getAVSyncType() override;
    void setAVSyncType(SYNC_TYPE type) override;
    void setTimeline(GraphicItem* timeline, GraphicItem* clip, bool keepSpeed) override;
    void refreshTimeline() override;
    void reopenTimeline() override;
    void setExternalResource(Resource* resource) override;
    double getTotalTime(bool* hasVideo, double* startOffset) override;
    double getFileTimeInfo(double* cutStart, double* cutDuration) override;
    double getVideoFrameRate() override;
    void setVolume(double volume) override;
    double getVolume() override;
    void resetView() override;
    void reset(bool clearDisplay) override;
    void play() override;
    void pause() override;
    void nextFrame() override;
    void prevFrame() override;
    double seek(void* seekData, double time) override;
    double fileSeek(void* seekData, double fileTime) override;
    void stateRecovery() override;
    void refreshFrame() override;
    CPlayerInfo* createPlayerInfo() override;
    CPlayerInfo* getPlayerInfo() override { return info; }

    // IMainPlayer: the project record owns what this returns.
    IPlayerInfo* CreatePlayerInfo() override;

    // ---- the settings that CPlayerInfo and the property command read and write ----
    void setResolution(int32_t width, int32_t height);
    void getResolution(int32_t* width, int32_t* height) const;
    // Stores the pair when valid, else -1/1, and writes what was stored back into it.
    void setFrameRate(int32_t rate[2]);
    void getFrameRate(int32_t* num, int32_t* den) const;
    // Stores the pair as it stands (a project file's value; checked when it is used).
    void setRequestedRateUnchecked(int32_t num, int32_t den);
    void getClearColor(float* r, float* g, float* b, float* a) const;
    void setClearColorF(float r, float g, float b, float a);
    std::vector<RefLine> getRefLines() const;
    void setRefLines(const std::vector<RefLine>& lines);
    CGLCtrlMgr* ctrlMgr() const;
    // The play-head goes to `time` (-1: somewhere else): a title being edited stops being edited.
    void playHeadMoves(double time);
    CPlayerPrivate& getPrivate() { return *priv; }
    // What the last conversion made anew and copied (DataTransformer::getClipsConverted).
    const DataTransformer& getTransformer() const { return *transformer; }
    GraphicItem* getTimeline() const { return timeline; }
    CApplication* getApplication() const { return application; }
    int32_t getKind() const { return kind; }
    // Called by a settings object that goes away.
    void forgetPlayerInfo(CPlayerInfo* gone);

private:
    // The maps of a conversion (owned by the caller until handed on), its offset and rate.
    struct Converted {
        SourceMap* video = nullptr;
        SourceMap* audio = nullptr;
        double offset = 0.0;
        std::pair<int32_t, int32_t> rate{0, 1};
    };

    void setUpControls();
    // Converts the content at the current canvas and stores its durations; `rate` is the start
    // value the conversion may raise.
    Converted convert(GraphicItem* root, GraphicItem* item, bool withSpeed, std::pair<int32_t, int32_t> rate);
    // The pair when valid, else 25/1.
    void setEffectiveRate(std::pair<int32_t, int32_t> rate);

    int32_t kind = 0;
    std::unique_ptr<CPlayerPrivate> priv;
    double videoDuration = 0.0;
    double audioDuration = 0.0;
    double totalDuration = 0.0;
    double startOffset = 0.0;
    double lastSeekTime = -1.0;  // the time of the last seek, -1 after a frame step or a file seek
    int32_t requestedRate[2] = {-1, 1};
    int32_t effectiveRate[2] = {25, 1};
    double clipCutStart = -1.0;
    double clipCutDuration = -1.0;
    double clipFileDuration = -1.0;
    GraphicItem* timeline = nullptr;
    GraphicItem* clip = nullptr;
    bool keepSpeed = false;
    std::unique_ptr<DataTransformer> transformer;
    CPlayerInfo* info = nullptr;
    CApplication* application = nullptr;
    void* mainTimeline = nullptr;
    void* contentUser = nullptr;
    PlayerContentCallback contentCallback = nullptr;
};
