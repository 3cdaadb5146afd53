#pragma once
// Removes the barrel distortion of fish-eye action cameras. The user picks a camera and one of its
// fields of view from the camera table shipped with the program (share/framewick/Presets/
// "fisheye_cameras.json"); the row's view angles give the first radial coefficient, a second one and
// the angles can be set by hand. Which list of fields of view applies depends on whether the picture
// is at most as wide as 4:3. The table is loaded once per process (again while it is empty).

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vfilter/CVideoProperty.h"

struct FishEyeFov {
    std::string lens;
    double h = 0.0;  // degrees
    double v = 0.0;
    double d = 0.0;
};

struct FishEyeCamera {
    std::string id;
    std::vector<FishEyeFov> fov4_3;
    std::vector<FishEyeFov> fov16_9;
};

class CLensCorrection : public CVideoProperty {
public:
    static constexpr double kDefaultHDeg = 118.2;
    static constexpr double kDefaultVDeg = 69.5;
    static constexpr double kDefaultDDeg = 133.6;
    static constexpr double kDefaultK2 = 0.022;

    CLensCorrection();

    const char* getName() const override { return "LensCorrection"; }
    void createProgram() override;
    GLuint getProgram() const override;
    // Draws when valid (whatever the control mask) with a positive vertical angle; the size is kept.
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // Every member optional; a mistyped one gives -1 and changes nothing. An empty "cameraID" or
    // "fovID" restores the defaults.
    int readJson(const rapidjson::Value& value) override;

    void setEnabled(bool enabled) { valid = enabled; }
    bool isEnabled() const { return valid; }
    // narrow = width / height < 4/3 + 1e-6.
    void setAspect(int width, int height);
    bool isNarrow() const { return narrow_; }

    // (id, translated name) of every camera, in table order.
    std::vector<std::pair<std::string, std::string>> getCameraList() const;
    // Selects a camera and its "wide" field of view (else the first); nothing changes for an unknown
    // camera or one without fields of view for the current aspect.
    void setCameraID(const std::string& id);
    const std::string& getCameraID() const { return cameraID_; }
    // (lens, translated name) of the selected camera's list for the current aspect.
    std::vector<std::pair<std::string, std::string>> getFovList() const;
    void setFovID(const std::string& lens);
    const std::string& getFovID() const { return fovID_; }

    // isDefault is written only when the selected camera and lens name a table row.
    void setDegrees(double h, double v, double d, bool* isDefault);
    void getDegrees(double& h, double& v, double& d, bool* isDefault) const;
    void resetDegrees();
    void setK2(double value, bool* isDefault);
    double getK2(bool* isDefault) const;
    void resetK2();
    // (hDeg / vDeg) * dDeg / -1000.
    double getK1() const;

    // The camera file below an install prefix (backslashes become slashes, one trailing slash goes).
    static std::string cameraFilePath(const std::string& bundlePath);
    // Loads the table from the video-filter manager's bundle path unless that path's file was read
    // already (a missing one included): the file is read once per path, not for every clip.
    static void loadCameraTable();
    // Forgets the loaded table, so that the next construction reads the file again.
    static void unloadCameraTable();
    // The text of an id in the manager's language, falling back to "en", then to the id.
    static std::string translate(const std::string& id);

private:
    void reportRowDefault(bool* isDefault) const;

    bool narrow_ = false;
    double focalPosX_ = 0.5;
    double focalPosY_ = 0.5;
    double hDeg_ = kDefaultHDeg;
    double vDeg_ = kDefaultVDeg;
    double dDeg_ = kDefaultDDeg;
    double k2_ = kDefaultK2;
    std::string cameraID_ = "custom";
    std::string fovID_ = "custom";
};
