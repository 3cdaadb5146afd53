#pragma once
// A stream's colour description as FFmpeg reports it: the colour codes from a stream or a frame,
// and the HDR content-light-level and mastering-display metadata from stream, packet or frame
// side data. Later side data of the same kind overwrites earlier data.

#include <cstddef>
#include <cstdint>

#include "frame/CColorParameter.h"

struct AVStream;
struct AVPacket;
struct AVFrame;

class FFmpegColorParameter : public CColorParameter {
public:
    FFmpegColorParameter() = default;

    // Colour codes of the stream's codec parameters, then the stream's side data. A stream without
    // a matrix gets the one players read it with (UntaggedMatrixByHeight); the range stays as tagged
    // (unset reads as limited, except for the full-range pixel formats).
    void SetFromStream(const AVStream* stream);
    // Only the packet's side data.
    void UpdateFromPacket(const AVPacket* packet);
    // Colour codes of the frame (an untagged matrix as for a stream), then its side data.
    void SetFromFrame(const AVFrame* frame);
    // `matrix` (an AVColorSpace) as it is read: a set code as it is; unspecified as BT.601
    // (SMPTE 170M) for a picture below 720 lines and as BT.709 from 720 lines up (or of unknown height).
    static int32_t UntaggedMatrixByHeight(int32_t matrix, int height);
    // Only what the stream and its packets left missing: the content light level (none yet) and
    // the mastering display (neither primaries nor luminance yet) from the frame's side data, as
    // when they are carried only in the video's SEI messages.
    void FillMissingFromFrame(const AVFrame* frame);

private:
    void TakeContentLight(const void* data, size_t size);
    void TakeMasteringDisplay(const void* data, size_t size);
};
