#pragma once
// The video sub-attribute of a media block: the stream it shows, the stream's duration, the
// deinterlace switch and the timing base information the media attribute hands it after every
// speed change and cut. Its JSON form is the "VideoAttribute" object of the media attribute.

#include "attr/IVideoAttribute.h"

class MediaFileResource;

class CVideoAttribute : public IVideoAttribute {
public:
    // `resource` may be null (a canvas attribute of the renderer).
    CVideoAttribute(MediaFileResource* resource, int streamIndex);
    CVideoAttribute& operator=(const CVideoAttribute& other);

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    bool Init() override;
    double GetDuration() override { return trackDurationSec_; }
    bool Cut(double /*startDeltaSec*/, double /*endDeltaSec*/) override { return true; }
    void StartCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    void EndCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    ObjectAttribute* Clone() override;
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }

    bool isDynamicCropChanged() override { return false; }
    void resetDynamicCrop() override {}

    // Timing of the block in seconds: the file cut, the file length, the last trim deltas and the
    // block's duration after speed.
    void setBaseInfo(double fileCuttedStartSec, double fileCuttedDurationSec, double fileTotalDurationSec,
                     double startDeltaSec, double endDeltaSec, double blockDurationSec);
    // The attribute holds nothing to release; kept for the player's clean-up path.
    void releaseResources() {}

    int getStreamIndex() const { return streamIndex_; }
    bool isDeinterlace() const { return deinterlace_; }
    void setDeinterlace(bool deinterlace) { deinterlace_ = deinterlace; }
    double getFileCuttedStart() const { return fileCuttedStartSec_; }
    double getFileCuttedDuration() const { return fileCuttedDurationSec_; }
    double getFileTotalDuration() const { return fileTotalDurationSec_; }
    double getBlockDuration() const { return blockDurationSec_; }

protected:
    CVideoAttribute(const CVideoAttribute& other);

private:
    void copyStateFrom(const CVideoAttribute& other);

    int streamIndex_ = -1;
    double trackDurationSec_ = 0.0;
    bool deinterlace_ = false;
    bool baseInfoInited_ = false;
    double fileCuttedStartSec_ = 0.0;
    double fileCuttedDurationSec_ = 0.0;
    double fileTotalDurationSec_ = 0.0;
    double blockDurationSec_ = 0.0;
};
