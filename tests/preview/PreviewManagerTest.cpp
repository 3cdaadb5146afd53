// The preview manager's compositing on a real off-screen GL device with the clips' real attribute
// chain: render-size cap, histogram, read-back, the hand-off of frames between a display thread and
// the main thread, and release of waiting display threads on stop and destruction.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "platform/MainQueue.h"
#include "preview/CGLCtrlMgr.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kPreviewManagerW = 64;
constexpr int kPreviewManagerH = 36;

FrameNode* uniformFrame(int y, int u, int v) {
    FrameNode* node = FrameNode::create(0.0);
    node->frame = makeFrame(AV_PIX_FMT_YUV420P, kPreviewManagerW, kPreviewManagerH);
    fillYuv8(node->frame, y, u, v);
    return node;
}

std::unique_ptr<CGLCtrlMgr> offscreenManager(int width = kPreviewManagerW, int height = kPreviewManagerH) {
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    auto* device = static_cast<EglGLDevice*>(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    ViewFrameState frame;
    frame.width = width;
    frame.height = height;
    device->setFrame(frame);
    auto mgr = std::make_unique<CGLCtrlMgr>(nullptr, device);
    mgr->setCanvasSize(kPreviewManagerW, kPreviewManagerH);
    return mgr;
}

// Posts a frame from a display thread and runs the main queue until it has been shown.
void showFrame(CGLCtrlMgr& mgr, FrameNode* frame, FrameNode* next = nullptr) {
    std::atomic<bool> shown{false};
    std::thread display([&] {
        mgr.postFrame(frame, next);
        mgr.waitFrameShown();
        shown.store(true);
    });
    while (!shown.load()) {
        MainQueue::runPending();
        std::this_thread::yield();
    }
    display.join();
}

// The centre pixel of the frame the preview shows, read back; nothing when it cannot be read.
std::optional<Rgba> shownCentre(CGLCtrlMgr& mgr) {
    uint8_t* data = nullptr;
    int w = -1;
    int h = -1;
    int stride = 0;
    mgr.readFrame(&data, &w, &h, &stride);
    if (data == nullptr) {
        return std::nullopt;
    }
    const Rgba c = pixelAt(std::vector<uint8_t>(data, data + static_cast<size_t>(stride) * h), w, w / 2, h / 2);
    std::free(data);
    return c;
}

TEST(PreviewManager, CompositionIsCappedAt1920x1080KeepingTheViewShape) {
    struct Case {
        int w, h, expectedW, expectedH;
    };
    for (const Case& c : {Case{3840, 1600, 1920, 800}, Case{1000, 2000, 540, 1080}, Case{1280, 720, 1280, 720},
                          Case{0, 0, 0, 0}}) {
        int w = c.w;
        int h = c.h;
        CGLPlayCtrl::renderSize(w, h);
        EXPECT_EQ(w, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectedH) << c.w << "x" << c.h;
    }
}

TEST(PreviewManager, AGreyPreviewPutsAllWeightIntoOneBinPerChannel) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    struct Seen {
        int calls = 0;
        std::vector<float> red, green, blue;
    } seen;
    mgr->setHistogramCallback(&seen, [](void* user, HistogramRecord record) {
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        s->red.assign(record.red, record.red + record.bins);
        s->green.assign(record.green, record.green + record.bins);
        s->blue.assign(record.blue, record.blue + record.bins);
        delete[] record.red;
        delete[] record.green;
        delete[] record.blue;
    });
    // Full-range-free grey: Y 126 with neutral chroma gives one grey level in all three channels.
    std::unique_ptr<FrameNode> frame(uniformFrame(126, 128, 128));
    showFrame(*mgr, frame.get());
    ASSERT_EQ(seen.calls, 1);
    VideoTexture* preview = mgr->getRenderer()->getPreviewTexture();
    ASSERT_EQ(preview->getWidth(), 200);
    ASSERT_EQ(preview->getHeight(), 112);
    for (const std::vector<float>* bins : {&seen.red, &seen.green, &seen.blue}) {
        ASSERT_EQ(bins->size(), 256u);
        int filled = 0;
        for (float value : *bins) {
            if (value != 0.0f) {
                ++filled;
                EXPECT_NEAR(value, 50.0f, 1e-4f) << "all the weight of a channel, counted exactly";
            }
        }
        EXPECT_EQ(filled, 1);
    }
}

