#pragma once
// A preview manager on a real off-screen device, a timeline with real media clips (probed stream
// records, real media and video attributes), frames of those clips shown the way the display thread
// shows them, and a recorder of the subtitle entry points the title control calls.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ISubtitleEntryPoints.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"
#include "platform/MainQueue.h"
#include "preview/CGLCtrlMgr.h"
#include "support/ProbedMediaFile.h"
#include "vfilter/CVideoTransformer.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

// Whatever the controls tell the title, as text lines.
class RecordingSubtitles : public ISubtitleEntryPoints {
public:
    bool isEditableTitle(const ObjectAttribute* title) override { return title == editable; }
    SubtitleFrame getTitleFrame(const ObjectAttribute*) override { return frame; }
    void beginEditing(ObjectAttribute*) override { calls.push_back("begin editing"); }
    void endEditing(ObjectAttribute*) override { calls.push_back("end editing"); }
    void insertText(ObjectAttribute*, const std::u16string& text) override {
        calls.push_back("insert " + std::string(text.begin(), text.end()));
    }
    void deleteText(ObjectAttribute*, int backspace) override {
        calls.push_back("delete " + std::to_string(backspace));
    }
    void moveCursor(ObjectAttribute*, int direction) override {
        calls.push_back("cursor " + std::to_string(direction));
    }
    void mouseEvent(ObjectAttribute*, int phase, float, float, int textFlag, int flag) override {
        calls.push_back("mouse " + std::to_string(phase) + " text " + std::to_string(textFlag) + " flag " +
                        std::to_string(flag));
    }
    void setFrame(ObjectAttribute*, const SubtitleFrame& value) override {
        frames.push_back(value);
        calls.push_back("frame");
    }
    std::pair<float, float> setZoomFrame(ObjectAttribute*, const SubtitleFrame& value, int phase) override {
        zooms.push_back(value);
        calls.push_back("zoom " + std::to_string(phase));
        return minimum;
    }
    // The calls recorded so far, then forgotten.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    const ObjectAttribute* editable = nullptr;
    SubtitleFrame frame;
    std::pair<float, float> minimum{1.0f, 1.0f};
    std::vector<std::string> calls;
    std::vector<SubtitleFrame> frames;
    std::vector<SubtitleFrame> zooms;
};

struct ControlBench : GlFixture {
    // A view of width x height device pixels at `scale` over a 1920x1080 canvas.
    void open(int width, int height, double scale = 1.0) {
        timeline.UpdateVisibleRange(false, 0.0, 1e9);
        timeline.InitDefaultTracks();
        rebuild(width, height, scale);
    }

    // A new manager for the same timeline, as when the preview is built again.
    void rebuild(int width, int height, double scale = 1.0) {
        resetManager();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        auto* device = static_cast<EglGLDevice*>(
            genGLDevice(ShaderCompiler::instance().getShareContext(), !onScreen, false));
        ViewFrameState frame;
        frame.width = width;
        frame.height = height;
        device->setFrame(frame);
        mgr = std::make_unique<CGLCtrlMgr>(nullptr, device);
        mgr->setCanvasSize(1920, 1080);
        mgr->setScale(scale);
        mgr->setEnvMode(0);
        mgr->setUserData(&timeline);
        if (recordSubtitles) {
            mgr->setSubtitleEntryPoints(subtitles);
        }
        mgr->setSelectionCallback(this, [](void* user, BlockResource* block, bool right) {
            static_cast<ControlBench*>(user)->selections.emplace_back(block, right);
        });
    }

    void TearDown() override {
        resetManager();
        FrameNode::deleteNode(&shown);  // the poster owns what it showed
        GlFixture::TearDown();
    }

    // Deletes the manager; its device's context is current meanwhile, so the compile context is
    // released first and made current again afterwards.
    void resetManager() {
        ShaderCompiler::instance().doneCurrent();
        mgr.reset();
        ShaderCompiler::instance().makeCurrent();
    }

