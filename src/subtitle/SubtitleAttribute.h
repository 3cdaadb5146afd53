#pragma once
// The clip attribute of every subtitle, title and text-effect block. It holds no subtitle state of
// its own: it owns one implementation (an ASS document or an editable title) and forwards to it,
// adding the choice of implementation, the copy that keeps the listeners, and the listener
// notifications after a trim, a rotation change or a refresh (code 1 after a trim that changed only
// the timing, 0 otherwise).
//
// Outside the subtitle library the attribute is reached through the entry points of
// SubtitleEntryPoints.h. The holder has no lock: the implementations serialise editing and drawing.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "attr/ObjectAttribute.h"
#include "subtitle/SubtitleAttributeBase.h"

class SubtitleResource;
class TextEffectConfig;

class SubtitleAttribute : public ObjectAttribute {
public:
    // A package entry: an editable title for "editor" packages, an ASS document otherwise.
    SubtitleAttribute(SubtitleResource* resource, const TextEffectConfig* config);
    // A subtitle file (read by Init).
    SubtitleAttribute(Resource* resource, const std::string& path);
    // Over a given implementation (not null).
    SubtitleAttribute(Resource* resource, std::unique_ptr<SubtitleAttributeBase> implementation);
    ~SubtitleAttribute() override;
    SubtitleAttribute& operator=(const SubtitleAttribute&) = delete;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    bool Init() override;
    double GetDuration() override;
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    void StartCutLimit(double& minimumSec, double& maximumSec) override;
    void EndCutLimit(double& minimumSec, double& maximumSec) override;
    bool SetPlayDuration(double seconds) override;
    ObjectAttribute* Clone() override;
    // `other` must be a SubtitleAttribute of the same kind; anything else is logged and ignored.
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override;
    bool CanAdjustSpeed() override { return false; }
    bool CanDrag() override;

    SubtitleAttributeBase* implementation() const { return impl_.get(); }

    void resetDialogue(int index) { impl_->resetDialogue(index); }
    void markContentsDirty() { impl_->markContentsDirty(); }
    bool isEditable() { return impl_->isEditable(); }
    void setEditing(bool editing) { impl_->setEditing(editing); }
    void deleteText(bool backward) { impl_->deleteText(backward); }
    void insertText(const std::string& utf8) { impl_->insertText(utf8); }
    void mouseDown(const float* point, bool editing) { impl_->mouseDown(point[0], point[1], editing); }
    void mouseDragged(const float* point, bool editing) { impl_->mouseDragged(point[0], point[1], editing); }
    void mouseUp(const float* point, bool editing, bool confirm) {
        impl_->mouseUp(point[0], point[1], editing, confirm);
    }
    void moveCursor(int direction) { impl_->moveCursor(direction); }
    SubtitleFrame frame() { return impl_->frame(); }
    // Sets the frame; notifies with code 0 when the rotation changed by more than 0.0002 degrees.
    void setFrameNotify(const SubtitleFrame& frame);
    // rect: x, y, width, height; phase 0 begin, 1 update, 2 end. The two scale factors of the phase.
    std::pair<float, float> setZoomFrame(const float* rect, int phase);
    int propertyType() { return impl_->propertyType(); }
    ISubDocumentProperty* documentProperty() { return impl_->documentProperty(); }
    IMarkProperty* markProperty() { return impl_->markProperty(); }
    int render(RendererPriv** slot, int framebuffer, std::uint64_t timeMs, const SubtitleRenderSize& size) {
        return impl_->render(slot, framebuffer, timeMs, size);
    }
    std::string pictureKey(std::uint64_t timeMs, const SubtitleRenderSize& size) {
        return impl_->pictureKey(timeMs, size);
    }
    std::u16string currentContent() { return impl_->currentContent(); }
    // Calls every listener with code 0.
    void sendRefresh() { NotifyListeners(ATTRIBUTE_CHANGE_OTHER); }
    void clearRenderer() { impl_->clearRenderer(); }
    // True, with the frame, when the point lies in the title's frame.
    bool hitTest(const float* point, SubtitleFrame* frame);
    bool isResizable() { return impl_->isResizable(); }
    void setAngleNotify(float degrees);
    float angle() { return impl_->angle(); }

private:
    SubtitleAttribute(const SubtitleAttribute& other);
    void notifyOnAngleChange(float before, float after);

    std::unique_ptr<SubtitleAttributeBase> impl_;
};
