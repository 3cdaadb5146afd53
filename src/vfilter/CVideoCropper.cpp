// The cropper's windows, edits, pixel queries, JSON and render pass. Key frames are in
// CVideoCropperKeys.cpp, rotation and drags in CVideoCropperDrag.cpp.

#include "vfilter/CVideoCropper.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "frame/FrameNode.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/CVideoTransformer.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

namespace {

// One tolerance for normalised positions and sizes, angles and the fitting ratio; on a width of
// 7680 it is under a hundredth of a pixel.
constexpr double kVideoCropperEpsilon = 1e-6;
constexpr double kNoLimit = 2147483646.0;
// Used for pictures and for a frame rate that is not positive.
constexpr double kVideoCropperDefaultFrameRate = 25.0;
// Any of these control bits lets the cropper draw. With 0x4 alone it draws the static window even
// when key frames exist, because that bit is absent from kDynamicBits.
constexpr int kRenderBits = 0x2 | 0x4 | 0x8;
constexpr int kDynamicBits = 0x2 | 0x8;

const char* const kVertex = R"(#version 330
layout(location = 0) in vec4 vertexIn;
layout(location = 1) in vec2 textureIn;
out vec2 texuv;
void main() {
    gl_Position = vertexIn;
    texuv = textureIn;
}
)";

// Maps each output pixel through the window's matrices into the source; on the dynamic path the
// "ref_" matrices place the pixel in the static window, outside of which it stays transparent black.
const char* const kVideoCropperFragment = R"(#version 330
uniform sampler2D TexSrc;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
uniform mat4 ref_projection;
uniform mat4 ref_view;
uniform mat4 ref_model;
uniform bool dynamic;
in vec2 texuv;
out vec4 out_color;
void main() {
    vec2 uv = texuv * 2.0 - 1.0;
    if (dynamic) {
        vec4 r = ref_projection * ref_view * ref_model * vec4(uv, 0.0, 1.0);
        if (r.x < -1.0 || r.x > 1.0 || r.y < -1.0 || r.y > 1.0) {
            out_color = vec4(0.0);
            return;
        }
    }
    vec4 p = projection * view * model * vec4(uv, 0.0, 1.0);
    out_color = texture(TexSrc, p.xy / 2.0 + 0.5);
}
)";

FilterProgramSet& videoCropperPrograms() {
    static FilterProgramSet set(1);
    return set;
}

// Tells whether cropping would change nothing. The angle is not reduced to one turn, so 360 does
// not count as a full frame; the ratio mode plays no part.
bool isFullFrame(const CropNode& node) {
    return std::abs(node.posX - 0.5) < kVideoCropperEpsilon && std::abs(node.posY - 0.5) < kVideoCropperEpsilon &&
           std::abs(node.sizeX - 1.0) < kVideoCropperEpsilon && std::abs(node.sizeY - 1.0) < kVideoCropperEpsilon &&
           std::abs(node.angle) < kVideoCropperEpsilon;
}

// Uploads one window's three matrices. An empty prefix addresses the window that samples the
// source, "ref_" the one that tests a pixel against the static window.
void setWindowUniforms(GLuint program, const char* prefix, const NormalizedRect& rect) {
    const std::string p(prefix);
    CVideoProperty::setMatrixUniform(program, (p + "projection").c_str(), rect.projection);
    CVideoProperty::setMatrixUniform(program, (p + "view").c_str(), rect.view);
    CVideoProperty::setMatrixUniform(program, (p + "model").c_str(), rect.model);
}

}  // namespace

// The negated comparison also catches a NaN rate, which "rate <= 0.0" would let through.
CVideoCropper::CVideoCropper(bool picture, double rate)
    : isPic(picture), frameRate(picture || !(rate > 0.0) ? kVideoCropperDefaultFrameRate : rate) {
    CMotionPreset::ensureLoaded();
    resetStaticCrop();
}

// ---- program and rendering ----------------------------------------------------------------------

void CVideoCropper::createProgram() {
    videoCropperPrograms().createOnce(
        [](std::size_t) { return ShaderCompiler::instance().createProgram(kVertex, kVideoCropperFragment, "VideoCropper"); });
}

GLuint CVideoCropper::getProgram() const {
    return videoCropperPrograms().get(0);
}

// Rounds to the nearest pixel and never gives less than 1: a width of 1920 at sizeX 0.3333 is
// 639.936 and becomes 640.
std::pair<int, int> CVideoCropper::staticPixelSize(double width, double height) const {
    return {std::max(1, static_cast<int>(width * staticNode.sizeX + 0.5)),
            std::max(1, static_cast<int>(height * staticNode.sizeY + 0.5))};
}

