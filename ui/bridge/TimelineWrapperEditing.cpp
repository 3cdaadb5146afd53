// The timeline wrapper's editing operations: bookmarks, queries, the visible range and play-head,
// the main preview player, edit commands, drag and drop, tracks and the attribute edit bracket.
#include <cfloat>
#include <cmath>
#include <numeric>

#include "app/CApplication.h"
#include "app/PlayerInfo.h"
#include "util/NotificationCenter.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "edit/MoveBookmarkCmd.h"
#include "model/BlockCanClip.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/TMAudioEditorBookmark.h"
#include "model/TempBlock.h"
#include "model/TrackBase.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "player/IPlayer.h"
#include "resource/Resource.h"
#include "resource/ResourceLists.h"
#include "util/DNLogger.h"

namespace {

// Least distance in milliseconds between two neighbouring bookmarks. The comparisons are strict,
// so a distance of exactly 40 is accepted.
constexpr double kTagSpacingMs = 40.0;

// Shared by every wrapper in the process and not owned: the last setTimelinePlayer call decides
// what sharedMainPlayer returns.
IPlayer* g_mainPlayer = nullptr;
// Empty until a first moment is recorded, which canAnimate treats as no animation.
std::optional<std::chrono::steady_clock::time_point> g_lastUndoRedo;
TimelineWrapper::Clock g_clock;

// An empty clock means the steady clock, so setClock with an empty function returns to real time.
std::chrono::steady_clock::time_point Now() {
    return g_clock ? g_clock() : std::chrono::steady_clock::now();
}

// The entries are dereferenced unchecked, so the list must hold no null bookmark.
bool NearAny(const std::vector<TMBookmark*>& bookmarks, double timeMs) {
    return std::any_of(bookmarks.begin(), bookmarks.end(), [timeMs](const TMBookmark* b) {
        return std::fabs(b->GetStartTime() - timeMs) < kTagSpacingMs;
    });
}

// Null is ignored, so callers can pass c_resource() or c_track() straight in without testing it
// first.
void SetSelected(GraphicItem* item, bool selected) {
    if (item == nullptr) {
        return;
    }
    if (selected) {
        item->SetStatusFlag(GIS_SELECTED);
    } else {
        item->ClearStatusFlag(GIS_SELECTED);
    }
}

// The library list whose newly-added marks a dropped node clears; -1 for none.
int ListIndexOfNode(const ILibraryNode& node) {
    if (node.kind() == LibraryNodeKind::Folder) {
        return CApplication::LIST_IMAGE;
    }
    // The remaining kinds have no list of their own; dragEnd skips the -1.
    if (node.kind() != LibraryNodeKind::MediaBase) {
        return -1;
    }
    switch (node.nodeClass()) {
    case LibraryNodeClass::Image:
        return CApplication::LIST_IMAGE;
    case LibraryNodeClass::Media:
        return CApplication::LIST_VIDEO;
    case LibraryNodeClass::Audio:
        return CApplication::LIST_AUDIO;
    case LibraryNodeClass::Subtitle:
        return CApplication::LIST_SUBTITLE;
    default:
        return -1;
    }
}

}  // namespace

void TimelineWrapper::setClock(Clock clock) {
    g_clock = std::move(clock);
    // A moment taken from the old clock cannot be compared with times of the new one, so it is
    // dropped and canAnimate is false until the next mark.
    g_lastUndoRedo.reset();
}

// ---- bookmarks ----

bool TimelineWrapper::canInsertTagAtTime(double timeMs) const {
    // Measured against the mirrored timeline bookmarks, not those of clips. With a bookmark at
    // 1000 ms, 1039 is refused and 1040 accepted; with no bookmarks any time passes.
    return std::none_of(tags_.begin(), tags_.end(),
                        [timeMs](const auto& tag) { return std::fabs(tag->time() - timeMs) < kTagSpacingMs; });
}

void TimelineWrapper::insertTagAtTime(double timeMs) {
    // A time too close to another bookmark is dropped silently; a caller that needs to know asks
    // canInsertTagAtTime first.
    if (canInsertTagAtTime(timeMs)) {
        timeline_->AddBookmark(timeline_, timeMs);
    }
}

