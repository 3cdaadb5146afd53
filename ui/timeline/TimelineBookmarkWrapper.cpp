/*
 * Passes a ruler tag's reads and writes straight to one model bookmark, so both sides share the
 * same title, time and highlight without any syncing. With a null bookmark those read as empty, 0
 * or false and the setters do nothing. InstallTimelineBookmarkMaker registers the factory that
 * builds these wrappers with the timeline as owner; the owner's type later decides whether
 * moveToTimeline may act.
 */
#include "timeline/TimelineBookmarkWrapper.h"

#include <cmath>
#include <string>

#include "model/GraphicColor.h"
#include "model/TMBookmark.h"
#include "model/MainTimeline.h"
#include "model/TMResourceBookmark.h"
#include "bridge/TimelineWrapper.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/NSColorFromHex.h"

namespace {

// A colour component (0 to 1) as the model's 8 bits: times 255, truncated, low 8 bits.
uint8_t ComponentByte(float component) {
    // 0.5 gives 127 (127.5 truncated) and 1.0 gives 255. The mask wraps a value out of range
    // instead of clamping it: 2.0 would give 510 & 0xFF = 254.
    return static_cast<uint8_t>(static_cast<int>(std::trunc(component * 255.0F)) & 0xFF);
}

}  // namespace

std::shared_ptr<TimelineBookmarkWrapper> TimelineBookmarkWrapper::tagWithCTag(TMBookmark* tag, QObject* owner) {
    return std::make_shared<TimelineBookmarkWrapper>(tag, owner);
}

TimelineBookmarkWrapper::TimelineBookmarkWrapper(TMBookmark* tag, QObject* owner) : tag_(tag), owner_(owner) {}

TimelineBookmarkWrapper::~TimelineBookmarkWrapper() = default;

QString TimelineBookmarkWrapper::title() const {
    if (tag_ == nullptr) {
        return {};
    }
    return QString::fromStdString(tag_->GetTitle());
}

void TimelineBookmarkWrapper::setTitle(const QString& title) {
    if (tag_ != nullptr) {
        tag_->SetTitle(title.toStdString());
    }
}

double TimelineBookmarkWrapper::time() const { return tag_ != nullptr ? tag_->GetStartTime() : 0.0; }

void TimelineBookmarkWrapper::setTime(double /*timeMs*/) {}

QColor TimelineBookmarkWrapper::color() const {
    // Built at the first call and shared by all wrappers.
    static const QColor kTagColor = NSColorFromHex(QStringLiteral("0x0b7ff2"));
    return kTagColor;
}

void TimelineBookmarkWrapper::setColor(const QColor& color) {
    if (tag_ == nullptr) {
        return;
    }
    tag_->SetBackgroundColor(GraphicColor(ComponentByte(color.redF()), ComponentByte(color.greenF()),
                                          ComponentByte(color.blueF()), ComponentByte(color.alphaF())));
}

QColor TimelineBookmarkWrapper::selectedColor() const {
    return highlight() ? systemGreenColor() : lightGrayColor();
}

bool TimelineBookmarkWrapper::highlight() const { return tag_ != nullptr && tag_->IsHighlighted(); }

void TimelineBookmarkWrapper::setHighlight(bool highlight) {
    if (tag_ != nullptr) {
        tag_->SetHighlighted(highlight);
    }
}

double TimelineBookmarkWrapper::fileTime() const {
    if (tag_ == nullptr) {
        return 0.0;
    }
    // A bookmark of another model type has no file time, hence the 0.
    const auto* resource = dynamic_cast<const TMResourceBookmark*>(tag_);
    return resource != nullptr ? resource->GetFileTime() : 0.0;
}

void TimelineBookmarkWrapper::moveToTimeline() {
    // Null when the owner is gone or is not clip data, for example the timeline wrapper. The three
    // casts below then fail as well, and the method returns without an edit.
    auto* clip = dynamic_cast<TimelineClipData*>(owner_.data());
    const bool mediaClip = dynamic_cast<TimelineVideoClip*>(clip) != nullptr ||
                           dynamic_cast<TimelineAudioClip*>(clip) != nullptr ||
                           dynamic_cast<TimelineImageClip*>(clip) != nullptr;
    if (!mediaClip || tag_ == nullptr) {
        return;
    }
    TimelineWrapper* timeline = clip->timeline();
    MainTimeline* model = timeline != nullptr ? timeline->c_timeline() : nullptr;
    if (model == nullptr) {
        return;
    }
    model->ElevateBookmark(tag_, clip->c_pointer(), model);
}

void InstallTimelineBookmarkMaker() {
    // The returned pointer shares ownership with the wrapper just made, so the mirror list alone
    // can keep it alive.
    TimelineObjectFactory::setTagMaker([](const TagMirrorInfo& info, TimelineWrapper* timeline) {
        return std::static_pointer_cast<TimelineBookmarkMirror>(TimelineBookmarkWrapper::tagWithCTag(info.tag, timeline));
    });
}
