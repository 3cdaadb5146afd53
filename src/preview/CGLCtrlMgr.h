#pragma once
// The preview control manager that a player creates: a play control with the preview's own device,
// the four interactive controls drawn over the frame (transform, subtitle, reference lines, crop),
// the control environment that routes the device's input to them, and the child previews.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/DragArea.h"
#include "gl/CGLPlayCtrl.h"
#include "gl/GLInputTypes.h"
#include "preview/RefLine.h"

class BlockResource;
class CGLCropCtrl;
class CGLEnvBase;
class CGLRefLineCtrl;
class CGLSubtitleCtrl;
class CGLTransformCtrl;
class CVideoCropper;
class ISubtitleEntryPoints;
class ObjectAttribute;

class CGLCtrlMgr : public CGLPlayCtrl {
public:
    // fn (user, block or null, right button).
    using SelectionFn = void (*)(void* user, BlockResource* block, bool rightClick);

    // A manager with a new on-screen device sharing the shader compiler's context.
    explicit CGLCtrlMgr(CGLCtrlMgr* parent);
    // A manager on the given device (owned; may be off screen).
    CGLCtrlMgr(CGLCtrlMgr* parent, CGLDevice* device);
    // Stops the display (waiters wake) and disconnects the input before the controls go away.
    ~CGLCtrlMgr() override;

    // 0 installs a main-preview environment, 1 a single environment for the crop control; other
    // values keep the current one. The controls are then registered with the environment in force.
    void setEnvMode(int32_t mode);
    CGLEnvBase* getEnv() const { return env.get(); }
    // The mode of the environment installed last (0 main, 1 single); -1 before any.
    int32_t getEnvMode() const { return envMode; }
    // Creates `count` child managers, appends them to `out` and to the children.
    void createChildren(int32_t count, std::vector<CGLCtrlMgr*>& out);

    CGLTransformCtrl* getTransformCtrl() const { return transformCtrl.get(); }
    CGLSubtitleCtrl* getSubtitleCtrl() const { return subtitleCtrl.get(); }
    CGLRefLineCtrl* getRefLineCtrl() const { return refLineCtrl.get(); }
    CGLCropCtrl* getCropCtrl() const { return cropCtrl.get(); }

    // The block being edited; a media clip without picture counts as none. Also passed to the
    // environment.
    void setSelectedBlock(BlockResource* block);
    void chooseBlock(BlockResource* block) { setSelectedBlock(block); }
    // Switches the transform and subtitle controls on or off (the transform frame's visibility).
    void setTransformEnabled(bool on);
    bool isTransformEnabled() const;
    void setTransformRectVisible(bool on) { setTransformEnabled(on); }
    bool isEditorVisible() const { return isTransformEnabled(); }
    // `attribute` is going away (the block carrying it may be gone already): deselects the block
    // that carried it (its own attribute, or its clip's video attribute) and lets go of a crop
    // window of that video attribute, here and in the children.
    void releaseAttribute(ObjectAttribute* attribute);
    // Ends the editing of a title's text in the preview, when one is edited.
    void endTextEditing();
    // The crop being edited on this preview and its children; a non-null cropper reports the new
    // aspect ratio.
    void setCropTarget(CVideoCropper* cropper);
    // The shape of what this preview shows: the canvas, or for a crop preview the source (mask 4
    // root or mask 8: the statically cropped source).
    double getAspectRatio() const;

    void setRefLines(const std::vector<RefLine>& lines);
    std::vector<RefLine> getRefLines() const;
    void setRefLinesEnabled(bool on);
    bool isRefLinesEnabled() const;
    void setRefLinesLocked(bool on);
    bool isRefLinesLocked() const;
    void clearRefLines();

    void beginTextInput();
    void endTextInput();
    bool isTextInputActive() const;

    void setSelectionCallback(void* user, SelectionFn fn);
    void notifySelection(BlockResource* block, bool rightClick);
    // The subtitle library's entry points used by the renderer and the controls (never null): those
    // the library installed (ISubtitleEntryPoints::installed) unless others are given; null restores them.
    void setSubtitleEntryPoints(std::shared_ptr<ISubtitleEntryPoints> entryPoints);
    ISubtitleEntryPoints& getSubtitleEntryPoints() const { return *subtitles; }

    // CGLPlayCtrl.
    void createControlPainters() override;
    void refreshSelection() override;
    void drawControls(double fileTime) override;

    // The device's input, forwarded to the environment; the arrow (7) without one.
    DragArea::MouseShape mousePress(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape mouseMove(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape mouseRelease(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape mouseDoubleClick(PairF pos, MouseButton button, int modifiers);
    void key(KeyValue value);
    void secondKey(KeyValue value);
    void text(const std::u16string& value);
    void cancel();
    DragArea::MouseShape dragEnter(DragEnterFlags flags);
    DragArea::MouseShape dragMove(PairF pos);
    DragArea::MouseShape dragExit();
    DragArea::MouseShape dragEnd();
    void resize(int width, int height);

private:
    void connectInput();

    std::unique_ptr<CGLTransformCtrl> transformCtrl;
    std::unique_ptr<CGLSubtitleCtrl> subtitleCtrl;
    std::unique_ptr<CGLRefLineCtrl> refLineCtrl;
    std::unique_ptr<CGLCropCtrl> cropCtrl;
    std::unique_ptr<CGLEnvBase> env;
    int32_t envMode = -1;
    std::shared_ptr<ISubtitleEntryPoints> subtitles;
    void* selectionUser = nullptr;
    SelectionFn selectionFn = nullptr;
};