void TimelineWrapper::insertTagToSelectedClips() {
    // A copy of the list, so a selection change raised while bookmarks are being added cannot
    // invalidate the loop.
    const std::vector<BlockBase*> selected = timeline_->GetSelectedBlocks();
    for (BlockBase* block : selected) {
        auto* clip = dynamic_cast<BlockCanClip*>(block);
        // Blocks that are no BlockCanClip are passed over, and so are clips that cannot be cut at
        // the play-head time.
        if (clip == nullptr || !clip->CanClipAt(pointerCurrentTime_)) {
            continue;
        }
        // The spacing is checked clip by clip against that clip's own bookmarks, so one clip may
        // refuse the bookmark while another selected clip takes it.
        if (NearAny(block->GetBookmarks(std::string()), pointerCurrentTime_)) {
            continue;
        }
        timeline_->AddBookmark(block, pointerCurrentTime_);
    }
}

bool TimelineWrapper::moveTag(TimelineBookmarkMirror* tag, double timeMs) {
    if (tag == nullptr || tag->c_tag() == nullptr) {
        return false;
    }
    const bool nearOther = std::any_of(tags_.begin(), tags_.end(), [&](const auto& other) {
        // The moved bookmark is left out of its own check, otherwise a shift of less than 40 ms
        // would be refused for being near its old place. A bookmark at 1000 can go to 1010 if no
        // other one lies within 40 ms of 1010.
        return other.get() != tag && std::fabs(other->time() - timeMs) < kTagSpacingMs;
    });
    if (nearOther) {
        return false;
    }
    // The result is that of the command call, so false can mean a null tag, a spacing conflict or
    // a command that did not go through.
    return timeline_->CallCommond(new MoveBookmarkCmd(tag->c_tag(), timeMs));
}

void TimelineWrapper::deleteTag(TimelineBookmarkMirror* tag) {
    if (tag == nullptr) {
        // Every timeline bookmark, as one undoable step.
        if (!tags_.empty()) {
            timeline_->RemoveBookmark(timeline_, nullptr);
        }
        return;
    }
    // A mirror that no longer has an engine bookmark is left alone; passing its null on would ask
    // for the removal of every bookmark, as the call above does.
    if (tag->c_tag() != nullptr) {
        timeline_->RemoveBookmark(timeline_, tag->c_tag());
    }
}

// ---- queries ----

std::vector<TimelineClipMirror*> TimelineWrapper::selectedClipData() const {
    // Collected track by track in mirror order, not in order of time or of selection. The pointers
    // are not owning: the tracks hold the mirrors, so do not keep them across an edit.
    std::vector<TimelineClipMirror*> selected;
    for (const auto& track : tracks_) {
        for (TimelineClipMirror* clip : track->contents()) {
            if (clip->selectedState()) {
                selected.push_back(clip);
            }
        }
    }
    return selected;
}

TLWRange TimelineWrapper::selectedRegion() const {
    // The start begins at the timeline's end and the end at zero, so the first clip narrows both.
    // Clips at 1000 to 3000 and 5000 to 6000 give location 1000 and length 5000: the gap between
    // them counts.
    double start = duration();
    double end = 0.0;
    for (TimelineClipMirror* clip : selectedClipData()) {
        start = std::min(start, clip->start());
        end = std::max(end, clip->end());
    }
    return {start, end - start};
}

std::vector<std::shared_ptr<TimelineTrackMirror>> TimelineWrapper::getUseableAudioTrack() const {
    std::vector<std::shared_ptr<TimelineTrackMirror>> useable;
    // The result follows the engine's order of usable tracks. Addresses are compared as identities
    // only, and an engine track that has no mirror yet is left out.
    for (const MainTrackBase* engineTrack : timeline_->GetUseableAudioTracks()) {
        for (const auto& track : tracks_) {
            if (static_cast<const void*>(track->c_track()) == static_cast<const void*>(engineTrack)) {
                useable.push_back(track);
                break;
            }
        }
    }
    return useable;
}

void TimelineWrapper::toggleToolbarStatusRefresh() {
    // No button state is written here: the selected blocks are handed to the model's selection
    // once more, and the work is left to AddSelectedBlock.
    for (TimelineClipMirror* clip : selectedClipData()) {
        timeline_->AddSelectedBlock(clip->c_pointer());
    }
}

bool TimelineWrapper::haveEmptyTrack() const {
    return timeline_->HaveEmptyTrack();
}

