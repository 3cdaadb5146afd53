// Text, title, transition, video-effect and temporary clips.
#include "timeline/TimelineClipKinds.h"

#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <string>

#include "bridge/TimelineWrapper.h"
#include "controls/LSegmentControl.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/BlockArray.h"
#include "model/BlockResource.h"
#include "model/GraphicItemEventType.h"
#include "model/StrFileBlock.h"
#include "model/TransitionBlock.h"
#include "resource/EffectResource.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"
#include "resource/VideoEffectResource.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/subtitle_effect.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TitleThumbPicture.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

namespace {

// A null block gives null too, since dynamic_cast passes null through, so callers can hand over
// c_pointer() unchecked and cast the result again.
Resource* ResourceOf(BlockBase* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    return resourceBlock != nullptr ? resourceBlock->GetResource() : nullptr;
}

// The picture at an effect's image path; null when it names none or it cannot be loaded. A clip
// without a picture asks again on every paint: a resource that names no picture opens no file.
QImage ImageOf(const EffectResource* resource) {
    const std::string& path = resource->GetImage();
    return path.empty() ? QImage() : QImage(QString::fromStdString(path));
}

}  // namespace

// ---- text access ----

ObjectAttribute* SubtitlePropertyProtocol::SubtitleAttributeOf(const TimelineClipData* clip) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(clip->c_pointer());
    return resourceBlock != nullptr ? resourceBlock->GetAttribute() : nullptr;
}

void SubtitlePropertyProtocol::markContentsDirty() {
    // The attribute is looked up afresh on each call and not kept. A block that carries no
    // resource has none, and the call then does nothing.
    if (ObjectAttribute* attribute = subtitleAttribute()) {
        SubtitleMarkContentsDirty(attribute);
    }
}

void SubtitlePropertyProtocol::sendRefresh() {
    if (ObjectAttribute* attribute = subtitleAttribute()) {
        SubtitleSendRefresh(attribute);
    }
}

QString SubtitlePropertyProtocol::currentContent() const {
    ObjectAttribute* attribute = subtitleAttribute();
    if (attribute == nullptr) {
        return QString();
    }
    QString text = QString::fromStdU16String(SubtitleCurrentContent(attribute));
    // Line breaks are removed, not replaced by spaces: "One\nTwo" comes out as "OneTwo".
    text.remove(QLatin1Char('\n'));
    return text;
}

// ---- text clips ----

QImage TimelineTextClip::thumb() const {
    // The name is tested as well as the picture: if the named program image yields a null picture,
    // the recorded name still stops the lookup from being repeated.
    if (!resThumb().isNull() || !resThumbName().isEmpty()) {
        return resThumb();
    }
    Resource* resource = ResourceOf(c_pointer());
    if (dynamic_cast<SubtitleFileResource*>(resource) != nullptr) {
        setResThumb(NamedImage(QStringLiteral("VEResourceSRTFiles")).toImage(), QStringLiteral("VEResourceSRTFiles"));
    } else if (auto* text = dynamic_cast<TextEffectResource*>(resource)) {
        // No name is recorded here, so a null picture leaves the cache looking unused and the next
        // call tries the resource's path again.
        setResThumb(ImageOf(text));
    }
    return resThumb();
}

bool TimelineTextClip::isLocalFile() const {
    // The class of the block decides this, not its resource, which is what the thumbnail goes by.
    return dynamic_cast<StrFileBlock*>(c_pointer()) != nullptr;
}

bool TimelineTextClip::isMarkType() const {
    ObjectAttribute* attribute = subtitleAttribute();
    return attribute != nullptr && SubtitleGetPropertyType(attribute) == 2;
}

// ---- opener titles ----

bool TimelineOpenerClip::isMarkType() const {
    ObjectAttribute* attribute = subtitleAttribute();
    return attribute != nullptr && SubtitleGetPropertyType(attribute) == 2;
}

