/*
 * Ties a preview's device to the four controls drawn over its picture. Input arrives through
 * callbacks set on the device and goes to the installed environment, which decides which control
 * gets it; the cursor it returns goes back the same way. Drawing also runs through the
 * environment, so until setEnvMode has installed one, input and drawControls have no effect.
 * Selection, crop and release calls act on the controls directly, and the last two also descend
 * into the child managers.
 */
#include "preview/CGLCtrlMgr.h"

#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ISubtitleEntryPoints.h"
#include "gl/ShaderCompiler.h"
#include "model/MediaFileBlock.h"
#include "preview/CGLCropCtrl.h"
#include "preview/CGLMainEnv.h"
#include "preview/CGLRefLineCtrl.h"
#include "preview/CGLSingleEnv.h"
#include "preview/CGLSubtitleCtrl.h"
#include "preview/CGLTransformCtrl.h"
#include "vfilter/CVideoCropper.h"

CGLCtrlMgr::CGLCtrlMgr(CGLCtrlMgr* parentMgr)
    : CGLCtrlMgr(parentMgr, genGLDevice(ShaderCompiler::instance().getShareContext(), false, false)) {}

// The base class takes the device before the body runs, so connectInput already finds it. With a
// null device no callbacks are registered.
CGLCtrlMgr::CGLCtrlMgr(CGLCtrlMgr* parentMgr, CGLDevice* ownedDevice)
    : CGLPlayCtrl(ownedDevice, parentMgr),
      transformCtrl(std::make_unique<CGLTransformCtrl>(this)),
      subtitleCtrl(std::make_unique<CGLSubtitleCtrl>(this)),
      refLineCtrl(std::make_unique<CGLRefLineCtrl>(this)),
      cropCtrl(std::make_unique<CGLCropCtrl>(this)),
      subtitles(ISubtitleEntryPoints::installed()) {
    connectInput();
}

CGLCtrlMgr::~CGLCtrlMgr() {
    // The display thread is released before anything goes away, and no input reaches the controls
    // while they are deleted.
    stop();
    // The environment holds raw pointers to the controls, so it goes before them.
    env.reset();
    if (device == nullptr) {
        return;
    }
    device->setInputCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
    device->setResizeCallback(nullptr);
    // The controls are deleted with the device's context current, because GL objects can only be
    // freed in a context that holds them. Without a device the early return leaves the deletion to
    // the member destructors.
    device->makeCurrent();
    transformCtrl.reset();
    subtitleCtrl.reset();
    refLineCtrl.reset();
    cropCtrl.reset();
    device->doneCurrent();
}

void CGLCtrlMgr::connectInput() {
    if (device == nullptr) {
        return;
    }
    // The lambdas capture this manager as a bare pointer, so they must not outlive it; the
    // destructor sets the same twelve slots to null.
    device->setInputCallbacks(
        [this](PairF pos, MouseButton button, int modifiers) { return mousePress(pos, button, modifiers); },
        [this](PairF pos, MouseButton button, int modifiers) { return mouseMove(pos, button, modifiers); },
        [this](PairF pos, MouseButton button, int modifiers) { return mouseRelease(pos, button, modifiers); },
        [this](PairF pos, MouseButton button, int modifiers) {
            return mouseDoubleClick(pos, button, modifiers);
        },
        [this](KeyValue value) { key(value); }, [this](KeyValue value) { secondKey(value); },
        [this](const std::u16string& value) { text(value); }, [this] { cancel(); },
        [this](DragEnterFlags flags) { return dragEnter(flags); },
        [this](PairF pos) { return dragMove(pos); }, [this] { return dragExit(); },
        [this] { return dragEnd(); });
    device->setResizeCallback([this](int width, int height) { resize(width, height); });
}

// Builds an empty environment and offers it all four controls; its registerCtrl decides which ones
// it keeps. An unknown mode such as 5 only registers the controls again with the present
// environment, or returns when there is none.
void CGLCtrlMgr::setEnvMode(int32_t mode) {
    if (mode == 0) {
        env.reset();
        env = std::make_unique<CGLMainEnv>();
        envMode = 0;
    } else if (mode == 1) {
        env.reset();
        env = std::make_unique<CGLSingleEnv>(CGLCtrlBase::kCrop);
        envMode = 1;
    }
    if (env == nullptr) {
        return;
    }
    env->registerCtrl(transformCtrl.get());
    env->registerCtrl(subtitleCtrl.get());
    env->registerCtrl(refLineCtrl.get());
    env->registerCtrl(cropCtrl.get());
}

void CGLCtrlMgr::createChildren(int32_t count, std::vector<CGLCtrlMgr*>& out) {
    // Entries already in out are left alone: with two there and a count of 3, indexes 2 to 4 are
    // the new ones and only these join the children. A zero or negative count adds nothing.
    const size_t first = out.size();
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(new CGLCtrlMgr(this));
    }
    for (size_t i = first; i < out.size(); ++i) {
        children.push_back(out[i]);
    }
}