// Without key frames one draw takes the static window from source to destination. With them, the
// first draw puts the key-framed window into scratch and a transformer fits that into an output of
// the static window's size. The caller's width and height change only on success, so after a false
// return they still describe the source.
bool CVideoCropper::render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                           VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                           VideoTexture* scratch, FrameNode* node, int /*canvasWidth*/, int /*canvasHeight*/,
                           int& width, int& height) {
    if (!valid || (ctrlMask & kRenderBits) == 0 || width <= 0 || height <= 0) {
        return false;
    }
    const auto [outWidth, outHeight] = staticPixelSize(width, height);
    // The pass works on copies of the rectangle: rendering never changes the window being edited.
    NormalizedRect window;
    // Key frames count only when a control bit asks for them; otherwise the pass needs no scratch
    // texture.
    const bool dynamicPath = !dynamicNodes.empty() && (ctrlMask & kDynamicBits) != 0;
    if (!dynamicPath) {
        window.centerPosX = staticNode.posX;
        window.centerPosY = staticNode.posY;
        window.sizeX = staticNode.sizeX;
        window.sizeY = staticNode.sizeY;
        window.angle = staticNode.angle;
        window.updateMatrices(width, height, false);
        // Held from the uniform uploads through the draw, since all croppers share one program and
        // its uniform values.
        const auto lock = lockSharedPrograms();
        if (!useProgram()) {
            return false;
        }
        const GLuint program = getProgram();
        // Has to be set on both paths: the program keeps the value of the previous draw, which may
        // have been a key-framed one.
        glUniform1i(glGetUniformLocation(program, "dynamic"), 0);
        setWindowUniforms(program, "", window);
        if (!drawQuad(fbo, quadVao, program, outWidth, outHeight, source, destination, true, false)) {
            return false;
        }
        width = outWidth;
        height = outHeight;
        return true;
    }
    // The key-framed window is drawn in two steps and needs the intermediate texture.
    if (scratch == nullptr) {
        return false;
    }
    // The key-framed window, normalised to the static window, then the same window in the source.
    windowAt(node != nullptr ? node->sourceTime : fileCuttedStart, window);
    window.updateMatrices(outWidth, outHeight, false);
    // Two descriptions of one window are needed: "window" is relative to the static window and
    // serves the bounds test, "placed" is relative to the source and serves the sampling.
    NormalizedRect placed = window;
    const double aspect = static_cast<double>(width) / height;
    // A key frame's centre counts from the static window, so it is scaled by that window's size
    // about its centre: with static size 0.5 at 0.5, a centre of 0.75 lands at 0.5 * 0.25 + 0.5 =
    // 0.625.
    const double cx = staticNode.sizeX * (window.centerPosX - 0.5) + staticNode.posX;
    const double cy = staticNode.sizeY * (window.centerPosY - 0.5) + staticNode.posY;
    // The centre then turns with the static window about that window's own centre. The aspect
    // ratio is passed because normalised x and y cover different numbers of pixels.
    std::tie(placed.centerPosX, placed.centerPosY) =
        rotatePoint(cx, cy, staticNode.posX, staticNode.posY, staticNode.angle, aspect);
    placed.sizeX = staticNode.sizeX * window.sizeX;
    placed.sizeY = staticNode.sizeY * window.sizeY;
    // The angles add up because the key-framed window turns inside a window that is itself turned.
    placed.angle = window.angle + staticNode.angle;
    placed.updateMatrices(width, height, false);
    const int scratchWidth = std::max(1, static_cast<int>(width * window.sizeX + 0.5));
    const int scratchHeight = std::max(1, static_cast<int>(height * window.sizeY + 0.5));
    {
        // This block ends the lock before the transformer renders, so the cropper does not hold it
        // during another filter's pass.
        const auto lock = lockSharedPrograms();
        if (!useProgram()) {
            return false;
        }
        const GLuint program = getProgram();
        glUniform1i(glGetUniformLocation(program, "dynamic"), 1);
        setWindowUniforms(program, "", placed);
        setWindowUniforms(program, "ref_", window);
        if (!drawQuad(fbo, quadVao, program, scratchWidth, scratchHeight, source, scratch, true, false)) {
            return false;
        }
    }
    // Each rendering thread fits the window into the output with a transformer of its own.
    thread_local CVideoTransformer fitter;
    // The transformer lives as long as its thread and still carries the previous call's state,
    // possibly from another cropper, so it is cleared before each use.
    fitter.clearCallbacks();
    fitter.reset();
    fitter.setBaseInfo(false, scratchWidth, scratchHeight, {outWidth, outHeight}, true);
    // The longer side of the window fills the output: 0.8 by 0.4 gives q = 2 and the size 1 by
    // 0.5, while 0.3 by 0.6 gives q = 0.5 and the size 0.5 by 1. A height of zero counts as q = 1
    // to avoid the division.
    const double q = window.sizeY != 0.0 ? window.sizeX / window.sizeY : 1.0;
    if (q - 1.0 >= kVideoCropperEpsilon) {
        fitter.setSize(1.0, 1.0 / q);
    } else {
        fitter.setSize(q, 1.0);
    }
    // The transformer gets copies for its size parameters, so its values never reach the caller;
    // the output size is set below from the static window.
    int fittedWidth = scratchWidth;
    int fittedHeight = scratchHeight;
    if (!fitter.render(painter, kCtrlMaskFull, fbo, quadVao, destination, scratch, nullptr, nullptr, node, outWidth,
                       outHeight, fittedWidth, fittedHeight)) {
        // A window of the whole static window needs no fitting (the transformer draws nothing): the
        // scratch picture is the result, which must still replace the uncropped source.
        if (scratchWidth != outWidth || scratchHeight != outHeight) {
            return false;
        }
        // The destination needs storage of the output size before the copy, as no draw has
        // allocated it on this path.
        destination->allocateRGBA(outWidth, outHeight);
        fbo->copyTexture(scratch, destination);
    }
    width = outWidth;
    height = outHeight;
    return true;
}

