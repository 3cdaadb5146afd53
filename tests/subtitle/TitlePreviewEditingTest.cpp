// A title edited on the main preview over the real parts: a title package's attribute on a block,
// shown by a preview manager on an off-screen device that keeps the entry points the subtitle
// library installed, selected, and then driven through the manager's input as the view drives it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl/ISubtitleEntryPoints.h"
#include "model/TextEffectBlock.h"
#include "player/PlayerSource.h"
#include "preview/CGLSubtitleCtrl.h"
#include "preview/CGLTransformCtrl.h"
#include "preview/ControlBench.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/subtitle_effect.h"

namespace {

using Events = std::vector<std::pair<int, bool>>;

class TitlePreviewEditing : public ControlBench {
protected:
    // A 640x360 view (12 units of snapping reach are 0.033 of its height; smaller views put the top
    // edge's handle within reach of the rotation handle) of a 1280x720 canvas showing the fixture's
    // title: "Hi" in the box (0.25, 0.25, 0.5, 0.5), selected.
    void SetUp() override {
        ControlBench::SetUp();
        if (!current_) {
            return;
        }
        recordSubtitles = false;
        open(640, 360);
        mgr->setCanvasSize(1280, 720);  // the text is drawn at half size
        package = fwtest::MakePackage(dir, fwtest::TitleSpec());
        block = std::make_unique<TextEffectBlock>(package.get());
        ASSERT_TRUE(block->InitAttribute());
        title = block->GetAttribute();
        source = std::make_unique<TextSource>(nullptr, nullptr, nullptr, nullptr, title);
        FrameNode* leaf = FrameNode::create(0.0);
        leaf->textSource = source.get();
        leaf->titleAttribute = title;
        leaf->blockItem = block.get();
        leaf->sourceTime = 2.0;  // past the in-animation, before the out-animation
        showLeaves({leaf});
        mark.reset(SubtitleGetMarkProperty(title));
        ASSERT_NE(mark, nullptr);
        mark->setMouseEventCallback([this](int phase, bool confirm) { events.emplace_back(phase, confirm); });
        mgr->setSelectedBlock(block.get());
        ASSERT_EQ(control().getAttribute(), title);
        ASSERT_NE(box(), nullptr);
    }
    void TearDown() override {
        mark.reset();
        ControlBench::TearDown();
    }

    CGLSubtitleCtrl& control() { return *mgr->getSubtitleCtrl(); }
    CVideoTransformer* box() { return control().getTransformer(); }
    // The pointer comes over the point first (the handles are fitted to the view then), and presses.
    DragArea::MouseShape hover(double x, double y) { return mgr->mouseMove(PairF{x, y}, NoButton, 0); }
    DragArea::MouseShape press(double x, double y) {
        hover(x, y);
        return mgr->mousePress(PairF{x, y}, LeftButton, 0);
    }
    DragArea::MouseShape drag(double x, double y) { return mgr->mouseMove(PairF{x, y}, LeftButton, 0); }
    DragArea::MouseShape release(double x, double y) { return mgr->mouseRelease(PairF{x, y}, LeftButton, 0); }
    // Draws the current frame again, as the view does when asked for an update.
    void redraw() {
        ShaderCompiler::instance().doneCurrent();
        releaseDeviceContext();
        mgr->requestUpdate();
        MainQueue::runPending();
        ShaderCompiler::instance().makeCurrent();
    }
    // The box the control holds and the title's own frame are the same box.
    void expectBoxIsTitleFrame() {
        const SubtitleFrame frame = SubtitleGetFrame(title);
        const auto [cx, cy] = box()->getCenter();
        const auto [sx, sy] = box()->getSize();
        EXPECT_NEAR(frame.x, cx - sx / 2.0, 1e-5);
        EXPECT_NEAR(frame.y, cy - sy / 2.0, 1e-5);
        EXPECT_NEAR(frame.width, sx, 1e-5);
        EXPECT_NEAR(frame.height, sy, 1e-5);
        EXPECT_NEAR(frame.angle, box()->getAngle(), 1e-4);
    }

    ScratchDir dir;
    std::unique_ptr<SubtitleResource> package;
    std::unique_ptr<TextEffectBlock> block;
    std::unique_ptr<TextSource> source;
    ObjectAttribute* title = nullptr;
    std::unique_ptr<IMarkProperty> mark;
    Events events;  // what the title reported to its mouse-event listener: (phase, confirm)
};

}  // namespace

TEST_F(TitlePreviewEditing, TheManagerDrawsAndFitsTheTitleThroughTheInstalledEntryPoints) {
    EXPECT_EQ(&mgr->getSubtitleEntryPoints(), ISubtitleEntryPoints::installed().get());
    std::uint8_t* data = nullptr;
    int width = -1;
    int height = -1;
    int stride = 0;
    ShaderCompiler::instance().doneCurrent();
    releaseDeviceContext();
    mgr->readFrame(&data, &width, &height, &stride);
    MainQueue::runPending();  // what the pass left for the main thread, before the context moves back
    ShaderCompiler::instance().makeCurrent();
    ASSERT_NE(data, nullptr);
    int white = 0;
    for (int i = 0; i + 3 < width * height * 4; i += 4) {
        white += data[i] > 200 && data[i + 1] > 200 && data[i + 2] > 200 ? 1 : 0;
    }
    std::free(data);
    EXPECT_GT(white, 20) << "the white title was drawn into the preview";
    EXPECT_NEAR(box()->getCenter().first, 0.5, 1e-5);
    EXPECT_NEAR(box()->getSize().first, 0.5, 1e-5);
    expectBoxIsTitleFrame();
}

