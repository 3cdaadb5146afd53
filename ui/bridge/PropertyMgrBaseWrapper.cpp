// The property wrapper base: simple accessors, refresh, edit bracket, sub-editor transaction and
// time fields.
#include "bridge/PropertyMgrBaseWrapper.h"

#include "attr/ObjectAttribute.h"
#include "base/CLog.h"
#include "base/CommandManager.h"
#include "bridge/AudioPropertyMgrWrapper.h"
#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "edit/AttributeCmd.h"
#include "model/BlockResource.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "util/NotificationCenter.h"

namespace {

// One maker per enum value, indexed by its integer. An empty slot means the bridge's own wrapper,
// if there is one for that kind.
PropertyWrapperMaker g_external[3];

std::shared_ptr<PropertyMgrBaseWrapper> MakeExternal(ExternalPropertyWrapper which,
                                                     std::shared_ptr<MediaPlayerWrapper> player,
                                                     TimelineClipMirror* clip) {
    const PropertyWrapperMaker& maker = g_external[static_cast<int>(which)];
    if (maker) {
        // A registered maker's answer is final: when it returns null, the built-in wrappers below
        // are not tried.
        return maker(std::move(player), clip);
    }
    // The bridge's own text wrappers when nothing else is registered; null for a clip whose
    // attribute is not of their kind.
    switch (which) {
        case ExternalPropertyWrapper::Mark:
            return MarkPropertyMgrWrapper::create(std::move(player), clip);
        case ExternalPropertyWrapper::SubtitleDoc:
            return SubtitleDocPropertyMgrWrapper::create(std::move(player), clip);
        // The effect kind has no built-in wrapper, so transitions and video effects get none until
        // a maker is registered for them.
        default:
            return nullptr;
    }
}

}  // namespace

// Passing an empty maker brings the built-in wrapper back. Values outside the three slots are
// ignored, since MakeExternal indexes the array without a check of its own.
void SetExternalPropertyWrapperMaker(ExternalPropertyWrapper which, PropertyWrapperMaker maker) {
    const int index = static_cast<int>(which);
    if (index >= 0 && index < 3) {
        g_external[index] = std::move(maker);
    }
}

std::shared_ptr<PropertyMgrBaseWrapper> PropertyMgrBaseWrapper::propertyMgrWithPlayer(
    std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    switch (clip->clipKind()) {
        case CLIP_KIND_TEXT:
            return MakeExternal(clip->isMarkType() ? ExternalPropertyWrapper::Mark : ExternalPropertyWrapper::SubtitleDoc,
                                std::move(player), clip);
        case CLIP_KIND_OPENER:
            // A title package's clip ("editor" type) is a title; other opener packages are documents.
            return MakeExternal(clip->isMarkType() ? ExternalPropertyWrapper::Mark : ExternalPropertyWrapper::SubtitleDoc,
                                std::move(player), clip);
        case CLIP_KIND_VIDEO:
        case CLIP_KIND_VIDEO_OVERLAY:
        case CLIP_KIND_IMAGE:
            return VideoPropertyMgrWrapper::create(std::move(player), clip);
        case CLIP_KIND_AUDIO:
            return AudioPropertyMgrWrapper::create(std::move(player), clip);
        case CLIP_KIND_TRANS:
        case CLIP_KIND_VIDEO_EFFECT:
            return MakeExternal(ExternalPropertyWrapper::Effect, std::move(player), clip);
        default:
            return nullptr;
    }
}

PropertyMgrBaseWrapper::PropertyMgrBaseWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip)
    : mediaPlayer_(std::move(player)), clipData_(clip) {}

PropertyMgrBaseWrapper::~PropertyMgrBaseWrapper() {
    closeOpenEdits();
}

// Cancels what is still open: a sub-editor transaction if there is one, else a plain bracket. The
// two do not overlap, because opening a transaction closes a plain bracket first. A second call
// finds both conditions false and just resets the rest.
void PropertyMgrBaseWrapper::closeOpenEdits() {
    if (subCommandManager_ != nullptr) {
        FW_LOG(LOG_WARN, "property wrapper released inside a sub-editor transaction: cancelled");
        endEditPropertyInSubEditor(nullptr, false);
    } else if (timelineEditOpen_) {
        FW_LOG(LOG_WARN, "property wrapper released inside an edit bracket: cancelled");
        // The depth is forced to 1 so that the YES below counts as the outermost one. At depth 2
        // or more it would just count down and leave the timeline's edit open.
        bracketDepth_ = 1;
        applyAttributeChanged(true, false);
    }
    attributeCmd_.reset();
    bracketDepth_ = 0;
}