// ---- state -----------------------------------------------------------------------------------------

CropNode* CVideoCropper::currentNode() {
    // The const overload does the lookup. Casting the result back is valid because this overload
    // runs on a non-const object.
    return const_cast<CropNode*>(static_cast<const CVideoCropper*>(this)->currentNode());
}

const CropNode* CVideoCropper::currentNode() const {
    if (current == Current::Static) {
        return &staticNode;
    }
    if (current == Current::Dynamic) {
        // Looks the key frame up on each call instead of keeping a pointer, so a key frame that
        // has been removed gives null.
        const auto found = dynamicNodes.find(currentTime);
        return found != dynamicNodes.end() ? &found->second : nullptr;
    }
    return nullptr;
}

CropNode* CVideoCropper::nodeAt(double t) {
    return const_cast<CropNode*>(static_cast<const CVideoCropper*>(this)->nodeAt(t));
}

const CropNode* CVideoCropper::nodeAt(double t) const {
    // While the static window is edited the time is ignored; otherwise a negative time stands for
    // the current node. A time of zero or more finds its key frame even when no node is current.
    if (current == Current::Static || t < 0.0) {
        return currentNode();
    }
    const auto found = dynamicNodes.find(t);
    return found != dynamicNodes.end() ? &found->second : nullptr;
}

// The pixel size that a node's normalised values refer to: the source for the static window, the
// cropped picture for a key frame. Every conversion between pixels and normalised values goes
// through it.
std::pair<double, double> CVideoCropper::pixelBase(const CropNode* node) const {
    if (node == nullptr || isStatic(node)) {
        return {srcWidth, srcHeight};
    }
    const auto [w, h] = staticPixelSize(srcWidth, srcHeight);
    return {w, h};
}

// Width to height in pixels of the area being edited. For a 1920 by 1080 source and a static
// window of 0.5 by 1, a key frame's area has 1.778 * 0.5 = 0.889. Without a source size or a
// current node it is 16:9.
double CVideoCropper::areaAspect() const {
    if (srcHeight <= 0) {
        return 16.0 / 9.0;
    }
    const double source = static_cast<double>(srcWidth) / srcHeight;
    switch (current) {
        case Current::Static:
            return source;
        case Current::Dynamic:
            return staticNode.sizeY != 0.0 ? source * staticNode.sizeX / staticNode.sizeY : source;
        case Current::None:
            break;
    }
    return 16.0 / 9.0;
}

// Turns the area's position about the window's centre before the shape is rebuilt, since
// updateShape works from that position. Without rotation the position stays exactly as it was.
void CVideoCropper::updateAreaShape(DragArea& area) {
    if (std::abs(angle) >= kVideoCropperEpsilon) {
        const auto [x, y] = rotatePoint(area.x, area.y, centerPosX, centerPosY, angle, areaAspect());
        area.x = x;
        area.y = y;
    }
    area.updateShape(centerPosX, centerPosY);
}

// Copies a node into the inherited rectangle, which serves as the working copy for drags and
// corner queries; storeRect is the way back. The drag areas depend on that rectangle and are
// refreshed with it.
void CVideoCropper::loadRect(const CropNode& node) {
    centerPosX = node.posX;
    centerPosY = node.posY;
    sizeX = node.sizeX;
    sizeY = node.sizeY;
    angle = node.angle;
    updateDragAreas();
}

