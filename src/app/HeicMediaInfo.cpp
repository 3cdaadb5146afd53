/*
 * Turns a HEIC picture into a media resource with one still video track and a thumbnail. A probe
 * drops the previous thumbnail, lets a short-lived loader decode the picture, and builds both
 * results from the decoded frame. A loader exception ends here as a log line and a false return.
 */
#include "app/HeicMediaInfo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "app/FFmpegDecodeHelpers.h"
#include "app/HeicLoader.h"
#include "base/CLog.h"

HeicMediaInfo::HeicMediaInfo(CApplication* application, const char* uuid) : MediaFileResource(application, uuid) {}

HeicMediaInfo::~HeicMediaInfo() = default;

bool HeicMediaInfo::ProbeFormat() {
    Clear();
    thumbnail_.reset();
    FramePtr frame;
    int rotation = 0;
    int codecId = 0;
    CColorParameter colour;
    try {
        // The loader lives only inside the try block. GetFrame hands over a frame the caller frees
        // and the colour is copied out, so what is used below outlives it.
        HeicLoader loader;
        loader.Open(GetPath());
        rotation = loader.GetRotation();
        frame.reset(loader.GetFrame());
        codecId = loader.GetCodecId();
        colour = loader.GetColour();
    } catch (const MyException& error) {
        FW_LOG(LOG_WARN, "%s (%s:%s:%d)", error.Message().c_str(), error.File().c_str(), error.Function().c_str(),
               error.Line());
        return false;
    }
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0) {
        return false;
    }

    auto track = std::make_unique<CVideoTrack>();
    track->SetAspect(frame->width, frame->height);
    track->SetIndex(0);
    track->SetDecoderAvailable(true);
    if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(static_cast<AVCodecID>(codecId))) {
        track->SetCodec(descriptor->name);
        track->SetCodecLongName(descriptor->long_name);
        if (descriptor->profiles != nullptr && descriptor->profiles[0].profile != FF_PROFILE_UNKNOWN) {
            track->SetProfile(descriptor->profiles[0].name);
        }
    }
    track->SetWidth(frame->width);
    track->SetHeight(frame->height);
    track->SetFrameRate(25, 1);
    track->SetAvgFrameRate(25, 1);
    track->SetRealFrameRate(25, 1);
    track->SetBFrame(false);
    track->SetCoverArt(false);
    // Width and height stay those of the frame: 4000 x 3000 with rotation 90 is stored as 4000 x
    // 3000 plus the angle.
    track->SetRotate(rotation);
    // The picture's colours read as the loader's frame says (the file's description or libheif's default).
    track->SetColorParameter(new CColorParameter(colour));
    Tracks().push_back(std::move(track));

    // A failed thumbnail does not fail the probe: the track is already added, and thumbnail_ stays
    // null.
    auto thumbnail = std::make_unique<AVFrameThumbnail>();
    if (thumbnail->MakeFromFrame(frame.get(), static_cast<int>(GetThumbnailWidth()),
                                 static_cast<int>(GetThumbnailHeight()), rotation)) {
        thumbnail_ = std::move(thumbnail);
    }
    return true;
}
