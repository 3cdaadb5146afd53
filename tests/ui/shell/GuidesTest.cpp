// The preview's rulers and guide lines as the editor view's toolbar drives them, over the real
// main player: colours, showing, locking, the rulers' pixels and visibility saved with the project,
// and the add-guide buttons.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "EditorOpsFixture.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridgeviews/DragEmitorView.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "preview/GLPreviewView.h"
#include "shell/EditorGuides.h"

namespace {

// Both helpers look everything up through the current view on each call, because a test may drop
// the view and make another, which would leave stored pointers dangling.
class GuidesTest : public EditorOpsFixture {
protected:
    EditorGuides* guides() { return view->guides(); }
    std::vector<DragEmitorView*> rulers() {
        MainPlayerViewContianer* preview = view->previewContainer();
        return {preview->top(), preview->bottom(), preview->left(), preview->right()};
    }
};

TEST_F(GuidesTest, ChoosingAColourLightsOnlyItsButtonAndColoursNewGuides) {
    ASSERT_TRUE(Make());
    // Set up with the first colour.
    EXPECT_EQ(GetCurrentLineColor(), 0x4AFFFFu);
    EXPECT_TRUE(guides()->lineColorButton(0)->isChecked());
    struct Case {
        int button;
        uint32_t color;
    };
    // Button 0 is already lit, so the series starts with another one; each click then changes the
    // choice, and the last case returns to a colour used before.
    for (const Case& c : {Case{2, 0xFF4AFF}, Case{1, 0x4A84FF}, Case{0, 0x4AFFFF}, Case{2, 0xFF4AFF}}) {
        QTest::mouseClick(guides()->lineColorButton(c.button), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(guides()->lineColorButton(i)->isChecked(), i == c.button) << c.button << " " << i;
        }
        // The current colour is read from a free function, not from the view; the loops below
        // check that the same value also reached the four rulers and the three add buttons.
        EXPECT_EQ(GetCurrentLineColor(), c.color);
        for (DragEmitorView* ruler : rulers()) {
            EXPECT_EQ(ruler->lineColor(), c.color);
        }
        for (CrossDragButton* add : {guides()->addHLineButton(), guides()->addVLineButton(), guides()->addCLineButton()}) {
            EXPECT_EQ(add->lineColor(), c.color);
        }
    }
}

TEST_F(GuidesTest, LockingStopsTheRulersFromEmittingAndShowingFollowsThePlayer) {
    ASSERT_TRUE(Make());
    MediaPlayerWrapper* player = view->currPlayer();
    ASSERT_NE(player, nullptr);
    // Cleared so that the check after the loop can only pass if something in the loop marked the
    // project again.
    wrapper->setNeedSaveProject(false);
    struct Case {
        int state;
        bool locked;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}, Case{1, false}}) {
        QToolButton* lock = guides()->lineLockButton();
        // State 1 is a checked, unlocked button and state 0 a locked one. A click toggles, so it
        // is used only when the button differs from the wanted state; otherwise the click would
        // flip it away, and the state is set directly. From state 1 to state 0, for example, the
        // checked button is clicked.
        if (lock->isChecked() != (c.state == 1)) {
            QTest::mouseClick(lock, Qt::LeftButton);
        } else {
            guides()->setLineLockState(c.state);
        }
        EXPECT_EQ(player->isLockLines(), c.locked) << c.state;
        EXPECT_EQ(guides()->getLineLockState(), c.state);
        for (DragEmitorView* ruler : rulers()) {
            EXPECT_EQ(ruler->enableDrag(), !c.locked) << c.state;
        }
    }
    EXPECT_TRUE(wrapper->needSaveProject()) << "a click on the lock marks the project";

    // The last 0 covers hiding again after showing, and leaves the lines hidden for the button
    // check below.
    for (int state : {0, 1, 0}) {
        guides()->setLineDisplayState(state);
        EXPECT_EQ(player->isHiddenLines(), state == 0);
        EXPECT_EQ(guides()->getShowLineState(), state);
    }
    // The display button acts on the state its click gave it.
    QToolButton* show = guides()->displayLineButton();
    // The click toggles the button before its handler runs, so starting unchecked makes the first
    // click mean "show" and the second "hide".
    show->setChecked(false);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_FALSE(player->isHiddenLines());
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_TRUE(player->isHiddenLines());
    player->showLines();
    guides()->cleanLines();
}