TEST(PreviewManager, PostingNoFrameWithANextKeepsTheCurrentAndUploadsOnlyTheNext) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    std::unique_ptr<FrameNode> first(uniformFrame(81, 90, 240));
    std::unique_ptr<FrameNode> next(uniformFrame(41, 240, 110));
    showFrame(*mgr, first.get());
    showFrame(*mgr, nullptr, next.get());
    EXPECT_EQ(mgr->getCurrentFrame(), first.get());
    EXPECT_NE(next->getTexture(), nullptr);
    // The shown picture is still the first frame's (red).
    std::optional<Rgba> shown = shownCentre(*mgr);
    ASSERT_TRUE(shown.has_value());
    const Rgba c = *shown;
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.b, 60);
}

TEST(PreviewManager, ReadFrameAtAnotherSizeCompositesThereThenTheViewAgain) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    std::unique_ptr<FrameNode> frame(uniformFrame(81, 90, 240));
    showFrame(*mgr, frame.get());
    struct Case {
        int w, h, expectedW, expectedH;
    };
    for (const Case& c : {Case{-1, -1, kPreviewManagerW, kPreviewManagerH}, Case{32, 18, 32, 18}}) {
        uint8_t* data = nullptr;
        int w = c.w;
        int h = c.h;
        int stride = 0;
        mgr->readFrame(&data, &w, &h, &stride);
        ASSERT_NE(data, nullptr);
        std::free(data);
        EXPECT_EQ(w, c.expectedW);
        EXPECT_EQ(h, c.expectedH);
        EXPECT_EQ(stride, c.expectedW * 4);
        // The update that the read-back asked for composites the view at its own size again.
        MainQueue::runPending();
        EXPECT_EQ(mgr->getRenderer()->getOutputTexture()->getWidth(), kPreviewManagerW);
    }
}

// Reading the shown picture leaves it in place: the view is not composited again for it (a playing
// preview read every frame would otherwise composite each frame twice).
TEST(PreviewManager, ReadingTheShownFrameAsksForNoNewComposite) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    std::unique_ptr<FrameNode> frame(uniformFrame(81, 90, 240));
    showFrame(*mgr, frame.get());
    MainQueue::runPending();
    for (const int size : {-1, kPreviewManagerW}) {
        SCOPED_TRACE(size);
        uint8_t* data = nullptr;
        int w = size;
        int h = size < 0 ? -1 : kPreviewManagerH;
        int stride = 0;
        mgr->readFrame(&data, &w, &h, &stride);
        ASSERT_NE(data, nullptr);
        // Red, as shown.
        EXPECT_GT(data[(static_cast<size_t>(kPreviewManagerH / 2) * kPreviewManagerW + kPreviewManagerW / 2) * 4], 200);
        std::free(data);
        EXPECT_EQ(MainQueue::runPending(), 0) << "the read asked for another composite";
    }
}

TEST(PreviewManager, StoppedDisplayReleasesWaitersAndIgnoresPosts) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    std::unique_ptr<FrameNode> frame(uniformFrame(81, 90, 240));
    std::atomic<bool> released{false};
    std::thread display([&] {
        mgr->postFrame(frame.get(), nullptr);
        mgr->waitFrameShown();
        released.store(true);
    });
    while (mgr->isFrameShown() && !released.load()) {
        std::this_thread::yield();
    }
    mgr->stop();
    display.join();
    EXPECT_TRUE(released.load());
    mgr->postFrame(frame.get(), nullptr);
    EXPECT_EQ(mgr->getCurrentFrame(), nullptr);
    mgr->waitFrameShown();  // returns at once
    MainQueue::runPending();
}

TEST(PreviewManager, DestroyingTheManagerReleasesAWaitingDisplayThread) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    std::unique_ptr<FrameNode> frame(uniformFrame(81, 90, 240));
    CGLCtrlMgr* raw = mgr.get();
    std::thread display([raw, &frame] {
        raw->postFrame(frame.get(), nullptr);
        raw->waitFrameShown();
    });
    while (!mgr->hasDisplayWaiter()) {
        std::this_thread::yield();
    }
    mgr.reset();
    display.join();
    // The update posted for the destroyed view is dropped.
    MainQueue::runPending();
}

