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

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include <optional>

#include "bridge/AudioPropertyMgrWrapper.h"
#include "bridge/ColorPropertyWrapper.h"
#include "bridge/MotionPreset.h"
#include "bridge/VideoLutWrapper.h"

class IVideoAttribute;
struct VideoLutNews;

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

    // ---- crop mode (times in ms of the clip's media; a negative time is the current node) ----
    // The crop editors of the player's delegate (CropPlayerDelegate) hear the crop's geometry
    // changes and the start and end of each drag on the preview, on the GUI thread; a report from
    // an engine thread is queued and keeps this wrapper alive until it has been delivered.
    // Released in crop mode, the wrapper ends it first.
    void startCrop(bool dynamic);
    void stopCrop();
    bool inCropMode() const { return cropMode_; }
    // The static node back to the full frame; refreshes.
    void resetCrop();
    // Dynamic: every key frame goes; static: the static node back to the full frame. No refresh.
    void resetCrop(bool dynamic);
    bool isDynamicCropChanged() const;
    // Kept for the crop editors; they do nothing.
    void recordCropOperation(double /*time*/) {}
    void clearCropOperation() {}

    // ---- the node at a time: pixels of the media frame, degrees; ranges {minimum, maximum - minimum} ----
    // 0 "Original", 1 "16:9" ... 9 "5.8 inch", 10 "Custom".
    int getSelectedCropRatio(double time) const;
    // -1 (no ratio chosen) changes nothing.
    void setCropRatio(double time, int ratio);
    // Every number from 10 up and every negative one is "Custom".
    static QString ratioName(int ratio);
    QSizeF cropSize(double time, TLWRange* widthRange, TLWRange* heightRange) const;
    QSizeF cropSize(double time) const { return cropSize(time, nullptr, nullptr); }
    void setCropSize(double time, QSizeF size);
    void setCropWidth(double time, int width);
    void setCropHeight(double time, int height);
    QPointF cropPos(double time, TLWRange* xRange, TLWRange* yRange) const;
    QPointF cropPos(double time) const { return cropPos(time, nullptr, nullptr); }
    void setCropPos(double time, QPointF point);
    void setCrop(double time, int x, int y);
    double cropDegreeOfRotate(double time) const;
    void cropDegreeRange(double time, double* min, double* max) const;
    void setCropDegreeOfRotate(double time, double degree);

    // ---- key-frame nodes (ms; need a dynamic crop mode; none of these refreshes) ----
    // The nodes' times in order; empty when there are none.
    QList<double> cropNodes() const;
    bool canAddCropNodeAtTime(double time) const;
    // The new node's time, snapped to the frame grid; -1000 when none was added.
    double cropAddNodeAt(double time);
    // The interval in which the node at `time` may move.
    void cropNodeQueryRange(double time, double& min, double& max) const;
    void cropMoveNode(double from, double to);
    void cropDeleteNode(double time);
    // -1000 while the static node is current.
    double cropChoosenNode() const;
    bool cropChooseNode(double time);
    void cancelChoosen();
    double cropGetDuration(double time, double& maxDuration) const;
    void cropSetDuration(double time, double duration);
    bool cropIsSmooth(double time) const;
    void cropSetSmooth(double time, bool smooth);
    int cropSmoothType(double time) const;
    void setCropSmoothType(double time, int type);

    // ---- motion presets (ranges in ms of the clip's media) ----
    // The cropper's presets, read once and kept for the wrapper's life.
    const QList<MotionPreset>& motionPreset();
    // The node times applying the preset over `range` would give, each minus `clipOffset` (ms).
    QList<double> previewMotion(const MotionPreset& preset, TLWRange range, double clipOffset) const;
    // Replaces the key frames in the range by the preset's; no refresh.
    void addMotion(const MotionPreset& preset, TLWRange range);

    // A key-frame change of the open sub-editor transaction as one step of its undo stack: the
    // registered node-command maker builds the command. False outside a transaction, without a
    // maker or command, and when the command did not run.
    bool performSubChange(const QVariantMap& arguments, unsigned event) override;

    // ---- colour-editor values (types 0..10), HSL (ranges 0..6), vignette, sharpen ----
    ColorPropertyWrapper getColorProperty(int type) const;
    QList<ColorPropertyWrapper> getAllColorProperty() const;
    // Writes the value; the object learns whether it is the default. Refreshes.
    void updateColorProperty(ColorPropertyWrapper& property);
    // The object re-reads the engine's default. No refresh.
    void resetColorProperty(ColorPropertyWrapper& property);
    void resetColorProperties();
    QList<HSLColorWrapper> getAllHSLColor() const;
    // Writes hue, saturation and luminance; the object learns their default flags. No refresh:
    // the caller refreshes when the user lets go.
    bool updateHSLColor(HSLColorWrapper& hsl);
    void resetHSLColor(HSLColorWrapper& hsl);
    // Component 0 hue, 1 saturation, 2 luminance; another number changes nothing.
    void resetHSLColor(HSLColorWrapper& hsl, int component);
    VignetteParamWrapper getVignetteParam(int parameter) const;
    QList<VignetteParamWrapper> getAllVignetteParam() const;
    // Whether the parameter is now at its default.
    bool setVignetteParam(int parameter, int value);
    // The parameter's new value.
    int resetVignetteParam(int parameter);
    void resetVignetteParam();
    // Sharpen (none of these refreshes).
    bool isSharpenEnabled() const;
    void setSharpenEnable(bool enabled);
    SharpenValue getSharpenValue(int parameter) const;
    bool setSharpenValue(int parameter, int value);
    void resetSharpenValue(int parameter);
    void resetSharpen();

    // ---- LUTs (none of these refreshes) ----
    // The catalogue, one object per LUT with a name.
    QList<VideoLutWrapper> allLuts() const;
    // Null or "None": no LUT.
    void setLut(const QString& name);
    // "None" without a LUT.
    QString getLut() const;
    void resetLut();
    // Clamped to 0..1; whether it is now 1.
    bool setStrength(float strength);
    float getStrength(bool* isDefault) const;
    void resetStrength();
    void setFavorite(const QString& name, bool favorite);
    bool isFavorite(const QString& name) const;
    // Imports on the LUT manager's thread; progress and the summary come to the load blocks.
    void addLutFiles(const QList<QUrl>& files, const QString& group);
    // Imports at once and makes it this clip's LUT; its name, "" when the file cannot be imported.
    QString addLutFile(const QString& path, const QString& group);
    void removeLuts(const QStringList& names, const QString& group);
    void removeLut(const QString& name, const QString& group);
    // The LUT manager's news, called on its threads (not the GUI thread). The manager has one slot
    // for each for the whole program: the last wrapper registered hears it. A released wrapper
    // hears nothing more and leaves no registration behind.
    using LutProgressBlock = std::function<void(const QString& name, bool success, double fraction)>;
    using LutDoneBlock = std::function<void(const QStringList& imported, const QStringList& failed)>;
    using LutChangedBlock = std::function<void(const QString& name)>;
    // Registers this wrapper unless it holds a progress block already; null blocks silence it.
    void setLutLoadCallback(LutProgressBlock progress, LutDoneBlock done);
    // A block registers this wrapper for changes; null ends its registration.
    void setLutChangeCallback(LutChangedBlock changed);
    LutProgressBlock lutProgressBlock() const;
    LutDoneBlock lutDoneBlock() const;
    LutChangedBlock lutChangedBlock() const;
    void setLutProgressBlock(LutProgressBlock block);
    void setLutDoneBlock(LutDoneBlock block);
    void setLutChangedBlock(LutChangedBlock block);

    ~VideoPropertyMgrWrapper() override;

protected:
    using AudioPropertyMgrWrapper::AudioPropertyMgrWrapper;
    friend class PropertyMgrBaseWrapper;
    bool init() override;

private:
    // Both whole resets; withAudio: resetVideoNAudio.
    void resetVideoSettings(bool withAudio);
    // The crop news on the GUI thread: 0 geometry changed, 1 drag began, 2 drag ended.
    void deliverCropNews(int news);
    // Ends this wrapper's registrations with the LUT manager.
    void releaseLutNews();

    bool cropMode_ = false;
    std::optional<QList<MotionPreset>> motionPreset_;
    std::shared_ptr<VideoLutNews> lutNews_;
};