// Looked up through the clip at each call instead of being kept, so the result is null without a
// clip or when the clip's object is not a block. Callers must test it each time.
BlockResource* PropertyMgrBaseWrapper::block() const {
    const TimelineClipMirror* clip = clipData_.data();
    return clip != nullptr ? dynamic_cast<BlockResource*>(clip->c_pointer()) : nullptr;
}

ObjectAttribute* PropertyMgrBaseWrapper::attribute() const {
    const BlockResource* b = block();
    return b != nullptr ? b->GetAttribute() : nullptr;
}

// Walks from clip to track to timeline and gives null at the first missing link, so a clip that is
// on no track has no timeline.
TimelineWrapper* PropertyMgrBaseWrapper::timeline() const {
    const TimelineClipMirror* clip = clipData_.data();
    const TimelineTrackMirror* track = clip != nullptr ? clip->track() : nullptr;
    return track != nullptr ? track->timeline() : nullptr;
}

// ---- simple accessors ----

QString PropertyMgrBaseWrapper::label() const {
    const TimelineClipMirror* clip = clipData_.data();
    return clip != nullptr ? clip->name() : QString();
}

void PropertyMgrBaseWrapper::setLabel(const QString& label) {
    if (TimelineClipMirror* clip = clipData_.data()) {
        clip->setName(label);
    }
}

QImage PropertyMgrBaseWrapper::thumbnail() const {
    const TimelineClipMirror* clip = clipData_.data();
    return clip != nullptr ? clip->thumb() : QImage();
}

QColor PropertyMgrBaseWrapper::backgroundColor() const {
    const TimelineClipMirror* clip = clipData_.data();
    return clip != nullptr ? clip->color() : QColor();
}

void PropertyMgrBaseWrapper::setBackgroundColor(const QColor& color) {
    if (TimelineClipMirror* clip = clipData_.data()) {
        clip->setColor(color);
    }
}

QColor PropertyMgrBaseWrapper::foregroundColor() const {
    const TimelineClipMirror* clip = clipData_.data();
    return clip != nullptr ? clip->foreColor() : QColor();
}

// Unlike the label and background setters, this one brackets its change here. Called inside a
// caller's open bracket, the pair just counts up and down and the colour becomes part of that
// outer step.
void PropertyMgrBaseWrapper::setForegroundColor(const QColor& color) {
    TimelineClipMirror* clip = clipData_.data();
    if (clip == nullptr) {
        return;
    }
    applyAttributeChanged(false);
    clip->setForeColor(color);
    applyAttributeChanged(true);
}

MediaAttBaseViewController* PropertyMgrBaseWrapper::propertyUIIns() const {
    ObjectAttribute* attr = attribute();
    return attr != nullptr ? static_cast<MediaAttBaseViewController*>(attr->GetUI()) : nullptr;
}

// ---- refresh ----

void PropertyMgrBaseWrapper::updatePlayer(bool full) {
    // The light refresh redraws the current frame. A redraw handler takes the place of the
    // player's redraw, and a wrapper whose engine player is already removed (PlayerInst null) is
    // left alone.
    if (!full) {
        if (redrawHandler_) {
            redrawHandler_();
        } else if (mediaPlayer_ != nullptr && mediaPlayer_->PlayerInst() != nullptr) {
            mediaPlayer_->refreshFrame();
        }
        return;
    }
    // The full refresh does not touch the player here: it announces changed timeline data, with
    // the clip, to whoever listens.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged),
                                             clipData_.data());
}

// ---- edit bracket ----

