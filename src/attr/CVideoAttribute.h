#pragma once
// The video sub-attribute of a media block: the stream it shows, the stream's duration, the
// deinterlace switch and the clip's chain of built-in video filters, which `render` runs over one
// decoded frame (with the clip's video effects just before the transformer). Its JSON form is the
// "VideoAttribute" object of the media attribute: one member per filter, named by the filter.
//
// The chain in running order: lens correction, cropper, base transform, chroma key, LUT, colour
// editor, sharpen, denoise, vignette, transformer, compositing.
//
// No lock: editing runs on the main thread, rendering on the thread whose GL context is current.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "attr/IVideoAttribute.h"

class CBaseTransform;
class CChromaKey;
class CColorEditor;
class CCompositing;
class CGLPainter;
class CLensCorrection;
class CSharpen;
class CVideoCropper;
class CVideoLUT;
class CVideoProperty;
class CVideoTransformer;
class CVignetteEditor;
class Denoise;
class FrameBufferObject;
class FrameNode;
class MediaFileResource;
class VideoTexture;

class CVideoAttribute : public IVideoAttribute {
public:
    // `resource` may be null (a canvas attribute of the renderer).
    CVideoAttribute(MediaFileResource* resource, int streamIndex);
    ~CVideoAttribute() override;
    // Copies every filter's values, stream index, duration, deinterlace and baseInfoInited, then
    // drops the editors' callbacks. Resource, owner and listeners stay.
    CVideoAttribute& operator=(const CVideoAttribute& other);

