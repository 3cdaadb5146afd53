/*
 * Runs seek, play, pause, step and stop requests as queued closures on one worker thread, while
 * decoder, display, audio and ticker threads call back in with positions. Content moves from the
 * prepared slot to the current one inside a seek, and from there to the decoder and both outputs.
 * Content and a seek must come first: play and step tasks return at once unless a seek has set the
 * running flag, which a stop clears. Positions from the outputs land in two atomic clocks, and the
 * sync type picks the one that is reported.
 */
#include "player/CPlayerPrivate.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "attr/CSpeedAttribute.h"
#include "base/CLog.h"
#include "gl/CGLDevice.h"
#include "preview/CGLCtrlMgr.h"
#include "player/CAudioPlayer.h"
#include "player/ClipAttributes.h"
#include "player/CVideoPlayer.h"
#include "player/IPlayerDecoder.h"
#include "player/ItemWatcher.h"
#include "player/PlayerTime.h"
#include "player/SourceMap.h"

namespace {

// Tolerance for comparing times in seconds and canvas regions in normalised units. Values closer
// than this count as equal.
constexpr double kPlayerPrivateTol = 1e-6;
constexpr const char* kPlayerPrivateLogSource = "../player/PlayerPrivate/PlayerPrivate";

#define PLAYER_LOG(...) CLogLog1(LOG_DEBUG, kPlayerPrivateLogSource, __LINE__, __VA_ARGS__)

// A duration below the tolerance counts as empty: 0.0000005 is rejected, 0.04 is accepted.
bool playerPrivatePositive(double value) {
    return value > 0.0 && std::fabs(value) >= kPlayerPrivateTol;
}

// The speed attribute of a media or picture clip, else null.
CSpeedAttribute* clipSpeed(GraphicItem* item) {
    return isMediaOrPictureClip(item) ? speedAttributeOf(item) : nullptr;
}

// A private copy of the clip's speed as the player reports it (null without a speed). Reads the
// live attribute: on the thread that edits the timeline only.
std::unique_ptr<CSpeedAttribute> speedCopyOf(GraphicItem* item, bool keepSpeed) {
    std::unique_ptr<CSpeedAttribute> copy;
    if (CSpeedAttribute* clip = clipSpeed(item)) {
        copy.reset(static_cast<CSpeedAttribute*>(clip->Clone()));
        if (copy && !keepSpeed) {
            // With keepSpeed false the copy is reset and the clip's own attribute stays as it is.
            // Later time conversions then run on the reset speed.
            copy->resetSpeed();
        }
    }
    return copy;
}

}  // namespace

// Regions match when all five values differ by less than the tolerance, so 0.5 and 0.5000001 are
// the same. Two default regions, with -1 for w, h and ratio, also match.
bool CanvasRegion::sameAs(const CanvasRegion& other) const {
    return std::fabs(cx - other.cx) < kPlayerPrivateTol && std::fabs(cy - other.cy) < kPlayerPrivateTol && std::fabs(w - other.w) < kPlayerPrivateTol &&
           std::fabs(h - other.h) < kPlayerPrivateTol && std::fabs(ratio - other.ratio) < kPlayerPrivateTol;
}

CPlayerPrivate::CPlayerPrivate(const DecoderFactory& makeDecoder) {
    // The thread starts last because its tasks use the ticker, the watcher and the decoder without
    // checking for null. The decoder is handed a plain pointer to the watcher, so the watcher must
    // outlive it.
    ticker = std::make_unique<PlayerTime>([this](int64_t ms) { onTick(ms); });
    itemWatcher = std::make_unique<ItemWatcher>();
    decoder = makeDecoder ? makeDecoder(itemWatcher.get()) : makeTimelinePlayerDecoder(itemWatcher.get());
    thread = std::thread([this] { threadLoop(); });
}

CPlayerPrivate::~CPlayerPrivate() {
    PLAYER_LOG("%p: \x1b[32mrelease playerpri\x1b[0m", static_cast<void*>(this));
    // Callbacks are still enabled here, so an owner that registered a state callback receives
    // state 2 from this last stop. They are switched off only after the queue has drained.
    stop();
    wait();
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // Set under the queue mutex so that the task thread cannot test the flag, miss the change
        // and then sleep through the notification.
        quit = true;
    }
    cond.notify_all();
    {
        std::lock_guard<std::mutex> guard(callbackMutex);
        callbacksEnabled = false;
    }
    PLAYER_LOG("Flags settings finished.");
    // The task thread goes first, so that no task it picked up can reach the outputs below.
    thread.join();
    PLAYER_LOG("thread deleted finished");
    itemWatcher->setCtrlMgr(nullptr);  // the preview's manager goes with the video player
    videoPlayer.reset();
    PLAYER_LOG("vPlayer deleted finished");
    audioPlayer.reset();
    PLAYER_LOG("aPlayer deleted finished");
    ticker.reset();
    decoder.reset();
    PLAYER_LOG("decoder deleted finished");
    // The prepared maps are null if a seek has taken them over, and deleting null does nothing.
    // All four maps go before the watcher they were registered with in setResource.
    delete prepared.video;
    delete prepared.audio;
    delete current.video;
    delete current.audio;
    PLAYER_LOG("map deleted finished");
    itemWatcher.reset();
    PLAYER_LOG("item watcher deleted finished");
    speed.reset();
    PLAYER_LOG("%p: \x1b[32mplayerpri released\x1b[0m", static_cast<void*>(this));
}

