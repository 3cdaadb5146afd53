/*
 * Checks and logs a subtitle stream's size: zero is accepted for either dimension, while a
 * negative value is logged and leaves the earlier one in place.
 */
#include "resource/CSubtitleTrack.h"

#include "base/CLog.h"

void CSubtitleTrack::SetWidth(int32_t width) {
    if (width < 0) {
        FW_LOG(LOG_WARN, "set subtitle width failed (%d)", width);
        return;
    }
    width_ = width;
}

void CSubtitleTrack::SetHeight(int32_t height) {
    if (height < 0) {
        FW_LOG(LOG_WARN, "set subtitle height failed (%d)", height);
        return;
    }
    height_ = height;
}

void CSubtitleTrack::Print() const {
    FW_LOG(LOG_INFO, "track %d: subtitle", GetIndex());
    FW_LOG(LOG_INFO, "  size: %dx%d", width_, height_);
    PrintCommon();
}
