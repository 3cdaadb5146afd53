#pragma once
// A title clip: one editable text box (TextView) that the user types into and styles on the
// preview, moves, resizes, rotates and zooms, with an in-animation and an out-animation, the clip
// times, its JSON form in projects and packages, and the mapping of preview points into the box.
//
// Coordinates: the box (_frame) is kept in fractions of the canvas; the text view works in canvas
// units (_frame x canvas size). Preview points and rectangles are fractions of the drawing target
// with y up.
//
// Threads: editing runs on the main thread, render on the player's drawing thread. Both take the
// attribute's mutex; the text view's callbacks run after it is released. Property interfaces that
// reach the text view go through withTextView.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "subtitle/SubtitleAttributeBase.h"
#include "text/TextPrograms.h"
#include "text/TextView.h"

class Resource;
class TextEffectConfig;
class MarkRenderer;

class MarkAttributeImpl : public SubtitleAttributeBase {
public:
    MarkAttributeImpl(Resource* resource, const TextEffectConfig* config);
    MarkAttributeImpl(const MarkAttributeImpl& other);
    MarkAttributeImpl& operator=(const MarkAttributeImpl&) = delete;
    ~MarkAttributeImpl() override;

    float zoom();

    bool Init() override;
    double GetDuration() override;
    int Cut(double startDelta, double endDelta) override;
    void StartCutLimit(double* lower, double* upper) override;
    void EndCutLimit(double* lower, double* upper) override;
    SubtitleAttributeBase* Clone() override;
    void CopyFrom(SubtitleAttributeBase* other) override;
    void* GetUI() override;
    rapidjson::Value Serialization(rapidjson::Document& document) override;
    int Deserialization(const rapidjson::Value& object) override;
    bool CanDrag() override { return true; }

    bool isResizable() override { return true; }
    bool isEditable() override { return true; }
    void setEditing(bool editing) override;
    bool hitTest(float x, float y) override;
    void deleteText(bool backward) override;
    void insertText(const std::string& utf8) override;
    void mouseDown(float x, float y, bool editing) override;
    void mouseDragged(float x, float y, bool editing) override;
    void mouseUp(float x, float y, bool editing, bool confirm) override;
    void moveCursor(int direction) override;
    void setAngle(float degrees) override;
    float angle() override;
    void setRect(SubtitleRect rect) override;
    SubtitleRect rect() override;
    void setFrame(const SubtitleFrame& frame) override;
    SubtitleFrame frame() override;
    void setZoomFrame(SubtitleRect rect, int phase, float* scaleX, float* scaleY) override;
    int propertyType() override { return 2; }
    // A new property object over the current text box; the caller owns it.
    IMarkProperty* markProperty() override;
    int render(RendererPriv** slot, int framebuffer, std::uint64_t timeMs, const SubtitleRenderSize& size) override;
    void clearRenderer() override;
    // Empty while the text is edited or typed into, before the first render at `size`, or without a
    // text box; else the size, zoom, animation state, box and every character with its style.
    std::string pictureKey(std::uint64_t timeMs, const SubtitleRenderSize& size) override;
    std::u16string currentContent() override;
    int inFilter() override;
    void setInFilter(int filter) override;
    int inFilterTime() override;
    bool setInFilterTime(int ms) override;
    int outFilter() override;
    void setOutFilter(int filter) override;
    int outFilterTime() override;
    bool setOutFilterTime(int ms) override;
    int maxFilterTime() override;

    // Reads a title object (template: "ffn" holds family names); 0, or -1 for a damaged object.
    int fromJson(const rapidjson::Value& object, bool isTemplate);

    // Runs a step on the text box under the lock, with the box's callbacks after the lock is
    // released; false (nothing run) when `expected` is no longer the title's text box.
    bool withTextView(const TextView* expected, const std::function<void(TextView&)>& step);
    // The attribute's lock, for callers that use textView() directly; null before Init.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
    TextView* textView() { return _textView.get(); }
    SubtitleRect boxFrame() const;
    // The animation render would pass at t ms: kind and progress.
    std::pair<int, float> animationAt(double timeMs) const;

private:
    void updateZoomMatrix();
    SubtitleRect rectLocked() const;
    void setRectLocked(SubtitleRect rect);
    void applyFrameToView();
    int durationMs() const;
    // Q of a preview point: the point in target pixels with the zoom undone.
    std::array<float, 2> unzoom(float x, float y) const;
    bool inBox(const std::array<float, 2>& q) const;
    int readFragment(const rapidjson::Value& fragment, bool isTemplate);
    rapidjson::Value writeFragment(rapidjson::Document& document) const;
    // Runs an editing step under the lock and the view's callbacks after it.
    void edit(const std::function<void(TextView&)>& step);

    Resource* _resource = nullptr;
    std::string _templatePath;
    double _start = 0.0;
    double _end = 0.0;
    float _zoom = 1.0f;
    glte::Mat4 _zoomMatrix = glte::identityMatrix();
    glte::Mat4 _inverseZoomMatrix = glte::identityMatrix();
    SubtitleRect _frame;
    std::int32_t _targetSize[2] = {0, 0};
    std::int32_t _canvasSize[2] = {0, 0};
    SubtitleRect _zoomStartRect{0, 0, -1, -1};
    bool _mouseDownFlag = false;
    std::unique_ptr<TextView> _textView;
    std::unique_ptr<MarkRenderer> _markRenderer;
    std::int32_t _inFilter = 0;
    std::int32_t _inFilterTime = 0;
    std::int32_t _outFilter = 9;
    std::int32_t _outFilterTime = 0;
    mutable std::mutex mutex_;
};