// Tasks read the player pointers without a lock, so both players must be in place before the first
// request is made.
void CPlayerPrivate::setVideoPlayer(std::unique_ptr<CVideoPlayer> player) {
    videoPlayer = std::move(player);
}

void CPlayerPrivate::setAudioPlayer(std::unique_ptr<CAudioPlayer> player) {
    audioPlayer = std::move(player);
}

// Reports run with this mutex held. Once the setter returns, no thread is still inside the old
// callback and its user pointer is no longer used.
void CPlayerPrivate::setTimeCallback(void* user, PlayerTimeCallback callback) {
    std::lock_guard<std::mutex> guard(callbackMutex);
    timeUser = user;
    timeCallback = callback;
}

void CPlayerPrivate::setStateCallback(void* user, PlayerStateCallback callback) {
    std::lock_guard<std::mutex> guard(callbackMutex);
    stateUser = user;
    stateCallback = callback;
}

void CPlayerPrivate::setProgressCallback(void* user, PlayerProgressCallback callback) {
    std::lock_guard<std::mutex> guard(callbackMutex);
    progressUser = user;
    progressCallback = callback;
}

void CPlayerPrivate::setCanvasSize(int32_t width, int32_t height) {
    canvasWidth = width;
    canvasHeight = height;
}

// Either pointer may be null when the caller wants just one dimension.
void CPlayerPrivate::getCanvasSize(int32_t* width, int32_t* height) const {
    if (width != nullptr) {
        *width = canvasWidth;
    }
    if (height != nullptr) {
        *height = canvasHeight;
    }
}

// ---------------------------------------------------------------------------------------------
// The queue

void CPlayerPrivate::dropLocked(std::initializer_list<int> types) {
    // Rebuilds the queue without the given types and keeps the remaining tasks in their order. A
    // task the thread has already popped is out of reach and still runs.
    std::deque<Task> kept;
    for (Task& task : queue) {
        bool drop = false;
        for (int type : types) {
            drop = drop || task.type == type;
        }
        if (drop) {
            // A dropped previous step takes its pending count with it.
            if (task.type == TASK_STEP_PREV) {
                pendingPrev = 0;
            }
        } else {
            kept.push_back(std::move(task));
        }
    }
    queue.swap(kept);
}

void CPlayerPrivate::queueLocked(int type, std::function<void()> run) {
    queue.push_back({type, std::move(run)});
}

// Queued under the play type, so a later play() drops this pause if it has not started yet. When
// it runs while a seek is active, it reports state 1.
void CPlayerPrivate::queuePauseLocked() {
    queueLocked(TASK_PLAY, [this] { playTask(false, true); });
}

// A snapshot of what is still waiting. The task that is running, or held back for a seek picture,
// has left the queue and is not listed.
std::vector<int> CPlayerPrivate::queuedTaskTypes() {
    std::lock_guard<std::mutex> guard(queueMutex);
    std::vector<int> types;
    for (const Task& task : queue) {
        types.push_back(task.type);
    }
    return types;
}

// Holds the queue mutex except while sleeping or running a task. Each round announces idle, then
// quits, sleeps or takes the front task. Wake-ups without work just start another round, so a
// spurious one does no harm.
void CPlayerPrivate::threadLoop() {
    std::unique_lock<std::mutex> lock(queueMutex);
    while (true) {
        idle = true;
        cond.notify_all();
        if (quit) {
            // Tasks still queued at quit are discarded without being run. The destructor drains
            // the queue first, so its own stop task has already been carried out.
            queue.clear();
            cond.notify_all();
            return;
        }
        if (queue.empty()) {
            cond.wait(lock);
            continue;
        }
        // Cleared before the pop, within the same locked stretch, so wait() cannot see an empty
        // queue and an idle thread while a task is in hand.
        idle = false;
        Task task = std::move(queue.front());
        queue.pop_front();
        if (task.type == TASK_SEEK || task.type == TASK_RECOVERY || task.type == TASK_PLAY) {
            PLAYER_LOG("%p: Wait for seek frame display", static_cast<void*>(this));
            // Holds this task until the previous seek's picture is on screen, so that a burst of
            // seeks still shows pictures on the way. Requests that clear seekQueued, such as
            // pause, step and stop, end the hold early. The mutex is released meanwhile, so new
            // requests can be queued.
            cond.wait(lock, [this] { return quit || seekShown.load() || !seekQueued; });
            PLAYER_LOG("%p: Seek frame displayed", static_cast<void*>(this));
        }
        // Resets the flag for tasks that show no picture. A seek task sets it to false again
        // itself, once it has stopped the old playback.
        seekShown.store(true);
        lock.unlock();
        task.run();
        // Destroys the closure and its captures before the queue mutex is taken again.
        task.run = nullptr;
        lock.lock();
    }
}