bool TimelineWrapper::validateButton(int buttonId) const {
    // Ripple delete is no button of the model, so its state is worked out here; other ids are
    // answered from the model's button states.
    if (buttonId != kRippleDeleteButton) {
        return !timeline_->TestButtonStatus(buttonId, BUTTON_DISABLED);
    }
    // Read from the model's own list of selected blocks, which its selection events keep: the
    // answer costs the same however many clips the rows hold (a key asks it through the menus).
    const std::vector<BlockBase*>& selected = timeline_->GetSelectedBlocks();
    // Only a single selected block qualifies, so none or several answer false.
    if (selected.size() != 1) {
        return false;
    }
    const BlockBase* block = selected.front();
    // A transition lies on the main video track as far as this question goes.
    if (dynamic_cast<const TransitionBlock*>(block) != nullptr) {
        return false;
    }
    // A block without a parent track answers false, as does one on a VideoTrack.
    const GraphicItem* track = block->GetParent();
    return track != nullptr && track->GetTypeid() != VideoTrack::kTypeId;
}

bool TimelineWrapper::hasSelectedBlocks() const {
    return !timeline_->GetSelectedBlocks().empty();
}

bool TimelineWrapper::canAnimate() {
    // True for strictly less than one second after the recorded moment: at 999 ms it still holds,
    // at 1000 ms it does not.
    return g_lastUndoRedo.has_value() && Now() - *g_lastUndoRedo < std::chrono::seconds(1);
}

void TimelineWrapper::markAnimationMoment() {
    g_lastUndoRedo = Now();
}

// ---- visible range and play-head ----

TLWRange TimelineWrapper::visibleRegion() const {
    const auto [start, end] = timeline_->GetVisibleRange();
    // The engine keeps a start and an end while TLWRange holds a start and a length;
    // setVisibleRegion converts the other way.
    return {start, end - start};
}

void TimelineWrapper::setVisibleRegion(TLWRange range, bool force) {
    const double end = range.location + range.length;
    const auto [storedStart, storedEnd] = timeline_->GetVisibleRange();
    // Without force, a range whose two ends both lie within 1.0 of the stored ones is taken as
    // unchanged. With 0 to 1000 stored, 0.5 to 1000.8 is skipped, while 0 to 1002 is sent.
    if (!force && std::fabs(storedStart - range.location) <= 1.0 && std::fabs(storedEnd - end) <= 1.0) {
        return;
    }
    timeline_->UpdateVisibleRange(force, range.location, end);
}

void TimelineWrapper::setPointerPosition(double position) {
    if (agent_ != nullptr) {
        // Only the agent can turn a view position into a time. Without an agent or an answer, the
        // engine's play-head, the project setting and pointerCurrentTime_ keep their old time,
        // while the position below is still stored and announced.
        if (const std::optional<double> time = agent_->timelineTimeForPosition(this, position)) {
            timeline_->SetPointerPosition(*time);
            if (app_ != nullptr && app_->projSetting() != nullptr) {
                app_->projSetting()->setTimelinePlayPos(*time);
            }
            // Later bookmark insertions, addText and player reloads work at this time, in
            // milliseconds.
            pointerCurrentTime_ = *time;
        }
    }
    pointerPosition_ = position;
    // Emitted on every call, even when the position has not changed, so a connected slot that sets
    // the position again must guard against recursion.
    Q_EMIT pointerPositionChanged(position);
}

// ---- main preview player ----

void TimelineWrapper::setTimelinePlayer(IPlayer* player) {
    mainPlayer_ = player;
    g_mainPlayer = player;
    // The application asks this player for every new or opened project's player settings (canvas,
    // frame rate, background colour), which the project file keeps; without it they are never saved.
    if (CApplication* app = c_app()) {
        // A null player, or one that is no IMainPlayer, reaches the application as null.
        app->SetMainPlayer(dynamic_cast<IMainPlayer*>(player));
    }
}

IPlayer* TimelineWrapper::sharedMainPlayer() {
    return g_mainPlayer;
}

void TimelineWrapper::reloadPlayerData() {
    if (mainPlayer_ == nullptr) {
        return;
    }
    // Playback is paused before the timeline is handed over again, and the seek follows because it
    // must act on the new data. The player counts in seconds: a play-head at 2500 ms becomes 2.5.
    mainPlayer_->pause();
    mainPlayer_->setTimeline(timeline_, nullptr, true);
    mainPlayer_->seek(nullptr, pointerCurrentTime_ / 1000.0);
    mainPlayer_->stateRecovery();
    mainPlayer_->refreshFrame();
}

