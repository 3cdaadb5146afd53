#pragma once
// Base of the built-in per-clip video filters. A filter holds its parameters, writes and reads them as
// a JSON object, draws with a process-wide GL program and adds one pass to the clip's chain: it turns
// a source texture into a destination texture (or declines, leaving the source the current picture).
//
// Filters take no locks: the owner of a clip's attribute keeps its edits and renders apart. GL work
// runs on the thread whose context is current.

#include <epoxy/gl.h>
#include <rapidjson/document.h>

#include <glm/glm.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <mutex>

class CGLPainter;
class FrameBufferObject;
class FrameNode;
class VideoTexture;

// Control masks of a render: everything (main preview and export), and the bit of the pixel filters.
inline constexpr int kCtrlMaskFull = 0xffff;
inline constexpr int kCtrlMaskPixelFilters = 0x2;

class CVideoProperty {
public:
    CVideoProperty() = default;
    virtual ~CVideoProperty() = default;
    CVideoProperty(const CVideoProperty&) = default;
    CVideoProperty& operator=(const CVideoProperty&) = default;

    // The member name of this filter's object in the clip's attribute JSON.
    virtual const char* getName() const = 0;
    // Checks once per process that the class's program(s) build, and lets getProgram() build each on its
    // first use (see FilterProgramSet); a context must be current.
    virtual void createProgram() = 0;
    // The program to draw with (built now when this is its first use), 0 when there is none.
    virtual GLuint getProgram() const = 0;
    // One pass of the chain: true when the result is in `destination`. `width` and `height` are the
    // current picture size in pixels; a filter that changes it writes the new size back. The clip
    // time of `node` (blockTime, seconds) drives fades and animations.
    virtual bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                        VideoTexture* destination, VideoTexture* source, VideoTexture* background,
                        VideoTexture* scratch, FrameNode* node, int canvasWidth, int canvasHeight, int& width,
                        int& height) = 0;
    // Whether the pass, as the filter's settings stand, sets each pixel from the same pixel of its source
    // alone, by a rule that does not depend on the picture's size or the pixel's place, keeps each
    // pixel's alpha, and writes every pixel of its destination (one full quad, no blending, no
    // discard): a colour change that runs alike on a picture resampled to another size and keeps an
    // opaque picture opaque. The renderer may then run it at the output's size, straight into the
    // output, without clearing the targets first. False unless a filter states it.
    virtual bool changesColourPointwise() const { return false; }
    // For a filter that changes colour pointwise: the same change as the processor makes it to runs of
    // RGBA pixels (yuvrgba::RowChange), drawing what the pass draws within a level, taken with the
    // settings as they stand now; empty when the filter's settings have no such form.
    // With `identity`, also what the change is made of, as bytes: two changes of the same filter class
    // with the same identity change every pixel alike (a picture drawn through one serves for the
    // other); empty when the filter cannot tell, never equal for two changes that differ.
    virtual std::function<void(uint8_t* pixels, int count)> processorChange(std::string* identity = nullptr) const {
        if (identity != nullptr) {
            identity->clear();
        }
        return {};
    }
    // The filter's own parameters back to their defaults; clears valid.
    virtual void reset() = 0;
    // The base writes the "baseData" object; a filter returns its whole object (see writeEnvelope).
    virtual rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const;
    // The base reads a "baseData" object: 0, or -1 when it is not an object or a member is missing or
    // mistyped (then nothing changes). A filter reads its whole object the same way.
    virtual int readJson(const rapidjson::Value& value);
    // The clip's durations, seconds. startCut > 0: that much was cut from the start by the last trim;
    // endCut < 0: that much was cut from the end. The base stores the durations only.
    virtual void setBaseInfo(double cuttedStart, double cuttedDuration, double totalDuration, double startCut,
                             double endCut, double blockDuration);

    // Makes getProgram() current; false (nothing changed) when there is none.
    bool useProgram() const;
    bool isValid() const { return valid; }
    void setOverlay(bool value) { overlay = value; }
    bool isOverlay() const { return overlay; }
    double getBlockDuration() const { return blockDuration; }
    double getFileTotalDuration() const { return fileTotalDuration; }
    double getFileCuttedStart() const { return fileCuttedStart; }
    double getFileCuttedDuration() const { return fileCuttedDuration; }

    // The common full-frame pass: `destination` becomes an empty width x height RGBA texture, bound
    // with clearing; `program` samples `source` as "TexSrc" on unit 0 (linear or nearest filtering,
    // clamp-to-border or mirrored-repeat wrapping) over the quad (4 vertices, triangle fan). False when
    // the frame buffer cannot be bound.
    static bool drawQuad(FrameBufferObject* fbo, GLuint quadVao, GLuint program, int width, int height,
                         VideoTexture* source, VideoTexture* destination, bool linear, bool clampToBorder);

    // Uniform values belong to the program object, which every context of the share group sees: a
    // pass holds this lock from setting its uniforms until its draw is issued, so that a preview and
    // an export drawing at once never draw with each other's values (the one lock of
    // gl/SharedProgramLock.h, which the text overlays hold too).
    static std::unique_lock<std::mutex> lockSharedPrograms();
    // The setters' and getters' optional "is the default" answer.
    static void reportDefault(bool* isDefault, bool value) {
        if (isDefault != nullptr) {
            *isDefault = value;
        }
    }
    // Whether a full-frame pass of width x height reads `source` texel for pixel (the source has that
    // size): there nearest sampling reads exactly what linear filtering reads, at a fraction of the
    // cost on a software rasteriser.
    static bool samplesTexelForPixel(const VideoTexture* source, int width, int height);
    // Draws the quad (4 vertices, triangle fan) with the current program and targets, then makes
    // vertex array 0 and program 0 current.
    static void drawBoundQuad(GLuint quadVao);
    // Sets a mat4 uniform of `program` (column-major, not transposed).
    static void setMatrixUniform(GLuint program, const char* name, const glm::mat4& matrix);

protected:
    // {"version": 0, "baseData": {...}}, to which a filter appends its own members.
    rapidjson::Value writeEnvelope(rapidjson::Document::AllocatorType& allocator) const;
    // Checks `value` is an object and reads its "baseData" (skipped when that is not an object).
    // A filter calls it after it has checked its own members, so that a failed read changes nothing.
    int readEnvelope(const rapidjson::Value& value);
    // The render pattern of the pixel filters: with bit 1 of the mask set, valid and a program,
    // `setUniforms` sets the filter's uniforms on the current program and the source is drawn into the
    // destination at the current size (mirrored-repeat wrapping; linear filtering unless the source
    // has that very size, see samplesTexelForPixel).
    template <typename SetUniforms>
    bool renderPixelPass(int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                         VideoTexture* source, int width, int height, SetUniforms&& setUniforms) const {
        if ((ctrlMask & kCtrlMaskPixelFilters) == 0 || !valid) {
            return false;
        }
        const auto lock = lockSharedPrograms();
        if (!useProgram()) {
            return false;
        }
        const GLuint program = getProgram();
        setUniforms(program);
        return drawQuad(fbo, quadVao, program, width, height, source, destination,
                        !samplesTexelForPixel(source, width, height), false);
    }

    bool valid = false;
    double fileTotalDuration = 0.0;   // seconds
    double fileCuttedStart = 0.0;     // seconds
    double fileCuttedDuration = 0.0;  // seconds
    double blockDuration = 0.0;       // seconds, on the timeline after speed changes
    bool overlay = false;
};