// Takes ownership of both maps. The content only waits in the prepared slot here: playback stops,
// and nothing of the new maps is decoded until a seek takes them over.
void CPlayerPrivate::setResource(SourceMap* video, SourceMap* audio, GraphicItem* item, const int32_t rate[2],
                                 bool keepSpeed, double startOffset, double videoDuration, double audioDuration) {
    PLAYER_LOG("Player Set Resource");
    assert(video && audio && "videoMap && audioMap");
    {
        std::lock_guard<std::mutex> guard(resourceMutex);
        // Maps that were set earlier but never taken up by a seek are still owned here. Maps that
        // were taken up have been nulled by refreshData, so nothing is deleted twice.
        delete prepared.video;
        delete prepared.audio;
        prepared.video = video;
        prepared.audio = audio;
        prepared.item = item;
        prepared.startOffset = startOffset;
        prepared.videoDuration = videoDuration;
        prepared.audioDuration = audioDuration;
        prepared.rateNum = rate[0];
        prepared.rateDen = rate[1];
        prepared.keepSpeed = keepSpeed;
        preparedSpeed = speedCopyOf(item, keepSpeed);
        attachToWatcher(video);
        attachToWatcher(audio);
        // Raised last, with the resource mutex held, so the task thread finds the maps, durations,
        // rate and speed copy complete when it takes them.
        dataDirty.store(true);
    }
    resourceSet.store(true);
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // Requests made for the old content lose their meaning. The stop that replaces them marks
        // the player paused without a state report, and clearing seekQueued lets it start without
        // waiting for an old picture.
        queue.clear();
        pendingPrev = 0;
        queueLocked(TASK_STOP, [this] { stopTask(true, false); });
        seekQueued = false;
    }
    cond.notify_all();
    // Content without any duration cannot play to its end, so the finished state is reported right
    // away.
    if (videoDuration < kPlayerPrivateTol && audioDuration < kPlayerPrivateTol) {
        notifyState(2);
    }
}

void CPlayerPrivate::attachToWatcher(SourceMap* map) {
    if (map != nullptr) {
        map->watch(itemWatcher.get());
    }
}

void CPlayerPrivate::stop() {
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queue.clear();
        pendingPrev = 0;
        // Unlike the stop queued by setResource, this one reports state 2.
        queueLocked(TASK_STOP, [this] { stopTask(true, true); });
        seekQueued = false;
    }
    cond.notify_all();
}

// Must not be called from the task thread, which is not idle while it runs a task and would wait
// for itself forever.
void CPlayerPrivate::wait() {
    PLAYER_LOG("%p: player wait start", static_cast<void*>(this));
    std::unique_lock<std::mutex> lock(queueMutex);
    // Releases a task held back for a seek picture. Together with stopping the video player, this
    // keeps the wait from depending on a picture that may no longer come.
    seekQueued = false;
    if (videoPlayer) {
        videoPlayer->stop();
    }
    cond.notify_all();
    cond.wait(lock, [this] { return queue.empty() && idle; });
    PLAYER_LOG("%p: player wait finished", static_cast<void*>(this));
}

void CPlayerPrivate::refreshSpeedCopy() {
    std::lock_guard<std::mutex> guard(resourceMutex);
    // Once the content has been taken over, the prepared copy has been moved out and reports use
    // the task thread's own. A new copy would then have no reader.
    if (dataDirty.load()) {
        preparedSpeed = speedCopyOf(prepared.item, prepared.keepSpeed);
    }
}

// Queues the move and returns straight away. The result is converted on the calling thread from
// the clip's live speed, not from the position finally reached, so the clamping done in seekTask
// does not show in it.
double CPlayerPrivate::seek(void* data, bool isFileTime, double t) {
    if (!resourceSet.load()) {
        return -1.0;
    }
    refreshSpeedCopy();
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // Only the newest queued seek is worth running, and steps relative to the old position are
        // pointless. Queued plays, pauses and stops stay ahead of the new seek.
        dropLocked({TASK_SEEK, TASK_STEP_PREV, TASK_STEP_NEXT});
        queueLocked(TASK_SEEK, [this, t, isFileTime, data] { seekTask(t, isFileTime, true, data); });
        seekQueued = true;
    }
    cond.notify_all();
    std::lock_guard<std::mutex> guard(resourceMutex);
    // The item is still valid to read after a takeover, because refreshData nulls just the two
    // maps in the prepared slot.
    CSpeedAttribute* clip = clipSpeed(prepared.item);
    if (clip == nullptr) {
        return -1.0;
    }
    if (isFileTime) {
        return clip->fileTimeToPlayTime(t, false) - clip->getHandledCuttedStart();
    }
    return clip->playTimeToFileTime(t - prepared.startOffset + clip->getHandledCuttedStart());
}

// Leaves seekQueued alone, so a play that follows a seek waits until the target picture has been
// shown. A pause clears the flag and does not wait.
void CPlayerPrivate::play() {
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        dropLocked({TASK_PLAY, TASK_STEP_PREV, TASK_STEP_NEXT});
        queueLocked(TASK_PLAY, [this] { playTask(true, true); });
    }
    cond.notify_all();
}

