#pragma once
// The video properties of one use of a video or picture stream, as the inspector, the editors and
// the media attribute reach them. Almost every operation forwards to one filter of the clip's chain;
// the attribute converts between what editors show and what filters store (angles, scale, times).
//
// isDefault is an optional out-parameter (null allowed): whether the value now equals the filter's
// default. Doubles compare with a tolerance of 1e-6. `which` of the overlay animation is true for the
// entry (fade-in) side, false for the exit side. Times are seconds.
//
// The crop, motion-preset and LUT operations belong with the cropper and the LUT filter and join
// this interface with them.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "attr/ObjectAttribute.h"

class IVideoAttribute : public ObjectAttribute {
public:
    using ObjectAttribute::ObjectAttribute;
    using TransformChanged = std::function<void(void* user)>;
    using TransformEditBegins = std::function<void(void* user)>;
    using TransformEditEnds = std::function<void(void* user, bool changed)>;
    using CompositingChanged = std::function<void(void* user)>;

    // ---- transform (the clip's placement on the canvas) ----
    virtual void setTransformCallbacks(void* user, TransformChanged changed, TransformEditBegins begins,
                                       TransformEditEnds ends) = 0;
    virtual bool isTransformChanged() = 0;
    virtual void setHFlip(bool flip, bool* isDefault) = 0;
    virtual void setVFlip(bool flip, bool* isDefault) = 0;
    // Degrees as editors show them (counter-clockwise); the transformer stores 360 - angle.
    virtual void setAngle(bool* isDefault, double angle) = 0;
    // An area ratio to the fit size: 4 doubles width and height. Flips are kept.
    virtual void setScale(bool* isDefault, double scale) = 0;
    virtual void setPos(bool* isDefault, double x, double y) = 0;
    // 1 fill the canvas width, 2 its height (0 fit inside); 1 when anything changed, else 0.
    virtual int adapt(int mode) = 0;
    virtual bool isHFlip(bool* isDefault) = 0;
    virtual bool isVFlip(bool* isDefault) = 0;
    virtual double getAngle(bool* isDefault) = 0;
    virtual double getScale(bool* isDefault) = 0;
    // The centre, and the centre range in which part of the clip stays on the canvas. Every
    // out-parameter but x and y may be null.
    virtual void getPos(double& x, double& y, double* xMin, double* xMax, double* yMin, double* yMax,
                        bool* isDefault) = 0;
    virtual void resetAngle() = 0;
    virtual void resetFlip() = 0;
    virtual void resetScale() = 0;
    virtual void resetPos() = 0;
    virtual void resetTransform() = 0;

    // ---- crop (key frames come with the cropper) ----
    // Whether key-framed (dynamic) crop nodes exist.
    virtual bool isDynamicCropChanged() = 0;
    // Removes every key-framed crop node.
    virtual void resetDynamicCrop() = 0;

    // ---- reserved slots after the motion presets ----
    virtual void reserved1() = 0;
    virtual bool reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;

    // ---- colour and HSL ----
    virtual void setColorValue(int type, bool* isDefault, double value) = 0;
    // The value of a COLOR_* type with its slider range and uniform name; out-parameters may be null.
    virtual double getColorValue(int type, bool* isDefault, int* min, int* max, std::string* uniform) = 0;
    virtual void resetColorValue(int type) = 0;
    virtual void resetColorValues() = 0;
    // component: 0 hue, 1 saturation, 2 luminance.
    virtual void setHSL(int colour, int component, int value, bool* isDefault) = 0;
    virtual int getHSL(int colour, int component, bool* isDefault) = 0;
    virtual void resetHSLComponent(int colour, int component) = 0;
    virtual void resetHSL(int colour) = 0;
    virtual void resetColorEditor() = 0;

    // ---- vignette ----
    virtual int getVignetteParam(int type, bool* isDefault, int* min, int* max) = 0;
    virtual bool setVignetteParam(int type, int value, bool* isDefault) = 0;
    virtual void resetVignetteParam(int type) = 0;
    virtual void resetVignette() = 0;

