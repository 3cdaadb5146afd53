#pragma once
// Darkens (amount < 0) or lightens (amount > 0) the border of the picture, with the size of the
// untouched centre, the roundness of the boundary, the softness of the transition and a brightening
// of the whole picture. Valid while any parameter differs from its default.

#include <array>
#include <string>

#include "vfilter/CVideoProperty.h"

class CVignetteEditor : public CVideoProperty {
public:
    enum Kind { kAmount = 0, kSize, kRoundness, kFeather, kInnerLight };
    static constexpr int kKindCount = 5;

    CVignetteEditor();

    const char* getName() const override { return "VignetteEditor"; }
    void createProgram() override;
    GLuint getProgram() const override;
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // The five keys are required ints; -1 changes nothing.
    int readJson(const rapidjson::Value& value) override;

    // Stored as given (the shader uses values bounded to the ranges). Returns whether it is non-default.
    bool setParam(int kind, int value, bool* isDefault);
    int getParam(int kind, bool* isDefault, int* min, int* max) const;
    static bool isNonDefault(int kind, int value);
    void resetParam(int kind);
    void updateValid();
    // The kind's uniform name, "" outside 0..4.
    static std::string getParamUniform(int kind);

private:
    // The value of each kind.
    std::array<int, kKindCount> parameters_{};
};