void CPlayerPrivate::pause(bool atEnd) {
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        if (!atEnd) {
            queuePauseLocked();
            seekQueued = false;
        } else {
            // Removes tasks aimed at the playback that just ended, up to the first seek or stop.
            // With play then seek queued, the play goes and the seek stays, so no pause is added.
            // With play then next frame, the queue empties and a pause follows.
            while (!queue.empty() && queue.front().type != TASK_SEEK && queue.front().type != TASK_STOP) {
                if (queue.front().type == TASK_STEP_PREV) {
                    pendingPrev = 0;
                }
                queue.pop_front();
            }
            if (!queue.empty()) {
                return;
            }
            // Queued without a report, because endOfPlayCheck has already announced state 2 and a
            // pause state would overwrite it.
            queueLocked(TASK_PLAY, [this] { playTask(false, false); });
            seekQueued = false;
        }
    }
    cond.notify_all();
}

void CPlayerPrivate::nextFrame() {
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queuePauseLocked();
        // A next step cancels one waiting previous step. After three quick previous steps the
        // count is 3, and one next makes it 2. The queued step task reads the count when it runs,
        // and does nothing if it has reached 0.
        if (pendingPrev > 0) {
            pendingPrev -= 1;
            return;
        }
        queueLocked(TASK_STEP_NEXT, [this] { stepNextTask(); });
        seekQueued = false;
    }
    cond.notify_all();
}

void CPlayerPrivate::prevFrame() {
    refreshSpeedCopy();
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queuePauseLocked();
        // Saved first because dropping the queued step resets the count. With 2 steps waiting, the
        // drop sets 0 and the next line makes it 3, so one task performs all three in a single
        // seek.
        const int32_t pending = pendingPrev;
        dropLocked({TASK_STEP_PREV});
        pendingPrev = pending + 1;
        queueLocked(TASK_STEP_PREV, [this] { stepPrevTask(); });
        seekQueued = false;
    }
    cond.notify_all();
}

void CPlayerPrivate::setSyncType(SYNC_TYPE type) {
    refreshSpeedCopy();
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queuePauseLocked();
        dropLocked({TASK_SYNC});
        // Stored even before there is content, so the first seek already runs with the chosen
        // type. The sync task is needed only to realign content that exists.
        syncType.store(type);
        if (!resourceSet.load()) {
            return;
        }
        queueLocked(TASK_SYNC, [this] { syncTask(); });
        seekQueued = false;
    }
    cond.notify_all();
}

void CPlayerPrivate::stateRecovery() {
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // The paused flag is read when the task runs, not when it is queued, so plays and pauses
        // ahead of it in the queue are taken into account.
        queueLocked(TASK_RECOVERY, [this] { playTask(!paused.load(), true); });
    }
    cond.notify_all();
}

void CPlayerPrivate::setQueuesActive(bool active) {
    setQueuesActiveOf(videoQueues, active);
    setQueuesActiveOf(audioQueues, active);
}

void CPlayerPrivate::setQueuesActiveOf(const std::vector<MediaList*>& lists, bool active) {
    for (MediaList* list : lists) {
        list->frameQueue().setActive(active);
    }
}

// ---------------------------------------------------------------------------------------------
// Tasks (task thread)

void CPlayerPrivate::stopTask(bool pause, bool notify) {
    // Cleared first, so play and step tasks that follow do nothing until another seek. The ticker,
    // both outputs and the decoder are all told to stop before the first wait, so they wind down
    // side by side.
    running.store(false);
    // A seek passes false here, which keeps the play or pause state across the move.
    if (pause) {
        paused.store(true);
    }
    if (notify) {
        notifyState(2);
    }
    PLAYER_LOG("%p: stop task start", static_cast<void*>(this));
    setQueuesActive(false);
    ticker->stop();
    PLAYER_LOG("%p: pPlayerTime stopped", static_cast<void*>(this));
    if (videoPlayer) {
        videoPlayer->stop();
        PLAYER_LOG("%p: vPlayer stopped", static_cast<void*>(this));
    }
    if (audioPlayer) {
        audioPlayer->stop();
        PLAYER_LOG("%p: aPlayer stopped", static_cast<void*>(this));
    }
    decoder->stop();
    PLAYER_LOG("%p: decoder stopped", static_cast<void*>(this));
    decoder->wait();
    PLAYER_LOG("%p: decoder wait finished", static_cast<void*>(this));
    if (videoPlayer) {
        videoPlayer->waitStopped();
        PLAYER_LOG("%p: vPlayer wait finished", static_cast<void*>(this));
    }
    if (audioPlayer) {
        audioPlayer->waitStopped();
        PLAYER_LOG("%p: aPlayer wait finished", static_cast<void*>(this));
    }
}

void CPlayerPrivate::setProgress(bool finished, double progress) {
    std::lock_guard<std::mutex> guard(callbackMutex);
    if (callbacksEnabled && progressCallback != nullptr) {
        progressCallback(progressUser, finished, progress);
    }
}