void PropertyMgrBaseWrapper::applyAttributeChanged(bool changed, bool comfirm) {
    TimelineClipMirror* clip = clipData_.data();
    // A bracket inside an open one (a setter that brackets itself, called by a caller that
    // already did) belongs to the outer one: only the outermost NO and YES count.
    if (!changed && bracketDepth_++ > 0) {
        return;
    }
    // Traced for NO, NO, YES, YES: the first NO finds depth 0 and opens the edit, the second finds
    // 1, raises it to 2 and returns. The first YES finds 2, drops to 1 and returns; the second
    // finds 1, passes this test and closes the edit. The confirm flag of an inner YES is ignored.
    if (changed && bracketDepth_ > 1) {
        --bracketDepth_;
        return;
    }
    if (changed) {
        // A YES without a NO also gets here, at depth 0. It finds no remembered bracket timeline
        // and no pending command, so it closes nothing.
        bracketDepth_ = 0;
    }
    if (!changed) {
        FW_LOG(LOG_DEBUG, "applyAttributeChanged:NO");
        // Outside a sub-editor the timeline records the edit. Inside one, a timeline edit already
        // spans the whole transaction, so each bracket becomes a command of the private manager
        // instead.
        if (subCommandManager_ == nullptr) {
            if (TimelineWrapper* tl = timeline(); tl != nullptr && clip != nullptr) {
                tl->clipAttributeWillChange(clip);
                timelineEditOpen_ = true;
                // Remembered so that the closing YES reaches the timeline that was told of the NO,
                // even if the clip has left its track by then and timeline() gives another answer.
                editTimeline_ = tl;
            }
            return;
        }
        attributeCmd_.reset();
        if (BlockResource* b = block()) {
            // Made at NO, before the caller changes anything, and handed to the manager at YES,
            // after the change. Without a block there is no command, and the YES then records no
            // step.
            attributeCmd_ = std::make_unique<AttributeCmd>(b);
        }
        return;
    }
    FW_LOG(LOG_DEBUG, "applyAttributeChanged:YES confirm:%s", comfirm ? "YES" : "NO");
    if (subCommandManager_ == nullptr) {
        if (TimelineWrapper* tl = editTimeline_.data()) {
            // The clip was looked up again for this YES and may be null by now; the timeline is
            // told all the same, so that an edit it opened gets its close.
            tl->clipAttributeDidChange(clip, comfirm);
        }
        timelineEditOpen_ = false;
        editTimeline_.clear();
    } else if (attributeCmd_ != nullptr) {
        // Release passes ownership of the command to the manager. The confirm flag plays no part
        // here: the step can still be taken back by subUndo or by cancelling the transaction.
        subCommandManager_->Call(attributeCmd_.release());
    }
    attributeCmd_.reset();
}

// Runs the change as one step in one of three ways: inside an open bracket it just runs, inside a
// sub-editor transaction it is wrapped in a command, and otherwise it gets a timeline edit of its
// own, which is confirmed at once.
void PropertyMgrBaseWrapper::changeAttribute(const std::function<void()>& change) {
    if (bracketDepth_ > 0) {
        // Inside an open bracket: part of its step.
        if (change) {
            change();
        }
        return;
    }
    if (subCommandManager_ != nullptr) {
        BlockResource* b = block();
        // The command is made before the change and called after it, in the same order as in a
        // bracket. Without a block the change still runs, but no step is recorded.
        auto command = b != nullptr ? std::make_unique<AttributeCmd>(b) : nullptr;
        if (change) {
            change();
        }
        if (command != nullptr) {
            subCommandManager_->Call(command.release());
        }
        return;
    }
    // Fetched once, before the change, so that both calls of the pair name the same timeline and
    // clip.
    TimelineWrapper* tl = timeline();
    TimelineClipMirror* clip = clipData_.data();
    if (tl != nullptr && clip != nullptr) {
        tl->clipAttributeWillChange(clip);
    }
    if (change) {
        change();
    }
    if (tl != nullptr && clip != nullptr) {
        tl->clipAttributeDidChange(clip, true);
    }
}

// ---- sub-editor transaction ----

void PropertyMgrBaseWrapper::OnSubStatus(void* user, int status) {
    // The pointer is the wrapper that opened the transaction. Its destructor ends the transaction
    // and drops the manager, so the manager does not outlast the wrapper it reports to.
    static_cast<PropertyMgrBaseWrapper*>(user)->notifySubEditor(status);
}

void PropertyMgrBaseWrapper::notifySubEditor(int status) {
    // The editor is held as a plain QObject; one that is gone or does not implement the protocol
    // is passed over.
    if (auto* editor = dynamic_cast<PropertySubEditorProtocol*>(subPropertyEditor_.data())) {
        editor->propertyUndoStatusChanged(status);
    }
}

