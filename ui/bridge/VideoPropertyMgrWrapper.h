#pragma once
// The video settings of a video, overlay or picture clip, from its video attribute (the chain of
// per-clip filters): transform, blending, chroma key, the basic colour values, the overlay's fade
// animations, lens correction, denoise, auto level and deinterlacing, the resets and the defaults
// test. The same object serves the clip's audio and speed.
//
// `isDefault` arguments are optional (null allowed) unless a method says otherwise: they receive
// whether the value now equals its default. Setters end with a preview refresh unless their
// comment says otherwise. Ranges are {minimum, maximum - minimum} unless said otherwise. Animation
// 0 is the overlay's fade-in, 1 its fade-out.

#include <QPointF>
#include <QStringList>

#include "bridge/AudioPropertyMgrWrapper.h"

class IVideoAttribute;

class VideoPropertyMgrWrapper : public AudioPropertyMgrWrapper {
public:
    // Null when the clip has no speed attribute or no video attribute.
    static std::shared_ptr<VideoPropertyMgrWrapper> create(std::shared_ptr<MediaPlayerWrapper> player,
                                                           TimelineClipMirror* clip);

    IVideoAttribute* c_videoAttribute() const;

    // ---- transform (degrees; the centre in canvas coordinates 0..1; scale an area ratio, 1 fit) ----
    bool isHFlip() const;
    bool isVFlip() const;
    void setHflip(bool flip);
    void setVflip(bool flip);
    // Toggles without a refresh.
    void hflip();
    void vflip();
    // In [0, 360); 0 and 360 are the default.
    double angle(bool* isDefault) const;
    void setAngle(double degrees);
    double scale(bool* isDefault) const;
    // Both sides grow by the square root of the ratio (a magnitude below 1e-6 counts as 1e-6);
    // flips stay.
    void setScale(double scale);
    // The centre and the ranges in which part of the clip stays on the canvas.
    QPointF pos(bool* isDefault, TLWRange* xRange, TLWRange* yRange) const;
    void setPos(QPointF centre);
    // Fit the canvas width (height); whether anything changed.
    bool adaptWidth();
    bool adaptHeight();
    void resetAngle();
    void resetScale();
    void resetPos();

    // ---- blending (modes 0..22, opacity 0..1) ----
    int blendMode() const;
    void setBlendMode(int mode);
    double blendOpacity() const;
    void setBlendOpacity(double opacity);
    // Mode 0 and opacity 1; the fades stay.
    void resetBlend();
    // No refresh.
    void resetBlend_Opacity();
    void resetBlend_Compositing();
    // "" for a number without a mode.
    static QString nameOfBlendMode(int mode);

    // ---- chroma key (parameter types 0 tolerance, 1 smoothness, 2 edge thickness, 3 edge feather) ----
    bool chromaKeyEnable() const;
    void setChromaKeyEnable(bool enabled);
    QColor chromaKeyColor() const;
    // Each component × 255, truncated.
    void setChromaKeyColor(const QColor& color);
    void resetChromaKeyColor();
    double chromaKeyParam(int type) const;
    // The value truncated to an integer.
    void setChromaKeyParam(double value, int type);
    void resetChromaKeyParam(int type);
    // {0, 100} for every type.
    TLWRange chromaKeyParamRange(int type) const;

    // ---- the basic colour values of the colour editor ----
    void setVideoColor(double value, int type);
    double videoColorValueOfType(int type) const;
    // location the minimum, length the maximum itself (not maximum - minimum).
    TLWRange videoColorRange(int type) const;
    void resetColor(int type);

    // ---- the overlay's fade animations (seconds; none of the setters refreshes) ----
    bool fadeInOutOverlay(int animation) const;
    void setFadeInOutOverlay(bool enabled, int animation);
    // The clip's duration capped at 10 s.
    double overlayAnimationMaxDuration(int animation) const;
    double overlayAnimationDuration(int animation, bool* isDefault) const;
    void setOverlayAnimationDuration(double seconds, int animation);
    // 0..3, or 255 for none.
    int overlayAnimationDirection(int animation) const;
    void setOverlayAnimationDirection(int direction, int animation);
    // Null for a number without a direction.
    static QString nameForOverlayAnimationDirection(int direction);

    // ---- lens correction ----
    bool fishEyeEnabled() const;
    void setFishEyeEnabled(bool enabled);
    // The cameras' display names, translated, in table order.
    QStringList fishEyeCameraList() const;
    // -1 when the selection matches no entry.
    int selectedIndexOfFishEyeCamera() const;
    // An index outside the list changes nothing.
    void setSelectedIndexOfFishEyeCamera(int index);
    // The same over the selected camera's fields of view.
    QStringList fishEyeFOVList() const;
    int selectedIndexOfFishEyeFOV() const;
    void setSelectedIndexOfFishEyeFOV(int index);
    // Horizontal, vertical and diagonal field of view in degrees.
    void fishEyeDegree(double& h, double& v, double& d, bool& isDefault) const;
    void fishEyeChangeDegree(double h, double v, double d, bool& isDefault);
    void fishEyeResetDegree();
    double fishEyeGetAdjustValue(bool& isDefault) const;
    void fishEyeSetAdjustValue(double value, bool& isDefault);
    void fishEyeResetAdjustValue();
    void fishEyeResetAll();

    // ---- denoise (types 0 deviation, 1 coefficient, 2 edge threshold), auto level, deinterlacing ----
    bool enableDenoise() const;
    void setEnableDenoise(bool enabled);
    double denoiseParam(int type, bool* isDefault, TLWRange* valueRange) const;
    void setDenoiseParam(int type, double value, bool* isDefault);
    void resetDenoiseParam(int type);
    void resetDenoise();
    bool enableAutoLevel() const;
    void setEnableAutoLevel(bool enabled);
    double autoLevelValue(bool* isDefault) const;
    void setAutoLevelValue(double value, bool* isDefault);
    void resetAutoLevelParam();
    // Off and 0.5.
    void resetAutoLevel();
    bool deinterlace() const;
    // Refreshes the timeline views too.
    void setDeinterlace(bool deinterlace);

    // ---- whole resets ----
    // Transform, contrast, saturation, exposure, blending, chroma key, lens correction, fades,
    // speed, denoise, auto level and deinterlacing back to their defaults.
    void resetVideo();
    // Transform, the three colour values, opacity (the blend mode stays), lens correction, audio and
    // speed, denoise, auto level and deinterlacing; chroma key, blend mode and fades stay.
    void resetVideoNAudio();

    bool testChanges(unsigned kind) override;

protected:
    using AudioPropertyMgrWrapper::AudioPropertyMgrWrapper;
    friend class PropertyMgrBaseWrapper;
    bool init() override;

private:
    // Both whole resets; withAudio: resetVideoNAudio.
    void resetVideoSettings(bool withAudio);
};
