#pragma once
// The video properties of one use of a video or picture stream, as the inspector, the editors and
// the media attribute reach them. Almost every operation forwards to one filter of the clip's chain;
// the attribute converts between what editors show and what filters store (angles, scale, times).
//
// isDefault is an optional out-parameter (null allowed): whether the value now equals the filter's
// default. Doubles compare with a tolerance of 1e-6. `which` of the overlay animation is true for the
// entry (fade-in) side, false for the exit side. Times are seconds.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "attr/ObjectAttribute.h"
#include "vfilter/CMotionPreset.h"
#include "vfilter/CVideoLUT.h"
#include "vfilter/CropNode.h"

class IVideoAttribute : public ObjectAttribute {
public:
    using ObjectAttribute::ObjectAttribute;
    using TransformChanged = std::function<void(void* user)>;
    using TransformEditBegins = std::function<void(void* user)>;
    using TransformEditEnds = std::function<void(void* user, bool changed)>;
    using CompositingChanged = std::function<void(void* user)>;
    using CropChanged = std::function<void(void* user)>;
    using CropEditBegins = std::function<void(void* user, int kind)>;
    using CropEditEnds = std::function<void(void* user, int kind, bool changed)>;
    // The LUT manager's callbacks (see attr/lut/LutMgr.h).
    using LutProgressCallback = void (*)(void* user, const std::string& name, bool ok, double fraction);
    using LutDoneCallback = void (*)(void* user, const std::vector<std::string>& imported,
                                     const std::vector<std::string>& failed);
    using LutChangedCallback = void (*)(void* user, const std::string& name);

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

    // ---- crop (the static window and its key frames; times in seconds of the media file) ----
    // The crop editor's callbacks are handed to the cropper as they are; a static edit's result
    // (the cropped size) becomes the transformer's source size.
    virtual void startCrop(void* user, CropChanged changed, CropEditBegins begins, CropEditEnds ends,
                           bool staticMode) = 0;
    virtual void stopCrop() = 0;
    // 0 source aspect, 1 16:9, 2 4:3, 3 1:1, 4 3:4, 5 9:16, 6 1.85, 7 2.35, 8 3:5, 9 375:812, 10 free.
    virtual int getCropRatio(double time) = 0;
    virtual void setCropRatio(int ratio, double time) = 0;
    // Pixels of the node's base with their ranges; every out-parameter may be null. Without a node at
    // the time nothing is written.
    virtual void getCropSize(double* width, double* height, double* widthMin, double* widthMax, double* heightMin,
                             double* heightMax, double time) = 0;
    virtual void setCropWidth(double time, double width) = 0;
    virtual void setCropHeight(double time, double height) = 0;
    virtual void getCropPos(double* x, double* y, double* xMin, double* xMax, double* yMin, double* yMax,
                            double time) = 0;
    virtual void setCropPos(double time, double x, double y) = 0;
    // Degrees as the editor shows them; the range's out-parameters may be null.
    virtual double getCropDegree(double* min, double* max, double time) = 0;
    // A rotation gesture: the node's size at its start is what every step of the rotation fits.
    virtual void beginCropRotate(double time) = 0;
    virtual void endCropRotate() = 0;
    virtual void setCropDegree(double time, double degree) = 0;
    // Whether key-framed (dynamic) crop nodes exist.
    virtual bool isDynamicCropChanged() = 0;
    // Removes every key-framed crop node.
    virtual void resetDynamicCrop() = 0;
    // The static window back to the full frame.
    virtual void resetStaticCrop() = 0;
    // A copy of the key frames in time order.
    virtual std::vector<CropNode> getCropNodes() = 0;
    virtual bool canAddCropNodeAt(double time) = 0;
    // The time of the new key frame.
    virtual double addCropNodeAt(double time) = 0;
    virtual void queryCropNodeRange(double& min, double& max, double time) = 0;
    virtual void moveCropNode(double from, double to) = 0;
    virtual void deleteCropNode(double time) = 0;
    // The chosen key frame's time, -1 while the static window is current or none is chosen.
    virtual double getChosenCropNode() = 0;
    virtual bool chooseCropNode(double time) = 0;
    // Unless the static window is current: no key frame is chosen any more and the crop editor's
    // changed callback is called.
    virtual void cancelChosenCropNode() = 0;
    // The key frame's hold time; max (may be null) the longest it may be.
    virtual double getCropNodeDuration(double* max, double time) = 0;
    virtual void setCropNodeDuration(double time, double duration) = 0;
    virtual bool isCropNodeSmooth(double time) = 0;
    virtual void setCropNodeSmooth(bool smooth, double time) = 0;
    virtual int getCropSmoothType(double time) = 0;
    virtual void setCropSmoothType(int type, double time) = 0;

    // ---- motion presets (camera moves made of crop key frames) ----
    virtual std::vector<MotionPresetInfo> getMotionPresets() = 0;
    // The key-frame times the preset would give from start on, clamped into the clip's cut part and
    // onto its frames; empty when the start lies at the end.
    virtual std::vector<double> previewMotion(const MotionPresetInfo& preset, double start, double duration) = 0;
    // Inserts them as crop key frames; the inserted times.
    virtual std::vector<double> addMotion(const MotionPresetInfo& preset, double start, double duration) = 0;

    // ---- reserved slots after the motion presets ----
    virtual void reserved1() = 0;
    virtual bool reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;

    // ---- LUT (the clip's choice and the LUT catalogue) ----
    // Clamped to 0..1; default 1.
    virtual void setLutStrength(bool* isDefault, float strength) = 0;
    virtual float getLutStrength(bool* isDefault) = 0;
    virtual void resetLutStrength() = 0;
    virtual std::vector<LutDescriptor> getAllLuts() = 0;
    // An empty or unknown name clears the choice (isEmpty true then).
    virtual void setLut(const std::string& name, bool* isEmpty) = 0;
    // The chosen LUT.
    virtual LutDescriptor getLut(bool* isEmpty) = 0;
    virtual void setLutFavorite(const std::string& name, bool favorite) = 0;
    virtual bool isLutFavorite(const std::string& name) = 0;
    virtual void addLutToCategory(const std::string& name, const std::string& category) = 0;
    virtual void removeLutFromCategory(const std::string& name, const std::string& category) = 0;
    virtual LutDescriptor setLutThumbnail(const std::string& name, const std::string& imagePath) = 0;
    // Imports one file now and chooses it; the new LUT's name, or "" when the import failed.
    virtual std::string importLutFile(const std::string& path, const std::string& group) = 0;
    // Nothing for an empty name; deleting the chosen LUT clears the choice.
    virtual void deleteLut(const std::string& name, const std::string& group) = 0;
    virtual void resetLut() = 0;
    virtual void setLutProgressCallback(void* user, LutProgressCallback callback) = 0;
    virtual void setLutDoneCallback(void* user, LutDoneCallback callback) = 0;
    virtual void setLutChangedCallback(void* user, LutChangedCallback callback) = 0;
    virtual void stopLutManager() = 0;
    // Imports the files on the LUT manager's import thread.
    virtual void importLutFiles(const std::vector<std::string>& paths, const std::string& group) = 0;
    virtual void deleteLuts(const std::vector<std::string>& names, const std::string& group) = 0;
    virtual void saveLutCatalogue() = 0;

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
