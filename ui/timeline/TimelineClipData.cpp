// The clip data base: the block's values, the edits through the model and the event handling.
#include "timeline/TimelineClipData.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

#include "app/CApplication.h"
#include "base/CLog.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/LSegmentControl.h"
#include "library/AppNodes.h"
#include "model/BlockCanTrime.h"
#include "model/GraphicItemEventType.h"
#include "model/GraphicItemStatus.h"
#include "model/ImageFileBlock.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/StrFileBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/TrackBase.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/AudioTrack.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"
#include "attr/ObjectAttribute.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/Thumbnail.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

// The user data of a clip's watchers. A watcher already under way when the clip stopped watching
// may still hold it, so relays are kept for the rest of the process; engine threads read only the
// clip's weak reference and the timeline pointer, both fixed before the first watcher.
struct TimelineClipData::Relay {
    // OnBlockEvent and clipOfUser lock this to keep the clip alive while they work with it. Once
    // the last strong reference is gone the lock fails and the event is dropped.
    std::weak_ptr<TimelineClipData> clip;
    // Lets OnBlockEvent test the batch flags on the thread that fired the event, without going
    // through the track and timeline wrappers.
    const MainTimeline* timeline = nullptr;
    // Set on the thread that removed the block from its track: the block may be freed from then on,
    // before the GUI thread hears of the removal.
    std::atomic<bool> blockGone{false};
};

namespace {

constexpr uint64_t kDraggingBit = 0x10;
// While the timeline reports these, statusChanged only remembers the selection and tells no one.
constexpr uint64_t kTimelineBatchBits = GIS_BATCH_INSERT | GIS_BATCH_REMOVE;

// Guards both tables below. They are reached from the code that makes and clears clips and from
// whichever thread removes a block.
std::mutex g_relayLock;
// The relays of the clips still watching each block (under g_relayLock).
std::unordered_multimap<const GraphicItem*, TimelineClipData::Relay*>& RelaysByBlock() {
    // Allocated once and never deleted, so the table outlives the destruction of static objects at
    // exit and a late watcher still finds it.
    static auto* relays = new std::unordered_multimap<const GraphicItem*, TimelineClipData::Relay*>();
    return *relays;
}
std::vector<std::unique_ptr<TimelineClipData::Relay>>& Relays() {
    // This list owns the relays. forgetRelay and dropBlockWatchers take entries out of the block
    // index only, so a raw relay pointer handed to a watcher stays valid.
    static auto* relays = new std::vector<std::unique_ptr<TimelineClipData::Relay>>();
    return *relays;
}

const char* EventName(int event) {
    switch (event) {
    case GIET_RESIZE:
        return "GraphicItemEventType::GIET_RESIZE";
    case GIET_MOVE:
        return "GraphicItemEventType::GIET_MOVE";
    case GIET_STATUS_CHANGE:
        return "GraphicItemEventType::GIET_STATUS_CHANGE";
    case GIET_ATTRIBUTE_CHANGE:
        return "GraphicItemEventType::GIET_ATTRIBUTE_CHANGE";
    case GIET_STREAM_CHANGE:
        return "GraphicItemEventType::GIET_STREAM_CHANGE";
    default:
        return "";
    }
}

void LogEvent(int event) {
    FW_LOG(LOG_DEBUG, "%s", EventName(event));
}

// An 8-bit component of a colour component in [0, 1]: times 255, truncated, low 8 bits.
uint8_t Byte(float component) {
    // 0.999 gives 254 (254.745 truncated) and 1.0 gives 255, so a colour written to the model may
    // read back slightly darker than the one passed in.
    return static_cast<uint8_t>(static_cast<int64_t>(component * 255.0f) & 0xff);
}

GraphicColor GraphicColorOf(const QColor& color) {
    // A colour held in another form, such as HSV, is converted first, so the components below come
    // from one RGB value.
    const QColor rgb = color.toRgb();
    return GraphicColor(Byte(rgb.redF()), Byte(rgb.greenF()), Byte(rgb.blueF()), Byte(rgb.alphaF()));
}

// Depth first through groups: the node over `resource`.
std::shared_ptr<ILibraryNode> FindNode(const LibraryNodeList& nodes, const GraphicItem* resource) {
    for (const auto& node : nodes) {
        if (node == nullptr) {
            continue;
        }
        // A node of any other kind is only searched as a group. It is never the result itself,
        // even when it stands over `resource`.
        if (node->kind() != LibraryNodeKind::MediaBase) {
            if (auto group = std::dynamic_pointer_cast<ILibraryGroup>(node)) {
                if (auto found = FindNode(group->medias(), resource)) {
                    return found;
                }
            }
            continue;
        }
        if (node->c_resource() == resource) {
            return node;
        }
    }
    return nullptr;
}

}  // namespace

// ---- creation ----

