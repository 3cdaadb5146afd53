#pragma once
// The last filter of a clip's chain: lays the clip's finished picture over the layers below it with
// one of 23 blend modes and an opacity, and fades overlay clips in and out. It also owns the clip's
// fade durations, which the transformer's entry and exit movement follows.

#include <functional>

#include "vfilter/CVideoProperty.h"

class CCompositing : public CVideoProperty {
public:
    using ChangeCallback = std::function<void(void* user)>;
    static constexpr int kModeCount = 23;  // 0 normal ... 22 luminosity
    static constexpr double kMaxFadeSeconds = 10.0;

    CCompositing() = default;

    const char* getName() const override { return "Compositing"; }
    // Compiles the 23 blend programs once per process.
    void createProgram() override;
    // The program of the mode for an overlay clip; a clip on a main track always blends normally.
    GLuint getProgram() const override;
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                VideoTexture* destination, VideoTexture* source, VideoTexture* background, VideoTexture* scratch,
                FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) override;
    // Mode 0, opacity 1, not valid; the fades stay.
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    int readJson(const rapidjson::Value& value) override;
    // Follows the clip: default fades halve on a short picture, trims shorten the trimmed side.
    void setBaseInfo(double cuttedStart, double cuttedDuration, double totalDuration, double startCut,
                     double endCut, double blockDuration) override;

    void setMode(int mode, bool* isDefault = nullptr);
    int getMode(bool* isDefault = nullptr) const;
    void setOpacity(double opacity, bool* isDefault = nullptr);
    double getOpacity(bool* isDefault = nullptr) const;
    void setFadeEnabled(bool fadeIn, bool enabled, bool* isDefault = nullptr);
    bool isFadeEnabled(bool fadeIn, bool* isDefault = nullptr) const;
    // Limited to min(10 s, block duration); the other side shrinks when the two no longer fit.
    void setFadeDuration(bool fadeIn, bool* isDefault, double seconds);
    double getFadeDuration(bool fadeIn, bool* isDefault = nullptr, double* maximum = nullptr) const;
    // The clip's timeline duration changed (speed): fades shrink in proportion when they no longer fit.
    void setBlockDuration(double seconds);
    double defaultFadeDuration() const;
    double maxFadeDuration() const;

    void setCallback(void* user, ChangeCallback callback);
    void notifyChanged();
    void updateValid();

    // The opacity the pass blends with at clip time t (seconds), fades applied for overlay clips.
    double effectiveOpacity(double clipTime) const;
    // The process-wide program of a mode, 0 when there is none.
    static GLuint getProgramForMode(int mode);

private:
    int mode = 0;
    double opacity = 1.0;
    double fadeInDuration = 1.0;   // seconds
    double fadeOutDuration = 1.0;  // seconds
    bool fadeInEnabled = false;
    bool fadeOutEnabled = false;
    ChangeCallback changeCallback;
    void* user = nullptr;
};