// Writes back only the geometry: time, ratio mode and smoothing of the node stay as they are.
void CVideoCropper::storeRect(CropNode& node) const {
    node.posX = centerPosX;
    node.posY = centerPosY;
    node.sizeX = sizeX;
    node.sizeY = sizeY;
    node.angle = angle;
}

// Brings the working rectangle back in line after a node was edited directly or another node was
// loaded. Without a current node the rectangle keeps its last values.
void CVideoCropper::reloadCurrent() {
    if (const CropNode* node = currentNode()) {
        loadRect(*node);
    }
}

void CVideoCropper::recomputeValid() {
    // Key frames make the filter active whatever they hold; without them it is active only if the
    // static window crops or turns something.
    valid = !dynamicNodes.empty() || !isFullFrame(staticNode);
}

void CVideoCropper::callChanged() {
    if (changedCallback) {
        changedCallback(user);
    }
}

void CVideoCropper::changed() {
    // The flag is updated ahead of the callback, so a listener that asks for it sees the state
    // after the edit.
    recomputeValid();
    callChanged();
}

// ---- base information ---------------------------------------------------------------------------

void CVideoCropper::resetStaticCrop() {
    staticNode.posX = 0.5;
    staticNode.posY = 0.5;
    staticNode.sizeX = 1.0;
    staticNode.sizeY = 1.0;
    staticNode.angle = 0.0;
    staticNode.ratioMode = kFreeRatio;
    // The key frames go as well, because their positions are relative to the static window that
    // has just been replaced.
    dynamicNodes.clear();
    current = Current::None;
    currentTime = -1.0;
    changed();
}

void CVideoCropper::initBaseInfo(int width, int height) {
    // Comes before the size check, so a call without a picture still drops the previous crop.
    resetStaticCrop();
    if (width <= 0 || height <= 0) {
        return;  // no picture to crop yet
    }
    setSizes(width, height, width, height, true);
}

// Returns doubles with the half already added, so that truncating them gives the same size as
// staticPixelSize: 1920 at sizeX 0.5 gives 960.5, which truncates to 960.
std::pair<double, double> CVideoCropper::getCroppedFrameSize(double width, double height) const {
    return {std::max(1.0, width * staticNode.sizeX + 0.5), std::max(1.0, height * staticNode.sizeY + 0.5)};
}

// ---- crop edits ---------------------------------------------------------------------------------

void CVideoCropper::startCrop(void* userPointer, ChangedCallback changedFn, EditBeginCallback editBegin,
                              EditEndCallback editEnd, const CommitFunction& commit, bool staticMode) {
    user = userPointer;
    changedCallback = std::move(changedFn);
    editBeginCallback = std::move(editBegin);
    editEndCallback = std::move(editEnd);
    commitFunction = commit;
    // A static session starts with its node loaded. A key-frame session starts with no current
    // node, and the rectangle stays unchanged until one is selected.
    if (staticMode) {
        current = Current::Static;
        loadRect(staticNode);
    } else {
        current = Current::None;
    }
    currentTime = -1.0;
}

void CVideoCropper::stopCrop() {
    // Must run before the state below is cleared, since it relies on "current" to tell a static
    // session. Key-frame edits do not alter the output size and commit nothing.
    if (current == Current::Static && commitFunction) {
        const auto [w, h] = staticPixelSize(srcWidth, srcHeight);
        commitFunction(w, h);
    }
    current = Current::None;
    currentTime = -1.0;
    editing = false;
    // The user pointer and its callbacks are dropped together, so no later change can call into a
    // session that has ended.
    user = nullptr;
    changedCallback = nullptr;
    editBeginCallback = nullptr;
    editEndCallback = nullptr;
}

// Resets one of the two levels: the static window leaves the key frames in place, and clearing the
// key frames leaves the static window.
void CVideoCropper::resetCrop(bool staticCrop) {
    if (staticCrop) {
        staticNode.posX = 0.5;
        staticNode.posY = 0.5;
        staticNode.sizeX = 1.0;
        staticNode.sizeY = 1.0;
        staticNode.angle = 0.0;
        staticNode.ratioMode = kFreeRatio;
        // With the full window the cropped size equals the source size, so that is what gets
        // committed, at least 1 by 1.
        if (current == Current::Static && commitFunction) {
            commitFunction(std::max(1, static_cast<int>(srcWidth + 0.5)),
                           std::max(1, static_cast<int>(srcHeight + 0.5)));
        }
    } else {
        current = Current::None;
        currentTime = -1.0;
        dynamicNodes.clear();
    }
    reloadCurrent();
    changed();
}

