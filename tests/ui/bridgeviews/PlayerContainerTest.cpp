// The preview containers: the aspect fit and split layout as plain rules, and the containers'
// placement of a held view, click reports and painting (offscreen platform).

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "bridgeviews/PlayerViewFit.h"

namespace {

// Sizes are floored before the picture is centred. In the first case 356 / (16/9) = 200.25 becomes
// 200, and 22 + (256 - 200) / 2 gives 50. Centring the unrounded height would give 49.875, which
// floors to 49.
TEST(PlayerViewFit, FitsCentredWithFlooredOrigins) {
    struct Case {
        QRectF space;
        double aspect;
        QRectF fitted;
    };
    const std::vector<Case> cases = {
        {QRectF(22, 22, 356, 256), 16.0 / 9.0, QRectF(22, 50, 356, 200)},  // 400x300, margins 22
        {QRectF(0, 0, 300, 100), 16.0 / 9.0, QRectF(61, 0, 177, 100)},      // height-limited
        {QRectF(0, 0, 100, 51), 2.0, QRectF(0, 0, 100, 50)},                 // width-limited, origin floored
        {QRectF(0, 0, 160, 90), 16.0 / 9.0, QRectF(0, 0, 160, 90)},          // exactly as tall: width branch
        {QRectF(10, 10, 101, 40), 1.0, QRectF(40, 10, 40, 40)},              // (101 - 40) / 2 floored
    };
    for (const Case& c : cases) {
        // Fitting to the full width comes first, and the height limits only when that result is
        // too tall: 300 wide at 16:9 needs 168 of the 100 available, so the width becomes
        // floor(177.78) = 177.
        EXPECT_EQ(playerfit::Fit(c.space, c.aspect), c.fitted) << c.space.width() << "x" << c.space.height();
    }
    EXPECT_EQ(playerfit::Inset(QRectF(0, 0, 400, 300), {22, 22, 22, 22}), QRectF(22, 22, 356, 256));
    // NaN fails every comparison and infinity passes a plain "greater than zero" test, so each
    // needs its own case beside zero and negative values.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(playerfit::UsableAspect(bad)) << bad;
    }
}

// The 8 pixel gap is taken off first: (400 - 8) / 2 = 196 per side. The second picture at aspect 2
// is 98 high and starts at y = (200 - 98) / 2 = 51. The main box copies that size on the left, and
// the square main picture is centred in it at x = (196 - 98) / 2 = 49.
TEST(PlayerViewFit, SplitKeepsTheGapAndFitsTheMainPictureIntoTheMirroredBox) {
    const playerfit::SplitResult split = playerfit::Split(QRectF(0, 0, 400, 200), 1.0, 2.0);
    EXPECT_EQ(split.second, QRectF(204, 51, 196, 98));
    EXPECT_EQ(split.mainBox, QRectF(0, 51, 196, 98));
    EXPECT_EQ(split.main, QRectF(49, 51, 98, 98));
    // QRectF::right() is x plus width, so this difference is the true gap; the integer
    // QRect::right() would be one less.
    EXPECT_EQ(split.second.left() - split.mainBox.right(), 8.0);
}

// Stands in as the container's delegate and logs the two click reports in the order they arrive.
// The remaining callbacks do nothing because no test here looks at them.
class PlayerContainerRecordingRelays : public MediaPlayerViewContianerProtocol {
public:
    void doubleClickCallback() override { calls.push_back("double"); }
    void disableClickCallback() override { calls.push_back("outside"); }
    bool fullScreenStartState() override { return false; }
    void fullScreenPlayStateChange(int) override {}
    void fullScreenProgressChange(double, bool) override {}
    void fullScreenPlayItemChange(int) override {}
    void fullScreenDidExit() override {}
    void showRefline() override {}
    void hiddenEditorIfneed() override {}
    std::vector<std::string> calls;
};

TEST(PlayerContainer, PlacesTheHeldViewAndKeepsTheLastFitForAnUnusableAspect) {
    MediaPlayerViewContianer container;
    // The container is the parent and deletes the view, so the raw pointer needs no cleanup.
    auto* held = new QWidget(&container);
    container.setHoldView(held);
    container.setMargins({22, 22, 22, 22});
    container.resize(400, 300);
    container.setAspectValue(16.0 / 9.0);
    // The container is still hidden, and Qt holds back resize events until a widget is shown, so
    // the placement is requested explicitly.
    container.updateHoldView();
    EXPECT_EQ(held->geometry(), QRect(22, 50, 356, 200));
    EXPECT_EQ(container.renderFrame(), QRectF(22, 50, 356, 200));
    for (double bad : {0.0, -1.0, std::nan("")}) {
        // An unusable aspect must leave both the view's geometry and the reported frame as they
        // were, not collapse them to an empty rectangle.
        container.setAspectValue(bad);
        container.updateHoldView();
        EXPECT_EQ(held->geometry(), QRect(22, 50, 356, 200)) << bad;
        EXPECT_EQ(container.renderFrame(), QRectF(22, 50, 356, 200)) << bad;
    }
    // A new size of the shown container fits again.
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    container.setAspectValue(1.0);
    // No updateHoldView() call follows: the resize alone must refit. Margins of 22 leave 300 - 44
    // = 256 each way, which aspect 1 fills completely.
    container.resize(300, 300);
    EXPECT_EQ(held->geometry(), QRect(22, 22, 256, 256));
}

