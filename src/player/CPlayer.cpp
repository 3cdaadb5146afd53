/*
 * Turns a timeline, a clip or a resource into video and audio source maps and hands them, with
 * durations and a frame rate, to the CPlayerPrivate that plays them. setTimeline and
 * setExternalResource share one path: convert fills the maps and stores the durations,
 * setEffectiveRate settles the rate, and priv->setResource takes the result. Requests such as play
 * and seek first bring the preview's editing state and clip shapes up to date, then go on to priv.
 * The preview controls are reached through the video player inside priv, so the constructor has to
 * install that player before it touches them.
 */
#include "player/CPlayer.h"

#include <cmath>
#include <utility>

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "base/CLog.h"
#include "gl/CVideoFilterMgr.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "player/CAudioPlayer.h"
#include "player/CPlayerInfo.h"
#include "player/CVideoPlayer.h"
#include "player/ClipAttributes.h"
#include "player/DataTransformer.h"
#include "player/ItemWatcher.h"
#include "player/SetPlayerPropertyCmd.h"
#include "player/SourceMap.h"
#include "resource/Resource.h"

namespace {

constexpr double kTol = 1e-6;
constexpr const char* kLogSource = "../player/PlayerPrivate/Player";

#define CPLAYER_LOG(...) CLogLog1(LOG_DEBUG, kLogSource, __LINE__, __VA_ARGS__)

// A duration counts as content only from kTol upwards, so 5e-7 left over from rounding reads as no
// content.
bool positive(double value) {
    return value > 0.0 && std::fabs(value) >= kTol;
}

struct KindSetUp {
    int32_t mask;
    int32_t envMode;     // -1: left as constructed
    int32_t childMask;   // -1: no child manager
};

// The display controls of each player kind.
bool kindSetUp(int32_t kind, KindSetUp& out) {
    // Indexed by the player kind, so the order of the rows matters: kind 3 gets mask 1,
    // environment mode 1 and a child with mask 4.
    static constexpr KindSetUp kKinds[] = {
        {0xffff, 0, -1},  // main timeline preview
        {1, -1, -1},      // speed and subtitle editors
        {14, -1, -1},     // colour editor
        {1, 1, 4},        // crop editor
        {4, 1, 12},       // crop editor, key-frame mode
    };
    // A kind outside the table leaves `out` untouched.
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kKinds))) {
        return false;
    }
    out = kKinds[kind];
    return true;
}

}  // namespace

// The denominator is checked before it divides. The division is an integer one: 30000/1001 gives
// 29 and passes, 1999/2 gives 999 and passes, 2000/2 gives 1000 and fails.
bool isValidFrameRate(int32_t num, int32_t den) {
    return num > 0 && den > 0 && num / den < 1000;
}

// ---------------------------------------------------------------------------------------------
// Construction

CPlayer::CPlayer(CApplication* app, void* timelineRoot, int32_t playerKind, Parts parts)
    : kind(playerKind), priv(std::make_unique<CPlayerPrivate>(parts.decoder)) {
    transformer = std::make_unique<DataTransformer>(false);
    // The task thread lays out the timeline's transitions and lanes (CPlayerPrivate::refreshData).
    transformer->setDeferredLayout(true);
    application = app;
    mainTimeline = timelineRoot;
    contentCallback = nullptr;

    // The callbacks below hold this raw pointer. Both players are handed over to the same
    // CPlayerPrivate, which sits on the heap and keeps its address.
    CPlayerPrivate* p = priv.get();
    auto video = std::make_unique<CVideoPlayer>(
        [p] { return p->effectiveSyncType(); }, [p](double time, bool paused) { p->onVideoTime(time, paused); },
        [p] { return p->masterClock(); }, [p] { p->onVideoFinished(); }, [p] { p->onSeekFrameShown(); },
        [p](double t) { p->onVideoMergePosition(t); }, [p](bool pause) { p->requestSyncWait(pause); },
        p->getTicker(), std::move(parts.ctrlMgr));
    // Has to come before setUpControls, since ctrlMgr() asks priv for its video player.
    priv->setVideoPlayer(std::move(video));
    setUpControls();
    // A clip that goes away lets go of the preview's controls first.
    CGLCtrlMgr* mgr = ctrlMgr();
    priv->getItemWatcher().setCtrlMgr([mgr](ObjectAttribute* videoAttribute) { mgr->releaseAttribute(videoAttribute); });

    // The audio side reads the sync type as it was set, whereas the video side above reads the
    // effective one.
    auto audio = std::make_unique<CAudioPlayer>(
        [p] { return p->getSyncType(); }, [p](double time, bool paused) { p->onAudioTime(time, paused); },
        [p] { return p->masterClock(); }, [p] { p->onAudioFinished(); }, p->getTicker());
    priv->setAudioPlayer(std::move(audio));
    priv->getAudioPlayer()->open();

    transformer->setResourcePath(CVideoFilterMgr::instance().getPlayerResourcePath());
}