bool CPlayerPrivate::refreshData(bool* dataChanged) {
    // Unchanged content counts as success, so a seek within the same content skips the takeover
    // and the layout.
    if (!dataDirty.load()) {
        return true;
    }
    *dataChanged = true;
    {
        std::lock_guard<std::mutex> guard(resourceMutex);
        if (!dataDirty.load()) {
            return true;
        }
        PLAYER_LOG("%p: decoder clear finished", static_cast<void*>(this));
        assert(prepared.video && prepared.audio && "preparedVideoMap && preparedAudioMap");
        dataDirty.store(false);
        // The old maps can go because seekTask has run stopTask first, which waited for the
        // decoder and both outputs that were using them.
        delete current.video;
        delete current.audio;
        // Copies the raw map pointers, so the prepared ones are nulled next to leave a single
        // owner. The other fields stay, and seek() keeps reading the item from the prepared slot.
        current = prepared;
        prepared.video = nullptr;
        prepared.audio = nullptr;
        // The copy the editing thread took: this thread never reads the clip's live attribute,
        // which an edit (or an abandoned edit's revert) may be rewriting meanwhile.
        std::lock_guard<std::mutex> reportGuard(callbackMutex);
        speed = std::move(preparedSpeed);
        reportOffset = current.startOffset;
        reportClip = current.item != nullptr;
    }
    decoder->clear();
    if (videoPlayer) {
        videoPlayer->releaseMergeTools();
    }
    // The editing thread hands the timeline over with its layout left to this thread: the
    // transitions' pieces and the lanes are made here, once per map that gets played (a map
    // replaced before this thread took it is never laid out).
    if (current.video != nullptr && current.video->finishLayout()) {
        ++layoutsFinished;
    }
    if (current.audio != nullptr) {
        current.audio->finishLayout();
    }
    std::vector<ObjectAttribute*> attributes;
    videoQueues = current.video != nullptr ? current.video->getSources(&attributes) : std::vector<MediaList*>();
    audioQueues = current.audio != nullptr ? current.audio->getSources(&attributes) : std::vector<MediaList*>();
    queuesSet = true;
    setProgress(false, 0.0);
    itemWatcher->beginUpdate();
    itemWatcher->markInUse(videoQueues, audioQueues, attributes);
    // When the watcher's update fails the seek is given up, and the changed flag is cleared so
    // that the picture on screen stays.
    if (!itemWatcher->endUpdate()) {
        *dataChanged = false;
        return false;
    }
    setProgress(true, 1.0);
    // The longer stream sets the end: video 8 and audio 10 give 10. With both empty the result is
    // false while the changed flag stays set, which makes the seek clear the display.
    const double end = std::max(current.audioDuration, current.videoDuration);
    ticker->setEnd(end);
    return playerPrivatePositive(end);
}

void CPlayerPrivate::clearDisplay() {
    if (videoPlayer && videoPlayer->getCtrlMgr() != nullptr) {
        videoPlayer->getCtrlMgr()->clearDisplay();
    }
}