void PropertyMgrBaseWrapper::beginEditPropertyInSubEditor(QObject* editor) {
    if (subCommandManager_ != nullptr) {
        // One transaction at a time: a second opening closes the first as cancelled.
        endEditPropertyInSubEditor(nullptr, false);
    } else if (timelineEditOpen_) {
        // A plain bracket still open is closed as cancelled, at whatever depth, because the
        // transaction opens its own edit on the timeline below.
        bracketDepth_ = 1;
        applyAttributeChanged(true, false);
    }
    // Brackets inside the transaction count from zero. With a leftover depth the first NO would
    // pass for a nested one and make no command.
    bracketDepth_ = 0;
    subCommandManager_ = std::make_unique<CommandManager>();
    CommandManagerListener* listener = NewCommandManagerListener();
    listener->callback = &OnSubStatus;
    listener->user = this;
    subCommandManager_->AddListener(listener);
    if (editor != nullptr) {
        subPropertyEditor_ = editor;
        // The editor must be stored before these two calls, which reach it through that member.
        // They give it a defined start: nothing to undo and nothing to redo.
        notifySubEditor(CMS_UNDO_EMPTY);
        notifySubEditor(CMS_REDO_EMPTY);
    }
    TimelineWrapper* tl = timeline();
    editTimeline_ = tl;
    if (tl != nullptr) {
        tl->setSubEditorOpened(true);
        if (TimelineClipMirror* clip = clipData_.data()) {
            // This one timeline edit spans the whole transaction and is closed in
            // endEditPropertyInSubEditor. timelineEditOpen_ stays false, since it marks plain
            // brackets, and closeOpenEdits finds the transaction by its manager.
            tl->clipAttributeWillChange(clip);
        }
    }
}

void PropertyMgrBaseWrapper::endEditPropertyInSubEditor(QObject* /*editor*/, bool confirmAllChanges) {
    if (subCommandManager_ == nullptr) {
        return;
    }
    TimelineWrapper* tl = editTimeline_.data();
    editTimeline_.clear();
    TimelineClipMirror* clip = clipData_.data();
    // A bracket still open at this point is dropped: its command was not yet handed over and so is
    // no step of the manager.
    attributeCmd_.reset();
    bracketDepth_ = 0;
    if (!confirmAllChanges) {
        // The transaction's own steps are taken back first: the timeline's snapshot is missing
        // when its edit lock was busy as the transaction began.
        while (subCommandManager_->CanUndo()) {
            subCommandManager_->Undo();  // pops a step even when it fails
        }
    }
    if (tl != nullptr) {
        tl->clipAttributeDidChange(clip, confirmAllChanges);
    }
    // The manager goes after the undo loop, which needs it. From here on brackets are recorded by
    // the timeline again.
    subCommandManager_.reset();
    subPropertyEditor_.clear();
    if (tl != nullptr) {
        // Mirrors the opening, where the flag is set before the edit begins: here it is cleared
        // after the edit has ended.
        tl->setSubEditorOpened(false);
    }
    // A cancelled transaction skips this, as its changes were taken back; a confirmed one updates
    // the clip's frame before listeners hear of the change.
    if (confirmAllChanges && clip != nullptr) {
        clip->updateResClipFrame();
        PostNotificationOnMainThread(QString::fromLatin1(TimelineWrapper::kClipPropertyDidChanged), clip);
    }
}

bool PropertyMgrBaseWrapper::haveSubChanges() const {
    // Tells whether a step is left to undo, not whether one was ever made: after one step and one
    // subUndo the answer is false again.
    return subCommandManager_ != nullptr && subCommandManager_->CanUndo();
}

void PropertyMgrBaseWrapper::subUndo() {
    if (subCommandManager_ != nullptr) {
        subCommandManager_->Undo();
    }
}

void PropertyMgrBaseWrapper::subRedo() {
    if (subCommandManager_ != nullptr) {
        subCommandManager_->Redo();
    }
}

bool PropertyMgrBaseWrapper::performSubChange(const QVariantMap& /*arguments*/, unsigned /*event*/) {
    return false;
}

// ---- time fields ----

bool PropertyMgrBaseWrapper::enabledForTimeField(int field) const {
    const TimelineClipMirror* clip = clipData_.data();
    if (clip == nullptr) {
        return false;
    }
    const TimelineTrackMirror* track = clip->track();
    const bool mainTrack = track != nullptr && track->type() == TRACK_KIND_VIDEO;
    // On the main video track the start is locked for every clip kind, so this test comes before
    // the rules by kind.
    if (field == TIME_FIELD_START && mainTrack) {
        return false;
    }
    switch (clip->clipKind()) {
        case CLIP_KIND_TRANS:
            // A transition opens its duration, and field numbers above it, for editing;
            // recalculateTimeFieldValue derives its start and end from that duration.
            return field == TIME_FIELD_DURATION || field > TIME_FIELD_DURATION;
        case CLIP_KIND_TEXT:
            return !clip->isLocalFile();
        default:
            return true;
    }
}

double PropertyMgrBaseWrapper::timeValueForField(int field) const {
    const TimelineClipMirror* clip = clipData_.data();
    if (clip == nullptr) {
        return 0.0;
    }
    switch (field) {
        case TIME_FIELD_START:
            return clip->start();
        case TIME_FIELD_END:
            return clip->end();
        case TIME_FIELD_DURATION:
            return clip->duration();
        default:
            return 0.0;
    }
}

