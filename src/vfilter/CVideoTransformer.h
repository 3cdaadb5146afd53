#pragma once
// Places a clip's picture on the canvas: centre, size (negative = mirrored) and rotation, all in
// normalised canvas coordinates, and for overlay clips slides it in from, or out towards, a canvas
// corner during the fades. Its render pass draws the picture at the canvas size into an otherwise
// cleared texture, ready for the compositing.
//
// Interactive edits come bracketed: beginEdit (the edit-begins callback fires once), any number of
// changes (each fires the changed callback), endEdit (the edit-ends callback fires once).

#include <functional>
#include <utility>
#include <vector>

#include "geometry/NormalizedRect.h"
#include "vfilter/CVideoProperty.h"

class CVideoTransformer : public CVideoProperty, public NormalizedRect {
public:
    using ChangedCallback = std::function<void(void* user)>;
    using EditBeginsCallback = std::function<void(void* user)>;
    using EditEndsCallback = std::function<void(void* user, bool changed)>;

    static constexpr int kNoFade = 255;  // fade direction: no entry or exit movement

    CVideoTransformer() = default;

    // CVideoProperty.
    const char* getName() const override { return "VideoTransformer"; }
    void createProgram() override {}  // draws with the base transform's scale programs
    GLuint getProgram() const override;  // scale program 1
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                VideoTexture* destination, VideoTexture* source, VideoTexture* background, VideoTexture* scratch,
                FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) override;
    // Positive sizes at the fit size, centred, upright, not valid. Fades, directions, overlay and
    // baseInfoInited stay.
    void reset() override;
    // The whole transformer, through either interface.
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    void writeJson(rapidjson::Document& doc) override;
    int readJson(const rapidjson::Value& value) override;

    // NormalizedRect: the corner handles 0, 2, 4, 6 and the rotation handle 8.
    std::vector<DragArea> getCornerAreas() const override;
    // NormalizedRect::reset (source 1920 x 1080, centred, size 1, upright, 16:9; target kept).
    virtual void resetRect();

    // Placement set-up: sizes (fitted when `fit`), valid, overlay flag; an overlay clip starts at half
    // its fit size. The first call fires the changed callback.
    using CVideoProperty::setBaseInfo;
    void setBaseInfo(bool onOverlay, int sourceWidth, int sourceHeight, std::pair<int, int> canvasSize, bool fit);
    // A new picture size (a committed crop): centre and scale relative to the fit size are kept.
    void setSourceSize(int width, int height);
    // The same, under the name the video attribute uses for a committed crop.
    void setTargetSize(int width, int height) { setSourceSize(width, height); }
    // A new canvas; the placement is rescaled by `scale` when the aspect ratio changes.
    void setCanvasSize(std::pair<int, int> canvasSize, double scale);
    // Normalised size at which the source fits the canvas.
    std::pair<double, double> getFitSize() const;
    // Fitted pixel size of sw x sh inside tw x th ((sw, sh) when any is not positive).
    static std::pair<double, double> fitPixelSize(double sw, double sh, double tw, double th);
    void setMinSize(double first, double second) { minSize = {first, second}; }

    void setCallbacks(void* user, ChangedCallback changed, EditBeginsCallback begins, EditEndsCallback ends);
    void clearCallbacks();
    void beginEdit();
    void endEdit(bool changed);
    // The changed callback, only while an edit is in progress.
    void notifyChanged();
    bool isEditing() const { return editing; }
    // False only at the default placement: centred, at the fit size (not mirrored), upright.
    bool isChanged() const;
    bool isBaseInfoInited() const { return baseInfoInited; }

    void setPos(double x, double y);
    void movePos(double x, double y) { setPos(x, y); }
    void setSize(double x, double y);
    void setAngle(double degrees);
    // The angle from the rotation handle dragged to (x, y), snapped near multiples of 90.
    bool rotateTo(double x, double y);
    // Resizes while the handle opposite `anchor` is dragged to (x, y); `anchor` is the opposite handle
    // as it was when the drag began. Corners keep the clip's aspect unless `free`.
    void dragResize(bool allowFlip, bool free, double x, double y, const DragArea& anchor);
    std::pair<double, double> clampCenter(double x, double y) const;
    std::pair<double, double> clampDragPoint(int grabbed, double x, double y) const;
    void resizeFree(int grabbed, double x, double y);

    void setHFlip(bool flip);
    void setVFlip(bool flip);
    void toggleHFlip() { sizeX = -sizeX; updateDragAreas(); }
    void toggleVFlip() { sizeY = -sizeY; updateDragAreas(); }
    bool isHFlip() const { return sizeX < 0.0; }
    bool isVFlip() const { return sizeY < 0.0; }
    void resetPos();
    void resetFlip();
    void resetScale();
    void resetAngle();
    // 0 fit inside, 1 fill the canvas width, 2 fill its height; true when anything changed.
    bool adapt(int mode);

    void setFadeDuration(bool fadeIn, double seconds);
    double getFadeDuration(bool fadeIn) const { return fadeIn ? fadeInDuration : fadeOutDuration; }
    void setFadeDirection(bool fadeIn, int direction, bool* isDefault = nullptr);
    int getFadeDirection(bool fadeIn, bool* isDefault = nullptr) const;

    // The scale program (1 linear, 6 B-spline) the render pass draws an incoming w x h picture with.
    int scaleProgramIndex(int ctrlMask, int width, int height, int canvasWidth, int canvasHeight) const;
    // The working copy's centre at clip time t (the overlay animation applied to this placement).
    std::pair<double, double> animatedCenter(double clipTime, const CGLPainter* painter = nullptr) const;

private:
    void callChanged();
    // Copies the geometry and the filter state into `work` without callbacks.
    void copyInto(CVideoTransformer& work) const;
    void applyOverlayAnimation(double clipTime, const CGLPainter* painter);
    void redrawEdges(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, VideoTexture* destination,
                     VideoTexture* source, const CVideoTransformer& placed, int canvasHeight);

    double fadeInDuration = 0.0;   // seconds
    double fadeOutDuration = 0.0;  // seconds
    int fadeInDirect = kNoFade;
    int fadeOutDirect = kNoFade;
    ChangedCallback changedCallback;
    EditBeginsCallback beginsCallback;
    EditEndsCallback endsCallback;
    void* user = nullptr;
    bool editing = false;
    bool baseInfoInited = false;
    std::pair<double, double> minSize{-1.0, -1.0};
};