bool TimelineWrapper::adjustMainTimelinePlayerSize(const QSizeF& size, double fps, const QColor& color) {
    // Fractions are cut off, so a width of 0.5 becomes 0 and is refused. The tests run in 64 bits,
    // before the values are narrowed to 32 for the player.
    const auto width = static_cast<int64_t>(size.width());
    const auto height = static_cast<int64_t>(size.height());
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
        return false;
    }
    if (!std::isfinite(fps) || fps <= 0.0 || fps >= 1000.0) {
        return false;
    }
    constexpr int64_t kScale = 100000;
    // The rate becomes a reduced fraction over 100000. For 12.5 the scaled value is 1250000, the
    // divisor 50000 and the result 25/2; for 25 it is 25/1. The upper limit of 1000 keeps the
    // numerator at 100000000 or below, which fits 32 bits.
    const auto scaled = static_cast<int64_t>(fps * static_cast<double>(kScale));
    if (scaled <= 0) {
        return false;  // a rate below 1/100000 has no fraction here
    }
    const int64_t divisor = std::gcd(scaled, kScale);
    const double red = color.redF();
    const double green = color.greenF();
    const double blue = color.blueF();
    DNRoughLog("Change Project Resolution:(%d, %d) & Color(%.3f, %.3f, %.3f)", static_cast<int>(width),
               static_cast<int>(height), red, green, blue);
    if (mainPlayer_ == nullptr) {
        return false;
    }
    const auto byte = [](double component) {
        // Maps 0.0 to 0 and 1.0 to 255, cutting off the fraction: 0.5 gives 127.
        return static_cast<uint8_t>(static_cast<int>(component * 255.0) & 0xff);
    };
    mainPlayer_->setPropertiesCmd(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                  static_cast<int32_t>(scaled / divisor), static_cast<int32_t>(kScale / divisor),
                                  byte(red), byte(green), byte(blue));
    return true;
}

// ---- edit commands ----

void TimelineWrapper::deleteClips() {
    timeline_->Delete();
}

void TimelineWrapper::rippleDeleteClips() {
    // The blocks are gathered before the first removal, so the mirrors are not being walked while
    // RippleDelete edits the timeline. Clips on video tracks are left out, selected or not.
    std::vector<BlockBase*> blocks;
    for (const auto& track : tracks_) {
        if (track->type() == TRACK_KIND_VIDEO) {
            continue;
        }
        for (TimelineClipMirror* clip : track->contents()) {
            if (clip->selectedState()) {
                blocks.push_back(clip->c_pointer());
            }
        }
    }
    for (BlockBase* block : blocks) {
        // Each block is its own engine call, not one call for the whole selection.
        timeline_->RippleDelete(block);
    }
}

void TimelineWrapper::splitRes(bool all) {
    if (all) {
        timeline_->ClipAll();
    } else {
        timeline_->Clip();
    }
}

void TimelineWrapper::detatchAudio() {
    timeline_->DetachAudio();
}

void TimelineWrapper::endOpenGesture() {
    if (agent_ != nullptr) {
        agent_->timelineEndOpenGesture(this);
    }
}

void TimelineWrapper::undo() {
    // The gesture must end first, so that Undo does not run on a clip still being moved or
    // trimmed.
    endOpenGesture();
    // Recorded before the engine works, so views that react while Undo runs already find
    // canAnimate true.
    g_lastUndoRedo = Now();
    timeline_->Undo();
    // The player takes the undone timeline with the edit's own changes, once, on the next pass; an
    // undo whose changes post nothing here (a speed or colour restored) reaches it through this one.
    postDataChanged(nullptr, 0);
}

void TimelineWrapper::redo() {
    // Same order as undo: end the gesture, record the moment, then change the timeline.
    endOpenGesture();
    g_lastUndoRedo = Now();
    timeline_->Redo();
    postDataChanged(nullptr, 0);
}

bool TimelineWrapper::canCopy() const {
    return !timeline_->TestButtonStatus(MainTimeline::BUTTON_COPY, BUTTON_DISABLED);
}

bool TimelineWrapper::canCut() const {
    return !timeline_->TestButtonStatus(MainTimeline::BUTTON_CUT, BUTTON_DISABLED);
}