TLWRange PropertyMgrBaseWrapper::timeRangeForField(int field) const {
    const TimelineClipMirror* clip = clipData_.data();
    if (clip == nullptr || field < TIME_FIELD_START || field > TIME_FIELD_DURATION) {
        return {};
    }
    const int kind = clip->clipKind();
    // Side 1 gives the range of the clip's start and side 2 that of its end; the duration's range
    // is worked out from both.
    const TLWRange left = clip->resizeRange(1, true);
    const TLWRange right = clip->resizeRange(2, true);
    switch (field) {
        case TIME_FIELD_START:
            return left;
        case TIME_FIELD_END:
            return right;
        default:
            break;
    }
    if (kind == CLIP_KIND_TRANS) {
        // Both edges of a transition can move, so its shortest duration runs from the latest start
        // to the earliest end and its longest from the earliest start to the latest end. With
        // starts from 2 to 5 and ends from 6 to 10, location is 6 - 5 = 1 and length is (10 - 2) -
        // 1 = 7: durations from 1 to 8.
        const double location = right.location - (left.location + left.length);
        const double length = (right.location + right.length - left.location) - location;
        return TLWMakeRange(location, length);
    }
    // For other clips the start stays where it is and the end moves. With the start at 4 and ends
    // from 6 to 10, the duration runs from 2 to 6, which is location 2 and length 4.
    return TLWMakeRange(right.location - clip->start(), right.length);
}

void PropertyMgrBaseWrapper::applyClipTimeChange(double start, double duration) {
    BlockResource* b = block();
    TimelineWrapper* tl = timeline();
    MainTimeline* engine = tl != nullptr ? tl->c_timeline() : nullptr;
    if (b == nullptr || engine == nullptr) {
        return;
    }
    const double end = start + duration;
    // The engine takes shifts of the two edges, not positions. For a block from 10 to 20, start 10
    // and duration 8 give shifts of 0 and -2.
    const double startDelta = start - b->GetStart();
    const double endDelta = end - b->GetEnd();
    if (b->CanAdjustSpeed()) {
        engine->SetPlayDuration(b, startDelta, endDelta);
    } else {
        engine->Trime(b, startDelta, endDelta);
    }
    updatePlayer(true);
}

// Adjusts, in place, the values that depend on the one just edited. For a transition the field is
// not read and the duration counts as the edited value; with no block on either side nothing
// changes.
void PropertyMgrBaseWrapper::recalculateTimeFieldValue(double* start, double* end, double* duration,
                                                       int field) const {
    const TimelineClipMirror* clip = clipData_.data();
    if (clip == nullptr || start == nullptr || end == nullptr || duration == nullptr) {
        return;
    }
    double& s = *start;
    double& e = *end;
    double& d = *duration;
    switch (clip->clipKind()) {
        case CLIP_KIND_TRANS: {
            const auto* transition = dynamic_cast<const TransitionBlock*>(clip->c_pointer());
            const bool before = transition != nullptr && transition->GetFromBlock() != nullptr;
            const bool after = transition != nullptr && transition->GetToBlock() != nullptr;
            if (before && after) {
                // Between two blocks the transition grows or shrinks evenly about its centre: 4 to
                // 6 with a new duration of 4 has its centre at 5 and becomes 3 to 7.
                const double centre = s + (e - s) * 0.5;
                s = centre - d * 0.5;
                e = centre + d * 0.5;
            } else if (before) {
                // With just a block before it the transition keeps its end and moves its start: an
                // end of 10 and duration 3 give start 7. With just a block after it the start is
                // kept instead.
                s = e - d;
            } else if (after) {
                e = s + d;
            }
            return;
        }
        default:
            // An edited start or end changes the duration, while an edited duration moves the end
            // and keeps the start. Start 5 and end 12 give duration 7; setting the duration to 4
            // then gives end 9.
            if (field == TIME_FIELD_START || field == TIME_FIELD_END) {
                d = e - s;
            } else if (field == TIME_FIELD_DURATION) {
                e = s + d;
            }
            return;
    }
}

// No field can be reset at this level, which is why resetTimeField below has an empty body.
bool PropertyMgrBaseWrapper::canResetTimeField(int /*field*/) {
    return false;
}

void PropertyMgrBaseWrapper::resetTimeField(int /*field*/) {}

bool PropertyMgrBaseWrapper::testChanges(unsigned /*kind*/) {
    return false;
}