void CGLCtrlMgr::setSelectedBlock(BlockResource* block) {
    // A null block or one of another type fails the cast and passes through unchanged; only a
    // media block whose attribute has video off becomes no selection.
    if (auto* media = dynamic_cast<MediaFileBlock*>(block)) {
        auto* attribute = dynamic_cast<CMediaAttribute*>(media->GetAttribute());
        if (attribute != nullptr && !attribute->isVideoEnabled()) {
            block = nullptr;  // a clip without picture cannot be transformed
        }
    }
    // The transform control goes first, because CGLMainEnv::selectBlock then asks it for the
    // transformer to hand to the subtitle control.
    transformCtrl->selectBlock(block);
    if (env != nullptr) {
        env->selectBlock(block);
    }
}

void CGLCtrlMgr::setTransformEnabled(bool on) {
    transformCtrl->setActive(on);
    subtitleCtrl->setActive(on);
    requestControlsUpdate();
}

bool CGLCtrlMgr::isTransformEnabled() const {
    return transformCtrl->isActive();
}

void CGLCtrlMgr::endTextEditing() {
    if (subtitleCtrl->isTextEditing()) {
        subtitleCtrl->endTextEditing();
        requestControlsUpdate();
    }
}

void CGLCtrlMgr::releaseAttribute(ObjectAttribute* attribute) {
    // The player calls this while the block is being destroyed, with the attribute that its frame
    // nodes carry (a clip's video attribute): the block itself is never read here.
    if (transformCtrl->selectionCarries(attribute)) {
        transformCtrl->selectBlock(nullptr);
        subtitleCtrl->setTarget(nullptr, nullptr);
    }
    // A crop window being edited goes with its clip.
    auto* video = dynamic_cast<CVideoAttribute*>(attribute);
    if (video != nullptr && cropCtrl->getCropper() != nullptr && cropCtrl->getCropper() == video->getCropper()) {
        cropCtrl->setCropper(nullptr);
        requestControlsUpdate();
    }
    // The children hold the crop target handed down by setCropTarget, so each manager among them
    // repeats the check.
    for (CGLDeviceCtrl* child : children) {
        if (auto* mgr = dynamic_cast<CGLCtrlMgr*>(child)) {
            mgr->releaseAttribute(attribute);
        }
    }
}

void CGLCtrlMgr::setCropTarget(CVideoCropper* cropper) {
    cropCtrl->setCropper(cropper);
    // The ratio is reported after the control has the new cropper, since getAspectRatio reads it
    // from there. Clearing the crop reports nothing.
    if (cropper != nullptr) {
        notifyAspectRatio(0, getAspectRatio());
    }
    // The crop previews' result views (the children) take their shape from the same crop.
    for (CGLDeviceCtrl* child : children) {
        if (auto* mgr = dynamic_cast<CGLCtrlMgr*>(child)) {
            mgr->setCropTarget(cropper);
        }
    }
}

double CGLCtrlMgr::getAspectRatio() const {
    const CVideoCropper* cropper = cropCtrl->getCropper();
    // A mask of exactly 0xffff gives the canvas shape even while a crop is set. A source size of
    // zero or less falls back to the canvas too.
    if (cropper == nullptr || ctrlMask == 0xffff) {
        return static_cast<double>(canvasWidth) / canvasHeight;
    }
    int srcWidth = 0;
    int srcHeight = 0;
    cropper->getSrcSize(srcWidth, srcHeight);
    if (srcWidth <= 0 || srcHeight <= 0) {
        return static_cast<double>(canvasWidth) / canvasHeight;
    }
    // The cropped shape applies to mask bit 8, or to bit 4 on a manager without a parent. The
    // static size scales the source: 1920 by 1080 with 0.5 and 1.0 gives 960 / 1080, about 0.89. A
    // child with bit 4 alone, or a static size that is not positive, gets the whole source, about
    // 1.78.
    if (((ctrlMask & 4) != 0 && parent == nullptr) || (ctrlMask & 8) != 0) {
        const auto [cw, ch] = cropper->getStaticSize();
        if (cw > 0.0 && ch > 0.0) {
            return srcWidth * cw / (srcHeight * ch);
        }
    }
    return static_cast<double>(srcWidth) / srcHeight;
}

void CGLCtrlMgr::setRefLines(const std::vector<RefLine>& lines) {
    refLineCtrl->setLines(lines);
}

std::vector<RefLine> CGLCtrlMgr::getRefLines() const {
    return refLineCtrl->getLines();
}

void CGLCtrlMgr::setRefLinesEnabled(bool on) {
    refLineCtrl->setActive(on);
    requestControlsUpdate();
}