// Restarts playback at a new position: stop, take over new content if any, clamp the target, then
// set clocks and ended flags before any output starts. Steps and sync changes come through here
// too.
void CPlayerPrivate::seekTask(double t, bool isFileTime, bool setSeekData, void* data) {
    PLAYER_LOG("%p: seek task start", static_cast<void*>(this));
    stopTask(false, false);
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        seekShown.store(false);
        running.store(true);
    }
    bool changed = false;
    if (!refreshData(&changed)) {
        {
            std::lock_guard<std::mutex> guard(queueMutex);
            // No picture will follow, so the flag is raised again. Otherwise the next seek or play
            // would be held back for nothing.
            seekShown.store(true);
        }
        cond.notify_all();
        if (changed) {
            clearDisplay();
        }
        running.store(false);
        PLAYER_LOG("%p: seek task end", static_cast<void*>(this));
        return;
    }
    if (current.videoDuration < kPlayerPrivateTol) {
        clearDisplay();
    }
    double target = t;
    if (isFileTime) {
        std::lock_guard<std::mutex> guard(callbackMutex);
        if (speed) {
            target = speed->fileTimeToPlayTime(t, false) - speed->getHandledCuttedStart();
        }
    }
    assert(queuesSet && "vQueueList && aQueueList");
    const double end = std::max(current.audioDuration, current.videoDuration);
    // Clamps to the range from startOffset to end. With startOffset 2 and end 10, a target of -1
    // gives 1 and is raised to 2, and a target of 9 gives 11 and is lowered to 10.
    double r = target + current.startOffset;
    if (current.startOffset - r >= kPlayerPrivateTol) {
        r = current.startOffset;
    }
    if (r - end >= kPlayerPrivateTol) {
        r = end;
    }
    // A position exactly at the end of the video still plays, so its last picture can be shown.
    // With video 8 and audio 10, position 8 plays both and position 9 plays audio alone.
    const bool videoPlays = playerPrivatePositive(current.videoDuration) && r < current.videoDuration + kPlayerPrivateTol;
    if (videoPlays) {
        videoEnded.store(false);
        videoClock.store(r);
    } else {
        // Video that does not reach this position counts as ended, so the end of the audio alone
        // finishes play. Its clock goes to 0 so that it cannot outrun the audio clock when the two
        // are compared.
        videoEnded.store(true);
        {
            std::lock_guard<std::mutex> guard(queueMutex);
            seekShown.store(true);
        }
        cond.notify_all();
        clearDisplay();
        videoClock.store(0.0);
    }
    const bool audioPlays = playerPrivatePositive(current.audioDuration) && r < current.audioDuration + kPlayerPrivateTol;
    if (audioPlays) {
        audioEnded.store(false);
        audioClock.store(r);
    } else {
        audioEnded.store(true);
        audioClock.store(0.0);
    }
    // Reached by a repeated seek on empty content: refreshData reports success because nothing
    // changed, yet neither stream has anything to play.
    if (!videoPlays && !audioPlays) {
        running.store(false);
        return;
    }
    setQueuesActive(true);
    // Steps and sync changes leave the value alone, so reports keep carrying the pointer from the
    // last seek the owner asked for.
    if (setSeekData) {
        std::lock_guard<std::mutex> guard(callbackMutex);
        seekData = data;
    }
    ticker->set(false, true, r);
    // The rate is a fraction, so 30000 over 1001 gives about 29.97 frames per second.
    const double rate = static_cast<double>(current.rateNum) / current.rateDen;
    PLAYER_LOG("%p: playerprivate start decode", static_cast<void*>(this));
    int viewWidth = 0;
    int viewHeight = 0;
    // Both sizes stay 0 when there is no preview view.
    previewSize(&viewWidth, &viewHeight);
    decoder->setVideoParameters(viewWidth, viewHeight, -1, rate);
    decoder->decode(videoQueues, audioQueues, r, end - r);
    PLAYER_LOG("%p: playerprivate start merge", static_cast<void*>(this));
    if (videoPlays && videoPlayer) {
        videoPlayer->setFrameRate(rate);
        videoPlayer->start(current.video, r, current.videoDuration, end);
        videoPlayer->step(false);
    }
    if (audioPlayer) {
        audioPlayer->start(current.audio, r, current.audioDuration, end);
    }
    PLAYER_LOG("%p: seek task end", static_cast<void*>(this));
}

void CPlayerPrivate::playTask(bool play, bool notify) {
    // Without a running seek the request is ignored altogether: the paused flag keeps its value
    // and no state is reported.
    if (!running.load()) {
        return;
    }
    paused.store(!play);
    if (notify) {
        notifyState(play ? 0 : 1);
    }
    assert(current.video && current.audio && "videoMap && audioMap");
    PLAYER_LOG("%p: play task start, %s", static_cast<void*>(this), play ? "play" : "pause");
    runOutputs(play);
    PLAYER_LOG("%p: play task finished", static_cast<void*>(this));
}

void CPlayerPrivate::waitOutputsPaused() {
    if (videoPlayer) {
        videoPlayer->waitPaused();
        PLAYER_LOG("%p: vPlayer pause wait finished", static_cast<void*>(this));
    }
    if (audioPlayer) {
        audioPlayer->waitPaused();
        PLAYER_LOG("%p: aPlayer pause wait finished", static_cast<void*>(this));
    }
}

bool CPlayerPrivate::beginStep() {
    if (!running.load()) {
        return false;
    }
    assert(current.video && current.audio && "videoMap && audioMap");
    PLAYER_LOG("%p: step task start", static_cast<void*>(this));
    // The step requests queue a pause ahead of the step, so the outputs have already been told to
    // pause and this just waits until they are at rest.
    waitOutputsPaused();
    return true;
}

void CPlayerPrivate::stepNextTask() {
    if (!beginStep()) {
        return;
    }
    if (videoPlayer) {
        // Video moves first. In audio sync, a picture reported while paused writes its time to the
        // audio clock, and stepToClock then brings the audio to that clock.
        videoPlayer->step(true);
        PLAYER_LOG("%p: vPLayer start pause", static_cast<void*>(this));
        videoPlayer->waitPaused();
        PLAYER_LOG("%p: vPLayer next frame finished", static_cast<void*>(this));
    }
    if (audioPlayer) {
        audioPlayer->stepToClock();
        PLAYER_LOG("%p: aPLayer next frame finished", static_cast<void*>(this));
    }
}