std::shared_ptr<TimelineClipData> TimelineClipData::clipDataWithCPointer(BlockBase* block, TimelineTrackWrapper* track) {
    if (block == nullptr) {
        return nullptr;
    }
    // The block's type picks the class. A media file block also needs its track's type, since the
    // same kind of block becomes a video, overlay or audio clip depending on where it lies. An
    // unknown type, or a media block whose track is null or of another type, leaves `clip` null,
    // so callers must be ready for a null result.
    const uint64_t id = block->GetTypeid();
    const uint64_t trackId = track != nullptr && track->c_track() != nullptr ? track->c_track()->GetTypeid() : 0;
    std::shared_ptr<TimelineClipData> clip;
    if (id == MainBlockArray::kTypeId) {
        clip = std::make_shared<TimelineTempClip>();
    } else if (id == ImageFileBlock::kTypeId) {
        clip = std::make_shared<TimelineImageClip>();
    } else if (id == MediaFileBlock::kTypeId) {
        if (trackId == OverlayTrack::kTypeId) {
            clip = std::make_shared<TimelineVideoOverlayClip>();
        } else if (trackId == AudioTrack::kTypeId) {
            clip = std::make_shared<TimelineAudioClip>();
        } else if (trackId == VideoTrack::kTypeId) {
            clip = std::make_shared<TimelineVideoClip>();
        }
    } else if (id == TitleBlock::kTypeId) {
        clip = std::make_shared<TimelineOpenerClip>();
    } else if (id == TextEffectBlock::kTypeId || id == StrFileBlock::kTypeId) {
        clip = std::make_shared<TimelineTextClip>();
    } else if (id == TransitionBlock::kTypeId) {
        clip = std::make_shared<TimelineTransClip>();
    } else if (id == VideoEffectBlock::kTypeId) {
        clip = std::make_shared<TimelineVideoEffectClip>();
    }
    if (clip != nullptr) {
        // Done after make_shared and not in a constructor: weak_from_this gives an empty reference
        // until a shared_ptr owns the object, and the relay would then never reach its clip.
        clip->initWithCPointer(block, track);
    }
    return clip;
}

TimelineClipData::~TimelineClipData() = default;

QColor TimelineClipData::ColorOf(uint32_t rgba) {
    const GraphicColor c(rgba);
    return QColor::fromRgbF(static_cast<float>(c.GetRed() / 255.0), static_cast<float>(c.GetGreen() / 255.0),
                            static_cast<float>(c.GetBlue() / 255.0), static_cast<float>(c.GetAlpha() / 255.0));
}

void TimelineClipData::initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) {
    track_ = track;
    block_ = block;
    auto relay = std::make_unique<Relay>();
    relay->clip = weak_from_this();
    // mainTimeline() goes through track_, so the track has to be stored before this line. The
    // relay keeps the value found here even if the clip's track goes away later.
    relay->timeline = mainTimeline();
    relay_ = relay.get();
    {
        // The relay is filled in and indexed before the first watcher is added. An event or a
        // removal on another thread right after AddEventWatcher therefore meets a complete relay,
        // and dropBlockWatchers can find it by its block.
        std::lock_guard<std::mutex> guard(g_relayLock);
        RelaysByBlock().emplace(block, relay.get());
        Relays().push_back(std::move(relay));
    }
    color_ = ColorOf(block->GetBackgroundColor().GetValue());
    if (block->HasStatusFlag(GIS_SELECTED)) {
        dateOnSelected_ = QDateTime::currentDateTimeUtc();
        // Starts the remembered selection at the model's value, so statusChanged does not take the
        // first event of an already selected block for a change of selection.
        clipSelectStatus_ = true;
    }
    foreColor_ = ColorOf(block->GetForegroundColor().GetValue());
    for (int event :
         {GIET_MOVE, GIET_STATUS_CHANGE, GIET_RESIZE, GIET_ATTRIBUTE_CHANGE, GIET_VISIBLE_CHANGE, GIET_COLOR_CHANGE}) {
        block->AddEventWatcher(&TimelineClipData::OnBlockEvent, event, relay_);
    }
}

void* TimelineClipData::watcherUser() const {
    return relay_;
}

// Returns a strong reference, so the clip cannot be destroyed while the caller uses it. Null for a
// null user or a clip already gone. The cast is unchecked: `user` must be a pointer that
// watcherUser() gave out.
std::shared_ptr<TimelineClipData> TimelineClipData::clipOfUser(void* user) {
    auto* relay = static_cast<Relay*>(user);
    return relay != nullptr ? relay->clip.lock() : nullptr;
}

// ---- owners ----

TimelineTrackMirror* TimelineClipData::track() const {
    return track_.data();
}

TimelineTrackWrapper* TimelineClipData::trackWrapper() const {
    return track_.data();
}

TimelineWrapper* TimelineClipData::timeline() const {
    return track_ != nullptr ? track_->timeline() : nullptr;
}

// Null when the track or its timeline wrapper is absent. The edits that go through the timeline
// test for this and then skip their model call.
MainTimeline* TimelineClipData::mainTimeline() const {
    TimelineWrapper* wrapper = timeline();
    return wrapper != nullptr ? wrapper->c_timeline() : nullptr;
}