    // Lets go of the device's context on this thread should a pass have left it current.
    void releaseDeviceContext() {
        if (mgr && mgr->getDevice() != nullptr) {
            for (int i = 0; i < 16; ++i) {
                mgr->getDevice()->doneCurrent();
            }
        }
    }

    VideoTrack* mainTrack() { return static_cast<VideoTrack*>(timeline.GetChild(0)); }
    OverlayTrack* overlayTrack() { return static_cast<OverlayTrack*>(timeline.GetChild(1)); }

    // A clip of a 160x90 video on the main track (or on the overlay track), placed on the canvas with
    // its centre and size.
    MediaFileBlock* addClip(double cx, double cy, double sx, double sy, bool overlay = false) {
        resources.push_back(ProbedMediaFile::Make("/m/clip" + std::to_string(resources.size()) + ".mp4", 10.0,
                                                  [](std::vector<std::unique_ptr<CTrack>>& t) {
                                                      t.push_back(ProbedMediaFile::Video(0, 10.0, {25, 1}));
                                                  }));
        auto* block = new MediaFileBlock(resources.back().get());
        block->SetUuid("");
        block->InitAttribute();
        block->SyncAttributeDuration(10000.0);
        if (overlay) {
            overlayTrack()->AddBlock(block, 0.0);
        } else {
            mainTrack()->InsertChild(-1, block);
            mainTrack()->UpdateLength(nullptr);
        }
        CVideoAttribute* video = videoOf(block);
        video->initBaseInfo(false, 160, 90, {1920, 1080}, 0);
        CVideoTransformer* transformer = video->getTransformer();
        transformer->setSize(sx, sy);
        transformer->setPos(cx, cy);
        return block;
    }

    static CVideoAttribute* videoOf(BlockResource* block) {
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    }

    // Shows a frame of the clips, bottom layer first, through the display hand-over; each clip's
    // picture is of one colour (8-bit Y, U, V).
    void show(const std::vector<BlockResource*>& clips, std::array<int, 3> yuv = {128, 128, 128}) {
        std::vector<FrameNode*> leaves;
        for (BlockResource* clip : clips) {
            FrameNode* leaf = FrameNode::create(0.0);
            leaf->frame = makeFrame(AV_PIX_FMT_YUV420P, 16, 16);
            fillYuv8(leaf->frame, yuv[0], yuv[1], yuv[2]);
            leaf->videoAttribute = videoOf(clip);
            leaf->blockItem = clip;
            leaves.push_back(leaf);
        }
        showLeaves(leaves);
    }

    // Shows a frame of the given leaves (taken over), bottom layer first.
    void showLeaves(const std::vector<FrameNode*>& leaves) {
        ASSERT_EQ(shown, nullptr) << "one frame per test";
        FrameNode* root = FrameNode::create(0.0);
        shown = root;
        root->isGroup = true;
        root->children = leaves;
        post(*mgr, root);
    }

    // Hands `frame` to `manager` from a display thread and runs the main queue until it is shown.
    static void post(CGLCtrlMgr& manager, FrameNode* frame) {
        ShaderCompiler::instance().doneCurrent();
        std::atomic<bool> done{false};
        std::thread display([&] {
            manager.postFrame(frame, nullptr);
            manager.waitFrameShown();
            done.store(true);
        });
        while (!done.load()) {
            MainQueue::runPending();
            std::this_thread::yield();
        }
        display.join();
        ShaderCompiler::instance().makeCurrent();
    }

    std::vector<std::unique_ptr<ProbedMediaFile>> resources;  // outlive the timeline's blocks
    MainTimeline timeline{nullptr};
    std::shared_ptr<RecordingSubtitles> subtitles = std::make_shared<RecordingSubtitles>();
    bool recordSubtitles = true;  // false: the manager keeps the entry points the subtitle library installed
    std::unique_ptr<CGLCtrlMgr> mgr;
    bool onScreen = false;  // the manager's device draws into a window the test hands it
    FrameNode* shown = nullptr;
    std::vector<std::pair<BlockResource*, bool>> selections;
};
