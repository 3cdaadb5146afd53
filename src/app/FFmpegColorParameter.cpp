/*
 * Collects colour tags and HDR metadata from FFmpeg streams, packets and frames into one parameter
 * object. The stream and frame setters replace the four colour tags, while the packet and fill-in
 * methods touch only the HDR values. All four pass side data to the same two Take helpers, which
 * overwrite what they find and reset nothing, so HDR values from earlier calls last until a new
 * record replaces them.
 */
#include "app/FFmpegColorParameter.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixfmt.h>
}

namespace {

CColorParameter::Rational ToRational(AVRational value) {
    // Keeps numerator and denominator apart instead of dividing, so no precision is lost and a
    // zero denominator does no harm here.
    return {value.num, value.den};
}

}  // namespace

// A matrix that is already tagged passes through unchanged. Otherwise 576 lines give BT.601 and
// 720 give BT.709; an unknown height of 0 also gives BT.709.
int32_t FFmpegColorParameter::UntaggedMatrixByHeight(int32_t matrix, int height) {
    if (matrix != AVCOL_SPC_UNSPECIFIED) {
        return matrix;
    }
    // As players read a stream without a matrix: standard definition (below 720 lines) as BT.601,
    // high definition as BT.709.
    return height > 0 && height < 720 ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709;
}

// Side data sizes come from the file: anything shorter than the record is ignored.
void FFmpegColorParameter::TakeContentLight(const void* data, size_t size) {
    if (data == nullptr || size < sizeof(AVContentLightMetadata)) {
        return;
    }
    const auto* light = static_cast<const AVContentLightMetadata*>(data);
    maxCLL = light->MaxCLL;
    maxFALL = light->MaxFALL;
}

void FFmpegColorParameter::TakeMasteringDisplay(const void* data, size_t size) {
    if (data == nullptr || size < sizeof(AVMasteringDisplayMetadata)) {
        return;
    }
    const auto* display = static_cast<const AVMasteringDisplayMetadata*>(data);
    // Primaries and luminance are optional parts of one record and are taken separately. A missing
    // part leaves its earlier values and flag as they were.
    if (display->has_primaries != 0) {
        for (int colour = 0; colour < 3; ++colour) {
            // The first index selects the colour, the second its coordinate: 0 for x and 1 for y.
            displayPrimaries[colour].x = ToRational(display->display_primaries[colour][0]);
            displayPrimaries[colour].y = ToRational(display->display_primaries[colour][1]);
        }
        whitePoint.x = ToRational(display->white_point[0]);
        whitePoint.y = ToRational(display->white_point[1]);
        hasPrimaries = true;
    }
    if (display->has_luminance != 0) {
        minLuminance = ToRational(display->min_luminance);
        maxLuminance = ToRational(display->max_luminance);
        hasLuminance = true;
    }
}

void FFmpegColorParameter::SetFromStream(const AVStream* stream) {
    if (stream == nullptr || stream->codecpar == nullptr) {
        return;
    }
    const AVCodecParameters* parameters = stream->codecpar;
    primaries = parameters->color_primaries;
    transfer = parameters->color_trc;
    // Uses the stream's height because an untagged matrix can't be settled from the tag alone.
    matrix = UntaggedMatrixByHeight(parameters->color_space, parameters->height);
    range = parameters->color_range;
    for (int i = 0; i < stream->nb_side_data; ++i) {
        const AVPacketSideData& entry = stream->side_data[i];
        if (entry.type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL) {
            TakeContentLight(entry.data, entry.size);
        } else if (entry.type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA) {
            TakeMasteringDisplay(entry.data, entry.size);
        }
    }
}

// Packet metadata replaces light and display values taken earlier, for example from the stream.
// The colour tags stay as they are.
void FFmpegColorParameter::UpdateFromPacket(const AVPacket* packet) {
    if (packet == nullptr) {
        return;
    }
    for (int i = 0; i < packet->side_data_elems; ++i) {
        const AVPacketSideData& entry = packet->side_data[i];
        if (entry.type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL) {
            TakeContentLight(entry.data, entry.size);
        } else if (entry.type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA) {
            TakeMasteringDisplay(entry.data, entry.size);
        }
    }
}

void FFmpegColorParameter::FillMissingFromFrame(const AVFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    // Both needs are settled before the loop, so values taken inside it don't change the decision;
    // if a kind occurs twice, the last usable entry wins.
    const bool needLight = maxCLL == 0 && maxFALL == 0;
    // Having either part counts as having display metadata: with only the primaries known, the
    // frame's luminance is not added.
    const bool needDisplay = !hasPrimaries && !hasLuminance;
    for (int i = 0; i < frame->nb_side_data; ++i) {
        const AVFrameSideData* entry = frame->side_data[i];
        if (entry == nullptr) {
            continue;
        }
        if (needLight && entry->type == AV_FRAME_DATA_CONTENT_LIGHT_LEVEL) {
            TakeContentLight(entry->data, entry->size);
        } else if (needDisplay && entry->type == AV_FRAME_DATA_MASTERING_DISPLAY_METADATA) {
            TakeMasteringDisplay(entry->data, entry->size);
        }
    }
}

// The frame's tags replace the current ones even when they are unspecified, except that an
// unspecified matrix is chosen by the frame's height. Unlike FillMissingFromFrame, its side data
// overrides HDR values that are already set.
void FFmpegColorParameter::SetFromFrame(const AVFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    primaries = frame->color_primaries;
    transfer = frame->color_trc;
    matrix = UntaggedMatrixByHeight(frame->colorspace, frame->height);
    range = frame->color_range;
    for (int i = 0; i < frame->nb_side_data; ++i) {
        const AVFrameSideData* entry = frame->side_data[i];
        if (entry == nullptr) {
            continue;
        }
        if (entry->type == AV_FRAME_DATA_CONTENT_LIGHT_LEVEL) {
            TakeContentLight(entry->data, entry->size);
        } else if (entry->type == AV_FRAME_DATA_MASTERING_DISPLAY_METADATA) {
            TakeMasteringDisplay(entry->data, entry->size);
        }
    }
}
