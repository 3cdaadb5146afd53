#include "timeline/TimelineBookmarkWrapper.h"

#include <cmath>
#include <string>

#include "model/GraphicColor.h"
#include "model/TMBookmark.h"
#include "model/TMResourceBookmark.h"
#include "util/NSColorFromHex.h"

namespace {

// A colour component (0 to 1) as the model's 8 bits: times 255, truncated, low 8 bits.
uint8_t ComponentByte(float component) {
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
    const auto* resource = dynamic_cast<const TMResourceBookmark*>(tag_);
    return resource != nullptr ? resource->GetFileTime() : 0.0;
}