TEST(PreviewManager, AThousandFramesHandedOverNeverDeadlock) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager(16, 16);
    std::vector<std::unique_ptr<FrameNode>> frames;
    for (int i = 0; i < 2; ++i) {
        frames.emplace_back(FrameNode::create(0.0));
    }
    std::atomic<bool> done{false};
    std::thread display([&] {
        for (int i = 0; i < 1000; ++i) {
            mgr->postFrame(frames[i % 2].get(), frames[(i + 1) % 2].get());
            mgr->waitFrameShown();
        }
        done.store(true);
    });
    while (!done.load()) {
        MainQueue::runPending();
        std::this_thread::yield();
    }
    display.join();
    EXPECT_TRUE(mgr->isFrameShown());
}

TEST(PreviewManager, UpdatePassesWithAChildPreviewKeepTheRootsContextBoundAndThenFree) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager();
    std::vector<CGLCtrlMgr*> children;
    mgr->createChildren(1, children);
    static_cast<EglGLDevice*>(children[0]->getDevice())->setFrame(ViewFrameState{0, 0, 32, 18});
    struct Case {
        const char* what;
        int y, u, v;
        bool red;
    };
    std::vector<std::unique_ptr<FrameNode>> frames;
    // The child renders inside the root's pass, on its own context: the root's second pass must
    // still composite on the root's context.
    for (const Case& c : {Case{"red", 81, 90, 240, true}, Case{"blue", 41, 240, 110, false}}) {
        SCOPED_TRACE(c.what);
        frames.emplace_back(uniformFrame(c.y, c.u, c.v));
        showFrame(*mgr, frames.back().get());
        for (CGLCtrlMgr* preview : {mgr.get(), children[0]}) {
            std::optional<Rgba> shown = shownCentre(*preview);
            ASSERT_TRUE(shown.has_value());
            const Rgba p = *shown;
            EXPECT_GT(c.red ? p.r : p.b, 200) << (preview == mgr.get() ? "root" : "child");
            EXPECT_LT(c.red ? p.b : p.r, 60) << (preview == mgr.get() ? "root" : "child");
        }
    }
    MainQueue::runPending();
    // Between passes the main thread holds nothing: another thread takes the root's context at once.
    CGLDevice* device = mgr->getDevice();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        device->makeCurrent();
        taken.store(true);
        device->doneCurrent();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!taken.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool inTime = taken.load();
    for (int i = 0; !inTime && i < 16; ++i) {
        device->doneCurrent();  // what a pass kept, so that the other thread can end
    }
    other.join();
    EXPECT_TRUE(inTime) << "an update pass left the root's context held by the main thread";
}

TEST(PreviewManager, ThePlayersThreadClearsTheDisplayWhileTheViewDraws) {
    // The player's task thread clears the display (a seek, new content) while the main thread runs
    // update passes and draw cycles of the view (ThreadSanitizer).
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    auto mgr = offscreenManager(16, 16);
    std::unique_ptr<FrameNode> frame(uniformFrame(81, 90, 240));
    showFrame(*mgr, frame.get());
    auto* device = static_cast<EglGLDevice*>(mgr->getDevice());
    // The draw cycles' target, in the device's own context.
    device->makeCurrent();
    GLuint texture = 0;
    GLuint target = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->doneCurrent();

    std::atomic<bool> done{false};
    std::thread player([&] {
        for (int i = 0; i < 200; ++i) {
            mgr->clearDisplay();
            mgr->postFrame(frame.get(), nullptr);
        }
        done.store(true);
    });
    bool drawn = true;
    for (int cycles = 0; !done.load() || cycles < 10; ++cycles) {
        MainQueue::runPending();
        drawn = device->displayCycleInto(target) && drawn;
    }
    player.join();
    MainQueue::runPending();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(mgr->getCurrentFrame(), frame.get()) << "the last post stands";
    EXPECT_TRUE(mgr->isFrameShown());

    device->makeCurrent();
    glDeleteFramebuffers(1, &target);
    glDeleteTextures(1, &texture);
    device->doneCurrent();
}

}  // namespace