void CPlayerPrivate::stepPrevTask() {
    if (!beginStep()) {
        return;
    }
    int32_t steps = 0;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // Takes all merged steps at once. The count is 0 when next steps have cancelled them, and
        // there is then nothing to do.
        steps = pendingPrev;
        pendingPrev = 0;
    }
    if (steps <= 0 || !videoPlayer) {
        return;
    }
    PLAYER_LOG("%p: prevframe start", static_cast<void*>(this));
    const double fps = static_cast<double>(current.rateNum) / current.rateDen;
    const double frame = 1.0 / fps;
    const double shownTime = videoPlayer->getShownTime();
    // The extra millisecond keeps rounding from losing a frame. At 25 fps a picture at 0.40 gives
    // 25 * 0.401 = 10.025, so k is 10 and base 0.40. Two steps back lead to 0.32.
    const double shown = shownTime + 0.001;
    const double k = std::trunc(fps * shown);
    double base = k * frame;
    // At the very end the time may lie between frames. With duration 1.03 at 25 fps, base is 1.00
    // and is raised to 1.04, so one step lands on 1.00, the start of the last frame, instead of
    // skipping it.
    if (std::fabs(shownTime - current.videoDuration) < kPlayerPrivateTol && shown - (base + 0.001) >= kPlayerPrivateTol) {
        base += frame;
    }
    double target = base - steps * frame;
    if (current.startOffset - target >= kPlayerPrivateTol) {
        target = current.startOffset;
    }
    if (current.item != nullptr) {
        // For a clip the offset is taken off here because seekTask adds it again.
        target -= current.startOffset;
    }
    videoPlayer->requestRefresh();
    seekTask(target, false, false, nullptr);
}

void CPlayerPrivate::syncTask() {
    PLAYER_LOG("%p: sync task start", static_cast<void*>(this));
    waitOutputsPaused();
    // Read after the outputs have come to rest and with the new sync type already stored, so
    // playback restarts from the clock that will lead from now on.
    double clock = masterClock();
    if (current.item != nullptr) {
        clock -= current.startOffset;
    }
    seekTask(clock, false, false, nullptr);
    PLAYER_LOG("%p: sync task finished", static_cast<void*>(this));
}

void CPlayerPrivate::syncWaitTask(bool pause) {
    // A passing hold for the outputs: the paused flag stays as it is and no state is reported.
    // When the hold ends, the outputs start again only if the owner has not paused in the
    // meantime.
    const bool play = !pause && !paused.load();
    PLAYER_LOG("%p: syncWaitTask task start, %s", static_cast<void*>(this), play ? "play" : "pause");
    runOutputs(play);
    PLAYER_LOG("%p: syncWaitTask task finished", static_cast<void*>(this));
}

void CPlayerPrivate::runOutputs(bool play) {
    if (play) {
        ticker->start();
        if (videoPlayer) {
            videoPlayer->play();
        }
        if (audioPlayer) {
            audioPlayer->play();
        }
        return;
    }
    ticker->pause(false);
    if (videoPlayer) {
        videoPlayer->pause();
        PLAYER_LOG("%p: vPlayer paused", static_cast<void*>(this));
    }
    if (audioPlayer) {
        audioPlayer->pause();
        PLAYER_LOG("%p: aPlayer paused", static_cast<void*>(this));
    }
}

// ---------------------------------------------------------------------------------------------
// Clocks and reports

double CPlayerPrivate::masterClock() const {
    SYNC_TYPE type = syncType.load();
    const bool vEnded = videoEnded.load();
    const bool aEnded = audioEnded.load();
    const double video = videoClock.load();
    const double audio = audioClock.load();
    // When the leading stream has ended, the longer one takes over, but only once it is ahead, so
    // time does not jump back. With audio ended at 5.0 and video at 6.2, the result is 6.2. That
    // second rule applies to ticker sync as well.
    if (type == SYNC_VIDEO && vEnded && !aEnded && audio > video) {
        type = SYNC_AUDIO;
    }
    if (aEnded && !vEnded && video > audio) {
        return video;
    }
    return clockFor(type);
}

double CPlayerPrivate::clockFor(SYNC_TYPE type) const {
    switch (type) {
        case SYNC_AUDIO:
        case SYNC_AUDIO_DROP:
            return audioClock.load();
        case SYNC_TICKER:
        case SYNC_TICKER_ALT:
            return ticker->seconds();
        case SYNC_VIDEO:
            return videoClock.load();
    }
    return 0.0;
}

void CPlayerPrivate::previewSize(int* width, int* height) const {
    CGLCtrlMgr* view = videoPlayer ? videoPlayer->getCtrlMgr() : nullptr;
    // The caller's values stay untouched, so they must be set before the call.
    if (view == nullptr || view->getDevice() == nullptr) {
        return;
    }
    view->getDevice()->getSize(width, height);
    CGLPlayCtrl::renderSize(*width, *height);
    *width = std::max(*width, 0);
    *height = std::max(*height, 0);
}

// Tells the outputs whom to follow. Audio sync turns into video sync once the audio has ended and
// the video is ahead, and both ticker types are returned as one.
SYNC_TYPE CPlayerPrivate::effectiveSyncType() const {
    const SYNC_TYPE type = syncType.load();
    if ((type == SYNC_AUDIO || type == SYNC_AUDIO_DROP) && audioEnded.load() && videoClock.load() > audioClock.load()) {
        return SYNC_VIDEO;
    }
    if (type == SYNC_VIDEO || type == SYNC_AUDIO || type == SYNC_AUDIO_DROP) {
        return type;
    }
    return SYNC_TICKER;
}