// Works with two caches: packagePicture_ holds the title's background, and the shared thumbnail
// holds that background with the text drawn in, valid for the look recorded in thumbKey_. The look
// is read again on each call, so an edited text, font or colour shows at the next paint without
// anyone clearing a cache.
QImage TimelineOpenerClip::thumb() const {
    auto* title = dynamic_cast<TitleResource*>(ResourceOf(c_pointer()));
    if (title == nullptr) {
        return resThumb();
    }
    if (packagePicture_.isNull()) {
        packagePicture_ = ImageOf(title);
    }
    ObjectAttribute* attribute = subtitleAttribute();
    // The unique_ptr takes ownership of the property object, which is freed on whichever return is
    // taken.
    const std::unique_ptr<IMarkProperty> mark(attribute != nullptr ? SubtitleGetMarkProperty(attribute) : nullptr);
    // Without a text engine (no font read) the title has nothing of its own to show yet.
    const QString family = mark != nullptr ? QString::fromStdString(mark->getTextFont()) : QString();
    // Past this check both mark and attribute are non-null, because a family can only have come
    // from them; the lines below rely on that. Neither the thumbnail nor its key is set here, so
    // the text is drawn as soon as a font can be read.
    if (family.isEmpty()) {
        return packagePicture_;
    }
    TitleThumbLook look;
    look.text = QString::fromStdU16String(SubtitleCurrentContent(attribute));
    look.family = family;
    look.colour = QColor::fromRgba(mark->getTextColor());
    look.align = mark->getTextAlign();
    // The title's letter size is given on a canvas 1080 high.
    look.heightShare = mark->getTextSize() > 0 ? mark->getTextSize() / 1080.0 : 0.0;
    // The zero characters keep neighbouring fields apart: without them text "A1" with family "B"
    // would equal text "A" with family "1B". The size enters as its share, so 54 counts as 54 /
    // 1080 = 0.05 and a size of zero or less as 0.
    const QString key = look.text + QChar(0) + look.family + QChar(0) + look.colour.name(QColor::HexArgb) + QChar(0) +
                        QString::number(look.align) + QChar(0) + QString::number(look.heightShare);
    if (key != thumbKey_ || resThumb().isNull()) {
        setResThumb(TitleThumbPicture(packagePicture_, look));
        thumbKey_ = key;
    }
    return resThumb();
}

// Together with the empty splitAtPos below, this makes an opener indivisible at every position.
bool TimelineOpenerClip::canSplitAtPos(double) const {
    return false;
}

void TimelineOpenerClip::splitAtPos(double) {}

void TimelineOpenerClip::seekThumbnail(double, int) {}

// ---- transitions ----

QImage TimelineTransClip::thumb() const {
    if (!resThumb().isNull()) {
        return resThumb();
    }
    if (auto* effect = dynamic_cast<EffectResource*>(ResourceOf(c_pointer()))) {
        setResThumb(ImageOf(effect));
    }
    return resThumb();
}

// No value means there is no transition to speak of or neither side has an owner. An empty map
// means a side exists but no clip was matched, for example because the track wrapper is gone. The
// pointers in the map are not owning.
std::optional<QHash<QString, TimelineClipData*>> TimelineTransClip::affectedClips() const {
    auto* transition = dynamic_cast<TransitionBlock*>(c_pointer());
    if (transition == nullptr || !blockAlive()) {
        return std::nullopt;
    }
    // The clips stand for the owners of the joined blocks, so it is the owner that is compared
    // below, not the from or to block itself.
    const GraphicItem* from = transition->GetFromBlock() != nullptr ? transition->GetFromBlock()->GetOwner() : nullptr;
    const GraphicItem* to = transition->GetToBlock() != nullptr ? transition->GetToBlock()->GetOwner() : nullptr;
    if (from == nullptr && to == nullptr) {
        return std::nullopt;
    }
    QHash<QString, TimelineClipData*> clips;
    TimelineTrackWrapper* wrapper = trackWrapper();
    if (wrapper == nullptr) {
        return clips;
    }
    for (const auto& clip : wrapper->resClips()) {
        // If both sides had the same owner, its clip would be entered as "left" only.
        if (from != nullptr && clip->c_pointer() == from) {
            clips.insert(QStringLiteral("left"), clip.get());
        } else if (to != nullptr && clip->c_pointer() == to) {
            clips.insert(QStringLiteral("right"), clip.get());
        }
        if (clips.size() == 2) {
            break;
        }
    }
    return clips;
}