TEST(PlayerContainer, ClicksReportDoubleClicksInsideAndAnyClickOutside) {
    MediaPlayerViewContianer container;
    PlayerContainerRecordingRelays relays;
    container.setDelegate(&relays);
    auto* held = new QWidget(&container);
    container.setHoldView(held);
    container.resize(400, 300);
    container.setAspectValue(16.0 / 9.0);
    container.updateHoldView();  // picture (0, 37, 400, 225)

    // handleMouseDown() takes the position and the click count directly, so these calls do not
    // depend on setHandleMouseEvent().
    container.handleMouseDown(QPointF(200, 150), 1);
    EXPECT_TRUE(relays.calls.empty()) << "a single click inside reports nothing";
    container.handleMouseDown(QPointF(200, 150), 2);
    container.handleMouseDown(QPointF(200, 10), 1);
    // The picture covers y from 37 to 262, so 290 lies below it. Outside the picture the click
    // count does not matter: a double click also reports "outside".
    container.handleMouseDown(QPointF(200, 290), 2);
    EXPECT_EQ(relays.calls, (std::vector<std::string>{"double", "outside", "outside"}));

    // Real clicks: reported only while the container handles the mouse.
    relays.calls.clear();
    QTest::mouseClick(&container, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_TRUE(relays.calls.empty());
    container.setHandleMouseEvent(true);
    QTest::mouseClick(&container, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(relays.calls, (std::vector<std::string>{"outside"}));
}

TEST(PlayerContainer, PaintsTheBackgroundAroundThePictureAndBlackUnderIt) {
    MediaPlayerViewContianer container;
    auto* held = new QWidget(&container);
    container.setHoldView(held);
    container.resize(400, 300);
    container.setAspectValue(16.0 / 9.0);
    container.updateHoldView();
    // grab() paints the widget even though it was never shown. The held view is a plain child that
    // fills nothing itself, so the black in the middle is the container's own painting.
    const QImage image = container.grab().toImage();
    EXPECT_EQ(image.pixelColor(200, 10), QColor(0x1a, 0x1a, 0x1a));
    EXPECT_EQ(image.pixelColor(200, 295), QColor(0x1a, 0x1a, 0x1a));
    EXPECT_EQ(image.pixelColor(200, 150), QColor(Qt::black));
    container.setBackgroundColor(Qt::red);
    EXPECT_EQ(container.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST(PlayerContainer, SplitContainerPlacesBothViews) {
    MediaPlayerSplitViewContianer container;
    EXPECT_TRUE(container.isSplitContainer());
    auto* first = new QWidget(&container);
    auto* second = new QWidget(&container);
    container.setHoldView(first);
    container.resize(400, 200);
    container.setAspectValue(1.0);
    container.setSecondAspectValue(2.0);
    // With only one view held, updateHoldView() must not move it, so its geometry from before the
    // call is the reference.
    const QRect before = first->geometry();
    container.updateHoldView();
    EXPECT_EQ(first->geometry(), before) << "nothing happens before both views are held";
    container.setSecondHoldView(second);
    container.updateHoldView();
    EXPECT_EQ(second->geometry(), QRect(204, 51, 196, 98));
    EXPECT_EQ(first->geometry(), QRect(49, 51, 98, 98));
    // renderFrame() reports the whole main box, 196 wide, and not the 98 wide picture fitted
    // inside it.
    EXPECT_EQ(container.renderFrame(), QRectF(0, 51, 196, 98));
    EXPECT_EQ(container.secondFrame(), QRectF(204, 51, 196, 98));
    const QImage image = container.grab().toImage();
    // x = 10 is inside the main box but left of the main picture, which starts at 49, so the black
    // must fill the box and not just the area under the view.
    EXPECT_EQ(image.pixelColor(10, 60), QColor(Qt::black)) << "under the main box";
    EXPECT_EQ(image.pixelColor(300, 60), QColor(Qt::black)) << "under the second picture";
    EXPECT_EQ(image.pixelColor(200, 10), QColor(0x1a, 0x1a, 0x1a));
}

}  // namespace