void TimelineClipData::markProjectModified() const {
    TimelineWrapper* wrapper = timeline();
    if (wrapper != nullptr && wrapper->app() != nullptr) {
        wrapper->app()->setNeedSaveProject(true);
    }
}

// ---- queries ----

namespace {
// Counts the calls of selectedState. Relaxed order is enough, as no other data is published
// through this number.
std::atomic<std::uint64_t> g_selectionQueries{0};
}  // namespace

std::uint64_t TimelineClipData::selectionQueries() { return g_selectionQueries.load(std::memory_order_relaxed); }

bool TimelineClipData::selectedState() const {
    g_selectionQueries.fetch_add(1, std::memory_order_relaxed);
    const BlockBase* block = liveBlock();
    return block != nullptr && block->HasStatusFlag(GIS_SELECTED);
}

bool TimelineClipData::previewMode() const {
    const BlockBase* block = liveBlock();
    return block != nullptr && block->HasStatusFlag(kDraggingBit);
}

double TimelineClipData::start() const {
    const BlockBase* block = liveBlock();
    return block != nullptr ? block->GetStart() : 0.0;
}

double TimelineClipData::end() const {
    const BlockBase* block = liveBlock();
    return block != nullptr ? block->GetEnd() : 0.0;
}

double TimelineClipData::duration() const {
    const BlockBase* block = liveBlock();
    return block != nullptr ? block->GetDuration() : 0.0;
}

QString TimelineClipData::mediaFilePath() const {
    // Two conditions in turn: the block must carry a resource, and that resource must be a media
    // file. A title or a transition fails one of them and gives a null string.
    auto* resourceBlock = dynamic_cast<BlockResource*>(liveBlock());
    auto* media = resourceBlock != nullptr ? dynamic_cast<MediaFileResource*>(resourceBlock->GetResource()) : nullptr;
    return media != nullptr ? QString::fromUtf8(media->GetPath()) : QString();
}

QString TimelineClipData::name() const {
    const BlockBase* block = liveBlock();
    if (block == nullptr || block->GetTitle().empty()) {
        return QString();
    }
    const QString title = QString::fromUtf8(block->GetTitle());
    // The title may be a path. "/media/a/clip.mp4/" is cleaned to "/media/a/clip.mp4" and gives
    // "clip.mp4". A title with no last part, such as "/", is returned whole.
    QString last = QFileInfo(QDir::cleanPath(title)).fileName();
    return last.isEmpty() ? title : last;
}

// Const because thumb() fills this cache during a read. Image and name are set together, as a name
// that is not empty marks the cache as filled even when the image is null.
void TimelineClipData::setResThumb(const QImage& image, const QString& imageName) const {
    resThumb_ = image;
    resThumbName_ = imageName;
}

void TimelineClipData::updateResClipFrame() {
    if (TimelineTrackAgent* cell = agent()) {
        cell->updateResClipFrame(this);
    }
}

namespace {

// The engine's picture of a media file as the timeline shows it: one image per file, shared by every
// clip of it (a copy for each clip a person selected was 150 KB a clip, kept for the clip's life).
// An entry is known by the engine's thumbnail and a hash of its pixels, so that a thumbnail made
// where a freed one was is never taken for it; past the bound the entry used longest ago goes (the
// clips holding its image keep it).
class SharedMediaThumbnails {
public:
    static constexpr size_t kMaximumEntries = 256;

    // The caller must pass a frame with data and positive sizes, which thumb() checks. The result
    // is the shared image when all of the frame's recorded facts match an entry; otherwise a new
    // one is made and put in front.
    QImage imageOf(const Thumbnail& frame) {
        const uint8_t* data = frame.GetData();
        const size_t bytes = static_cast<size_t>(frame.GetLineSize()) * static_cast<size_t>(frame.GetHeight());
        // Covers full lines, padding included, and runs before the lock is taken, so other callers
        // wait for the search but not for the hashing. It is computed on every call, also when the
        // entry is found.
        const size_t hash = qHashBits(data, bytes);
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->frame == &frame && entry->data == data && entry->width == frame.GetWidth() &&
                entry->height == frame.GetHeight() && entry->line == frame.GetLineSize() && entry->hash == hash) {
                // splice relinks the entry without copying it, so the front of the list is the one
                // just found and the order stays latest used first.
                entries_.splice(entries_.begin(), entries_, entry);
                return entries_.front().image;
            }
        }
        Entry made{&frame, data, frame.GetWidth(), frame.GetHeight(), frame.GetLineSize(), hash,
                   EngineThumbnailImage(data, frame.GetWidth(), frame.GetHeight(), frame.GetLineSize())};
        entries_.push_front(std::move(made));
        // The new entry is already at the front, so with 256 kept the 257th pushes out the one at
        // the back and never itself.
        if (entries_.size() > kMaximumEntries) {
            entries_.pop_back();
        }
        // QImage shares its pixels between copies until one of them is written to, so handing it
        // out costs no second picture.
        return entries_.front().image;
    }
    size_t size() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        const Thumbnail* frame;
        const uint8_t* data;
        int width;
        int height;
        int line;
        size_t hash;
        QImage image;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;  // the latest used first
};