bool TimelineWrapper::canPaste() const {
    return !timeline_->TestButtonStatus(MainTimeline::BUTTON_PASTE, BUTTON_DISABLED);
}

bool TimelineWrapper::canPaste(TimelineTrackMirror*, double) const {
    // Track and time play no part, since doPaste with a locked or missing track falls back to the
    // paste without a target.
    return canPaste();
}

void TimelineWrapper::doCopy() {
    timeline_->Copy();
}

void TimelineWrapper::doCut() {
    timeline_->Cut();
}

void TimelineWrapper::doPaste() {
    if (!timeline_->Paste(nullptr, DBL_MAX)) {
        notePasteRefused();
    }
}

void TimelineWrapper::doPaste(TimelineTrackMirror* track, double timeMs) {
    // A locked track cannot be the target, so the paste goes ahead without naming one instead of
    // being dropped.
    if (track == nullptr || track->locked()) {
        doPaste();
        return;
    }
    if (!timeline_->Paste(track->c_track(), timeMs)) {
        notePasteRefused();
    }
}

void TimelineWrapper::notePasteRefused() {
    // Paste stays offered however full the timeline is; a paste the media limit refuses makes
    // nothing, and the window says why rather than doing nothing without a word.
    if (timeline_->PasteWouldExceedMediaLimit()) {
        Q_EMIT pasteRefusedByMediaLimit(static_cast<int>(MainTimeline::kMaxMediaFileBlocks));
    }
}

void TimelineWrapper::deleteEmptyTrack() {
    timeline_->RemoveEmptyTrack();
    postDataChanged(nullptr, 0);
}

bool TimelineWrapper::replaceAudioClip(TimelineClipMirror* clip, const QString& path, const std::vector<double>& marks) {
    CApplication* engine = c_app();
    if (clip == nullptr || engine == nullptr) {
        return false;
    }
    // Compared before the import and the rebinding below, while the clip still reports its old
    // file.
    const bool sameFile = path == clip->mediaFilePath();
    Resource* resource = engine->ImportMediaFile(path.toStdString(), std::string(), true);
    if (resource == nullptr) {
        return false;
    }
    // The old marks go first, so the clip ends up with only those the editor returned.
    clip->cleanTags();
    BlockBase* block = clip->c_pointer();
    for (const double mark : marks) {
        auto* bookmark = new TMAudioEditorBookmark();
        // Marks come in seconds and bookmarks keep milliseconds, so 1.5 is stored as 1500. With
        // the same file the mark already serves as the file time; for another file it is converted
        // through the block, which at this point is not yet bound to the new resource.
        bookmark->SetFileTime(1000.0 * (sameFile ? mark : TimelineTimeToFileTime(block, mark)));
        block->AddBookmarkJournaled(bookmark, 1000.0 * mark);
        clip->setTagType(1, 1000.0 * mark);
    }
    if (!timeline_->ChangeRsource(block, resource)) {
        return false;
    }
    // Reached only after the rebinding succeeded: the player takes the timeline again, then the
    // clip's pictures are renewed and the views are told.
    reloadPlayerData();
    clip->refreshThumbnails();  // the strip and waveform of the new file
    PostNotificationOnMainThread(kClipPropertyDidChanged, clip);
    return true;
}

void TimelineWrapper::addText() {
    if (app_ == nullptr || app_->glTitleEffect().isEmpty()) {
        return;
    }
    // The text is inserted by playing a whole library drag in code, with the first title effect as
    // its only node. The three calls must keep this order: begin builds the blocks, update places
    // them at the play-head and end drops them.
    const LibraryNodeList nodes{app_->glTitleEffect().first()};
    dragResourceBegin(nodes);
    dragUpdatePoistion(-1.0, pointerCurrentTime_);
    dragEnd(nodes);
}

// ---- drag and drop ----

