/*
 * Converts a timeline into a video and an audio source map and passes them, with the matching
 * facts for the profile, to the export driver that does the encoding. setTimeline has to come
 * before start, since a run without maps fails. Starting and stopping only queue work in the
 * driver, so results arrive through the callbacks.
 */
#include "encoder/CEncoder.h"

#include <cmath>

#include "encoder/CEncoderPrivate.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/IExportDecoder.h"
#include "gl/CVideoFilterMgr.h"
#include "player/DataTransformer.h"
#include "player/SourceMap.h"

IEncoder* CreateEncoder() { return new CEncoder(); }

void DeleteEncoder(IEncoder* encoder) { delete encoder; }

CEncoder::CEncoder(std::unique_ptr<IExportDecoder> decoder)
    : private_(std::make_unique<CEncoderPrivate>(std::move(decoder), nullptr,
                                                 CVideoFilterMgr::instance().getProjectFolder())),
      transformer_(std::make_unique<DataTransformer>(true)) {
    transformer_->setResourcePath(CVideoFilterMgr::instance().getPlayerResourcePath());
}

CEncoder::~CEncoder() {
    // The driver deletes the maps; model edits must not reach them meanwhile.
    transformer_->releaseMaps();
    // The driver goes before the transformer: its destructor ends a running export and deletes the
    // maps the transformer built.
    private_.reset();
    transformer_.reset();
}

void CEncoder::setStartCallback(StartFn fn, void* user) { private_->setStartCallback(fn, user); }

void CEncoder::setProgressCallback(ProgressFn fn, void* user) { private_->setProgressCallback(fn, user); }

void CEncoder::setFinishCallback(FinishFn fn, void* user) { private_->setFinishCallback(fn, user); }

void CEncoder::setTimeline(GraphicItem* timeline, int width, int height, const std::pair<int, int>* frameRate,
                           int hwDecodeDevice, float red, float green, float blue, float alpha,
                           const HardwareFlags& hardware, bool audioOnly) {
    CEncodeProfle& profile = private_->profile();
    const VideoFPS projectRate = frameRate != nullptr ? VideoFPS{frameRate->first, frameRate->second} : VideoFPS{};
    profile.setVideoGeometry(width, height, CEncoderPrivate::validFrameRate(projectRate, VideoFPS{25, 1}), hardware);
    hwDecodeDevice_ = hwDecodeDevice;
    private_->videoFeed().setClearColour(red, green, blue, alpha);
    audioOnly_ = audioOnly;
    auto* videoMap = new SourceMap();
    auto* audioMap = new SourceMap();
    transformer_->setHwDevice(hwDecodeDevice);
    int outWidth = 0;
    int outHeight = 0;
    // The profile decides the exported size from the geometry just set, and the sources must be
    // laid out for that size.
    profile.videoSize(&outWidth, &outHeight);
    FrameRatePair rate{25, 1};
    videoDuration_ = audioDuration_ = startOffset_ = 0.0;
    transformer_->transform({outWidth, outHeight}, timeline, nullptr, videoMap, audioMap, &videoDuration_,
                            &audioDuration_, &startOffset_, &rate, true, audioOnly);
    const VideoFPS converted = CEncoderPrivate::validFrameRate(VideoFPS{rate.first, rate.second}, VideoFPS{25, 1});
    // Anything shorter than a microsecond counts as no stream, so 0.0000005 gives false and 0.04
    // gives true.
    auto present = [](double seconds) { return seconds > 0.0 && std::fabs(seconds) >= 1e-6; };
    profile.setStreams(present(videoDuration_), present(audioDuration_), converted, videoDuration_, audioDuration_);
    // The driver owns both maps from here on and deletes them.
    private_->setResource(videoMap, audioMap, converted, transformer_->isPassThrough(), videoDuration_,
                          audioDuration_);
}

IEncoderProfile* CEncoder::getProfile() { return &private_->profile(); }

bool CEncoder::start(double startSec, double lengthMs) {
    // The driver works in seconds, so 2500 becomes 2.5. A negative length stays negative and means
    // the rest of the timeline. The true returned below says that the run was queued, not that it
    // succeeded.
    private_->postStart(startSec, lengthMs / 1000.0);
    return true;
}

void CEncoder::stop() { private_->postStop(false); }

void CEncoder::holdFinish(bool hold) { private_->holdFinish(hold); }
