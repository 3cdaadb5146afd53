/*
 * Checks the GL devices from the base class's callback dispatch up to a full display cycle. Events
 * enter a device, which calls the callback set for them and passes back its cursor shape, or the
 * arrow when none is set. The base class is tested through a small stub without GL; the other
 * devices come from the factory, and the views share the context of the ShaderCompiler singleton.
 * Update requests wait in MainQueue until runPending, so the test of updates empties the queue
 * first and then runs it by hand. breakConnections takes the callbacks away, after which events
 * reach nobody.
 */
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gl/CGLDevice.h"
#include "gl/EglCompilerDevice.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "GlTestSupport.h"
#include "platform/MainQueue.h"

namespace {

// A device that overrides only what the base leaves pure, and counts update requests.
class BareDevice : public CGLDevice {
public:
    BareDevice() : CGLDevice(nullptr) {}
    void makeCurrent() override {}
    void doneCurrent() override {}
    void beginTextInput() override {}
    void endTextInput() override {}
    bool isTextInputActive() override { return false; }
    // Counts the request in place of posting it, so the tests can see the effect of onResize at
    // once.
    void requestUpdate(void* data) override {
        ++updates;
        lastData = data;
    }
    int updates = 0;
    // Starts as a non-null marker that is never dereferenced, so a null passed by onResize can be
    // told from no call at all.
    void* lastData = reinterpret_cast<void*>(1);
};

// Serves both callbacks that were never set and callbacks that were cleared. Dispatchers with a
// cursor shape must answer the arrow; those without a result only have to return normally when
// nobody listens.
void expectAllArrows(CGLDevice& device) {
    PairF p{0.5, 0.5};
    EXPECT_EQ(device.onMousePress(p, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device.onMouseMove(p, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device.onMouseRelease(p, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device.onMouseDoubleClick(p, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device.onDragEnter(DragEnterFlags{1, 0xff00ffu}), DragArea::Arrow);
    EXPECT_EQ(device.onDragMove(p), DragArea::Arrow);
    EXPECT_EQ(device.onDragExit(), DragArea::Arrow);
    EXPECT_EQ(device.onDragEnd(), DragArea::Arrow);
    device.onKey(Escape);
    device.onSecondKey(ArrowUp);
    device.onText(u"x");
    device.onCancel();
    device.onContextRelease();
    device.onUpdate(nullptr);
    device.onDraw(0);
}

}  // namespace

TEST(GLDevice, BaseDefaultsAndEmptyDispatchers) {
    BareDevice device;
    int w = 0;
    int h = 0;
    // The base class has no surface to measure and answers a fixed 1920 by 1080.
    device.getSize(&w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_DOUBLE_EQ(device.backingScaleFactor(), 1.0);
    EXPECT_TRUE(device.isReady());
    EXPECT_EQ(device.getContext(), nullptr);
    EXPECT_FALSE(device.hasUpdateCallback());
    expectAllArrows(device);

    // Without a resize callback a resize still requests an update with no data.
    device.onResize(10, 20);
    EXPECT_EQ(device.updates, 1);
    EXPECT_EQ(device.lastData, nullptr);
}

TEST(GLDevice, CallbacksReceiveArgumentsAndEmptyOnesClear) {
    BareDevice device;
    PairF seen{};
    int seenButton = -1;
    int seenMods = -1;
    DragEnterFlags seenFlags{};
    std::u16string seenText;
    int resized[2] = {0, 0};
    // Starts at a value other than the 7 drawn with below, so the check proves that the callback
    // ran.
    unsigned int drawnFb = 99;
    auto press = [&](PairF p, MouseButton b, int m) {
        seen = p;
        seenButton = b;
        seenMods = m;
        return DragArea::ClosedHand;
    };
    // The slots go by position: press, move, release and double click first, text seventh, and
    // drag enter, move, exit and end as the last four. An empty one has to act as if it had never
    // been set.
    device.setInputCallbacks(
        press, press, press, press, {}, {}, [&](const std::u16string& t) { seenText = t; }, {},
        [&](DragEnterFlags f) {
            seenFlags = f;
            return DragArea::LineMoveVertical;
        },
        {}, [] { return DragArea::Crosshair; }, {});
    device.setResizeCallback([&](int w, int h) {
        resized[0] = w;
        resized[1] = h;
    });
    // The first callback takes updates, the second draws; hasUpdateCallback reports on the first.
    device.setUpdateCallbacks([](void*) {}, [&](unsigned int fb) { drawnFb = fb; });

    EXPECT_EQ(device.onMousePress({0.25, 0.75}, RightButton, ModShift | ModControl), DragArea::ClosedHand);
    EXPECT_DOUBLE_EQ(seen.x, 0.25);
    EXPECT_DOUBLE_EQ(seen.y, 0.75);
    EXPECT_EQ(seenButton, RightButton);
    // Written as a number to pin the values of the modifier bits as well as their passage through
    // the device.
    EXPECT_EQ(seenMods, 5);
    EXPECT_EQ(device.onDragEnter(DragEnterFlags{2, 0x123456u}), DragArea::LineMoveVertical);
    EXPECT_EQ(seenFlags.lineType, 2);
    EXPECT_EQ(seenFlags.lineColor, 0x123456u);
    EXPECT_EQ(device.onDragExit(), DragArea::Crosshair);
    EXPECT_EQ(device.onDragEnd(), DragArea::Arrow);  // not set
    device.onText(u"héllo");
    EXPECT_EQ(seenText, u"héllo");
    device.onResize(640, 360);
    EXPECT_EQ(resized[0], 640);
    EXPECT_EQ(resized[1], 360);
    // The update is requested with a resize callback set, just as it is without one.
    EXPECT_EQ(device.updates, 1);
    device.onDraw(7);
    EXPECT_EQ(drawnFb, 7u);
    EXPECT_TRUE(device.hasUpdateCallback());

    device.setInputCallbacks({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
    device.setUpdateCallbacks({}, {});
    device.setResizeCallback({});
    expectAllArrows(device);
    EXPECT_FALSE(device.hasUpdateCallback());
}

TEST(GLDevice, FactoryMakesTheThreeKinds) {
    // The flags are offscreen, then compile. The pointer is no real context, so a device that
    // becomes ready shows that the compile kind gets by without it.
    std::unique_ptr<CGLDevice> compile(genGLDevice(reinterpret_cast<void*>(0x1234), false, true));
    ASSERT_NE(dynamic_cast<EglCompilerDevice*>(compile.get()), nullptr);
    FW_GL_UNAVAILABLE_IF(!compile->isReady(), "no EGL context available");
    // Starts below zero so that the zeros expected next must have been written by getSize.
    int w = -1;
    int h = -1;
    compile->getSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_DOUBLE_EQ(compile->backingScaleFactor(), 1.0);
    // The compile device has no text input: beginning one leaves it inactive, unlike the views
    // further down.
    compile->beginTextInput();
    EXPECT_FALSE(compile->isTextInputActive());
    EXPECT_NE(compile->getContext(), nullptr);

    void* share = ShaderCompiler::instance().getShareContext();
    for (bool offscreen : {true, false}) {
        std::unique_ptr<CGLDevice> view(genGLDevice(share, offscreen, false));
        auto* egl = dynamic_cast<EglGLDevice*>(view.get());
        ASSERT_NE(egl, nullptr);
        EXPECT_TRUE(egl->isReady());
        EXPECT_EQ(egl->isOffscreen(), offscreen);
        // A view hands out no context for sharing, although it is ready; the compile device above
        // does.
        EXPECT_EQ(view->getContext(), nullptr);
        view->getSize(&w, &h);  // no frame reported yet
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        egl->setFrame(ViewFrameState{1.0, 2.0, 320.9, 180.2});
        view->getSize(&w, &h);
        // Fractions are cut off, not rounded: 320.9 gives 320.
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 180);
        egl->updateBackingScaleFactor(2.0);
        EXPECT_DOUBLE_EQ(view->backingScaleFactor(), 2.0);
        // The drawable's size is in pixels, at fractional scales too; the resize dispatcher hears the
        // same size, so that the controls' hit tests measure what is drawn.
        std::pair<int, int> resized{-1, -1};
        view->setResizeCallback([&resized](int rw, int rh) { resized = {rw, rh}; });
        // The scale is applied before the fraction is cut: 320.9 * 2 = 641.8 gives 641, where
        // cutting first would give 640. At 1.5 the width is 481.35, so 481.
        const struct {
            double scale;
            int width;
            int height;
        } scales[] = {{2.0, 641, 360}, {1.5, 481, 270}, {1.25, 401, 225}, {1.0, 320, 180}};
        for (const auto& c : scales) {
            egl->updateBackingScaleFactor(c.scale);
            egl->setFrame(ViewFrameState{1.0, 2.0, 320.9, 180.2});
            view->getSize(&w, &h);
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << "scale " << c.scale;
            EXPECT_EQ(resized, std::make_pair(c.width, c.height)) << "scale " << c.scale;
        }
        // resized is declared after view and is therefore destroyed before it, so a callback that
        // refers to it must not stay set.
        view->setResizeCallback(nullptr);
        egl->updateBackingScaleFactor(2.0);
        view->beginTextInput();
        EXPECT_TRUE(view->isTextInputActive());
        view->endTextInput();
        EXPECT_FALSE(view->isTextInputActive());
        // Headless: a display cycle needs a window.
        EXPECT_FALSE(egl->displayCycle());
    }
    EXPECT_NE(getNvidiaFlag(), 0);  // a view device ran the GPU check
}

TEST(GLDevice, NvidiaCheckIgnoresCase) {
    struct Case {
        const char* renderer;
        const char* vendor;
        bool nvidia;
    } cases[] = {{"GeForce GTX 1080/PCIe/SSE2", "NVIDIA Corporation", true},
                 {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", false},
                 {"nVidia thing", "", true},
                 {nullptr, "nvIDIA", true},
                 {"AMD Radeon", nullptr, false}};
    // A match in either string is enough, and a null string counts as no match: a null renderer
    // with "nvIDIA" is true, "AMD Radeon" with a null vendor is false.
    for (const Case& c : cases) {
        EXPECT_EQ(isNvidiaRenderer(c.renderer, c.vendor), c.nvidia) << (c.renderer ? c.renderer : "null");
    }
}

TEST(GLDevice, UpdatesArePostedAndStopAfterBreakConnections) {
    // Runs what earlier tests may have left in the queue, so that the counts returned below belong
    // to this test alone.
    MainQueue::runPending();
    std::unique_ptr<CGLDevice> device(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    auto* egl = dynamic_cast<EglGLDevice*>(device.get());
    ASSERT_NE(egl, nullptr);

    // No update callback: nothing is posted.
    device->requestUpdate(nullptr);
    EXPECT_EQ(MainQueue::runPending(), 0);

    int calls = 0;
    void* seen = nullptr;
    // Only its address matters: it shows that the data pointer comes through the queue unchanged.
    int marker = 0;
    device->setUpdateCallbacks(
        [&](void* data) {
            ++calls;
            seen = data;
        },
        {});
    device->requestUpdate(&marker);
    EXPECT_EQ(calls, 0);  // runs later, on the main thread
    // The return value is the number of tasks run, which is exactly the one request made since the
    // callback was set.
    EXPECT_EQ(MainQueue::runPending(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &marker);

    // A task already posted finds no callback after breakConnections.
    device->requestUpdate(&marker);
    EglGLDevice::breakConnections(egl);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(device->hasUpdateCallback());

    // A task still queued when the device goes away does nothing.
    device->setUpdateCallbacks([&](void*) { ++calls; }, {});
    device->requestUpdate(nullptr);
    // The device goes before the queue is run, so the task posted above outlives it.
    device.reset();
    // What is left in the queue now has no device to go to. calls must stay at 1 even though a
    // counting callback was set when the last task was posted.
    MainQueue::runPending();
    EXPECT_EQ(calls, 1);
}

TEST(GLDevice, VersionRule) {
    // The lowest version accepted is 3.3, and the minor number counts only within major 3: 4.0
    // passes although its minor is below 3, while 3.2 does not.
    struct Case {
        int major;
        int minor;
        bool ok;
    } cases[] = {{3, 2, false}, {2, 1, false}, {3, 3, true}, {4, 1, true}, {4, 0, true}, {3, 4, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShaderCompiler::isVersionSupported(c.major, c.minor), c.ok) << c.major << "." << c.minor;
    }
}

TEST(GLDevice, RealContextPassesTheCheck) {
    FW_GL_CONTEXT_OR_SKIP();
    EXPECT_TRUE(ShaderCompiler::instance().checkGL());
}

TEST(GLDevice, ThreadsTakeTurnsOnTheCompileContext) {
    FW_GL_CONTEXT_OR_SKIP();
    ShaderCompiler& compiler = ShaderCompiler::instance();
    // Counts the threads between makeCurrent and doneCurrent, which must never be more than one.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> missing{0};
    auto worker = [&] {
        for (int i = 0; i < 20; ++i) {
            compiler.makeCurrent();
            // fetch_add returns the value before the addition, so anything but 0 means that the
            // other thread is still in its turn.
            if (inside.fetch_add(1) != 0) {
                ++overlaps;
            }
            // The current context belongs to a thread, so this shows that makeCurrent took effect
            // on this one and did not merely wait for its turn.
            if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
                ++missing;
            }
            glGetError();
            // Must come before doneCurrent. Once the context is given up the other thread may
            // enter at once, and a late decrement would be counted as an overlap.
            inside.fetch_sub(1);
            compiler.doneCurrent();
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(missing.load(), 0);
}

TEST(GLDevice, ViewEventsReachTheirDispatchers) {
    FW_GL_CONTEXT_OR_SKIP();
    std::unique_ptr<CGLDevice> device(
        genGLDevice(ShaderCompiler::instance().getShareContext(), false, false));
    auto* egl = dynamic_cast<EglGLDevice*>(device.get());
    ASSERT_NE(egl, nullptr);

    // Each callback answers its own cursor shape and records what it got.
    std::string last;
    PairF pos;
    MouseButton button = NoButton;
    int mods = -1;
    DragEnterFlags flags;
    // Builds a callback for one slot. The recording variables are captured by reference, but which
    // and shape are parameters that end with this call, so the inner lambda copies them.
    auto mouse = [&](const char* which, DragArea::MouseShape shape) {
        return [&, which, shape](PairF p, MouseButton b, int m) {
            last = which;
            pos = p;
            button = b;
            mods = m;
            return shape;
        };
    };
    device->setInputCallbacks(
        mouse("press", DragArea::ResizeVertical), mouse("move", DragArea::ResizeHorizontal),
        mouse("release", DragArea::OpenHand), mouse("double", DragArea::ClosedHand), {}, {}, {}, {},
        [&](DragEnterFlags f) {
            last = "enter";
            flags = f;
            return DragArea::LineMoveHorizontal;
        },
        [&](PairF p) {
            last = "dragmove";
            pos = p;
            return DragArea::LineMoveVertical;
        },
        [&] {
            last = "exit";
            return DragArea::TextCursor;
        },
        [&] {
            last = "end";
            return DragArea::Crosshair;
        });

    // Types 3 and 4 both arrive as a move. The shapes are given as numbers, which pins the values
    // the view hands out as well as the callback chosen.
    struct MouseCase {
        int type;
        const char* expected;
        int shape;
    } mouseCases[] = {{1, "press", 0}, {2, "release", 4}, {3, "move", 1}, {4, "move", 1}, {5, "double", 5}};
    for (const MouseCase& c : mouseCases) {
        // Cleared for each case; otherwise type 4 would pass on the "move" left behind by type 3.
        last.clear();
        EXPECT_EQ(egl->mouseEvent(ViewMouseState{c.type, RightButton, 0.25, 0.75}, ModShift | ModControl),
                  c.shape)
            << "type " << c.type;
        EXPECT_EQ(last, c.expected);
        EXPECT_DOUBLE_EQ(pos.x, 0.25);
        EXPECT_DOUBLE_EQ(pos.y, 0.75);
        EXPECT_EQ(button, RightButton);
        EXPECT_EQ(mods, ModShift | ModControl);
    }
    // Unknown types reach nobody and show the arrow; a middle button is reported as no button.
    last.clear();
    // 0 and 6 lie just outside the known types 1 to 5.
    EXPECT_EQ(egl->mouseEvent(ViewMouseState{0, LeftButton, 0.5, 0.5}, 0), DragArea::Arrow);
    EXPECT_EQ(egl->mouseEvent(ViewMouseState{6, LeftButton, 0.5, 0.5}, 0), DragArea::Arrow);
    EXPECT_EQ(last, "");
    egl->mouseEvent(ViewMouseState{1, 3, 0.5, 0.5}, 0);
    EXPECT_EQ(button, NoButton);

    // The third field picks the event: 0 enters, 1 moves, 2 exits and 3 ends. The last two, line
    // type and colour, are passed on with the enter event.
    EXPECT_EQ(egl->dragEvent(ViewDragInfo{0.1, 0.2, 0, 2, 0xff00ffu}), DragArea::LineMoveHorizontal);
    EXPECT_EQ(last, "enter");
    EXPECT_EQ(flags.lineType, 2);
    EXPECT_EQ(flags.lineColor, 0xff00ffu);
    EXPECT_EQ(egl->dragEvent(ViewDragInfo{0.3, 0.4, 1, 0, 0}), DragArea::LineMoveVertical);
    EXPECT_EQ(last, "dragmove");
    EXPECT_DOUBLE_EQ(pos.x, 0.3);
    EXPECT_DOUBLE_EQ(pos.y, 0.4);
    EXPECT_EQ(egl->dragEvent(ViewDragInfo{0, 0, 2, 0, 0}), DragArea::TextCursor);
    EXPECT_EQ(egl->dragEvent(ViewDragInfo{0, 0, 3, 0, 0}), DragArea::Crosshair);
    last.clear();
    EXPECT_EQ(egl->dragEvent(ViewDragInfo{0, 0, 4, 0, 0}), DragArea::Arrow);
    EXPECT_EQ(last, "");

    // After breakConnections every event shows the arrow and reaches nobody.
    EglGLDevice::breakConnections(egl);
    EXPECT_EQ(egl->mouseEvent(ViewMouseState{1, LeftButton, 0.5, 0.5}, 0), DragArea::Arrow);
    EXPECT_EQ(egl->dragEvent(ViewDragInfo{0, 0, 0, 1, 1}), DragArea::Arrow);
    EXPECT_EQ(last, "");
}

TEST(GLDevice, DisplayCycleClearsThenDrawsIntoTheFramebuffer) {
    FW_GL_CONTEXT_OR_SKIP();
    std::unique_ptr<CGLDevice> device(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    auto* egl = dynamic_cast<EglGLDevice*>(device.get());
    ASSERT_NE(egl, nullptr);

    // A tiny target in the device's own context (framebuffers are not shared between contexts).
    constexpr int kSize = 4;
    // The framebuffer is made while the device's own context is current, so it is valid in the
    // display cycles that follow.
    device->makeCurrent();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Red with zero alpha differs from opaque black in both channels, so a cycle that skipped its
    // clear would show.
    auto paintRed = [] {
        glClearColor(1, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // Binds the framebuffer for the read and leaves none bound, so the calls can come in any
    // order. The bytes are widened to int so that a failure prints them as numbers.
    auto pixel = [&](int x, int y) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        uint8_t px[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return std::vector<int>{px[0], px[1], px[2], px[3]};
    };
    paintRed();
    // Left unbound on purpose: the display cycle has to bind its target itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->doneCurrent();

    // The draw callback gets the framebuffer drawn into, with the context current, after the clear.
    int draws = 0;
    unsigned int seen = 0;
    device->setUpdateCallbacks({}, [&](unsigned int fb) {
        ++draws;
        seen = fb;
        // The cycle already has the context current at this point, so makeCurrent and doneCurrent
        // must be able to nest.
        device->makeCurrent();  // the owner brackets its own work
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_SCISSOR_TEST);
        // A viewport does not limit glClear, but the scissor does: only pixel 0,0 turns green, and
        // the rest keeps what the cycle cleared it to.
        glScissor(0, 0, 1, 1);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on, the scissor would confine later clears in this context to a single pixel,
        // paintRed's among them.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        device->doneCurrent();
        device->endDraw();
    });
    ASSERT_TRUE(egl->displayCycleInto(framebuffer));
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(seen, framebuffer);
    device->makeCurrent();
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 255, 0, 255}));  // drawn by the callback
    EXPECT_EQ(pixel(3, 3), (std::vector<int>{0, 0, 0, 255}));    // cleared to opaque black
    // Painted red again, so that the black expected after the second cycle can only come from that
    // cycle's own clear.
    paintRed();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->doneCurrent();

    // With the callbacks emptied the cycle still clears, and calls nobody.
    EglGLDevice::breakConnections(egl);
    // The cycle still succeeds without a draw callback; pixel 0,0 is the telling one, as it was
    // green and then red before.
    ASSERT_TRUE(egl->displayCycleInto(framebuffer));
    EXPECT_EQ(draws, 1);
    device->makeCurrent();
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 255}));
    // Deleted with the device's context current, since the framebuffer's name means something only
    // there.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    device->doneCurrent();
}