bool TimelineWrapper::dragResourceBegin(const LibraryNodeList& nodes) {
    // The engine receives only a raw pointer to this array, so it must live until dragEnd or
    // dragExit has finished with the engine. A new drag replaces the array of an earlier one.
    mediaBlocks_ = std::make_unique<MainBlockArray>();
    const auto take = [this](GraphicItem* item) {
        auto* resource = dynamic_cast<Resource*>(item);
        // Nodes without an engine resource, null included, add no block.
        if (resource == nullptr) {
            return;
        }
        // Marks the resource as part of the drag; dragEnd and dragExit clear the flag again for
        // media nodes.
        resource->SetStatusFlag(GIS_SELECTED);
        auto* block = new TempBlock(resource);
        // An accepted block belongs to the array; a refused one has no owner and is deleted here.
        if (!mediaBlocks_->AddChild(block)) {
            delete block;
        }
    };
    for (const auto& node : nodes) {
        if (node == nullptr) {
            continue;
        }
        if (node->kind() == LibraryNodeKind::Folder) {
            SetSelected(node->c_resource(), true);
            if (const auto folder = std::dynamic_pointer_cast<ILibraryGroup>(node)) {
                // A folder is opened one level deep: its media become blocks, the folder itself
                // does not.
                for (const auto& media : folder->medias()) {
                    if (media != nullptr) {
                        take(media->c_resource());
                    }
                }
            }
        } else {
            take(node->c_resource());
        }
    }
    lastDragMoveValue_ = false;
    std::vector<int> candidates;
    // Remembered because dragUpdatePoistion does nothing unless the engine accepted the drag.
    dragEnterSuccess_ = timeline_->DragEnter(mediaBlocks_.get(), candidates);
    return dragEnterSuccess_;
}

bool TimelineWrapper::dragClipBegin(const std::vector<TimelineClipMirror*>& clips) {
    // The last clip of the list leads the drag. An empty list leaves no leader, but the engine is
    // still asked to start.
    repositionClip_ = clips.empty() ? nullptr : clips.back();
    repositionBlock_ = repositionClip_ != nullptr ? repositionClip_->c_pointer() : nullptr;
    repositioning_ = repositionClip_ != nullptr;
    lastDragMoveValue_ = false;
    std::vector<int> candidates;
    dragEnterSuccess_ = timeline_->Drag(candidates);
    return dragEnterSuccess_;
}

bool TimelineWrapper::dragUpdatePoistion(double position, double timeMs) {
    if (!dragEnterSuccess_) {
        return false;
    }
    // When a move to another track has destroyed the leader's mirror, the QPointer reads null and
    // the remembered block takes over. In a library drag neither is set and the engine gets null.
    BlockBase* item = repositionClip_ != nullptr ? repositionClip_->c_pointer() : repositionBlock_;
    // A time before the start of the timeline is held at zero, so -120 becomes 0.
    lastDragMoveValue_ = timeline_->DragMove(item, position, std::max(0.0, timeMs));
    return lastDragMoveValue_;
}

bool TimelineWrapper::dragEnd(const LibraryNodeList& nodes) {
    std::vector<int> lists;
    for (const auto& node : nodes) {
        if (node == nullptr) {
            continue;
        }
        if (node->kind() == LibraryNodeKind::MediaBase) {
            SetSelected(node->c_resource(), false);
        }
        const int list = ListIndexOfNode(*node);
        // Each list is noted once: ten dropped video files clear the newly-added marks of
        // LIST_VIDEO a single time.
        if (list >= 0 && std::find(lists.begin(), lists.end(), list) == lists.end()) {
            lists.push_back(list);
        }
    }
    if (CApplication* engine = c_app()) {
        for (const int list : lists) {
            if (ResourceLists* resources = engine->GetResourceLists(list)) {
                engine->ClearNewlyAddedStatus(resources);
            }
        }
    }
    // The drop must come before the reset below, since the engine was given the array at the start
    // of the drag.
    const bool dropped = timeline_->DragDrop();
    mediaBlocks_.reset();
    if (dropped) {
        // A finished clip move is posted with no sender and reason 0; a drop from the library
        // names the recently added clip and uses reason 1. A failed drop posts nothing.
        if (repositioning_) {
            repositionClip_ = nullptr;
            repositionBlock_ = nullptr;
            repositioning_ = false;
            postDataChanged(nullptr, 0);
        } else {
            postDataChanged(recentAddData(), 1);
        }
    }
    return dropped;
}

bool TimelineWrapper::dragExit(const LibraryNodeList& nodes) {
    for (const auto& node : nodes) {
        if (node != nullptr && node->kind() == LibraryNodeKind::MediaBase) {
            SetSelected(node->c_resource(), false);
        }
    }
    // Leaves without dropping, so the lists keep their newly-added marks and no data change is
    // posted. The array is released only after the engine has left the drag.
    const bool left = timeline_->DragLeave();
    repositionClip_ = nullptr;
    repositionBlock_ = nullptr;
    repositioning_ = false;
    mediaBlocks_.reset();
    return left;
}

