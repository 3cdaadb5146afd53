#pragma once
// Green screen: pixels close to a key colour become transparent and the key's colour cast is taken
// out of the rest. Switched on and off explicitly: its parameters never change whether it is valid.

#include <array>
#include <string>

#include "vfilter/CVideoProperty.h"

class CChromaKey : public CVideoProperty {
public:
    // Parameter kinds.
    static constexpr int kTolerance = 0;
    static constexpr int kSmoothness = 1;
    static constexpr int kEdgeThickness = 2;
    static constexpr int kEdgeFeather = 3;

    CChromaKey();

    const char* getName() const override { return "ChromaKey"; }
    void createProgram() override;
    GLuint getProgram() const override;
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // All members required ("red", "green", "blue" and the four parameters, ints); -1 changes nothing.
    int readJson(const rapidjson::Value& value) override;

    void setEnabled(bool enabled) { valid = enabled; }
    bool isEnabled() const { return valid; }

    // Key colour, 0..255 per component; the default is (0, 255, 0).
    void setColor(int red, int green, int blue, bool* isDefault);
    void getColor(int& red, int& green, int& blue, bool* isDefault) const;
    static bool isDefaultColor(int red, int green, int blue);
    void resetColor();

    // Kinds 0..3; values stored as given (the shader bounds what it uses).
    static constexpr int kParamCount = 4;
    void setParam(int kind, int value, bool* isDefault);
    int getParam(int kind, bool* isDefault) const;
    static bool isDefaultParam(int kind, int value);
    void resetParam(int kind);
    // The kind's uniform name, "" outside 0..3.
    static std::string getParamUniform(int kind);

private:
    int red_ = 0;
    int green_ = 255;
    int blue_ = 0;
    // The value of each kind, 0..3.
    std::array<int, kParamCount> parameters_{};
};
