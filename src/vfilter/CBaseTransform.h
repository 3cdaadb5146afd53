#pragma once
// The filter that records the media's own rotation and vertical flip and resamples the (cropped)
// picture down to the size at which it will be shown, with a kernel chosen from the scale ratio.
// Its seven scale programs are process-wide and lent to the clip transformer (programs 1 and 6).

#include <atomic>
#include <glm/glm.hpp>

#include "vfilter/CVideoProperty.h"

class CVideoCropper;
class NormalizedRect;

class CBaseTransform : public CVideoProperty {
public:
    // Scale functions (program numbers).
    enum ScaleFunction : int {
        Linear = 1,
        LinearEx = 2,
        BiLinear = 3,
        BiCubicTriangular = 4,
        BiCubicBell = 5,
        BiCubicBSpline = 6,
        BiCubicCatMullRom = 7,
    };
    static constexpr int kScaleFunctionCount = 7;

    CBaseTransform() = default;

    const char* getName() const override { return "BaseTransform"; }
    // Compiles the seven scale programs once per process.
    void createProgram() override;
    // The program of the process-wide override when that is set, else of this instance's mode.
    GLuint getProgram() const override;
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                VideoTexture* destination, VideoTexture* source, VideoTexture* background, VideoTexture* scratch,
                FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) override;
    // Angle 0, no flip, not valid; mode, ratio and matrices stay.
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    int readJson(const rapidjson::Value& value) override;

    using CVideoProperty::setBaseInfo;
    // The media's rotation (degrees) and flip; width and height are not used. Makes the filter valid
    // when there is something to turn (never invalid) and sets the matrices.
    void setBaseInfo(int width, int height, int angleDeg, bool flip);
    int getAngle() const { return angle; }
    bool isVFlip() const { return vFlip; }

    // Chooses ratio and mode for the coming frame from the cropped frame size (pixels) and where it
    // will be shown: the transformer's size on the canvas for a full render, else fitted inside it.
    void updateScale(double croppedWidth, double croppedHeight, const NormalizedRect* transformer,
                     int canvasWidth, int canvasHeight, int ctrlMask);
    // The same for a frameWidth x frameHeight frame, cropped as the clip's cropper cuts it (uncropped
    // without a cropper).
    void updateScale(const CVideoCropper* cropper, const NormalizedRect* transformer, int frameWidth,
                     int frameHeight, int canvasWidth, int canvasHeight, int ctrlMask);
    int getMode() const { return mode; }
    float getRatio() const { return ratio; }
    // The taps per axis of the LinearEx kernel at a ratio.
    static int linearExTaps(float ratio);

    // The program of scale function n, ignoring the override; 0 when there is none.
    static GLuint getProgramForMode(int n);
    // Process-wide: 0 = each instance's own choice, otherwise that scale function for all.
    static void setScaleFunction(int n) { scaleOverride.store(n, std::memory_order_relaxed); }
    static void setScaleFunctionOverride(int n) { setScaleFunction(n); }
    static int getScaleFunctionOverride() { return scaleOverride.load(std::memory_order_relaxed); }

    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 model{1.0f};

private:
    void setMatrices();

    int angle = 0;     // degrees, as the media stores it
    bool vFlip = false;
    int mode = Linear;
    float ratio = 1.0f;  // cropped frame to shown size, never above 1

    static std::atomic<int> scaleOverride;
};
