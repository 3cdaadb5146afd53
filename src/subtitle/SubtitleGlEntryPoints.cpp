// The renderer's subtitle entry points over the library's: the renderer hands over the text source
// of a frame and its two renderer slots; the library draws the source's attribute.

#include <memory>

#include "gl/CGLPainter.h"
#include "gl/ISubtitleEntryPoints.h"
#include "player/PlayerSource.h"
#include "subtitle/SubtitleGlBridge.h"
#include "text/SsaRenderer.h"

namespace {

// A painter's renderer slot holding the library's renderer state; deleted with the painter, which
// has its context current then.
class SubtitleRendererSlot : public IPainterTextRenderer {
public:
    ~SubtitleRendererSlot() override { delete priv; }
    RendererPriv* priv = nullptr;
};

RendererPriv** slotOf(std::unique_ptr<IPainterTextRenderer>& slot) {
    auto* own = dynamic_cast<SubtitleRendererSlot*>(slot.get());
    if (own == nullptr) {
        auto fresh = std::make_unique<SubtitleRendererSlot>();
        own = fresh.get();
        slot = std::move(fresh);
    }
    return &own->priv;
}

ObjectAttribute* attributeOf(const TextSource* source) {
    return source != nullptr ? static_cast<const MediaSource*>(source)->getAttribute() : nullptr;
}

class SubtitleGlEntryPoints : public ISubtitleEntryPoints {
public:
    int rendering(std::unique_ptr<IPainterTextRenderer>& assSlot,
                  std::unique_ptr<IPainterTextRenderer>& titleSlot, const TextSource* source, int /*flags*/,
                  long long timeMs, int width, int height, int canvasWidth, int canvasHeight) override {
        ObjectAttribute* attribute = attributeOf(source);
        if (attribute == nullptr) {
            return 0;
        }
        const auto ms = timeMs > 0 ? static_cast<std::uint64_t>(timeMs) : 0u;
        // The renderer has bound its text target: draw into the bound framebuffer.
        return SubtitleRenderingSized(slotOf(assSlot), slotOf(titleSlot), attribute, 0, ms, width, height,
                                      canvasWidth, canvasHeight);
    }
    bool isEditable(const TextSource* source) override { return SubtitleIsEditable(attributeOf(source)); }
    PreviewTitleFrame getFrame(const TextSource* source, long long /*timeMs*/) override {
        float values[5] = {0, 0, 0, 0, 0};
        SubtitleFrameValues(attributeOf(source), values);
        PreviewTitleFrame frame{};
        frame.x = values[0];
        frame.y = values[1];
        frame.width = values[2];
        frame.height = values[3];
        return frame;
    }
};

}  // namespace

void InstallSubtitleGlEntryPoints() {
    ISubtitleEntryPoints::install(std::make_shared<SubtitleGlEntryPoints>());
}