void TimelineTransClip::itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state) {
    // The base handling goes first, so that listeners to the notification below find it already
    // done.
    TimelineClipData::itemStateChanged(item, data, event, state);
    if (event == GIET_RESIZE) {
        postPropertyChanged(0);
    }
}

// ---- video effects ----

void TimelineVideoEffectClip::initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) {
    TimelineClipData::initWithCPointer(block, track);
    // One handler serves both events and does not look at which one fired. It is registered under
    // this clip's user data, the same pair clearWatcher uses to remove it.
    for (int event : {GIET_CONNECT_ADD, GIET_CONNECT_REMOVE}) {
        block->AddEventWatcher(&TimelineVideoEffectClip::OnScopeEvent, event, watcherUser());
    }
}

// Not held back by an open sub-editor. The clip stays alive until its notification was posted.
void TimelineVideoEffectClip::OnScopeEvent(GraphicItem*, void*, int, void* user) {
    // Turns the user data into a strong reference, or null once the clip was cleared, so a late
    // event ends here.
    std::shared_ptr<TimelineClipData> clip = clipOfUser(user);
    if (clip == nullptr) {
        return;
    }
    RunOnGuiThread([clip = std::move(clip)] {
        // The timer is started from the GUI thread, whose event loop fires it. Each event starts
        // its own timer, so two quick changes post two notifications.
        QTimer::singleShot(kScopeDelayMs, [clip] {
            QVariantMap info;
            info.insert(kPropertyReasonKey, QVariant::fromValue(kReasonEffectScope));
            PostNotificationOnMainThread(TimelineWrapper::kClipPropertyDidChanged, clip.get(), info);
        });
    });
}

QImage TimelineVideoEffectClip::thumb() const {
    if (!resThumb().isNull()) {
        return resThumb();
    }
    if (auto* effect = dynamic_cast<EffectResource*>(ResourceOf(c_pointer()))) {
        const QString path = QString::fromUtf8(effect->GetImage());
        // A missing file leaves the cache empty, so a picture that appears on disk later is picked
        // up by a later call.
        if (QFileInfo::exists(path)) {
            setResThumb(QImage(path));
        }
    }
    return resThumb();
}

void TimelineVideoEffectClip::clearWatcher() {
    // The scope watchers go before the base clears the clip, because this branch is skipped once
    // cleared() is true. A block that is no longer alive is not touched.
    if (!cleared() && blockAlive()) {
        c_pointer()->RemoveEventWatchers(&TimelineVideoEffectClip::OnScopeEvent, watcherUser());
    }
    TimelineClipData::clearWatcher();
}

void TimelineVideoEffectClip::dropScopeWatchers(BlockBase* block) {
    // The null user stands for any clip, where clearWatcher names only its own registration.
    block->RemoveEventWatchers(&TimelineVideoEffectClip::OnScopeEvent, nullptr);
}

// ---- the dragged group ----

const std::vector<double>& TimelineTempClip::durations() {
    // The list is read once and kept, even when it came out empty, so later changes to the group
    // do not show in it.
    if (!clipDurations_) {
        std::vector<double> durations;
        if (BlockBase* array = blockAlive() ? c_pointer() : nullptr) {
            for (int i = 0; i < array->GetChildCount(); ++i) {
                // Children that are not blocks are skipped, so a position in the list need not be
                // the child's index: a block of 1000, a non-block and a block of 2000 give {1000,
                // 2000}.
                if (auto* child = dynamic_cast<BlockBase*>(array->GetChild(i))) {
                    durations.push_back(child->GetDuration());
                }
            }
        }
        clipDurations_ = std::move(durations);
    }
    return *clipDurations_;
}

bool TimelineTempClip::transitionClip() const {
    auto* array = dynamic_cast<BlockArray*>(c_pointer());
    // The group's own resource type decides; its children are not examined.
    return array != nullptr && blockAlive() && array->GetResourceTypeId() == VideoEffectResource::kTransitionTypeId;
}