    // ---- ObjectAttribute ----
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 for a value that is not an object or lacks a required member (nothing changes then), and
    // when a filter fails to read (the others are still read). A missing filter member keeps it.
    int Deserialization(const rapidjson::Value& value) override;
    bool Init() override;
    double GetDuration() override { return trackDurationSec_; }
    bool Cut(double /*startDeltaSec*/, double /*endDeltaSec*/) override { return true; }
    void StartCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    void EndCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    ObjectAttribute* Clone() override;
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }

    // ---- the chain ----
    CBaseTransform* getBaseTransform() const { return baseTransform_.get(); }
    CLensCorrection* getLensCorrection() const { return lensCorrection_.get(); }
    CChromaKey* getChromaKey() const { return chromaKey_.get(); }
    CVideoLUT* getVideoLUT() const { return videoLUT_.get(); }
    CVideoCropper* getCropper() const { return cropper_.get(); }
    CColorEditor* getColorEditor() const { return colorEditor_.get(); }
    CVignetteEditor* getVignette() const { return vignette_.get(); }
    CVideoTransformer* getTransformer() const { return transformer_.get(); }
    CCompositing* getCompositing() const { return compositing_.get(); }
    CSharpen* getSharpen() const { return sharpen_.get(); }
    Denoise* getDenoise() const { return denoise_.get(); }
    // A copy of the chain in running order.
    std::vector<CVideoProperty*> getFilters() const { return chain_; }
    // Checks with the current GL context (at start-up, the share group's compile context) that every
    // built-in filter's programs build, logging those that do not; each is then built on its first use.
    // Without this the filters draw nothing.
    static void createBuiltinPrograms();

    // Timing of the block in seconds (file cut, file length, the last trim deltas, the block's
    // duration after speed) for the compositing and the transformer; the transformer's fades then
    // follow the compositing's.
    void setBaseInfo(double fileCuttedStartSec, double fileCuttedDurationSec, double fileTotalDurationSec,
                     double startDeltaSec, double endDeltaSec, double blockDurationSec);
    // The overlay flag of every filter; the first call only also sets the stream geometry (size in
    // pixels, canvas size, rotation in degrees) of the base transform, transformer and lens.
    void initBaseInfo(bool onOverlayTrack, int width, int height, std::pair<int, int> canvasSize, int rotation);
    bool isBaseInfoInited() const { return baseInfoInited_; }
    // Every filter back to its defaults but sharpen; deinterlace stays.
    void resetAll();
    // The attribute holds nothing to release; kept for the player's clean-up path.
    void releaseResources() {}
    // The committed crop's size in pixels becomes the transformer's source size.
    void onCropTargetSize(int width, int height);

    // Runs the chain over the node's uploaded frame `source` (see the class comment). textureA and
    // textureB are the ping-pong work textures, scratch the filters' intermediate. Returns the one of
    // textureA and textureB that holds the frame (never the source); width and height hold its size.
    VideoTexture* render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, unsigned int quadVao,
                         VideoTexture* textureA, VideoTexture* scratch, VideoTexture* textureB,
                         VideoTexture* source, VideoTexture* background, FrameNode* node, int canvasWidth,
                         int canvasHeight, int& width, int& height);
    // Runs the chain's valid filters that change colours pixel by pixel (the only ones a clip shown
    // through colourFilteredClipNode has) over `picture`, an RGBA picture of width x height: each pass
    // from the current picture into whichever of workA and workB it is not, the last one straight into
    // `destination`. A pass that declines leaves the current picture as it is; when the last one
    // declines, that picture is drawn into `destination` as it stands. The targets are not cleared
    // (every pass writes every pixel). False, `destination` untouched, when no such filter is valid.
    bool renderColourFilters(CGLPainter* painter, FrameBufferObject* fbo, unsigned int quadVao, VideoTexture* picture,
                             VideoTexture* workA, VideoTexture* workB, VideoTexture* scratch,
                             VideoTexture* destination, FrameNode* node, int width, int height);
    // The same filters as one change the processor makes to runs of RGBA pixels, each filter's
    // processorChange in the chain's order; empty when no such filter is valid or one of them has no
    // such form.
    // With `identity`, also what that change is made of (each filter's identity, named, in the chain's
    // order): two attributes' changes with the same identity change every pixel alike; empty when there
    // is no such change or a filter cannot tell.
    std::function<void(uint8_t* pixels, int count)> processorColourFilters(std::string* identity = nullptr) const;
    // Draws the node's effect layers in order, each from `current` into `free`, then swaps the two.
    void applyVideoEffects(FrameNode* node, VideoTexture*& current, VideoTexture*& free, VideoTexture* textureA,
                           VideoTexture* textureB, VideoTexture* background, FrameBufferObject* fbo,
                           unsigned int quadVao, int width, int height);

    int getStreamIndex() const { return streamIndex_; }
    // The timing last handed over by setBaseInfo, seconds (as the compositing keeps it).
    double getFileCuttedStart() const;
    double getFileCuttedDuration() const;
    double getFileTotalDuration() const;
    double getBlockDuration() const;
    // The frame rate the cropper places key frames with, and whether the stream is a still picture.
    int getCropFrameRate() const { return cropFrameRate_; }
    bool isPictureStream() const { return isPicture_; }
    // (isPicture, frame rate): a picture or no media file gives (true, 25); a stream's frame rate is
    // rounded to an integer, and a rate that is unknown or not above 0 falls back to 25.
    static std::pair<bool, int> cropperTiming(MediaFileResource* resource, int streamIndex);
    // The motion presets' start and duration: clamped into the cut part [s0, s1] and put on the
    // frame grid of `fps`; empty when the start lands on the end.
    static std::optional<std::pair<double, double>> clampMotionTime(double s0, double s1, double fps, double start,
                                                                     double duration);

    // ---- IVideoAttribute ----
    void setTransformCallbacks(void* user, TransformChanged changed, TransformEditBegins begins,
                               TransformEditEnds ends) override;
    bool isTransformChanged() override;
    void setHFlip(bool flip, bool* isDefault) override;
    void setVFlip(bool flip, bool* isDefault) override;
    void setAngle(bool* isDefault, double angle) override;
    void setScale(bool* isDefault, double scale) override;
    void setPos(bool* isDefault, double x, double y) override;
    int adapt(int mode) override;
    bool isHFlip(bool* isDefault) override;
    bool isVFlip(bool* isDefault) override;
    double getAngle(bool* isDefault) override;
    double getScale(bool* isDefault) override;
    void getPos(double& x, double& y, double* xMin, double* xMax, double* yMin, double* yMax,
                bool* isDefault) override;
    void resetAngle() override;
    void resetFlip() override;
    void resetScale() override;
    void resetPos() override;
    void resetTransform() override;

    void startCrop(void* user, CropChanged changed, CropEditBegins begins, CropEditEnds ends,
                   bool staticMode) override;
    void stopCrop() override;
    int getCropRatio(double time) override;
    void setCropRatio(int ratio, double time) override;
    void getCropSize(double* width, double* height, double* widthMin, double* widthMax, double* heightMin,
                     double* heightMax, double time) override;
    void setCropWidth(double time, double width) override;
    void setCropHeight(double time, double height) override;
    void getCropPos(double* x, double* y, double* xMin, double* xMax, double* yMin, double* yMax,
                    double time) override;
    void setCropPos(double time, double x, double y) override;
    double getCropDegree(double* min, double* max, double time) override;
    void beginCropRotate(double time) override;
    void endCropRotate() override;
    void setCropDegree(double time, double degree) override;
    bool isDynamicCropChanged() override;
    void resetDynamicCrop() override;
    void resetStaticCrop() override;
    std::vector<CropNode> getCropNodes() override;
    bool canAddCropNodeAt(double time) override;
    double addCropNodeAt(double time) override;
    void queryCropNodeRange(double& min, double& max, double time) override;
    void moveCropNode(double from, double to) override;
    void deleteCropNode(double time) override;
    double getChosenCropNode() override;
    bool chooseCropNode(double time) override;
    void cancelChosenCropNode() override;
    double getCropNodeDuration(double* max, double time) override;
    void setCropNodeDuration(double time, double duration) override;
    bool isCropNodeSmooth(double time) override;
    void setCropNodeSmooth(bool smooth, double time) override;
    int getCropSmoothType(double time) override;
    void setCropSmoothType(int type, double time) override;

    std::vector<MotionPresetInfo> getMotionPresets() override;
    std::vector<double> previewMotion(const MotionPresetInfo& preset, double start, double duration) override;
    std::vector<double> addMotion(const MotionPresetInfo& preset, double start, double duration) override;

    void reserved1() override {}
    bool reserved2() override { return true; }
    void reserved3() override {}
    void reserved4() override {}

    void setLutStrength(bool* isDefault, float strength) override;
    float getLutStrength(bool* isDefault) override;
    void resetLutStrength() override;
    std::vector<LutDescriptor> getAllLuts() override;
    void setLut(const std::string& name, bool* isEmpty) override;
    LutDescriptor getLut(bool* isEmpty) override;
    void setLutFavorite(const std::string& name, bool favorite) override;
    bool isLutFavorite(const std::string& name) override;
    void addLutToCategory(const std::string& name, const std::string& category) override;
    void removeLutFromCategory(const std::string& name, const std::string& category) override;
    LutDescriptor setLutThumbnail(const std::string& name, const std::string& imagePath) override;
    std::string importLutFile(const std::string& path, const std::string& group) override;
    void deleteLut(const std::string& name, const std::string& group) override;
    void resetLut() override;
    void setLutProgressCallback(void* user, LutProgressCallback callback) override;
    void setLutDoneCallback(void* user, LutDoneCallback callback) override;
    void setLutChangedCallback(void* user, LutChangedCallback callback) override;
    void stopLutManager() override;
    void importLutFiles(const std::vector<std::string>& paths, const std::string& group) override;
    void deleteLuts(const std::vector<std::string>& names, const std::string& group) override;
    void saveLutCatalogue() override;

    void setColorValue(int type, bool* isDefault, double value) override;
    double getColorValue(int type, bool* isDefault, int* min, int* max, std::string* uniform) override;
    void resetColorValue(int type) override;
    void resetColorValues() override;
    void setHSL(int colour, int component, int value, bool* isDefault) override;
    int getHSL(int colour, int component, bool* isDefault) override;
    void resetHSLComponent(int colour, int component) override;
    void resetHSL(int colour) override;
    void resetColorEditor() override;

    int getVignetteParam(int type, bool* isDefault, int* min, int* max) override;
    bool setVignetteParam(int type, int value, bool* isDefault) override;
    void resetVignetteParam(int type) override;
    void resetVignette() override;

    void setFishEyeEnabled(bool enabled) override;
    bool isFishEyeEnabled() override;
    std::vector<std::pair<std::string, std::string>> getFishEyeCameraList() override;
    void setFishEyeCamera(const std::string& id) override;
    std::string getFishEyeCamera() override;
    std::vector<std::pair<std::string, std::string>> getFishEyeFovList() override;
    void setFishEyeFov(const std::string& lensId) override;
    std::string getFishEyeFov() override;
    double setFishEyeDegrees(bool* isDefault, double h, double v, double d) override;
    void getFishEyeDegrees(double& h, double& v, double& d, bool* isDefault) override;
    double setFishEyeAdjustValue(bool* isDefault, double value) override;
    double getFishEyeAdjustValue(bool* isDefault) override;
    void resetFishEyeDegrees() override;
    void resetFishEyeAdjustValue() override;
    void resetFishEye() override;

    void setBlendMode(int mode, bool* isDefault) override;
    int getBlendMode(bool* isDefault) override;
    double getBlendOpacity(bool* isDefault) override;
    void setBlendOpacity(bool* isDefault, double opacity) override;
    void resetBlend() override;

    void setChromaKeyEnable(bool enabled) override;
    bool chromaKeyEnable() override;
    void setChromaKeyColor(int red, int green, int blue, bool* isDefault) override;
    void getChromaKeyColor(int& red, int& green, int& blue, bool* isDefault) override;
    void setChromaKeyParam(int type, int value, bool* isDefault) override;
    int getChromaKeyParam(int type, bool* isDefault) override;
    void resetChromaKeyColor() override;
    void resetChromaKeyParam(int type) override;
    void resetChromaKey() override;

    void setCompositingCallback(void* user, CompositingChanged callback) override;
    double getOverlayAnimationDuration(bool which, bool* isDefault, double* max) override;
    void setOverlayAnimationDuration(bool which, bool* isDefault, double duration) override;
    int getOverlayAnimationDirection(bool which, bool* isDefault) override;
    void setOverlayAnimationDirection(bool which, int direction, bool* isDefault) override;
    bool isFadeInOutOverlay(bool which, bool* isDefault) override;
    void setFadeInOutOverlay(bool which, bool enabled, bool* isDefault) override;
    void resetOverlayAnimation(bool which) override;

    void setDeinterlace(bool deinterlace) override { deinterlace_ = deinterlace; }
    bool isDeinterlace() override { return deinterlace_; }

    bool setDenoiseEnabled(bool enabled) override;
    bool isDenoiseEnabled() override;
    bool setDenoiseParam(int type, bool* isDefault, double value) override;
    double getDenoiseParam(int type, bool* isDefault, double* min, double* max, std::pair<int, int>* pair) override;
    void resetDenoiseParam(int type) override;
    void resetDenoise() override;
    bool setAutoLevelEnabled(bool enabled) override;
    bool isAutoLevelEnabled() override;
    void setAutoLevelValue(bool* isDefault, double value) override;
    float getAutoLevelValue(bool* isDefault) override;
    bool resetAutoLevelParam() override;
    bool resetAutoLevel() override;

    void setSharpenEnable(bool enabled) override;
    bool isSharpenEnabled() override;
    void setSharpenValue(int type, int value, bool* isDefault) override;
    int getSharpenValue(int type, bool* isDefault, int* min, int* max) override;
    void resetSharpenValue(int type) override;
    void resetSharpen() override;