SharedMediaThumbnails& MediaThumbnails() {
    static SharedMediaThumbnails thumbnails;
    return thumbnails;
}

}  // namespace

size_t TimelineClipData::sharedMediaThumbnailCount() { return MediaThumbnails().size(); }

QImage TimelineClipData::thumb() const {
    // Either an image or a name counts as filled. A picture given through setResThumb therefore
    // wins over the engine's, and later calls return here without hashing the frame again.
    if (!resThumb_.isNull() || !resThumbName_.isEmpty()) {
        return resThumb_;
    }
    auto* resourceBlock = dynamic_cast<BlockResource*>(liveBlock());
    auto* media = resourceBlock != nullptr ? dynamic_cast<MediaFileResource*>(resourceBlock->GetResource()) : nullptr;
    // Nothing is cached on this path, so a block without a media file is looked at again on the
    // next call.
    if (media == nullptr) {
        return QImage();
    }
    if (Thumbnail* frame = media->GetThumbnail()) {
        if (frame->GetData() != nullptr && frame->GetWidth() > 0 && frame->GetHeight() > 0 && frame->GetLineSize() > 0) {
            resThumb_ = MediaThumbnails().imageOf(*frame);
        }
    }
    // No usable frame: the icon is stored together with its name, so the next call returns it at
    // the top without asking the engine.
    if (resThumb_.isNull()) {
        setResThumb(NamedImage(QStringLiteral("musicIcon")).toImage(), QStringLiteral("musicIcon"));
    }
    return resThumb_;
}

std::shared_ptr<ILibraryNode> TimelineClipData::mediaNode() const {
    auto* resourceBlock = dynamic_cast<BlockResource*>(liveBlock());
    GraphicItem* resource = resourceBlock != nullptr ? resourceBlock->GetResource() : nullptr;
    TimelineWrapper* wrapper = timeline();
    if (resource == nullptr || wrapper == nullptr || wrapper->app() == nullptr) {
        return nullptr;
    }
    VideoEditorAppWrapper* app = wrapper->app();
    // The four lists are searched in this order and the first node over the resource wins.
    for (const LibraryNodeList* nodes : {&app->mediaNodes(), &app->titleEffect(), &app->videoTransition(), &app->videoEffect()}) {
        if (auto node = FindNode(*nodes, resource)) {
            return node;
        }
    }
    CApplication* engine = wrapper->c_app();
    ResourceLists* audio = engine != nullptr ? engine->GetResourceLists(CApplication::LIST_AUDIO) : nullptr;
    // A resource that is in none of the lists but belongs directly to the engine's audio list gets
    // its node from the factory. This needs both the engine and an installed factory; otherwise
    // the result is null.
    if (audio != nullptr && resource->GetParent() == audio && LibraryNodeFactory() != nullptr) {
        return LibraryNodeFactory()->makeNode(LibraryNodeClass::Audio, resource);
    }
    return nullptr;
}

int64_t TimelineClipData::allowedMinDuration() const {
    BlockBase* block = liveBlock();
    if (block == nullptr) {
        return 0;
    }
    return static_cast<int64_t>(MainTimeline::GetAllowedMinDuration(block));
}

bool TimelineClipData::canDrag() const {
    auto* resourceBlock = dynamic_cast<BlockResource*>(liveBlock());
    ObjectAttribute* attribute = resourceBlock != nullptr ? resourceBlock->GetAttribute() : nullptr;
    return attribute != nullptr && attribute->CanDrag();
}

bool TimelineClipData::canPaste(double) const {
    TimelineWrapper* wrapper = timeline();
    return wrapper != nullptr && wrapper->canPaste();
}

bool TimelineClipData::canBringToFront() const {
    const BlockBase* block = liveBlock();
    return block != nullptr && block->CanBringForward();
}

// A clip that can move one step can also go all the way, so one test answers for both commands.
bool TimelineClipData::canBringForward() const {
    return canBringToFront();
}

bool TimelineClipData::canSendBackward() const {
    const BlockBase* block = liveBlock();
    return block != nullptr && block->CanSendBackward();
}

bool TimelineClipData::canSendToBack() const {
    return canSendBackward();
}

// The track's clips by start time, with transitions left out, so that the neighbour across a
// transition is the next real clip. The sort is stable: clips with equal starts keep the track's
// order. A clip without a live block reports start 0 and so comes first.
std::vector<TimelineClipData*> TimelineClipData::swapNeighbours() const {
    std::vector<TimelineClipData*> list;
    if (TimelineTrackWrapper* wrapper = trackWrapper()) {
        for (const auto& clip : wrapper->resClips()) {
            if (dynamic_cast<TimelineTransClip*>(clip.get()) == nullptr) {
                list.push_back(clip.get());
            }
        }
    }
    std::stable_sort(list.begin(), list.end(), [](TimelineClipData* a, TimelineClipData* b) { return a->start() < b->start(); });
    return list;
}