// ---- tracks ----

bool TimelineWrapper::addTrack(int kind) {
    const std::string className = TrackClassNameOfKind(kind);
    // A kind with no class name returns false without reaching the engine.
    return !className.empty() && timeline_->AddTrack(className);
}

void TimelineWrapper::deleteTrack(TimelineTrackMirror* track) {
    if (track == nullptr || track->c_track() == nullptr) {
        return;
    }
    // Only the asked-for track goes: other selected tracks step aside and are selected again after.
    std::vector<GraphicItem*> others;
    // RemoveTrack takes no argument and goes by the selection, hence this detour. With B and C
    // selected and A to be deleted, B and C are deselected, A is selected and removed, then B and
    // C are selected again.
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        GraphicItem* child = timeline_->GetChild(i);
        if (child != track->c_track() && child->HasStatusFlag(GIS_SELECTED)) {
            others.push_back(child);
            child->ClearStatusFlag(GIS_SELECTED);
        }
    }
    SetSelected(track->c_track(), true);
    timeline_->RemoveTrack();
    for (GraphicItem* other : others) {
        // Tested first so that the flag is set only on tracks the timeline still holds.
        if (timeline_->IndexOfChild(other) >= 0) {
            other->SetStatusFlag(GIS_SELECTED);
        }
    }
    postDataChanged(nullptr, 0);
}

void TimelineWrapper::dragTrackStartAtIndex(int64_t row) {
    repositionTrack_.reset();
    for (size_t i = 0; i < tracks_.size(); ++i) {
        // Every track's flag is rewritten, leaving at most one selected. A row of -1 or past the
        // last track selects none, and dragTrackUpdate then does nothing.
        const bool chosen = row >= 0 && static_cast<size_t>(row) == i;
        SetSelected(tracks_[i]->c_track(), chosen);
        if (chosen) {
            // Shared ownership keeps the mirror alive for the whole drag, even if tracks_ drops it
            // meanwhile.
            repositionTrack_ = tracks_[i];
        }
    }
    std::vector<int> candidates;
    timeline_->TrackDrag(candidates);
}

void TimelineWrapper::dragTrackUpdate(double row) {
    if (repositionTrack_ != nullptr) {
        timeline_->TrackDragUpdate(repositionTrack_->c_track(), row);
    }
}

void TimelineWrapper::dragTrackEnd() {
    timeline_->TrackdragDrop();
    // Released only after the engine has finished, and dragTrackExit does the same.
    repositionTrack_.reset();
}

void TimelineWrapper::dragTrackExit() {
    timeline_->TrackLeave();
    repositionTrack_.reset();
}

void TimelineWrapper::setAllTrackLock(bool locked) {
    for (const auto& track : tracks_) {
        track->setLocked(locked);
    }
}

void TimelineWrapper::selectTrack(const std::vector<TimelineTrackMirror*>& list) {
    for (const auto& track : tracks_) {
        // The list replaces the selection rather than adding to it: tracks not named are
        // deselected, and an empty list deselects all.
        SetSelected(track->c_track(), std::find(list.begin(), list.end(), track.get()) != list.end());
    }
}

// ---- attribute edit bracket ----

void TimelineWrapper::clipAttributeWillChange(TimelineClipMirror* clip) {
    if (clip == nullptr) {
        return;
    }
    if (attributeCmd_.has_value()) {
        // Only one bracket can be open. One left over from an earlier edit is closed as
        // unconfirmed before the next begins.
        clipAttributeDidChange(clip, false);
    }
    attributeCmd_.emplace(timeline_->BeginChangeAttribute(clip->c_pointer()));
    // If the engine opened nothing, the guard is dropped, so the matching clipAttributeDidChange
    // finds no bracket and returns.
    if (!attributeCmd_->IsOpen()) {
        attributeCmd_.reset();
    }
}

void TimelineWrapper::clipAttributeDidChange(TimelineClipMirror*, bool confirm) {
    if (!attributeCmd_.has_value()) {
        return;
    }
    // The engine's flag has the opposite sense to confirm. The clip argument is not consulted: the
    // open guard decides which edit ends.
    timeline_->EndChangeAttribute(*attributeCmd_, !confirm);
    attributeCmd_.reset();
}
