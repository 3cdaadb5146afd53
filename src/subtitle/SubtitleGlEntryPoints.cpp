// The renderer's and the preview controls' subtitle entry points over the library's: the renderer
// hands over the text source of a frame and its two renderer slots, the controls a title attribute;
// every call goes to the entry of subtitle_effect.h that does the work, so that a foreign attribute
// gets the same neutral answer here as there.

#include <memory>

#include "gl/CGLPainter.h"
#include "gl/ISubtitleEntryPoints.h"
#include "player/PlayerSource.h"
#include "subtitle/SubtitleGlBridge.h"
#include "subtitle/TextDecoding.h"
#include "subtitle/subtitle_effect.h"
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

// The entries take the attribute as the library's C entry points do: not const. Nothing here
// changes an attribute that the caller handed over as const (the two questions only read it).
ObjectAttribute* mutableOf(const ObjectAttribute* title) {
    return const_cast<ObjectAttribute*>(title);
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
        const SubtitleRenderSize size{width, height, canvasWidth, canvasHeight};
        // The renderer has bound its text target: draw into the bound framebuffer.
        return SubtitleRendering(slotOf(assSlot), slotOf(titleSlot), attribute, 0, ms, &size);
    }
    std::string pictureKey(const TextSource* source, long long timeMs, int width, int height, int canvasWidth,
                           int canvasHeight) override {
        const auto ms = timeMs > 0 ? static_cast<std::uint64_t>(timeMs) : 0u;
        const SubtitleRenderSize size{width, height, canvasWidth, canvasHeight};
        return SubtitlePictureKey(attributeOf(source), ms, &size);
    }
    bool isEditable(const TextSource* source) override { return SubtitleIsEditable(attributeOf(source)); }
    SubtitleFrame getFrame(const TextSource* source, long long /*timeMs*/) override {
        return SubtitleGetFrame(attributeOf(source));
    }
    bool isEditableTitle(const ObjectAttribute* title) override { return SubtitleIsEditable(mutableOf(title)); }
    SubtitleFrame getTitleFrame(const ObjectAttribute* title) override { return SubtitleGetFrame(mutableOf(title)); }

    void beginEditing(ObjectAttribute* title) override { SubtitleBeginEditing(title); }
    void endEditing(ObjectAttribute* title) override { SubtitleEndEditing(title); }
    void insertText(ObjectAttribute* title, const std::u16string& text) override {
        if (!text.empty()) {
            SubtitleInsertText(title, morvanta::ass::Utf16ToUtf8(text));
        }
    }
    void deleteText(ObjectAttribute* title, int backspace) override { SubtitleDeleteText(title, backspace == 1); }
    void moveCursor(ObjectAttribute* title, int direction) override { SubtitleMoveCursor(title, direction); }
    void mouseEvent(ObjectAttribute* title, int phase, float x, float y, int textFlag, int flag) override {
        const float point[2] = {x, y};
        SubtitleMouseEvent(title, phase, point, textFlag != 0, flag != 0);
    }
    void setFrame(ObjectAttribute* title, const SubtitleFrame& frame) override { SubtitleSetFrame(title, &frame); }
    std::pair<float, float> setZoomFrame(ObjectAttribute* title, const SubtitleFrame& frame, int phase) override {
        const float rect[4] = {frame.x, frame.y, frame.width, frame.height};
        return SubtitleSetZoomFrame(title, rect, phase);
    }
};

}  // namespace

void InstallSubtitleGlEntryPoints() {
    ISubtitleEntryPoints::install(std::make_shared<SubtitleGlEntryPoints>());
}