void CVideoCropper::reset() {
    // Outside a static session this clears the key frames, also when no edit is open.
    resetCrop(current == Current::Static);
}

// ---- ratios, sizes and positions --------------------------------------------------------------------

double CVideoCropper::ratioOf(int mode, bool dynamicNode) const {
    // The sign carries the meaning for callers: -1 is a free shape, 0 an unknown source size, and
    // a positive value is width to height in pixels. They constrain a window only when the result
    // is above zero.
    if (mode == kFreeRatio) {
        return -1.0;
    }
    if (mode != 0) {
        return cropModeRatio(mode);
    }
    if (srcWidth <= 0 || srcHeight <= 0) {
        return 0.0;
    }
    // Mode 0 keeps the shape of the node's own area: 1920 by 1080 gives 1.778, and a key frame
    // inside a static window of 0.5 by 1 gets 0.889.
    double r = static_cast<double>(srcWidth) / srcHeight;
    if (dynamicNode && staticNode.sizeY != 0.0) {
        r *= staticNode.sizeX / staticNode.sizeY;
    }
    return r;
}

int CVideoCropper::getRatioMode(double t) const {
    const CropNode* node = nodeAt(t);
    return node != nullptr ? node->ratioMode : 0;
}

void CVideoCropper::setRatioMode(int mode, double t) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return;
    }
    // The mode is stored even if no shape can be derived from it, as for a free ratio or an
    // unknown source size.
    node->ratioMode = mode;
    const double r = ratioOf(mode, !isStatic(node));
    if (mode != kFreeRatio && r > 0.0) {
        // The normalised shape of that ratio in the node's area (not rounded).
        double c = srcWidth;
        double d = srcHeight;
        if (!isStatic(node)) {
            c *= staticNode.sizeX;
            d *= staticNode.sizeY;
        }
        // Turns the pixel ratio into a ratio of normalised sides: a square in 1920 by 1080 gives 1
        // / 1.778 = 0.5625, hence a static window of 0.5625 by 1. A ratio of 2.35 gives 1.322,
        // hence 1 by 0.756.
        const double e = r / (c / d);
        // The static window starts over as the largest upright, centred window of that ratio; any
        // earlier position and angle are lost.
        if (isStatic(node)) {
            node->angle = 0.0;
            node->posX = 0.5;
            node->posY = 0.5;
            node->sizeX = e > 1.0 ? 1.0 : e;
            node->sizeY = e > 1.0 ? 1.0 / e : 1.0;
        } else {
            // A key frame keeps its position, angle and one side. Wide ratios keep the width of a
            // window with a normalised area above 1 and the height of a smaller one; ratios up to
            // 1 do the reverse. At e = 1.322 a 0.5 by 0.5 window keeps its height and becomes
            // 0.661 wide.
            const bool large = node->sizeX * node->sizeY > 1.0;
            const bool keepWidth = r > 1.0 ? large : !large;
            if (keepWidth) {
                node->sizeY = node->sizeX / e;
            } else {
                node->sizeX = e * node->sizeY;
            }
        }
    }
    reloadCurrent();
    changed();
}

