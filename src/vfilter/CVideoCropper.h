#pragma once
// The crop filter of a clip. It cuts the frame in two levels: the static window (one, possibly
// rotated, window of the source frame whose pixel size the picture has after the pass) and the
// dynamic crop (time-ordered key frames, windows inside the static window that pan, zoom and rotate
// over the clip). The rectangle base is the working copy of the window being edited or drawn.
//
// Editing runs inside a crop edit (startCrop ... stopCrop): a static edit works on the static window,
// a dynamic edit on the key frame chosen last. An operation that takes a time t acts on the node at
// t: the current node while the static window is current or when t < 0, else the key frame at t
// (within 1e-6). The current node is held by kind and key time, never by address, so rebuilding the
// key-frame map cannot leave it dangling.
//
// No lock of its own: the owner keeps edits and renders apart. Rendering reads only; the dynamic path
// places through a transformer of the rendering thread.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/NormalizedRect.h"
#include "vfilter/CMotionPreset.h"
#include "vfilter/CVideoProperty.h"
#include "vfilter/CropNode.h"

class CVideoCropper : public CVideoProperty, public NormalizedRect {
public:
    using ChangedCallback = std::function<void(void* user)>;
    using EditBeginCallback = std::function<void(void* user, int kind)>;
    using EditEndCallback = std::function<void(void* user, int kind, bool changed)>;
    using CommitFunction = std::function<void(int width, int height)>;

    // A value with its allowed range.
    struct Range {
        double value = 0.0;
        double min = 0.0;
        double max = 0.0;
    };

    static constexpr int kFreeRatio = 10;

    // frameRate: frames per second of the media; pictures use 25, and so does a rate of 0 or below.
    CVideoCropper(bool isPic, double frameRate);

    // CVideoProperty.
    const char* getName() const override { return "VideoCropper"; }
    void createProgram() override;
    GLuint getProgram() const override;
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                VideoTexture* destination, VideoTexture* source, VideoTexture* background, VideoTexture* scratch,
                FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) override;
    // resetCrop with static = whether the static window is current.
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    void writeJson(rapidjson::Document& doc) override;
    // -1 for a non-object, a missing or mistyped "baseData", "rectData", "isPic" or "staticNode" or a
    // mistyped node member (nothing changed then), and for a "dynamicNodes" that is not an array (the
    // static part is read by then).
    int readJson(const rapidjson::Value& value) override;
    // Trims (and, for pictures, the clip's new place in the media): moves and drops key frames.
    void setBaseInfo(double cuttedStart, double cuttedDuration, double totalDuration, double startCut, double endCut,
                     double blockDuration) override;

    // NormalizedRect: handles rotate with the window in the pixel aspect of the area it lives in.
    void updateAreaShape(DragArea& area) override;

    // ---- base information ----
    void resetStaticCrop();
    void initBaseInfo(int width, int height);
    std::pair<double, double> getStaticSize() const { return {staticNode.sizeX, staticNode.sizeY}; }
    // The cropped size of a w x h frame, (max(1, w sizeX + 0.5), max(1, h sizeY + 0.5)) of the static
    // window, not made whole.
    std::pair<double, double> getCroppedFrameSize(double width, double height) const;
    std::pair<double, double> getCroppedSize(double width, double height) const {
        return getCroppedFrameSize(width, height);
    }
    bool isPicture() const { return isPic; }
    double getFrameRate() const { return frameRate; }
    const CropNode& getStaticNode() const { return staticNode; }
    const CropNodeMap& getDynamicNodes() const { return dynamicNodes; }

    // ---- crop edits ----
    void startCrop(void* user, ChangedCallback changed, EditBeginCallback editBegin, EditEndCallback editEnd,
                   const CommitFunction& commit, bool staticMode);
    void stopCrop();
    bool isCropping() const { return current != Current::None; }
    bool isStaticCrop() const { return current == Current::Static; }
    bool isEditing() const { return editing; }
    void resetCrop(bool staticCrop);

    // ---- the node at t, in pixels of its base ----
    int getRatioMode(double t) const;
    void setRatioMode(int mode, double t);
    // width and height with their ranges; false without a node at t.
    bool getCropSize(double t, Range& width, Range& height);
    void setCropWidth(double width, double t);
    void setCropHeight(double height, double t);
    bool getCropPos(double t, Range& x, Range& y);
    void setCropPos(double t, double x, double y);
    // Normalised ranges of the node at t; false without a node.
    bool getSizeRangeNormalized(double t, double& minW, double& maxW, double& minH, double& maxH);
    bool getPosRangeNormalized(double t, double& minX, double& maxX, double& minY, double& maxY);
    // The ratio (width / height in pixels of the node's base) of a mode: -1 free, 0 none.
    double ratioOf(int mode, bool dynamicNode) const;

    // ---- key frames ----
    std::vector<double> getNodes() const;
    bool hasDynamicNodes() const { return !dynamicNodes.empty(); }
    bool canAddNodeAt(double t) const;
    double addNodeAt(double t);
    void queryNodeRange(double t, double& min, double& max) const;
    double moveNode(double from, double to);
    void deleteNode(double t);
    bool chooseNode(double t);
    // Unless the static window is current: no key frame is chosen any more, and the changed
    // callback says so.
    void cancelChosenNode();
    // The current key frame (null for the static window or none) and its time (-1 then).
    const CropNode* getChosenNode(double& time) const;
    double getNodeDuration(double t, double& max) const;
    void setNodeDuration(double t, double duration);
    bool isNodeSmooth(double t) const;
    void setNodeSmooth(bool smooth, double t);
    int getSmoothType(double t) const;
    void setSmoothType(int type, double t);
    void applyCurrentNode();
    // Loads the key-framed window at media time t into the rectangle.
    void applyAt(double t);
    // Pictures only: the clip's new duration; key frames keep their place by pod.
    void setDuration(double seconds);
    // The eased progress of curve `type` at linear progress u.
    static double ease(int type, double u);
    // t limited to the cut range and put on the frame grid.
    double snapTime(double t) const;

    // ---- rotation and drags ----
    double getRotateDegree(double t);
    void getRotateRange(double t, double& min, double& max) const;
    void setRotateDegree(double t, double degree);
    void rememberSize(double t);
    void forgetSize() { savedSize = {-1.0, -1.0}; }
    std::pair<double, double> getSavedSize() const { return savedSize; }
    void beginEdit();
    void endEdit(bool changed);
    bool moveTo(double viewWidth, double viewHeight, double x, double y);
    bool rotateByDrag(double startAngle, double startWidth, double startHeight, double x, double y, double startX,
                      double startY);
    void dragHandle(const NormalizedRect& start, int handle, double viewWidth, double viewHeight, bool keepRatio,
                    double x, double y, bool snap);
    void fitRotatedCrop();
    // Puts the current node's window back to `saved` (centre, size, angle), as a cancelled drag
    // leaves it; nothing without a current node.
    void restoreWindow(const NormalizedRect& saved);

    // ---- motion presets ----
    std::vector<MotionPresetInfo> getMotionPresets() const { return motionPreset.getPresets(); }
    std::vector<double> getMotionPresetTimes(const std::string& id, double start, double duration) const;
    // Inserts the preset's key frames over [start, start + duration]; the inserted times.
    std::vector<double> applyMotionPreset(const std::string& id, double start, double duration);

