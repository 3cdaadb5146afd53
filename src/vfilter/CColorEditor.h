#pragma once
// Colour correction of a clip: white balance, exposure and contrast, saturation, the four tone
// controls and a hue/saturation/lightness shift for seven colour ranges. Each value carries the range
// and display precision the user interface offers. Valid while any value or HSL component is set.

#include <array>
#include <string>

#include "vfilter/CVideoProperty.h"
#include "vfilter/ColourEditorPixels.h"

struct ColorValue {
    int type = 0;
    double value = 0.0;
    int min = -100;
    int max = 100;
    int precision_num = 1;
    int precision_den = 1;
    std::string uniform;
};

class CColorEditor : public CVideoProperty {
public:
    static constexpr int kValueCount = 11;  // COLOR_TEMPERATURE ... COLOR_BLACKS
    static constexpr int kRangeCount = 7;   // HSL_RED ... HSL_PURPLE
    enum ValueType { kTemperature = 0, kTint, kExposure, kBrightness, kContrast, kSaturation, kVibrance,
                     kHighlights, kShadows, kWhites, kBlacks };
    enum HslRange { kRed = 0, kOrange, kYellow, kGreen, kCyan, kBlue, kPurple };
    enum HslComponent { kHue = 0, kSat = 1, kLum = 2 };

    CColorEditor();
    CColorEditor(const CColorEditor& other) = default;
    // Copies every value and HSL range (not the base fields), then recomputes valid.
    CColorEditor& operator=(const CColorEditor& other);

    const char* getName() const override { return "ColorEditor"; }
    void createProgram() override;
    GLuint getProgram() const override;
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    // Every adjustment reads the pixel's own colour and hands its alpha on.
    bool changesColourPointwise() const override { return true; }
    // Every setting on the processor: the plain program's steps when it draws them (no white
    // balance, tone range or HSL shift), else the general program's.
    // Its identity: the settings it hands its steps, the plain ones or every one for the general steps.
    std::function<void(uint8_t* pixels, int count)> processorChange(std::string* identity = nullptr) const override;
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // Every member optional; a present HSL object needs its three ints. -1 changes nothing.
    int readJson(const rapidjson::Value& value) override;

    // Stored without range check; a type outside 0..10 is ignored.
    void setColorValue(int type, bool* isDefault, double value);
    // The record of the type (a default record outside 0..10).
    ColorValue getColorValue(int type, bool* isDefault) const;
    void resetColorValue(int type);
    void resetColorValues();

    void setHSL(int range, int component, int value, bool* isDefault);
    int getHSL(int range, int component, bool* isDefault) const;
    void resetHSLComponent(int range, int component);
    void resetHSL(int range);
    void resetAllHSL();
    void updateValid();

private:
    // Whether the white balance, the four tone settings and every HSL range are at zero, so that the
    // program without those stages draws the same picture.
    bool isPlain() const;
    // The settings as render() hands them to the plain program, and to the general one.
    PlainColourSettings plainSettings() const;
    GeneralColourSettings generalSettings() const;

    std::array<ColorValue, kValueCount> values_;
    std::array<std::array<int, 3>, kRangeCount> hsl_{};
};
