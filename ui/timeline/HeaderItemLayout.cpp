/*
 * Works out a header's geometry and look from plain numbers, with no widget involved. One function
 * places every control, shown or not, while another picks colours and visibility from the
 * highlight and drag state, so a caller needs both results. The track type steers both, and the
 * remaining functions map it to image names.
 */
#include "timeline/HeaderItemLayout.h"

#include <algorithm>

#include "util/NSColorFromHex.h"

namespace {

constexpr double kIconColumn = 28;
constexpr double kButton = 18;
constexpr double kButtonStep = 22;
constexpr double kLeft = 8;

// The tall headers (main video, overlay) keep their controls higher up; the short ones put the
// buttons along the bottom and the title a little higher.
bool TallLayout(int32_t type) {
    return type == 1 || type == 4;
}

}  // namespace

HeaderItemLayout HeaderItemLayout::For(int32_t type, double width, double height) {
    HeaderItemLayout l;
    const bool tall = TallLayout(type);
    l.iconBG = QRectF(0, 0, kIconColumn, height);
    // The 16-unit icon is centred, then lowered by 7 in tall headers: at height 60 its top is 29
    // there and 22 elsewhere.
    l.icon = QRectF(6, (height - 16) / 2 + (tall ? 7 : 0), 16, 16);
    l.background = QRectF(kIconColumn, 0, std::max(0.0, width - kIconColumn), height);
    const double x0 = kIconColumn + kLeft;
    // The 28 units held back keep the title clear of the drag handle: at width 200 it ends at 172,
    // and the handle starts at 180.
    l.title = QRectF(x0, tall ? 10 : 5, std::max(0.0, l.background.width() - kLeft - 28), 18);
    const double buttonsY = tall ? height - kButton - 8 : height - kButton - 3;
    l.lock = QRectF(x0, buttonsY, kButton, kButton);
    l.muteOrLink = QRectF(x0 + kButtonStep, buttonsY, kButton, kButton);
    // Every header but the main video track's puts the visible button where the mute button would be.
    l.visible = type == 1 ? QRectF(x0 + 2 * kButtonStep, buttonsY, kButton, kButton) : l.muteOrLink;
    l.deleteButton = QRectF(x0 + 3 * kButtonStep, buttonsY, kButton, kButton);
    l.insert = QRectF(x0 + 4 * kButtonStep, buttonsY, kButton, kButton);
    // Measured from the background's left edge, so add the 28-unit icon column to compare it with
    // the other frames.
    l.dragHandle = QRectF(l.background.width() - 20, (height - 14) / 2, 12, 14);
    l.percentage = QRectF(x0, l.title.bottom() + 1, 96, 16);
    l.stepper = QRectF(l.percentage.right() + 2, l.percentage.top() - 0.5, 10, 17);
    return l;
}

HeaderItemLook HeaderItemLook::For(int32_t type, bool highlighted, bool dragEnabled, bool deleteOffered) {
    HeaderItemLook look;
    look.iconBGColor = NSColorFromHex(QString::fromLatin1(highlighted ? "0x212121" : "0x1a1a1a"));
    look.backgroundColor = NSColorFromHex(QString::fromLatin1(highlighted ? "0x252525" : "0x1e1e1e"));
    look.titleColor = NSColorFromHex(QString::fromLatin1(highlighted ? "0x535656" : "0x494c4c"));
    look.dragHandleShown = highlighted && dragEnabled;
    look.insertShown = highlighted;
    // The main video track can never be deleted.
    look.deleteShown = highlighted && type != 1 && deleteOffered;
    // Types 1 and 5 show no percentage, though their frame is still computed.
    look.percentageShown = type != 1 && type != 5;
    look.muteOrLinkShown = type == 1;
    return look;
}

const char* HeaderTypeIconName(int32_t type) {
    switch (type) {
    case 1: return "VETimelineHeaderVideo";
    case 2: return "VETimelineHeaderAudio";
    case 3: return "VETimelineHeaderSubtitle";
    case 4: return "VETimelineHeaderOverlay";
    case 5: return "VETimelineHeaderEffect";
    default: return "";
    }
}

const char* HeaderDragImageName(int32_t type) {
    return type == 1 ? "VEHeaderVideoDrag" : "VEHeaderOtherDrag";
}