bool TimelineClipData::canSwapItem(int direction) const {
    if (direction != kSwapPrevious && direction != kSwapNext) {
        return true;
    }
    const std::vector<TimelineClipData*> list = swapNeighbours();
    if (list.empty()) {
        return false;
    }
    // The last clip has no one to swap with ahead and the first has no one behind; with a single
    // clip in the list both directions are refused.
    return direction == kSwapNext ? list.back() != this : list.front() != this;
}

std::optional<std::pair<double, double>> TimelineClipData::swapDestinations(int direction) const {
    if (direction != kSwapPrevious && direction != kSwapNext) {
        return std::nullopt;
    }
    const std::vector<TimelineClipData*> list = swapNeighbours();
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) {
        return std::nullopt;
    }
    if (direction == kSwapPrevious) {
        if (it == list.begin()) {
            return std::nullopt;
        }
        // The start goes back past 80 percent of the previous clip. With this clip at 1500 and the
        // previous one at 1000 for 500 ms, the destination is 1500 - 400 = 1100 and the second
        // position is 1098.
        const double destination = start() - 0.8 * (*(it - 1))->duration();
        return std::make_pair(destination, destination - 2.0);
    }
    if (it + 1 == list.end()) {
        return std::nullopt;
    }
    const TimelineClipData* next = *(it + 1);
    // Here the clip's end is what passes 80 percent of the next clip, hence the subtraction of its
    // own duration. A clip at 0 for 1000 ms before one at 1000 for 500 ms gets 1000 + 400 - 1000 =
    // 400, which puts its end at 1400, and then 402.
    const double destination = next->start() + 0.8 * next->duration() - duration();
    return std::make_pair(destination, destination + 2.0);
}

// ---- edits ----

void TimelineClipData::setName(const QString& name) {
    BlockBase* block = liveBlock();
    // A null name changes nothing, while an empty one that is not null is stored as an empty
    // title.
    if (name.isNull() || block == nullptr) {
        return;
    }
    block->SetTitle(name.toStdString());
    if (TimelineTrackAgent* agent = agent_.get()) {
        agent->updateResClip(this);
    }
    markProjectModified();
}

void TimelineClipData::setColor(const QColor& color) {
    storeColor(color_, color, &GraphicItem::SetBackgroundColor);
}

void TimelineClipData::setForeColor(const QColor& color) {
    storeColor(foreColor_, color, &GraphicItem::SetForegroundColor);
}

// The model's value while the block is live, else the last colour kept here.
QColor TimelineClipData::foreColor() const {
    const BlockBase* block = liveBlock();
    return block != nullptr ? ColorOf(block->GetForegroundColor().GetValue()) : foreColor_;
}

// The shared path of both colour setters: `kept` is the member to update and `store` the model's
// setter. The member changes even without a live block, and the agent is told directly, once,
// instead of through the model's event.
void TimelineClipData::storeColor(QColor& kept, const QColor& color, void (GraphicItem::*store)(const GraphicColor&)) {
    kept = color;
    if (BlockBase* block = liveBlock()) {
        // Makes itemStateChanged ignore the colour event this write raises. Without it,
        // foreColorChanged could take the clip's own edit for a foreign one: 0.5 is stored as 127
        // and reads back as about 0.498, which differs from the value just kept. It works because
        // OnBlockEvent delivers at once on the GUI thread, while the flag is still set.
        storingColor_ = true;
        (block->*store)(GraphicColorOf(color));
        storingColor_ = false;
    }
    if (TimelineTrackAgent* agent = agent_.get()) {
        agent->updateResColor(this);
    }
    markProjectModified();
}

void TimelineClipData::setSelectedState(bool selected) {
    BlockBase* block = liveBlock();
    if (block == nullptr) {
        return;
    }
    // Selecting a clip that is already selected leaves the flag alone but renews the date.
    // clipSelectStatus_ is not touched here: statusChanged needs the old value to see the change.
    if (selected) {
        if (!block->HasStatusFlag(GIS_SELECTED)) {
            block->SetStatusFlag(GIS_SELECTED);
        }
        dateOnSelected_ = QDateTime::currentDateTimeUtc();
    } else if (block->HasStatusFlag(GIS_SELECTED)) {
        block->ClearStatusFlag(GIS_SELECTED);
    }
}

void TimelineClipData::setDisplayFrame(const QRectF& frame) {
    displayFrame_ = frame;
    if (BlockBase* block = liveBlock()) {
        block->SetDisplayRect(frame.x(), frame.y(), frame.width(), frame.height());
    }
}

void TimelineClipData::setPlayProgress(double progress) {
    // Writing the same value again emits nothing, so a listener that writes it back does not start
    // a loop.
    if (playProgress_ != progress) {
        playProgress_ = progress;
        Q_EMIT playProgressChanged(progress);
    }
}

