#pragma once
// Two independent corrections: an edge-preserving noise reduction (a disc-shaped Gaussian blur that
// weights each neighbour by how close its colour is to the centre pixel) and an automatic level
// correction that remaps the CIELAB lightness. valid = either is switched on.

#include "vfilter/CVideoProperty.h"

class Denoise : public CVideoProperty {
public:
    enum Param { kDeviation = 0, kCoefficient = 1, kEdgeThreshold = 2 };
    static constexpr double kDefaultDeviation = 5.0;
    static constexpr double kDefaultCoefficient = 2.0;
    static constexpr double kDefaultEdgeThreshold = 0.3;
    static constexpr float kDefaultAutoLevelK1 = 0.5f;
    // The largest kernel radius the shader runs (the offered ranges' largest product, 6.5 x 3.5).
    static constexpr int kMaxRadius = 23;

    Denoise() = default;

    const char* getName() const override { return "Denoise"; }
    void createProgram() override;
    // The denoise program; the auto-level program has its own.
    GLuint getProgram() const override;
    // Goes by the valid flag only. Auto level alone: source -> destination; both: auto level into
    // scratch, then the noise reduction from scratch into the destination.
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    // Both corrections off and the three parameters at their defaults; autoLevelK1 stays.
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // Every member optional; a mistyped one gives -1 and changes nothing. valid follows the switches.
    int readJson(const rapidjson::Value& value) override;

    void setDenoiseEnabled(bool on, bool* isDefault);
    bool isDenoiseEnabled(bool* isDefault) const;
    // Stored unchanged (the shader bounds what it uses); another number stores nothing, isDefault false.
    void setParam(int number, double value, bool* isDefault);
    double getParam(int number, bool* isDefault, double* min, double* max) const;
    void resetParam(int number);
    void resetDenoise();

    void setAutoLevelEnabled(bool on, bool* isDefault);
    bool isAutoLevelEnabled(bool* isDefault) const;
    void setAutoLevelK1(float value, bool* isDefault);
    float getAutoLevelK1(bool* isDefault) const;
    void resetAutoLevelK1();
    void resetAutoLevel();

    // The bounded values the shader gets: {sigma, kSigma, threshold}.
    struct ShaderParams {
        float sigma;
        float kSigma;
        float threshold;
    };
    ShaderParams shaderParams() const;

private:
    void updateValid() { valid = enableDenoise_ || enableAutoLevel_; }

    bool enableDenoise_ = false;
    double deviation_ = kDefaultDeviation;
    double coefficient_ = kDefaultCoefficient;
    double edgeThreshold_ = kDefaultEdgeThreshold;
    bool enableAutoLevel_ = false;
    float autoLevelK1_ = kDefaultAutoLevelK1;
};
