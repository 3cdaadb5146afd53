#pragma once
// Unsharp mask: the picture is blurred with a Gaussian kernel and the difference to the blur, scaled
// by the amount, is added back wherever a pixel's weighted brightness exceeds the threshold.
// Switched on and off explicitly. The blur runs as two separable passes, the first into the chain's
// scratch texture.

#include <array>

#include "vfilter/CVideoProperty.h"

class CSharpen : public CVideoProperty {
public:
    enum ValueType { kAmount = 0, kRadius = 1, kThreshold = 2 };
    static constexpr int kMaxRadius = 10;

    CSharpen() = default;

    const char* getName() const override { return "Sharpen"; }
    void createProgram() override;
    // The combining program ("Sharpen"); the horizontal blur has its own.
    GLuint getProgram() const override;
    // Two draws: source -> scratch (horizontal blur), then source and scratch -> destination. Without a
    // scratch texture the pass is skipped.
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // "amount", "radius", "threshold" optional ints; a mistyped member gives -1 and changes nothing.
    int readJson(const rapidjson::Value& value) override;

    void setEnabled(bool enabled) { valid = enabled; }
    bool isEnabled() const { return valid; }

    // Stored as given; the shader uses a radius bounded to 1..10.
    void setValue(int type, int value, bool* isDefault);
    int getValueRange(int type, bool* isDefault, int* min, int* max, int* precisionNum, int* precisionDen) const;
    void resetValue(int type);

    // The Gaussian sigma of a radius: 0.3 * ((radius - 1) * 0.5 - 1) + 0.8.
    static double sigmaForRadius(int radius);
    // The radius the passes use: the stored one bounded to 1..10.
    static int boundedRadius(int radius);
    // The normalised 1D kernel of a (bounded) radius: [i] weighs the taps i texels either side of the
    // centre, so that [0] + 2 * ([1] + ... + [radius]) is 1; entries beyond the radius are 0.
    static std::array<double, kMaxRadius + 1> kernelWeights(int radius);

private:
    int amount_ = 500;
    int radius_ = 2;
    int threshold_ = 0;
};