    // ---- fish-eye (lens correction) ----
    virtual void setFishEyeEnabled(bool enabled) = 0;
    virtual bool isFishEyeEnabled() = 0;
    virtual std::vector<std::pair<std::string, std::string>> getFishEyeCameraList() = 0;
    virtual void setFishEyeCamera(const std::string& id) = 0;
    virtual std::string getFishEyeCamera() = 0;
    virtual std::vector<std::pair<std::string, std::string>> getFishEyeFovList() = 0;
    virtual void setFishEyeFov(const std::string& lensId) = 0;
    virtual std::string getFishEyeFov() = 0;
    // Stores the three fields of view; returns the diagonal one as stored.
    virtual double setFishEyeDegrees(bool* isDefault, double h, double v, double d) = 0;
    virtual void getFishEyeDegrees(double& h, double& v, double& d, bool* isDefault) = 0;
    // Stores the adjustment (k2); returns it as stored.
    virtual double setFishEyeAdjustValue(bool* isDefault, double value) = 0;
    virtual double getFishEyeAdjustValue(bool* isDefault) = 0;
    virtual void resetFishEyeDegrees() = 0;
    virtual void resetFishEyeAdjustValue() = 0;
    virtual void resetFishEye() = 0;

    // ---- blend ----
    virtual void setBlendMode(int mode, bool* isDefault) = 0;
    virtual int getBlendMode(bool* isDefault) = 0;
    virtual double getBlendOpacity(bool* isDefault) = 0;
    // isDefault only for exactly 1.0.
    virtual void setBlendOpacity(bool* isDefault, double opacity) = 0;
    virtual void resetBlend() = 0;

    // ---- chroma key ----
    virtual void setChromaKeyEnable(bool enabled) = 0;
    virtual bool chromaKeyEnable() = 0;
    virtual void setChromaKeyColor(int red, int green, int blue, bool* isDefault) = 0;
    virtual void getChromaKeyColor(int& red, int& green, int& blue, bool* isDefault) = 0;
    virtual void setChromaKeyParam(int type, int value, bool* isDefault) = 0;
    virtual int getChromaKeyParam(int type, bool* isDefault) = 0;
    virtual void resetChromaKeyColor() = 0;
    virtual void resetChromaKeyParam(int type) = 0;
    virtual void resetChromaKey() = 0;

    // ---- overlay animation (compositing fades and the transformer's entry and exit) ----
    virtual void setCompositingCallback(void* user, CompositingChanged callback) = 0;
    // max (may be null) = min(block duration, 10).
    virtual double getOverlayAnimationDuration(bool which, bool* isDefault, double* max) = 0;
    virtual void setOverlayAnimationDuration(bool which, bool* isDefault, double duration) = 0;
    // 255: no movement.
    virtual int getOverlayAnimationDirection(bool which, bool* isDefault) = 0;
    virtual void setOverlayAnimationDirection(bool which, int direction, bool* isDefault) = 0;
    virtual bool isFadeInOutOverlay(bool which, bool* isDefault) = 0;
    virtual void setFadeInOutOverlay(bool which, bool enabled, bool* isDefault) = 0;
    // Fade of that side back to the default duration (1 s, half a block shorter than 2 s), off,
    // no movement.
    virtual void resetOverlayAnimation(bool which) = 0;

    // ---- deinterlace ----
    virtual void setDeinterlace(bool deinterlace) = 0;
    virtual bool isDeinterlace() = 0;

    // ---- denoise and auto level ----
    // Returns the filter's valid flag afterwards (denoise or auto level on).
    virtual bool setDenoiseEnabled(bool enabled) = 0;
    virtual bool isDenoiseEnabled() = 0;
    // Returns whether the value is the default.
    virtual bool setDenoiseParam(int type, bool* isDefault, double value) = 0;
    // pair (may be null) receives (1, 10).
    virtual double getDenoiseParam(int type, bool* isDefault, double* min, double* max,
                                   std::pair<int, int>* pair) = 0;
    virtual void resetDenoiseParam(int type) = 0;
    virtual void resetDenoise() = 0;
    virtual bool setAutoLevelEnabled(bool enabled) = 0;
    virtual bool isAutoLevelEnabled() = 0;
    virtual void setAutoLevelValue(bool* isDefault, double value) = 0;
    virtual float getAutoLevelValue(bool* isDefault) = 0;
    virtual bool resetAutoLevelParam() = 0;
    virtual bool resetAutoLevel() = 0;

    // ---- sharpen ----
    virtual void setSharpenEnable(bool enabled) = 0;
    virtual bool isSharpenEnabled() = 0;
    virtual void setSharpenValue(int type, int value, bool* isDefault) = 0;
    virtual int getSharpenValue(int type, bool* isDefault, int* min, int* max) = 0;
    virtual void resetSharpenValue(int type) = 0;
    virtual void resetSharpen() = 0;

protected:
    IVideoAttribute(const IVideoAttribute& other) = default;
};