bool CGLCtrlMgr::isRefLinesEnabled() const {
    return refLineCtrl->isActive();
}

void CGLCtrlMgr::setRefLinesLocked(bool on) {
    refLineCtrl->setLocked(on);
}

bool CGLCtrlMgr::isRefLinesLocked() const {
    return refLineCtrl->isLocked();
}

void CGLCtrlMgr::clearRefLines() {
    refLineCtrl->clearLines();
}

void CGLCtrlMgr::beginTextInput() {
    if (device != nullptr) {
        device->beginTextInput();
    }
}

void CGLCtrlMgr::endTextInput() {
    if (device != nullptr) {
        device->endTextInput();
    }
}

bool CGLCtrlMgr::isTextInputActive() const {
    return device != nullptr && device->isTextInputActive();
}

// The user pointer is handed back as it is on each notification, so it must stay usable until
// another callback is set. A null function turns notification off.
void CGLCtrlMgr::setSelectionCallback(void* user, SelectionFn fn) {
    selectionUser = user;
    selectionFn = fn;
}

void CGLCtrlMgr::notifySelection(BlockResource* block, bool rightClick) {
    if (selectionFn != nullptr) {
        selectionFn(selectionUser, block, rightClick);
    }
}

void CGLCtrlMgr::setSubtitleEntryPoints(std::shared_ptr<ISubtitleEntryPoints> entryPoints) {
    subtitles = entryPoints ? std::move(entryPoints) : ISubtitleEntryPoints::installed();
    // Before the renderer exists the choice is only stored; createControlPainters passes it on
    // later.
    if (getRenderer() != nullptr) {
        getRenderer()->setSubtitleEntryPoints(subtitles);
    }
}

void CGLCtrlMgr::createControlPainters() {
    if (CFrameRenderer* renderer = getRenderer()) {
        renderer->setSubtitleEntryPoints(subtitles);
        // The boxes of a title follow its layout as it is drawn.
        renderer->setSubtitleRefresh([](const FrameNode* node) {
            if (node != nullptr && node->titleAttribute != nullptr) {
                CGLSubtitleCtrl::refreshAll(node->titleAttribute);
            }
        });
    }
    transformCtrl->createPainter();
    refLineCtrl->createPainter();
    cropCtrl->createPainter();
}

void CGLCtrlMgr::refreshSelection() {
    transformCtrl->reselect();
}

void CGLCtrlMgr::drawControls(double fileTime) {
    if (env != nullptr) {
        env->draw(fileTime);
    }
}

// The device calls this and the handlers below through the callbacks of connectInput. Those that
// return a cursor answer Arrow when no environment is installed; the others then drop the event.
DragArea::MouseShape CGLCtrlMgr::mousePress(PairF pos, MouseButton button, int modifiers) {
    return env != nullptr ? env->onMouseDown(button, modifiers, pos) : DragArea::Arrow;
}

DragArea::MouseShape CGLCtrlMgr::mouseMove(PairF pos, MouseButton button, int modifiers) {
    return env != nullptr ? env->onMouseMove(button, modifiers, pos) : DragArea::Arrow;
}

DragArea::MouseShape CGLCtrlMgr::mouseRelease(PairF pos, MouseButton button, int modifiers) {
    return env != nullptr ? env->onMouseUp(button, modifiers, pos) : DragArea::Arrow;
}

DragArea::MouseShape CGLCtrlMgr::mouseDoubleClick(PairF pos, MouseButton button, int modifiers) {
    return env != nullptr ? env->onDoubleClick(button, modifiers, pos) : DragArea::Arrow;
}

void CGLCtrlMgr::key(KeyValue value) {
    if (env != nullptr) {
        env->onKey(value);
    }
}

void CGLCtrlMgr::secondKey(KeyValue value) {
    if (env != nullptr) {
        env->onAuxKey(value);
    }
}

void CGLCtrlMgr::text(const std::u16string& value) {
    if (env != nullptr) {
        env->onText(value);
    }
}

void CGLCtrlMgr::cancel() {
    if (env != nullptr) {
        env->onCancel();
    }
}

DragArea::MouseShape CGLCtrlMgr::dragEnter(DragEnterFlags flags) {
    return env != nullptr ? env->onDragEnter(flags) : DragArea::Arrow;
}

DragArea::MouseShape CGLCtrlMgr::dragMove(PairF pos) {
    return env != nullptr ? env->onDragMove(pos) : DragArea::Arrow;
}

DragArea::MouseShape CGLCtrlMgr::dragExit() {
    return env != nullptr ? env->onDragExit() : DragArea::Arrow;
}

DragArea::MouseShape CGLCtrlMgr::dragEnd() {
    return env != nullptr ? env->onDrop() : DragArea::Arrow;
}

void CGLCtrlMgr::resize(int width, int height) {
    if (env != nullptr) {
        env->onResize(width, height);
    }
}