void CPlayer::setUpControls() {
    CGLCtrlMgr* mgr = ctrlMgr();
    // Set for every kind, including one that the table does not know and that therefore keeps its
    // masks as constructed.
    mgr->setUserData(mainTimeline);
    KindSetUp setUp{};
    if (!kindSetUp(kind, setUp)) {
        return;
    }
    mgr->setCtrlMask(setUp.mask);
    // A -1 is passed on as it is; only the child mask is tested on this side.
    mgr->setEnvMode(setUp.envMode);
    if (setUp.childMask >= 0) {
        std::vector<CGLCtrlMgr*> children;
        mgr->createChildren(1, children);
        children.front()->setCtrlMask(setUp.childMask);
    }
}

// The playing part goes first, while the transformer and the other members still exist. The
// settings object belongs to the project record and may live longer than the player, so it is
// unbound and no longer calls back into it.
CPlayer::~CPlayer() {
    CPLAYER_LOG("release player");
    priv.reset();
    transformer.reset();
    if (info != nullptr) {
        info->unbind();
    }
    CPLAYER_LOG("player released");
}

// The caller owns the result and gives it back through DeletePlayer.
IPlayer* CreatePlayer(CApplication* application, void* mainTimeline, int32_t kind) {
    return new CPlayer(application, mainTimeline, kind);
}

void DeletePlayer(IPlayer* player) {
    delete player;
}

CGLCtrlMgr* CPlayer::ctrlMgr() const {
    return priv->getVideoPlayer()->getCtrlMgr();
}

void CPlayer::getCtrlMgr(CGLCtrlMgr** mgr, CGLCtrlMgr** child) {
    if (mgr != nullptr) {
        *mgr = ctrlMgr();
    }
    // `child` is left unwritten when there are no children, so a caller should set it to null
    // beforehand. A first child of another type gives null through the cast.
    const std::vector<CGLDeviceCtrl*> children = ctrlMgr()->getChildren();
    if (child != nullptr && !children.empty()) {
        *child = dynamic_cast<CGLCtrlMgr*>(children.front());
    }
}

// ---------------------------------------------------------------------------------------------
// Callbacks and settings

void CPlayer::setTimeCallback(void* user, PlayerTimeCallback callback) {
    priv->setTimeCallback(user, callback);
}

void CPlayer::setStateCallback(void* user, PlayerStateCallback callback) {
    priv->setStateCallback(user, callback);
}

void CPlayer::setProgressCallback(void* user, PlayerProgressCallback callback) {
    priv->setProgressCallback(user, callback);
}

void CPlayer::setContentCallback(void* user, PlayerContentCallback callback) {
    contentUser = user;
    contentCallback = callback;
}

// The size is kept in two places that must agree: priv's copy is what convert and getResolution
// read, the control manager's is for the preview. Content already converted is not converted again
// here; refreshTimeline does that.
void CPlayer::setResolution(int32_t width, int32_t height) {
    priv->setCanvasSize(width, height);
    ctrlMgr()->setCanvasSize(width, height);
}