void TimelineClipData::setPlayState(quint64 state) {
    if (playState_ != state) {
        playState_ = state;
        Q_EMIT playStateChanged(state);
    }
}

// Trims one edge within the block's own limits. A block that cannot be trimmed returns before any
// notification. Without a timeline the model stays as it is, yet the change is still announced.
void TimelineClipData::resize(int edge, double deltaMs) {
    BlockBase* block = liveBlock();
    auto* trimmable = dynamic_cast<BlockCanTrime*>(block);
    MainTimeline* model = mainTimeline();
    if (trimmable == nullptr) {
        return;
    }
    FW_LOG(LOG_DEBUG, "resize %d: %g", edge, deltaMs);
    double lo = 0.0;
    double hi = 0.0;
    if (edge == kEdgeEnd) {
        trimmable->GetEndTrimLimits(lo, hi);
        // With limits of -200 and 300, a request for 500 becomes 300 and one for -1000 becomes
        // -200. The lower limit is applied last.
        const double delta = std::max(std::min(deltaMs, hi), lo);
        if (model != nullptr) {
            model->TrimeEnd(block, delta);
        }
    } else if (edge == kEdgeStart) {
        trimmable->GetStartTrimLimits(lo, hi);
        const double delta = std::max(std::min(deltaMs, hi), lo);
        if (model != nullptr) {
            model->TrimeStart(block, delta);
        }
    }
    dataChanged();
}

void TimelineClipData::resize(int edge, double deltaMs, bool changeSpeed) {
    BlockBase* block = liveBlock();
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    MainTimeline* model = mainTimeline();
    // A speed change needs both the request and a block that allows it; otherwise the edge is
    // trimmed as usual. Only the dragged edge carries a delta: the end edge moved by 100 passes 0
    // and 100.
    if (changeSpeed && resourceBlock != nullptr && resourceBlock->CanAdjustSpeed()) {
        const double startDelta = edge == kEdgeStart ? deltaMs : 0.0;
        const double endDelta = edge == kEdgeEnd ? deltaMs : 0.0;
        if (model != nullptr) {
            model->SetPlayDuration(block, startDelta, endDelta);
        }
    } else {
        resize(edge, deltaMs);
    }
    dataChanged();
}

void TimelineClipData::deleteRes() {
    if (MainTimeline* model = mainTimeline()) {
        // No block is passed, unlike in rippleDeleteRes: what is deleted is decided by the
        // timeline and not by which clip was asked. doCopy, doCut and doPaste work the same way
        // through the wrapper.
        model->Delete();
    }
}

void TimelineClipData::rippleDeleteRes() {
    TimelineWrapper::markAnimationMoment();
    BlockBase* block = liveBlock();
    if (MainTimeline* model = mainTimeline(); model != nullptr && block != nullptr) {
        model->RippleDelete(block);
    }
}

void TimelineClipData::doCopy() {
    if (TimelineWrapper* wrapper = timeline()) {
        wrapper->doCopy();
    }
}

void TimelineClipData::doCut() {
    if (TimelineWrapper* wrapper = timeline()) {
        wrapper->doCut();
    }
}

void TimelineClipData::doPaste(double) {
    if (TimelineWrapper* wrapper = timeline()) {
        wrapper->doPaste();
    }
}

void TimelineClipData::swapItem(int direction) {
    TimelineWrapper* wrapper = timeline();
    // Taken before the drag begins, from the clips' resting places, because the drag itself moves
    // them.
    const auto destinations = swapDestinations(direction);
    if (wrapper == nullptr || !destinations) {
        return;
    }
    TimelineWrapper::markAnimationMoment();
    const std::vector<TimelineClipMirror*> dragged{this};
    // The swap is played as a drag of this one clip, so it takes the same route as one made by
    // hand. The two updates are 2 ms apart in the direction of travel, and the empty list at the
    // end means that no library node is dropped. Begin, updates and end must stay in this order.
    wrapper->dragClipBegin(dragged);
    wrapper->dragUpdatePoistion(0.5, destinations->first);
    wrapper->dragUpdatePoistion(0.5, destinations->second);
    wrapper->dragEnd(LibraryNodeList());
}

void TimelineClipData::bringToFront() {
    arrange(&MainTimeline::BringToFront);
}

void TimelineClipData::bringForward() {
    arrange(&MainTimeline::BringForward);
}

void TimelineClipData::sendBackward() {
    arrange(&MainTimeline::SendBackward);
}

void TimelineClipData::sendToBack() {
    arrange(&MainTimeline::SendToBack);
}

// The one path of the four stacking commands, which differ only in the member function they pass;
// the checks for a live block and a timeline are made here for all of them.
void TimelineClipData::arrange(bool (MainTimeline::*order)(BlockBase*)) {
    BlockBase* block = liveBlock();
    if (MainTimeline* model = mainTimeline(); model != nullptr && block != nullptr) {
        (model->*order)(block);
    }
    dataChanged();
}

void TimelineClipData::dataChanged() {
    NotificationCenter::defaultCenter().post(TimelineWrapper::kTimelineDataDidChanged, this);
}