bool CVideoCropper::getSizeRangeNormalized(double t, double& minW, double& maxW, double& minH, double& maxH) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return false;
    }
    // Borrows the working rectangle for the queried node, which may differ from the current one,
    // so every successful return below calls reloadCurrent first.
    loadRect(*node);
    const auto [g, e] = pixelBase(node);
    const double r = ratioOf(node->ratioMode, !isStatic(node));
    if (r > 1.0) {
        minH = 1.0 / e;
        minW = r / e;
    } else if (r > 0.0) {
        minW = 1.0 / g;
        minH = 1.0 / (g * r);
    } else if (node->ratioMode == kFreeRatio || node->ratioMode == 0) {
        minW = 1.0 / e;
        minH = 1.0 / g;
    } else {
        minW = 1.0 / g;
        minH = 0.0;
    }
    // A key-framed window may be larger than its area, so it has no real upper bound.
    if (!isStatic(node)) {
        maxW = kNoLimit;
        maxH = kNoLimit;
        reloadCurrent();
        return true;
    }
    const double S = static_cast<double>(srcWidth) / srcHeight;
    const double cx = node->posX;
    const double cy = node->posY;
    const long long m = static_cast<long long>(std::trunc(node->angle - 0.1));
    if (m % 90 == 0) {
        // The window grows evenly about its centre, so the nearer edge limits it: a centre at 0.3
        // allows a width of 0.6.
        const double spanX = std::min(2.0 * cx, 2.0 * (1.0 - cx));
        const double spanY = std::min(2.0 * cy, 2.0 * (1.0 - cy));
        if (m % 180 == 0) {
            maxW = spanX;
            maxH = spanY;
        } else {
            // After a quarter turn the width runs along the frame's height, so the spans swap and
            // the aspect ratio converts the units: a centred window in 1920 by 1080 may be 0.5625
            // wide and 1.778 high.
            maxW = spanY / S;
            maxH = spanX * S;
        }
        // A fixed ratio cuts back whichever side is too long: a square in a 1.778 frame has rN =
        // 0.5625, so limits of 1 by 1 become 0.5625 by 1.
        if (r > 0.0) {
            const double rN = r / S;
            if (maxW < rN * maxH) {
                maxH = maxW / rN;
            } else {
                maxW = rN * maxH;
            }
        }
        reloadCurrent();
        return true;
    }
    // Any other angle: the frame in the window's upright, pixel-true frame.
    std::array<std::pair<double, double>, 4> corners;
    // The corners run around the frame, so that each one and its successor form a side.
    const double frame[4][2] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}};
    for (int i = 0; i < 4; ++i) {
        // Multiplying x by the aspect ratio makes the frame height the unit on both axes, without
        // which a rotation would skew the shape. Turning by minus the angle leaves the window
        // upright around the origin.
        corners[i] = rotateAround(false, (frame[i][0] - cx) * S, frame[i][1] - cy, 0.0, 0.0, -node->angle);
    }
    maxW = 2147483647.0;
    maxH = 2147483647.0;
    auto sideLine = [&](int i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        return lineThrough(a.first, a.second, b.first, b.second);
    };
    // In a free shape each limit assumes that the other side stays as it is. The lines of the
    // window's top and bottom edges are cut with the frame's sides to limit the width, those of
    // its left and right edges to limit the height. The nearest hit counts, doubled because the
    // window is symmetric: a hit at x = 0.4 limits the width to 0.8.
    if (r <= 0.0) {
        const double hw = node->sizeX * S / 2.0;
        const double hh = node->sizeY / 2.0;
        for (int i = 0; i < 4; ++i) {
            const Line side = sideLine(i);
            for (const double y : {hh, -hh}) {
                bool found = false;
                const auto p = intersectLines(side, Line{0.0, 1.0, -y}, found);
                if (found) {
                    maxW = std::min(maxW, 2.0 * std::abs(p.first));
                }
            }
            for (const double x : {hw, -hw}) {
                bool found = false;
                const auto p = intersectLines(side, Line{1.0, 0.0, -x}, found);
                if (found) {
                    maxH = std::min(maxH, 2.0 * std::abs(p.second));
                }
            }
        }
    } else {
        // With a fixed ratio the corners move along the two diagonals as the window grows, so the
        // nearest crossing of a diagonal with a side ends the growth. For a square the diagonals
        // lie at 45 and 135 degrees.
        const double theta = std::atan(1.0 / r);
        double nearest = -1.0;
        for (const double direction : {theta, 3.14159265 - theta}) {
            const Line diagonal = lineThrough(0.0, 0.0, std::cos(direction), std::sin(direction));
            for (int i = 0; i < 4; ++i) {
                bool found = false;
                const auto p = intersectLines(diagonal, sideLine(i), found);
                const double d = distance(0.0, 0.0, p.first, p.second);
                if (found && (nearest < 0.0 || d < nearest)) {
                    nearest = d;
                    maxW = 2.0 * std::abs(p.first);
                    maxH = 2.0 * std::abs(p.second);
                }
            }
        }
    }
    // Returns the width to fractions of the source width; the height is already in frame heights.
    maxW /= S;
    // Near an edge the computed maximum can fall below the minimum; raising it keeps the range
    // from being inverted.
    maxW = std::max(maxW, minW);
    maxH = std::max(maxH, minH);
    reloadCurrent();
    return true;
}

bool CVideoCropper::getPosRangeNormalized(double t, double& minX, double& maxX, double& minY, double& maxY) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return false;
    }
    // The corner queries work on the working rectangle, so the node is loaded for them and the
    // current one is put back before returning.
    loadRect(*node);
    double lowX = 0.0;
    double lowY = 0.0;
    double highX = 0.0;
    double highY = 0.0;
    getMinXCorner(&lowX);
    getMinYCorner(&lowY);
    getMaxXCorner(&highX);
    getMaxYCorner(&highY);
    const double cx = centerPosX;
    const double cy = centerPosY;
    // The static window must stay inside the frame: a centre at 0.5 with corners from 0.3 to 0.7
    // may move from 0.2 to 0.8. A key-framed window may move until it has just left its area, so
    // the same numbers give -0.2 to 1.2.
    if (isStatic(node)) {
        minX = cx - lowX;
        maxX = cx - highX + 1.0;
        minY = cy - lowY;
        maxY = cy - highY + 1.0;
    } else {
        minX = cx - highX;
        maxX = cx - lowX + 1.0;
        minY = cy - highY;
        maxY = cy - lowY + 1.0;
    }
    reloadCurrent();
    return true;
}