void CPlayer::getResolution(int32_t* width, int32_t* height) const {
    priv->getCanvasSize(width, height);
}

// The pair is only remembered here and takes effect at the next setTimeline. For example, {0, 1}
// is stored as {-1, 1}, and the caller sees that in its own array.
void CPlayer::setFrameRate(int32_t rate[2]) {
    if (!isValidFrameRate(rate[0], rate[1])) {
        rate[0] = -1;
        rate[1] = 1;
    }
    requestedRate[0] = rate[0];
    requestedRate[1] = rate[1];
}

void CPlayer::getFrameRate(int32_t* num, int32_t* den) const {
    if (num != nullptr) {
        *num = requestedRate[0];
    }
    if (den != nullptr) {
        *den = requestedRate[1];
    }
}

// getFrameRate returns the same pair, so an odd value from a project file is saved again
// unchanged; setTimeline checks it before using it.
void CPlayer::setRequestedRateUnchecked(int32_t num, int32_t den) {
    requestedRate[0] = num;
    requestedRate[1] = den;
}

void CPlayer::getClearColor(float* r, float* g, float* b, float* a) const {
    ctrlMgr()->getClearColor(r, g, b, a);
}

void CPlayer::setClearColorF(float r, float g, float b, float a) {
    ctrlMgr()->setClearColor(r, g, b, a);
}

std::vector<RefLine> CPlayer::getRefLines() const {
    return ctrlMgr()->getRefLines();
}

void CPlayer::setRefLines(const std::vector<RefLine>& lines) {
    ctrlMgr()->setRefLines(lines);
}

void CPlayer::setProperties(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                            uint8_t b) {
    setResolution(width, height);
    // A local copy, so the caller does not learn whether setFrameRate replaced the pair.
    int32_t rate[2] = {rateNum, rateDen};
    setFrameRate(rate);
    setClearColor(r, g, b);
}

void CPlayer::setPropertiesCmd(int32_t width, int32_t height, int32_t rateNum, int32_t rateDen, uint8_t r, uint8_t g,
                               uint8_t b) {
    // The change runs as a command of the main timeline. The cast gives null both when no timeline
    // is set and when the content's root is of another type.
    auto* main = dynamic_cast<MainTimeline*>(timeline);
    if (main == nullptr) {
        FW_LOG(LOG_WARN, "set player property: the player has no timeline, nothing changed");
        return;
    }
    // Odd sizes are rounded up to the next even number: 1919 becomes 1920, 1080 stays.
    const int32_t size[2] = {width + (width & 1), height + (height & 1)};
    const int32_t rate[2] = {rateNum, rateDen};
    const uint8_t colour[3] = {r, g, b};
    main->CallCommond(new SetPlayerPropertyCmd(application, this, size, rate, colour));
}

void CPlayer::setHWDecoding(int32_t device) {
    transformer->setHwDevice(device);
}

int32_t CPlayer::getHWDecoding() {
    return transformer->getHwDevice();
}

void CPlayer::setMaxDisplayRate(const int32_t rate[2]) {
    const bool valid = isValidFrameRate(rate[0], rate[1]);
    // The cast makes this a floating-point division, so 30000/1001 gives about 29.97. An invalid
    // pair is passed on as -1.
    priv->getVideoPlayer()->setMaxDisplayRate(valid ? static_cast<double>(rate[0]) / rate[1] : -1.0);
}

void CPlayer::setClearColor(int32_t r, int32_t g, int32_t b) {
    // Maps 0-255 to 0-1, for example 51 to 0.2, and makes the colour opaque.
    ctrlMgr()->setClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                             static_cast<float>(b) / 255.0f, 1.0f);
}

void CPlayer::setDrawBackground(bool draw) {
    ctrlMgr()->setDrawBackground(draw);
}

SYNC_TYPE CPlayer::getAVSyncType() {
    return priv->getSyncType();
}