// ---- model events ----

void TimelineClipData::OnBlockEvent(GraphicItem* item, void* data, int event, void* user) {
    auto* relay = static_cast<Relay*>(user);
    // This may run on an engine thread. The strong reference taken here travels with the queued
    // task, so the clip outlives it even if its track lets go of it meanwhile.
    std::shared_ptr<TimelineClipData> clip = relay != nullptr ? relay->clip.lock() : nullptr;
    if (clip == nullptr || item == nullptr) {
        return;
    }
    EventState state;
    // Status and batch flags are read now, on the firing thread. By the time a queued task runs,
    // the status may have changed again or the batch may be over, and statusChanged would then
    // judge the event by the wrong state.
    state.status = item->GetStatus();
    state.timelineBatch = relay->timeline != nullptr && relay->timeline->HasStatusFlag(kTimelineBatchBits);
    // The gate runs on the GUI thread, where the timeline wrapper lives.
    const auto deliver = [item, data, event, state](TimelineClipData* self) {
        // The block may have left its track (and been freed) since the event fired.
        if (!self->blockAlive()) {
            return;
        }
        TimelineWrapper* wrapper = self->timeline();
        // While a sub-editor is open the event is dropped, not kept for later.
        if (wrapper != nullptr && wrapper->subEditorOpened()) {
            return;
        }
        self->itemStateChanged(item, data, event, state);
    };
    // On the GUI thread at once, with no task made for it: a Select All over a long row sends one
    // event per clip.
    if (IsGuiThread()) {
        if (!clip->cleared_) {
            deliver(clip.get());
        }
        return;
    }
    runOnMain(std::move(clip), deliver);
}

// For callers that have no recorded state: the flags are read at the time of the call, whereas
// OnBlockEvent passes those of the moment the event fired.
void TimelineClipData::itemStateChanged(GraphicItem* item, void* data, int event) {
    EventState state;
    state.status = item != nullptr ? item->GetStatus() : 0;
    const MainTimeline* model = mainTimeline();
    state.timelineBatch = model != nullptr && model->HasStatusFlag(kTimelineBatchBits);
    itemStateChanged(item, data, event, state);
}

// Turns a model event into an agent call and a notification. The item and its data are not used;
// the handlers read the live block or the recorded state. A move or resize refreshes only the
// clip's frame, an attribute or stream change the whole clip.
void TimelineClipData::itemStateChanged(GraphicItem*, void*, int event, const EventState& state) {
    switch (event) {
    case GIET_RESIZE:
        LogEvent(event);
        sendToAgentOnMain(&TimelineTrackAgent::updateResClipFrame);
        postPropertyChanged(kReasonResized);
        return;
    case GIET_MOVE:
        LogEvent(event);
        sendToAgentOnMain(&TimelineTrackAgent::updateResClipFrame);
        postPropertyChanged(kReasonMoved);
        return;
    case GIET_STATUS_CHANGE:
        statusChanged(state);
        return;
    case GIET_COLOR_CHANGE:
        // False during storeColor, which tells the agent itself.
        if (!storingColor_) {
            foreColorChanged();
        }
        return;
    case GIET_ATTRIBUTE_CHANGE:
        LogEvent(event);
        // An attribute change is then treated as a stream change too, so it logs both names.
        [[fallthrough]];
    case GIET_STREAM_CHANGE:
        LogEvent(GIET_STREAM_CHANGE);
        sendToAgentOnMain(&TimelineTrackAgent::updateResClip);
        postPropertyChanged(0);
        return;
    default:
        return;
    }
}

void TimelineClipData::foreColorChanged() {
    const BlockBase* block = liveBlock();
    if (block == nullptr) {
        return;
    }
    const QColor now = ColorOf(block->GetForegroundColor().GetValue());
    // The event does not say here which colour changed, so the foreground is compared with the one
    // last kept. A change that leaves it as it was ends here and the agent hears nothing.
    if (now != foreColor_) {
        foreColor_ = now;
        sendToAgentOnMain(&TimelineTrackAgent::updateResColor);
    }
}

// Compares the event's selection with clipSelectStatus_, the one last seen, and stores the new
// value on each way out. A clip selected and not dragged is refreshed and announced every time.
// One dragged or not selected is refreshed only if its selection flipped: going from selected to a
// status of 0 sends one updateResClip and no notification.
void TimelineClipData::statusChanged(const EventState& state) {
    const bool selected = (state.status & GIS_SELECTED) != 0;
    const bool dragging = (state.status & kDraggingBit) != 0;
    TimelineWrapper* wrapper = timeline();
    if (state.timelineBatch || (wrapper != nullptr && wrapper->batchingClip())) {
        // Remembered even though nothing is sent. Otherwise the first event after the batch would
        // be compared with the selection from before it.
        clipSelectStatus_ = selected;
        return;
    }
    if (dragging || !selected) {
        if (clipSelectStatus_ != selected) {
            sendToAgentOnMain(&TimelineTrackAgent::updateResClip);
        }
    } else {
        LogEvent(GIET_STATUS_CHANGE);
        sendToAgentOnMain(&TimelineTrackAgent::updateResClip);
        PostNotificationOnMainThread(TimelineWrapper::kClipSelectStateDidChanged, this);
        PostNotificationOnMainThread(TimelineWrapper::kClipPropertyDidChanged, this);
    }
    clipSelectStatus_ = selected;
}

