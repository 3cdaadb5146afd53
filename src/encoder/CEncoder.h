#pragma once
// IEncoder over the export driver: converts the timeline with the playback engine's transformer
// (export flavour) and hands the maps to the driver.

#include <memory>

#include "encoder/IEncoder.h"

class CEncoderPrivate;
class DataTransformer;
class IExportDecoder;

class CEncoder : public IEncoder {
public:
    // Null decoder: makeExportDecoder's (the timeline decoder unless a factory is installed).
    explicit CEncoder(std::unique_ptr<IExportDecoder> decoder = nullptr);
    ~CEncoder() override;
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;

    void setStartCallback(StartFn fn, void* user) override;
    void setProgressCallback(ProgressFn fn, void* user) override;
    void setFinishCallback(FinishFn fn, void* user) override;
    void setTimeline(GraphicItem* timeline, int width, int height, const std::pair<int, int>* frameRate,
                     int hwDecodeDevice, float red, float green, float blue, float alpha,
                     const HardwareFlags& hardware, bool audioOnly) override;
    IEncoderProfile* getProfile() override;
    bool start(double startSec, double lengthMs) override;
    void stop() override;
    void holdFinish(bool hold) override;

    CEncoderPrivate& driver() { return *private_; }

private:
    std::unique_ptr<CEncoderPrivate> private_;
    std::unique_ptr<DataTransformer> transformer_;
    double videoDuration_ = 0.0;
    double audioDuration_ = 0.0;
    double startOffset_ = 0.0;
    int hwDecodeDevice_ = 5;
    bool audioOnly_ = false;
};