// The ranges come in the order minimum x, maximum x, minimum y, maximum y. The horizontal ones
// scale with the base width, the vertical ones with its height.
void CVideoCropper::toPixels(const CropNode& node, double x, double y, const std::array<double, 4>& ranges,
                             Range& outX, Range& outY) const {
    const auto [g, e] = pixelBase(&node);
    outX = {g * x, g * ranges[0], g * ranges[1]};
    outY = {e * y, e * ranges[2], e * ranges[3]};
}

bool CVideoCropper::getCropSize(double t, Range& width, Range& height) {
    const CropNode* node = nodeAt(t);
    std::array<double, 4> r{};
    if (node == nullptr || !getSizeRangeNormalized(t, r[0], r[1], r[2], r[3])) {
        return false;
    }
    toPixels(*node, node->sizeX, node->sizeY, r, width, height);
    return true;
}

// With a fixed ratio the height follows: 960 pixels at 16:9 in a height of 1080 give 960 / (1080 *
// 1.778) = 0.5. A free ratio leaves the height alone. The range from getCropSize is not applied
// here.
void CVideoCropper::setCropWidth(double width, double t) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return;
    }
    const auto [g, e] = pixelBase(node);
    node->sizeX = width / g;
    const double r = ratioOf(node->ratioMode, !isStatic(node));
    if (r > 0.0) {
        node->sizeY = width / (e * r);
    }
    reloadCurrent();
    changed();
}

void CVideoCropper::setCropHeight(double height, double t) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return;
    }
    const auto [g, e] = pixelBase(node);
    node->sizeY = height / e;
    const double r = ratioOf(node->ratioMode, !isStatic(node));
    if (r > 0.0) {
        // Mirrors setCropWidth: a height of 540 at 16:9 in a width of 1920 gives 540 * 1.778 /
        // 1920 = 0.5.
        node->sizeX = height * r / g;
    }
    reloadCurrent();
    changed();
}

bool CVideoCropper::getCropPos(double t, Range& x, Range& y) {
    const CropNode* node = nodeAt(t);
    std::array<double, 4> r{};
    if (node == nullptr || !getPosRangeNormalized(t, r[0], r[1], r[2], r[3])) {
        return false;
    }
    toPixels(*node, node->posX, node->posY, r, x, y);
    return true;
}

void CVideoCropper::setCropPos(double t, double x, double y) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return;
    }
    const auto [g, e] = pixelBase(node);
    // The position is the window's centre, in pixels of the node's own area, and is stored without
    // applying the range from getCropPos.
    node->posX = x / g;
    node->posY = y / e;
    reloadCurrent();
    changed();
}

// ---- JSON -----------------------------------------------------------------------------------------

rapidjson::Value CVideoCropper::writeNode(const CropNode& node, rapidjson::Document::AllocatorType& allocator) {
    // The member names have to match those in readNode, which takes an absent member for its
    // default without reporting it.
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("time", node.time, allocator);
    object.AddMember("duration", node.duration, allocator);
    object.AddMember("posX", node.posX, allocator);
    object.AddMember("posY", node.posY, allocator);
    object.AddMember("sizeX", node.sizeX, allocator);
    object.AddMember("sizeY", node.sizeY, allocator);
    object.AddMember("ratioMode", node.ratioMode, allocator);
    object.AddMember("angle", node.angle, allocator);
    object.AddMember("smoothness", node.smoothness, allocator);
    object.AddMember("smoothType", node.smoothType, allocator);
    object.AddMember("pod", node.pod, allocator);
    return object;
}

bool CVideoCropper::readNode(const rapidjson::Value& value, CropNode& node) {
    if (!value.IsObject()) {
        return false;
    }
    using namespace property_json;
    // Absent members keep the defaults of a fresh node, with -1 as the time. Reading stops at the
    // first mistyped member and leaves the node partly filled, so callers read into a local one
    // and discard it on failure.
    node = CropNode{};
    node.time = -1.0;
    return readOptionalDouble(value, "time", node.time) && readOptionalDouble(value, "duration", node.duration) &&
           readOptionalDouble(value, "posX", node.posX) && readOptionalDouble(value, "posY", node.posY) &&
           readOptionalDouble(value, "sizeX", node.sizeX) && readOptionalDouble(value, "sizeY", node.sizeY) &&
           readOptionalInt(value, "ratioMode", node.ratioMode) && readOptionalDouble(value, "angle", node.angle) &&
           readOptionalBool(value, "smoothness", node.smoothness) &&
           readOptionalInt(value, "smoothType", node.smoothType) && readOptionalDouble(value, "pod", node.pod);
}