// On the GUI thread the task runs before this returns; from another thread it is queued. Queuing
// needs the clip to be owned by a shared_ptr, as shared_from_this throws otherwise.
void TimelineClipData::runOnMain(std::function<void(TimelineClipData*)> task) {
    if (IsGuiThread()) {
        if (!cleared_) {
            task(this);
        }
        return;
    }
    runOnMain(shared_from_this(), std::move(task));
}

void TimelineClipData::runOnMain(std::shared_ptr<TimelineClipData> clip, std::function<void(TimelineClipData*)> task) {
    if (IsGuiThread()) {
        if (!clip->cleared_) {
            task(clip.get());
        }
        return;
    }
    DispatchAsyncToMain([self = std::move(clip), task = std::move(task)] {
        // Tested when the task runs, not when it is queued, so a clearWatcher() in between cancels
        // the tasks still waiting.
        if (!self->cleared_) {
            task(self.get());
        }
    });
}

void TimelineClipData::sendToAgentOnMain(void (TimelineTrackAgent::*message)(TimelineClipData*)) {
    // The agent is looked up inside the task, on the GUI thread. One that was replaced or removed
    // while the task waited is therefore not called.
    runOnMain([message](TimelineClipData* self) {
        if (TimelineTrackAgent* agent = self->agent_.get()) {
            (agent->*message)(self);
        }
    });
}

void TimelineClipData::postPropertyChanged(unsigned reason) {
    QVariantMap info;
    // 0 stands for no particular reason: the notification then goes out with an empty map, and
    // receivers must not count on the key.
    if (reason != 0) {
        info.insert(kPropertyReasonKey, QVariant::fromValue(reason));
    }
    PostNotificationOnMainThread(TimelineWrapper::kClipPropertyDidChanged, this, info);
}

// Stops the clip's watching; a second call does nothing. The watchers are removed only from a live
// block, since a released one may already be freed. The relay leaves the block index but stays
// allocated for a watcher already under way, and cleared_ stops what was queued before.
void TimelineClipData::clearWatcher() {
    if (!cleared_) {
        if (BlockBase* block = liveBlock()) {
            block->RemoveEventWatchers(&TimelineClipData::OnBlockEvent, relay_);
        }
        forgetRelay(relay_);
    }
    cleared_ = true;
}

// Only marks the block as gone for this clip and keeps the pointer. The relay's blockGone does the
// same for every clip still indexed under the block, and blockAlive takes either as the end.
void TimelineClipData::releaseBlock() {
    blockReleased_ = true;
}

bool TimelineClipData::blockAlive() const {
    // blockGone is atomic because dropBlockWatchers may set it from another thread while the GUI
    // thread asks. A clip not yet given a relay goes by the pointer and its own flag.
    return block_ != nullptr && !blockReleased_ && (relay_ == nullptr || !relay_->blockGone.load());
}

void TimelineClipData::forgetRelay(Relay* relay) {
    if (relay == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_relayLock);
    auto& byBlock = RelaysByBlock();
    // Searched by relay and not by block, since several clips may watch one block and only this
    // entry may go. Finding none is normal: dropBlockWatchers may have taken it out already.
    for (auto it = byBlock.begin(); it != byBlock.end(); ++it) {
        if (it->second == relay) {
            byBlock.erase(it);
            return;
        }
    }
}

void TimelineClipData::dropBlockWatchers(GraphicItem* block) {
    if (block == nullptr) {
        return;
    }
    {
        // From here on the clips of this block read nothing of it: the GUI thread may still be
        // drawing them while the block is freed.
        std::lock_guard<std::mutex> guard(g_relayLock);
        // Marking and erasing happen under one lock, so a clip being cleared at the same time
        // finds its relay either still indexed or already marked and gone, never half done.
        auto& byBlock = RelaysByBlock();
        const auto [first, last] = byBlock.equal_range(block);
        for (auto it = first; it != last; ++it) {
            it->second->blockGone.store(true);
        }
        // The entries must go along with the block: a new block could be allocated at the same
        // address, and its later removal would otherwise reach the relays of the old one.
        byBlock.erase(first, last);
    }
    // Called after the lock is released, so the model's own watcher code never runs while
    // g_relayLock is held.
    block->RemoveEventWatchers(&TimelineClipData::OnBlockEvent, nullptr);
    // Inside the block's own destructor this finds no block: its scope and marker watchers go
    // with it.
    if (auto* base = dynamic_cast<BlockBase*>(block)) {
        TimelineVideoEffectClip::dropScopeWatchers(base);
        TimelineAVClip::dropTagWatchers(base);
    }
}
