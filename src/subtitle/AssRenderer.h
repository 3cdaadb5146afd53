#pragma once
// Renders ASS scripts through libass, with gradient fills.
//
// SimpleRenderData delivers one AssBitmap per libass image (plain images first, then the gradient
// glyphs group by group); SimpleRenderOldData composes a frame into one RGBA AssFrame covering the
// ink only. measureTextBox renders one dialogue and returns its ink box.
//
// Gradients travel in the script as the override tags \dsc, \dec (colours "&HRRGGBBxx&"), \dga
// (angle) and \did (group). libass does not know them: they are taken out of every event before
// libass reads it and kept per event (a tag anywhere in the text applies to the whole event). The
// events of each group >= 1 are rendered in a track and renderer of their own (same header, styles
// and frame size), so that their glyph images are known to be that group's gradient run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "subtitle/AssBitmap.h"
#include "subtitle/AssDocument.h"
#include "subtitle/AssFrame.h"

struct ass_library;
struct ass_renderer;
struct ass_track;
struct ass_image;

namespace morvanta::ass {

// The gradient tags in effect for one event. An angle of 0xFFFF and a group below 1 mean none.
struct GradientTags {
    std::uint32_t start = 0xFFFFFFFFu;  // 0xXXRRGGBB
    std::uint32_t end = 0xFFFFFFFFu;
    std::uint16_t angle = 0xFFFF;
    std::int16_t group = 0;
};
// Removes the four gradient tags from the override blocks of an event text and reads their values.
std::string stripGradientTags(const std::string& text, GradientTags& tags);
// Reads a gradient colour argument ("&HRRGGBBxx&"); all ones for a bad form.
std::uint32_t parseGradientColor(const char* argument, std::size_t length);

struct TextBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const TextBox&) const = default;
};

using AssImageList = std::vector<std::unique_ptr<AssBitmap>>;

class RendererBase {
public:
    virtual ~RendererBase();
    RendererBase(const RendererBase&) = delete;
    RendererBase& operator=(const RendererBase&) = delete;

    // Replaces the script and applies the frame size; the next render reports a change.
    void loadScript(AssSize frameSize, const std::string& script);
    void loadScriptIfEmpty(const std::string& script);
    bool hasTrack() const { return !layers_.empty(); }
    AssSize frameSize() const { return frameSize_; }

protected:
    RendererBase(std::string fontDir, AssSize frameSize);
    struct Layer;
    bool setupLibass(const std::string& fontDir);
    // Result 3: nothing rendered; 0: unchanged; 2: changed (the chains of the layers are fresh).
    int renderLayers(std::uint64_t ms);
    void readScript(const std::string& script);
    void applyFrameSize(AssSize size);
    void freeLayers();

    std::string fontDir_;
    AssSize frameSize_;
    ass_library* library_ = nullptr;
    ass_renderer* renderer_ = nullptr;  // of the main layer
    std::vector<Layer> layers_;         // the main track first, then one per gradient group, ascending
};

class SimpleRenderData : public RendererBase {
public:
    ~SimpleRenderData() override;
    // The image list, valid until the next render that rebuilds it, the next script or destruction.
    const AssImageList& render(std::uint64_t ms, bool& hasImages);
    void setScript(AssSize frameSize, const std::string& script) { loadScript(frameSize, script); }
    void setScript(AssSize frameSize, const char* data, std::size_t length) {
        loadScript(frameSize, std::string(data, length));
    }
    // How often the list was rebuilt.
    std::uint64_t buildCount() const { return buildCount_; }

private:
    friend std::shared_ptr<SimpleRenderData> makeSimpleRenderData(AssSize, const std::string&, const std::string&);
    friend std::shared_ptr<SimpleRenderData> makeSimpleRenderData(AssSize, const char*, std::size_t,
                                                                  const std::string&);
    SimpleRenderData(AssSize frameSize, std::string fontDir);
    void buildImages();
    AssImageList images_;
    std::uint64_t buildCount_ = 0;
};

std::shared_ptr<SimpleRenderData> makeSimpleRenderData(AssSize frameSize, const std::string& script,
                                                       const std::string& fontDir);
std::shared_ptr<SimpleRenderData> makeSimpleRenderData(AssSize frameSize, const char* data, std::size_t length,
                                                       const std::string& fontDir);

// Fonts come from the last entry of FontDirectories(), whatever the font folder given.
class SimpleRenderOldData : public RendererBase {
public:
    ~SimpleRenderOldData() override;
    const AssFrame& render(std::uint64_t ms, bool& hasImages, bool& redrawn);

private:
    friend std::shared_ptr<SimpleRenderOldData> makeSimpleRenderOldData(AssSize, const std::string&,
                                                                        const std::string&);
    explicit SimpleRenderOldData(AssSize frameSize);
    AssFrame frame_;
};

std::shared_ptr<SimpleRenderOldData> makeSimpleRenderOldData(AssSize frameSize, const std::string& script,
                                                             const std::string& fontDir);

// The ink box of one dialogue line (its Style from `style`, else the dialogue's own) holding `text`,
// rendered at 1000 ms in a frame of `frameSize` (7680 x 4320 when both sides are 9 or less).
// Zeros for an empty text or when nothing renders.
TextBox measureTextBox(const AssStyle& style, const AssDialogue& dialogue, const std::string& text,
                       AssSize frameSize, const std::string& fontDir);

}  // namespace morvanta::ass