void CPlayer::setAVSyncType(SYNC_TYPE type) {
    priv->setSyncType(type);
}

void CPlayer::setVolume(double volume) {
    if (CAudioPlayer* audio = priv->getAudioPlayer()) {
        audio->setVolume(volume);
    }
}

double CPlayer::getVolume() {
    CAudioPlayer* audio = priv->getAudioPlayer();
    return audio != nullptr ? audio->getVolume() : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Content

CPlayer::Converted CPlayer::convert(GraphicItem* root, GraphicItem* item, bool withSpeed, FrameRatePair rate) {
    // The two maps are raw allocations that the caller must pass on to priv->setResource. The
    // durations go straight into the members, so a conversion replaces those of the earlier
    // content.
    Converted content;
    content.video = new SourceMap();
    content.audio = new SourceMap();
    content.rate = rate;
    int32_t width = 0;
    int32_t height = 0;
    priv->getCanvasSize(&width, &height);
    double video = 0.0;
    double audio = 0.0;
    // A player made while the effect library was still starting learns its picture folder now.
    transformer->setResourcePath(CVideoFilterMgr::instance().getPlayerResourcePath());
    // content.rate goes in as the start value and comes out as the rate of the content.
    transformer->transform({width, height}, root, item, content.video, content.audio, &video, &audio,
                           &content.offset, &content.rate, withSpeed, false);
    videoDuration = video;
    audioDuration = audio;
    // The longer stream decides: 10 of video and 12.5 of audio make 12.5.
    totalDuration = std::max(video, audio);
    return content;
}

// The only writer of effectiveRate after construction, which keeps its denominator above zero for
// the division in getVideoFrameRate.
void CPlayer::setEffectiveRate(FrameRatePair rate) {
    const bool valid = isValidFrameRate(rate.first, rate.second);
    effectiveRate[0] = valid ? rate.first : 25;
    effectiveRate[1] = valid ? rate.second : 1;
}

void CPlayer::setTimeline(GraphicItem* newTimeline, GraphicItem* newClip, bool newKeepSpeed) {
    // The chosen block and its rectangle belong to the content shown so far, so they are dropped
    // before anything is replaced.
    ctrlMgr()->chooseBlock(nullptr);
    ctrlMgr()->setTransformRectVisible(false);
    if (newTimeline == nullptr) {
        reset(false);
        return;
    }
    // A clip without a parent is no longer part of a timeline, so the whole timeline is taken
    // instead.
    if (newClip != nullptr && newClip->GetParent() == nullptr) {
        newClip = nullptr;
    }
    CPLAYER_LOG("set timeline cmd");
    timeline = newTimeline;
    clip = newClip;
    keepSpeed = newKeepSpeed;

    // 0/1 is not a valid rate: if the conversion finds none in the content, setEffectiveRate falls
    // back to 25/1.
    Converted content = convert(timeline, clip, keepSpeed, {0, 1});
    // Reported for the whole timeline only, as a single clip says nothing about what the timeline
    // contains.
    if (clip == nullptr && contentCallback != nullptr) {
        contentCallback(contentUser, positive(videoDuration), positive(audioDuration));
    }
    startOffset = content.offset;
    // A valid requested rate wins over the content's. With -1/1 requested and content at 30/1 the
    // player runs at 30/1; with 24/1 requested it runs at 24/1.
    const bool useRequested = isValidFrameRate(requestedRate[0], requestedRate[1]);
    setEffectiveRate(useRequested ? FrameRatePair{requestedRate[0], requestedRate[1]} : content.rate);
    priv->setResource(content.video, content.audio, clip, effectiveRate, keepSpeed, startOffset, videoDuration,
                      audioDuration);

    if (!isMediaOrPictureClip(clip)) {
        return;
    }
    CSpeedAttribute* speed = speedAttributeOf(clip);
    if (speed == nullptr) {
        return;
    }
    // A media clip has a file with a length and a cut of its own. A picture has no such times, so
    // its handled duration serves as both file length and cut length, starting at 0.
    if (dynamic_cast<MediaFileBlock*>(clip) != nullptr) {
        clipFileDuration = speed->getFileTotalDuration();
        clipCutStart = speed->getFileCuttedStart();
        clipCutDuration = speed->getFileCuttedDuration();
    } else {
        clipFileDuration = clipCutDuration = speed->getHandledCuttedDuration();
        clipCutStart = 0.0;
    }
    // The crop control edits the clip's own crop window.
    CMediaAttribute* media = mediaAttributeOf(clip);
    auto* video = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    if (video != nullptr) {
        ctrlMgr()->setCropTarget(video->getCropper());
    }
}

void CPlayer::refreshTimeline() {
    // Goes the full way through setTimeline with the stored arguments, so the chosen block is
    // dropped as well.
    setTimeline(timeline, clip, keepSpeed);
}

void CPlayer::reopenTimeline() {
    CPLAYER_LOG("reopenTimeline cmd");
    // Stop and wait come before the watcher is reset, so that its entries are not dropped while
    // playback is still using them.
    priv->stop();
    priv->wait();
    priv->getItemWatcher().reset();
    refreshTimeline();
}

void CPlayer::setExternalResource(Resource* resource) {
    ctrlMgr()->chooseBlock(nullptr);
    ctrlMgr()->setTransformRectVisible(false);
    CPLAYER_LOG("set external res cmd");
    // There is no root here, the resource itself is the item. The start rate is 25/1, and the
    // requested rate is not consulted.
    Converted content = convert(nullptr, resource, true, {25, 1});
    // An earlier clip may still be set; with a zero offset getTotalTime then returns the full
    // length of the resource. The conversion's own offset goes only to priv.
    startOffset = 0.0;
    setEffectiveRate(content.rate);
    priv->setResource(content.video, content.audio, nullptr, effectiveRate, false, content.offset, videoDuration,
                      audioDuration);
}

double CPlayer::getTotalTime(bool* hasVideo, double* offset) {
    if (hasVideo != nullptr) {
        *hasVideo = positive(videoDuration);
    }
    if (offset != nullptr) {
        *offset = startOffset;
    }
    // For a clip the part before its start is taken off: a total of 12 with an offset of 4 gives
    // 8. The whole timeline would report 12.
    return clip != nullptr ? totalDuration - startOffset : totalDuration;
}

// The three values are -1 until setTimeline has been given a media or picture clip with a speed
// attribute.
double CPlayer::getFileTimeInfo(double* cutStart, double* cutDuration) {
    if (cutStart != nullptr) {
        *cutStart = clipCutStart;
    }
    if (cutDuration != nullptr) {
        *cutDuration = clipCutDuration;
    }
    return clipFileDuration;
}

double CPlayer::getVideoFrameRate() {
    return static_cast<double>(effectiveRate[0]) / effectiveRate[1];
}

void CPlayer::resetView() {
    setRefLines({});
    setClearColor(0, 0, 0);
    reset(true);
}

void CPlayer::reset(bool clearDisplay) {
    CPLAYER_LOG("reset cmd");
    // Playback has to come to rest before the clip, the durations and the shapes below are taken
    // away.
    priv->stop();
    priv->wait();
    clip = nullptr;
    // Nothing is left to play: its length goes with it.
    videoDuration = 0.0;
    audioDuration = 0.0;
    totalDuration = 0.0;
    startOffset = 0.0;
    // The clips the last conversion saw may be freed once the player has none.
    transformer->clearPreviewShapes();
    const int32_t rate[2] = {0, 1};
    // Empty maps stand for no content. The rate 0/1 goes only to priv; effectiveRate and
    // requestedRate keep their values, so getVideoFrameRate still answers with the last rate.
    priv->setResource(new SourceMap(), new SourceMap(), nullptr, rate, keepSpeed, 0.0, 0.0, 0.0);
    if (clearDisplay) {
        ctrlMgr()->clearDisplay();
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

void CPlayer::play() {
    CPLAYER_LOG("play cmd");
    // Done before the request goes out, so that playback starts from the geometry as edited.
    transformer->refreshPreviewShapes();
    ctrlMgr()->setTransformRectVisible(false);
    priv->play();
}

void CPlayer::pause() {
    CPLAYER_LOG("pause cmd");
    priv->pause(false);
}

void CPlayer::nextFrame() {
    CPLAYER_LOG("nextFrame cmd");
    // A step has no known target time here, and -1 ends title editing in any case.
    playHeadMoves(-1.0);
    transformer->refreshPreviewShapes();
    priv->nextFrame();
}

void CPlayer::prevFrame() {
    CPLAYER_LOG("prevFrame cmd");
    playHeadMoves(-1.0);
    transformer->refreshPreviewShapes();
    priv->prevFrame();
}

void CPlayer::playHeadMoves(double time) {
    // A title edited in the preview belongs to the frame it was opened on: typing goes on only
    // while the play-head stays (a seek to the same time, as a refresh asks, keeps it).
    if (time < 0.0 || std::fabs(time - lastSeekTime) > 1e-6) {
        ctrlMgr()->endTextEditing();
    }
    lastSeekTime = time;
}

double CPlayer::seek(void* seekData, double time) {
    CPLAYER_LOG("seek2 time %d", static_cast<int>(time));
    playHeadMoves(time);
    transformer->refreshPreviewShapes();  // the clips' geometry as edited so far, for the decoders
    return priv->seek(seekData, false, time);
}

double CPlayer::fileSeek(void* seekData, double fileTime) {
    CPLAYER_LOG("fileSeek2 %d", static_cast<int>(fileTime));
    // A file time cannot be compared with the timeline time kept in lastSeekTime, so this counts
    // as a move to somewhere else.
    playHeadMoves(-1.0);
    transformer->refreshPreviewShapes();
    return priv->seek(seekData, true, fileTime);
}

void CPlayer::stateRecovery() {
    CPLAYER_LOG("stateRecovery cmd");
    priv->stateRecovery();
}

void CPlayer::refreshFrame() {
    // Only asks the controls to update; nothing is converted again.
    ctrlMgr()->requestUpdate();
}

CPlayerInfo* CPlayer::createPlayerInfo() {
    // The settings object stores no values of its own, so making one puts the player itself to the
    // defaults: no requested rate, 1920x1080, transparent black, shown and unlocked reference
    // lines, full volume.
    info = new CPlayerInfo(this);
    requestedRate[0] = -1;
    requestedRate[1] = 1;
    setResolution(1920, 1080);
    setRefLines({});
    setClearColorF(0.0f, 0.0f, 0.0f, 0.0f);
    ctrlMgr()->setRefLinesEnabled(true);
    ctrlMgr()->setRefLinesLocked(false);
    setVolume(1.0);
    return info;
}

IPlayerInfo* CPlayer::CreatePlayerInfo() {
    return createPlayerInfo();
}

void CPlayer::forgetPlayerInfo(CPlayerInfo* gone) {
    // The comparison keeps an older settings object, when it goes away, from clearing the pointer
    // to a newer one.
    if (info == gone) {
        info = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Time conversions of a block

double TimelineTimeToFileTime(GraphicItem* block, double t) {
    // These three conversions return -1 for a block without a speed attribute, so callers must
    // test for it before using the time.
    CSpeedAttribute* speed = speedAttributeOf(block);
    return speed != nullptr ? speed->clipTimeToFileTime(t, true) : -1.0;
}

double FileTimeToTimelineTime(GraphicItem* block, double t) {
    CSpeedAttribute* speed = speedAttributeOf(block);
    return speed != nullptr ? speed->fileTimeToClipTime(t, true) : -1.0;
}

double ReverseFileTime(GraphicItem* block, double t) {
    CSpeedAttribute* speed = speedAttributeOf(block);
    return speed != nullptr ? speed->mapReverseTime(t) : -1.0;
}

#undef CPLAYER_LOG