private:
    enum class Current { None, Static, Dynamic };

    CropNode* currentNode();
    const CropNode* currentNode() const;
    CropNode* nodeAt(double t);
    const CropNode* nodeAt(double t) const;
    // The current node when it is a key frame at t, or the key frame at t (t < 0: the current one).
    CropNode* keyFrameAt(double t);
    const CropNode* keyFrameAt(double t) const;
    bool isStatic(const CropNode* node) const { return node == &staticNode; }
    // The pixel size of the area a node lives in: the source, or the static window (rounded).
    std::pair<double, double> pixelBase(const CropNode* node) const;
    // Pixel aspect of the area the current window lives in (16:9 without one).
    double areaAspect() const;
    void loadRect(const CropNode& node);
    void storeRect(CropNode& node) const;
    void reloadCurrent();
    void recomputeValid();
    void callChanged();
    void changed();  // validity, then the changed callback
    // The key-framed window at media time t, written into `rect` (left as it is before the clip).
    void windowAt(double t, NormalizedRect& rect) const;
    void recomputePods();
    // Rebuilds the key-frame map under new times (the first node in time order keeps a time two land
    // on), dropping those outside (lo - 1e-6, hi + 1e-6) when `drop`; the current key frame follows
    // its node, or is cleared when the node was dropped.
    void rebuildNodes(const std::function<double(const CropNode&)>& newTime, double lo, double hi, bool drop);
    // A value pair of a node and its normalised ranges (min x, max x, min y, max y) in pixels.
    void toPixels(const CropNode& node, double x, double y, const std::array<double, 4>& ranges, Range& outX,
                  Range& outY) const;
    std::pair<int, int> staticPixelSize(double width, double height) const;
    void snapToEdges(double viewWidth, double viewHeight);
    void snapDraggedCorner(const NormalizedRect& start, int handle, double viewWidth, double viewHeight,
                           bool keepRatio);
    void resizeByHandle(const NormalizedRect& start, int handle, bool keepRatio, double x, double y);
    static bool readNode(const rapidjson::Value& value, CropNode& node);
    static rapidjson::Value writeNode(const CropNode& node, rapidjson::Document::AllocatorType& allocator);

    bool isPic = false;
    double frameRate = 25.0;
    Current current = Current::None;
    double currentTime = -1.0;  // key of the current key frame
    CropNode staticNode;
    CropNodeMap dynamicNodes;
    ChangedCallback changedCallback;
    EditBeginCallback editBeginCallback;
    EditEndCallback editEndCallback;
    void* user = nullptr;
    CommitFunction commitFunction;
    bool editing = false;
    std::pair<double, double> savedSize{-1.0, -1.0};
    CMotionPreset motionPreset;
};