void CPlayerPrivate::report(double time) {
    // Reports arrive from the display, audio and ticker threads. The mutex lets one through at a
    // time and keeps the speed and offset fixed during the callback.
    std::lock_guard<std::mutex> guard(callbackMutex);
    if (!callbacksEnabled || timeCallback == nullptr) {
        return;
    }
    double fileTime = -1.0;
    double fileDuration = -1.0;
    if (speed) {
        // Computed before the offset is removed from time below, because this formula subtracts it
        // itself. Without a speed, both file values are reported as -1.
        fileTime = speed->playTimeToFileTime(time - reportOffset + speed->getHandledCuttedStart());
        fileDuration = speed->getFileTotalDuration();
    }
    double end = ticker->getEnd();
    // A clip is reported in its own time: with offset 2, position 5 and end 10 become 3 and 8.
    if (reportClip) {
        time -= reportOffset;
        end -= reportOffset;
    }
    timeCallback(timeUser, seekData, time, end, fileTime, fileDuration);
}

void CPlayerPrivate::onVideoTime(double time, bool isPaused) {
    videoClock.store(time);
    const SYNC_TYPE type = syncType.load();
    if (type == SYNC_AUDIO || type == SYNC_AUDIO_DROP) {
        // In audio sync the video reports only after the audio has ended and been overtaken. Until
        // then the audio thread does the reporting, and a second source would make the time
        // flicker.
        if (audioEnded.load() && videoClock.load() > audioClock.load()) {
            report(time);
        }
    } else if (type == SYNC_VIDEO) {
        report(time);
    }
    if (!isPaused) {
        return;
    }
    // While paused, as after a seek or a step, the shown picture sets the time. The audio clock
    // follows it, so that both streams continue from the same place.
    if ((type == SYNC_AUDIO || type == SYNC_AUDIO_DROP) && !audioEnded.load()) {
        audioClock.store(time);
        report(time);
    }
    if (type == SYNC_TICKER) {
        // Rounded to whole milliseconds, the resolution of the ticker's own reports: 0.0417
        // becomes 0.042.
        report(std::trunc(time * 1000.0 + 0.5) / 1000.0);
    }
}

void CPlayerPrivate::onAudioTime(double time, bool /*paused*/) {
    // A late position from audio that has ended must not overwrite the clock, which the master
    // choice compares with the video clock.
    if (audioEnded.load()) {
        return;
    }
    audioClock.store(time);
    const SYNC_TYPE type = syncType.load();
    if (type == SYNC_AUDIO || type == SYNC_AUDIO_DROP ||
        (type == SYNC_VIDEO && videoEnded.load() && audioClock.load() > videoClock.load())) {
        report(time);
    }
}

void CPlayerPrivate::onTick(int64_t ms) {
    const SYNC_TYPE type = syncType.load();
    if (type == SYNC_TICKER || type == SYNC_TICKER_ALT) {
        report(static_cast<double>(ms) / 1000.0);
    }
}

// The states sent from here are 0 for play, 1 for pause and 2 for stopped, finished or empty
// content. The callback runs on the calling thread with the callback mutex held.
void CPlayerPrivate::notifyState(int32_t state) {
    std::lock_guard<std::mutex> guard(callbackMutex);
    if (callbacksEnabled && stateCallback != nullptr) {
        stateCallback(stateUser, state);
    }
}

// Each output sets its own ended flag before calling this, so the one that finishes last finds
// both set. The finish is reported before the quiet pause is queued.
void CPlayerPrivate::endOfPlayCheck() {
    if (!videoEnded.load() || !audioEnded.load()) {
        return;
    }
    PLAYER_LOG("%p: player play finished!", static_cast<void*>(this));
    notifyState(2);
    pause(true);
}

void CPlayerPrivate::onVideoFinished() {
    PLAYER_LOG("%p: video play finished", static_cast<void*>(this));
    videoEnded.store(true);
    endOfPlayCheck();
}

void CPlayerPrivate::onAudioFinished() {
    PLAYER_LOG("%p: audio play finished", static_cast<void*>(this));
    audioEnded.store(true);
    endOfPlayCheck();
}

void CPlayerPrivate::onSeekFrameShown() {
    PLAYER_LOG("%p: vplayer seek finished", static_cast<void*>(this));
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // Changed under the queue mutex because the task thread tests it in its wait condition. A
        // change between that test and the sleep would otherwise go unnoticed.
        seekShown.store(true);
    }
    seekFramesShown.fetch_add(1);
    cond.notify_all();
}

void CPlayerPrivate::onVideoMergePosition(double t) {
    decoder->setVideoPosition(t);
}

void CPlayerPrivate::onAudioMergePosition(double t) {
    decoder->setAudioPosition(t);
}

void CPlayerPrivate::requestSyncWait(bool pause) {
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // Queued as a play task, so it waits for a pending seek picture like a real play or pause,
        // and a later play() replaces it.
        queueLocked(TASK_PLAY, [this, pause] { syncWaitTask(pause); });
    }
    cond.notify_all();
}

void CPlayerPrivate::setClocks(double video, double audio) {
    videoClock.store(video);
    audioClock.store(audio);
}

void CPlayerPrivate::setEnded(bool video, bool audio) {
    videoEnded.store(video);
    audioEnded.store(audio);
}

#undef PLAYER_LOG