TEST_F(GuidesTest, RulersCountTheProjectsPixelsAndHiddenRulersSurviveAReopen) {
    ASSERT_TRUE(Make());
    const QSize resolution = wrapper->projSetting()->resolution();
    ASSERT_GT(resolution.width(), 0);
    EXPECT_EQ(guides()->rulerPixels(), resolution);
    // The top and bottom rulers count the width, the left and right ones the height.
    EXPECT_EQ(view->previewContainer()->top()->pixels(), resolution.width());
    EXPECT_EQ(view->previewContainer()->left()->pixels(), resolution.height());
    guides()->setPreviewRulerPixels(640, 360);
    EXPECT_EQ(view->previewContainer()->bottom()->pixels(), 640);
    EXPECT_EQ(view->previewContainer()->right()->pixels(), 360);

    // A new project starts with its rulers hidden; the button follows the project.
    EXPECT_EQ(guides()->displayRulerButton()->isChecked(), !wrapper->projSetting()->isRulerHidden());
    // Clicked only when it is off, so that the rulers are showing from here on whichever state the
    // project began with. The next click is then certain to hide them.
    if (!guides()->displayRulerButton()->isChecked()) {
        QTest::mouseClick(guides()->displayRulerButton(), Qt::LeftButton);
    }
    EXPECT_FALSE(wrapper->projSetting()->isRulerHidden());
    EXPECT_FALSE(view->previewContainer()->top()->isHidden());
    QTest::mouseClick(guides()->displayRulerButton(), Qt::LeftButton);
    EXPECT_TRUE(wrapper->projSetting()->isRulerHidden());
    EXPECT_EQ(guides()->getRulerDisplayState(), 0);
    EXPECT_TRUE(view->previewContainer()->top()->isHidden());
    ASSERT_TRUE(wrapper->saveProject(true));
    // The path is read while the project is still open, as it is needed to reopen it after the
    // close.
    const QString path = wrapper->projectBundlePath();
    view.reset();
    wrapper->closeProject();
    Idle();

    ASSERT_TRUE(Make(false));
    EXPECT_FALSE(view->previewContainer()->top()->isHidden()) << "no project: rulers shown";
    ASSERT_TRUE(wrapper->openProject(path));
    // The new view follows the opened project only after events have run, hence the wait before
    // the button and the pixels are checked.
    ASSERT_TRUE(SpinUntil([&] { return view->previewContainer()->top()->isHidden(); }, 30000));
    EXPECT_FALSE(guides()->displayRulerButton()->isChecked());
    // The 640 x 360 set by hand earlier was not saved with the project: the rulers count its
    // resolution again.
    EXPECT_EQ(guides()->rulerPixels(), resolution);
}

TEST_F(GuidesTest, AnAddGuideClickShowsTheGuidesAndStartsADragOnlyOnAGLView) {
    ASSERT_TRUE(Make());
    MediaPlayerWrapper* player = view->currPlayer();
    QWidget plain;
    // Swaps the widget that the add buttons work with for a plain one, on which no drag can be
    // simulated; the guides must still be shown.
    guides()->playerView = [&plain] { return &plain; };
    guides()->setLineDisplayState(0);
    guides()->displayLineButton()->setChecked(false);
    QTest::mouseClick(guides()->addVLineButton(), Qt::LeftButton);
    // The drag is started from a later event, so the queue is emptied here to let that step run
    // against the plain widget too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(player->isHiddenLines());
    EXPECT_TRUE(guides()->displayLineButton()->isChecked());

    // The preview's GL view starts the simulated drag of the button's kind after the click.
    auto* gl = dynamic_cast<GLPreviewView*>(view->previewContainer()->holdView());
    ASSERT_NE(gl, nullptr);
    guides()->playerView = [gl] { return gl; };
    guides()->setLineDisplayState(0);
    QTest::mouseClick(guides()->addHLineButton(), Qt::LeftButton);
    EXPECT_FALSE(gl->isSimulatingDrag()) << "not before the current event ends";
    // qWaitFor runs the event loop, which lets the postponed start happen.
    ASSERT_TRUE(QTest::qWaitFor([gl] { return gl->isSimulatingDrag(); }, 2000));
    EXPECT_FALSE(player->isHiddenLines());
    // A press anywhere ends it.
    QTest::mouseClick(gl, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
}

}  // namespace