protected:
    CVideoAttribute(const CVideoAttribute& other);

private:
    void buildChain();
    void copyFiltersFrom(const CVideoAttribute& other);
    void dropEditorCallbacks();
    // The motion presets' start and duration for this clip (see clampMotionTime).
    std::optional<std::pair<double, double>> motionTime(double start, double duration) const;
    // The default fade duration of the overlay animation for the compositing's block.
    double defaultOverlayDuration() const;

    int streamIndex_ = -1;
    std::unique_ptr<CBaseTransform> baseTransform_;
    std::unique_ptr<CLensCorrection> lensCorrection_;
    std::unique_ptr<CChromaKey> chromaKey_;
    std::unique_ptr<CVideoLUT> videoLUT_;
    std::unique_ptr<CColorEditor> colorEditor_;
    std::unique_ptr<CVignetteEditor> vignette_;
    std::unique_ptr<CVideoCropper> cropper_;
    std::unique_ptr<CVideoTransformer> transformer_;
    std::unique_ptr<CCompositing> compositing_;
    std::unique_ptr<CSharpen> sharpen_;
    std::unique_ptr<Denoise> denoise_;
    std::vector<CVideoProperty*> chain_;
    double trackDurationSec_ = 0.0;
    bool deinterlace_ = false;
    bool baseInfoInited_ = false;
    bool isPicture_ = true;
    int cropFrameRate_ = 25;
};