TEST_F(TitlePreviewEditing, TextIsTypedDeletedAndEndsWithEscapeOrAPressOutside) {
    EXPECT_EQ(mgr->mouseDoubleClick(PairF{0.5, 0.5}, LeftButton, 0), DragArea::TextCursor);
    ASSERT_TRUE(control().isTextEditing());
    EXPECT_TRUE(mark->isEditing());
    EXPECT_TRUE(mgr->isTextInputActive());

    // The caret goes before 'H' (points have y up); the release keeps it there.
    EXPECT_EQ(press(0.27, 0.72), DragArea::TextCursor);
    release(0.27, 0.72);
    mgr->text(u"Hé\U0001F600");
    EXPECT_EQ(SubtitleCurrentContent(title), u"Hé\U0001F600Hi") << "UTF-16 pairs arrive as one character";
    mgr->key(DeleteBackward);
    mgr->key(DeleteBackward);
    mgr->key(static_cast<KeyValue>(6));  // consumed, changes nothing
    mgr->text(u"\n");
    EXPECT_EQ(SubtitleCurrentContent(title), u"H\nHi");
    mgr->key(ArrowRight);
    mgr->key(DeleteForward);
    EXPECT_EQ(SubtitleCurrentContent(title), u"H\nH");
    EXPECT_TRUE(events.empty()) << "text editing opens no edit of the box";

    mgr->key(Escape);
    EXPECT_FALSE(control().isTextEditing());
    EXPECT_FALSE(mark->isEditing());
    mgr->text(u"x");
    EXPECT_EQ(SubtitleCurrentContent(title), u"H\nH") << "no typing outside editing";

    mgr->mouseDoubleClick(PairF{0.5, 0.5}, LeftButton, 0);
    ASSERT_TRUE(mark->isEditing());
    press(0.05, 0.05);
    release(0.05, 0.05);
    EXPECT_FALSE(control().isTextEditing());
    EXPECT_FALSE(mark->isEditing()) << "a press outside the box ends editing";
    EXPECT_TRUE(events.empty()) << "a release after a press elsewhere ends no edit of the box";
}

TEST_F(TitlePreviewEditing, MovingZoomingAndTurningTheBoxChangeTheTitleInOneEditEach) {
    fwtest::ListenerLog listener;
    title->AddListener(&fwtest::ListenerLog::Callback, &listener);

    // A move by 0.05 to the right.
    EXPECT_EQ(press(0.5, 0.5), DragArea::Move);
    drag(0.55, 0.5);
    release(0.55, 0.5);
    EXPECT_EQ(events, (Events{{0, true}, {2, true}}));
    EXPECT_NEAR(SubtitleGetFrame(title).x, 0.30, 1e-5);
    expectBoxIsTitleFrame();
    EXPECT_TRUE(listener.codes.empty()) << "a move keeps the angle";

    // Escape mid-drag puts the title back, and its edit ends unconfirmed; the release after it is
    // no second end.
    events.clear();
    press(0.55, 0.5);
    drag(0.65, 0.45);
    EXPECT_NEAR(SubtitleGetFrame(title).x, 0.40, 1e-5);
    mgr->key(Escape);
    release(0.65, 0.45);
    EXPECT_EQ(events, (Events{{0, true}, {2, false}}));
    EXPECT_NEAR(SubtitleGetFrame(title).x, 0.30, 1e-5);
    EXPECT_NEAR(SubtitleGetFrame(title).y, 0.25, 1e-5);

    // The top right corner (0.8, 0.75) dragged out by 0.125 zooms the text by 1.25 about the anchor
    // corner; the title's box keeps its own size.
    events.clear();
    press(0.80, 0.75);
    drag(0.925, 0.875);
    release(0.925, 0.875);
    EXPECT_EQ(events, (Events{{0, true}, {2, true}}));
    EXPECT_NEAR(mark->getZoom(), 1.25f, 1e-3);
    EXPECT_NEAR(SubtitleGetFrame(title).width, 0.625, 1e-3);
    expectBoxIsTitleFrame();
    EXPECT_TRUE(listener.codes.empty());

    // The rotation handle turns the title, and the block hears of it once.
    events.clear();
    hover(0.5, 0.5);
    const DragArea handle = box()->dragAreas[8];
    const auto [cx, cy] = box()->getCenter();
    press(handle.x, handle.y);
    drag(cx + 0.3, cy);
    release(cx + 0.3, cy);
    EXPECT_EQ(events, (Events{{0, true}, {2, true}}));
    EXPECT_GT(std::fabs(SubtitleGetFrame(title).angle), 1.0f);
    expectBoxIsTitleFrame();
    EXPECT_EQ(listener.codes, std::vector<std::uint64_t>{0});
}

TEST_F(TitlePreviewEditing, TheBoxFollowsATitleThatGrowsWhenItIsDrawn) {
    mgr->mouseDoubleClick(PairF{0.5, 0.5}, LeftButton, 0);
    ASSERT_TRUE(control().isTextEditing());
    for (int i = 0; i < 12; ++i) {
        mgr->text(u"\nmore");
    }
    EXPECT_NEAR(box()->getSize().second, 0.5, 1e-5) << "the layout grows when the title is drawn";
    redraw();
    EXPECT_GT(SubtitleGetFrame(title).height, 0.75f) << "twelve more lines do not fit";
    expectBoxIsTitleFrame();
}