rapidjson::Value CVideoCropper::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    rapidjson::Document rect;
    serializeRect(rect, false);
    rapidjson::Value rectData;
    // The rectangle's document owns its memory and ends with this function, so its content is
    // copied into the caller's allocator.
    rectData.CopyFrom(rect, allocator);
    object.AddMember("rectData", rectData, allocator);
    object.AddMember("isPic", isPic, allocator);
    object.AddMember("staticNode", writeNode(staticNode, allocator), allocator);
    rapidjson::Value nodes(rapidjson::kArrayType);
    for (const auto& [time, node] : dynamicNodes) {
        nodes.PushBack(writeNode(node, allocator), allocator);
    }
    object.AddMember("dynamicNodes", nodes, allocator);
    return object;
}

void CVideoCropper::writeJson(rapidjson::Document& doc) {
    rapidjson::Value object = writeJson(doc.GetAllocator());
    // RapidJSON assignment moves the value. Its memory already comes from this document's
    // allocator, so it stays valid as the new root.
    static_cast<rapidjson::Value&>(doc) = object;
}

int CVideoCropper::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    const rapidjson::Value* base = FindJsonMember(value, "baseData");
    const rapidjson::Value* rect = FindJsonMember(value, "rectData");
    const rapidjson::Value* staticValue = FindJsonMember(value, "staticNode");
    bool picture = false;
    CropNode readStatic;
    // Required members are checked before anything is taken over. The base settings come last in
    // the chain because reading them already changes this object.
    if (base == nullptr || !base->IsObject() || rect == nullptr || !rect->IsObject() ||
        !property_json::readBool(value, "isPic", picture) || staticValue == nullptr ||
        !readNode(*staticValue, readStatic) || CVideoProperty::readJson(*base) != 0) {
        FW_LOG(LOG_WARN, "crop settings with a missing or mistyped member are not read");
        return -1;
    }
    NormalizedRect::readJson(*rect);
    isPic = picture;
    // Pictures always use the default rate; for a video the rate is not part of the settings and
    // stays as it was.
    if (isPic) {
        frameRate = kVideoCropperDefaultFrameRate;
    }
    staticNode = readStatic;
    // Done before the key frames too, because a key-frame list that is not an array returns early
    // with the static window already replaced.
    recomputeValid();
    reloadCurrent();
    const rapidjson::Value* nodes = FindJsonMember(value, "dynamicNodes");
    if (nodes != nullptr) {
        if (!nodes->IsArray()) {
            FW_LOG(LOG_WARN, "crop settings: the key frames are not an array");
            return -1;
        }
        // Key frames are merged into those already present: an equal time replaces the node, a new
        // time is added while there is room, and any beyond kMaxCropNodes are dropped without an
        // error. A mistyped one ends the reading, but the ones before it stay.
        for (const rapidjson::Value& element : nodes->GetArray()) {
            CropNode node;
            if (!readNode(element, node)) {
                FW_LOG(LOG_WARN, "crop settings: a key frame with a mistyped member is not read");
                recomputeValid();
                return -1;
            }
            const auto found = dynamicNodes.find(node.time);
            if (found != dynamicNodes.end()) {
                found->second = node;
                // Keeps the node's time identical to its map key, even if the lookup matched a key
                // that differs slightly.
                found->second.time = found->first;
            } else if (dynamicNodes.size() < kMaxCropNodes) {
                dynamicNodes.emplace(node.time, node);
            }
        }
    }
    recomputeValid();
    updateDragAreas();
    return 0;
}

// ---- motion presets -------------------------------------------------------------------------------

std::vector<double> CVideoCropper::getMotionPresetTimes(const std::string& id, double start, double duration) const {
    return motionPreset.getKeyFrameTimes(id, start, duration, frameRate);
}

std::vector<double> CVideoCropper::applyMotionPreset(const std::string& id, double start, double duration) {
    // The preset is applied to the cropped picture, so it gets the static window's pixel size and
    // not the source's.
    const auto [w, h] = staticPixelSize(srcWidth, srcHeight);
    std::vector<double> times = motionPreset.applyToNodes(id, dynamicNodes, w, h, start, duration, frameRate);
    // An empty result means that no key frame times came back, so there is nothing to reload and
    // no listener is called.
    if (!times.empty()) {
        if (isPic) {
            recomputePods();
        }
        reloadCurrent();
        changed();
    }
    return times;
}
