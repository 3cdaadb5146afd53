#pragma once
// The work behind a clip's subtitle attribute: an ASS document (AssAttributeImpl) or an editable
// title. The clip's attribute owns one implementation and forwards to it. Times are seconds unless
// marked Ms; points and rectangles are normalised to the drawing target.

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "geometry/SubtitleFrame.h"

class RendererPriv;
class ISubDocumentProperty;
class IMarkProperty;

struct SubtitleRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// What render draws into: the target picture's pixel size and the reference canvas size.
struct SubtitleRenderSize {
    std::int32_t targetWidth = 0;
    std::int32_t targetHeight = 0;
    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
};

class SubtitleAttributeBase {
public:
    virtual ~SubtitleAttributeBase() = default;

    virtual bool Init() = 0;
    virtual double GetDuration() = 0;
    virtual int Cut(double startDelta, double endDelta) = 0;
    virtual void StartCutLimit(double* lower, double* upper) = 0;
    virtual void EndCutLimit(double* lower, double* upper) = 0;
    virtual SubtitleAttributeBase* Clone() = 0;
    virtual void CopyFrom(SubtitleAttributeBase* other) = 0;
    virtual void* GetUI() = 0;
    virtual rapidjson::Value Serialization(rapidjson::Document& document) = 0;
    // 0 when read, -1 for a damaged object.
    virtual int Deserialization(const rapidjson::Value& object) = 0;
    virtual bool CanDrag() = 0;

    virtual void resetDialogue(int /*index*/) {}
    virtual void markContentsDirty() {}
    virtual bool isResizable() { return false; }
    virtual bool isEditable() { return false; }
    virtual void setEditing(bool /*editing*/) {}
    virtual bool hitTest(float /*x*/, float /*y*/) { return false; }
    virtual void deleteText(bool /*forward*/) {}
    virtual void insertText(const std::string& /*utf8*/) {}
    virtual void mouseDown(float /*x*/, float /*y*/, bool /*editing*/) {}
    virtual void mouseDragged(float /*x*/, float /*y*/, bool /*editing*/) {}
    virtual void mouseUp(float /*x*/, float /*y*/, bool /*editing*/, bool /*confirm*/) {}
    virtual void moveCursor(int /*direction*/) {}
    virtual void setAngle(float /*degrees*/) {}
    virtual float angle() { return 0.0f; }
    virtual void setRect(SubtitleRect /*rect*/) {}
    virtual SubtitleRect rect() { return {}; }
    virtual void setFrame(const SubtitleFrame& /*frame*/) {}
    virtual SubtitleFrame frame() { return {}; }
    // Two scale factors for the zoom frame of a phase.
    virtual void setZoomFrame(SubtitleRect /*rect*/, int /*phase*/, float* scaleX, float* scaleY) {
        *scaleX = 1.0f;
        *scaleY = 1.0f;
    }
    virtual int propertyType() { return 0; }
    // New objects the caller owns.
    virtual ISubDocumentProperty* documentProperty() { return nullptr; }
    virtual IMarkProperty* markProperty() { return nullptr; }
    // Draws the frame at timeMs into `framebuffer` (0: the bound one) with the caller's renderer slot.
    virtual int render(RendererPriv** /*slot*/, int /*framebuffer*/, std::uint64_t /*timeMs*/,
                       const SubtitleRenderSize& /*size*/) {
        return 0;
    }
    virtual void clearRenderer() {}
    // A key of everything render reads to draw the frame at timeMs at `size`: two calls that give the
    // same non-empty key draw the same picture. Empty when the implementation cannot vouch for that
    // (then every frame is to be drawn).
    virtual std::string pictureKey(std::uint64_t /*timeMs*/, const SubtitleRenderSize& /*size*/) {
        return {};
    }
    virtual std::u16string currentContent() { return {}; }
    virtual int inFilter() { return 0; }
    virtual void setInFilter(int /*filter*/) {}
    virtual int inFilterTime() { return 0; }
    virtual bool setInFilterTime(int /*ms*/) { return false; }
    virtual int outFilter() { return 0; }
    virtual void setOutFilter(int /*filter*/) {}
    virtual int outFilterTime() { return 0; }
    virtual bool setOutFilterTime(int /*ms*/) { return false; }
    virtual int maxFilterTime() { return 0; }
};
