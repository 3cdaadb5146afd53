#pragma once
// A subtitle stream. Its size is kept but not written to JSON.

#include "resource/CTrack.h"

class CSubtitleTrack : public CTrack {
public:
    CSubtitleTrack() = default;

    void Print() const override;

    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
};
