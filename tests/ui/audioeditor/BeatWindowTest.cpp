// The analysis dialog over the audio editor's manager on a real lavfi tone (offscreen): defaults,
// the group boxes and select-all, slider and field coupling, the help popovers, Apply (what reaches
// the manager and a real silence analysis coming back) and the close control sending nothing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "AudioEditorFixture.h"
#include "audioeditor/AEAudioBeatAnalyzeWindowController.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/PopoverVC.h"
#include "controls/StepSlider.h"
#include "controls/TitleColorButtons.h"

using namespace aetest;
using fwtest::TempFolder;

namespace {

// Also keeps the analysis results.
struct AnalysisAgent : RecordingAgent {
    // Two of the flags have no name and are dropped, so ok speaks for the onsets alone. The lists
    // arrive as references and are copied, and results counts the calls so that a test can wait
    // for the first one.
    void analyzeAubioMarksFinished(bool onsetOk, const AudioMarkInfoList& o, bool, const AudioMarkInfoList& b,
                                   bool, const AudioMarkInfoList& q) override {
        ++results;
        ok = onsetOk;
        onsets = o;
        beats = b;
        quiets = q;
    }
    int results = 0;
    bool ok = false;
    AudioMarkInfoList onsets, beats, quiets;
};

// The folder and the tone are made once for the suite, because writing the tone means running
// ffmpeg. Each test gets its own manager, agent and window, so settings changed by one test do not
// reach the next.
class BeatWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        tone_ = folder_->File("tone.wav");
        // Loud, silent, loud: one quiet stretch from 1 s to 2 s.
        ASSERT_TRUE(MakeSteppedTone(tone_, 3.0, {0.5, 0.0, 0.5}));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        loaded = std::make_unique<LoadedManager>(tone_, 0.0, 0.0);
        ASSERT_TRUE(loaded->ok());
        // LoadedManager has waited for the load with its own agent. From here on this fixture's
        // agent takes its place, so later reports arrive here and the agent inside loaded hears
        // nothing more.
        loaded->manager->setAgentWindowController(&agent);
        window = std::make_unique<AEAudioBeatAnalyzeWindowController>();
        window->setWaveManager(loaded->manager);
        // Builds the controls: until it has run, the accessors such as gcSlider() return null, and
        // the tests below use them without checking.
        window->windowDidLoad();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The window goes first because it was given the manager. Then a run still going is
        // stopped and the agent is detached, since the agent dies with the fixture and must get no
        // report after that. gtest also calls TearDown when an assertion in SetUp failed, so
        // window may still be null here.
        window.reset();
        if (loaded) {
            loaded->manager->abortAubioAnalyze();
            loaded->manager->setAgentWindowController(nullptr);
        }
        loaded.reset();
    }
    // Clicks near the left corner, where a check box has its indicator. A check box reacts inside
    // its indicator and label, so a click in the middle of a wide one could miss.
    static void Click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6));
    }
    std::vector<QCheckBox*> Boxes() const {
        return {window->gcCheckButton(), window->dbCheckButton(), window->mtCheckButton()};
    }
    std::vector<BorderedColorView*> Backgrounds() const {
        return {window->gcBackgroundView(), window->dbBackgroundView(), window->mtBackgroundView()};
    }
    // The controls a group box turns on and off.
    std::vector<QWidget*> ValueControls() const {
        return {window->gcSlider(),
                window->gcStepperField(),
                window->dbStepperField(),
                window->dbOffsetStepperField(),
                window->dbPointBeatCheckButton(),
                window->mtSlider(),
                window->mtStepperField()};
    }
    std::vector<QLabel*> EndLabels() const {
        return {window->gcTipWeakLabel(), window->gcTipStrongLabel(), window->dbOffsetLabel(),
                window->mtTipLowLabel(), window->mtTipHighLabel()};
    }
    static QColor LabelColour(QLabel* label) { return label->palette().color(QPalette::WindowText); }
    // The colour the window shows inside a group's background (away from its border and controls).
    QColor Painted(QWidget* background) const {
        // Grabs the whole window, since a transparent background has to show what lies beneath it.
        // The point is mapped to the window and then scaled, because the image is in device
        // pixels: at a ratio of 2, the point (100, 50) is pixel (200, 100).
        const QImage image = window->grab().toImage();
        const QPoint inside =
            background->mapTo(window.get(), QPoint(background->width() - 10, background->height() - 10));
        return image.pixelColor(inside * image.devicePixelRatio());
    }
    // Has ff in front because QColor::rgb(), with which it is compared, sets alpha to 255.
    static constexpr QRgb kWindowColour = 0xff1e1e1e;
    // Types `text` into a field and confirms it with Return.
    static void Type(LStepperField* field, const QString& text) {
        // Selecting the old text lets the keys replace it; otherwise an 8 typed into a field
        // showing 4 would be added to the 4. Return confirms the entry.
        QLineEdit* edit = field->stepperValueField();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static TempFolder* folder_;
    static std::string tone_;
    std::unique_ptr<LoadedManager> loaded;
    AnalysisAgent agent;
    std::unique_ptr<AEAudioBeatAnalyzeWindowController> window;
};
TempFolder* BeatWindowTest::folder_ = nullptr;
std::string BeatWindowTest::tone_;

}  // namespace

// Neither setWaveManager nor windowDidLoad is called here, so the actions meet a window without
// manager or controls, and some also get a null sender. None of them may crash or cause the window
// to load.
TEST(BeatWindowBeforeLoad, ActionsBeforeTheWindowIsBuiltDoNothing) {
    AEAudioBeatAnalyzeWindowController window;
    window.checkStateButtonChanged(nullptr);
    window.selectAllAction();
    window.updateParamWithSlider(nullptr);
    window.stepperFieldValueDidChanged(nullptr);
    window.updateRelatedControlEnableState();
    window.reloadDefaultValues();
    window.localizationDetailUpdate();
    window.startAnalyzeAudio();
    EXPECT_EQ(window.popoverTextFor(nullptr), QString());
    EXPECT_FALSE(window.isWindowLoaded());
    EXPECT_EQ(window.gcSlider(), nullptr);
}

TEST_F(BeatWindowTest, FirstOpeningShowsTheDefaultsWithEveryGroupOff) {
    struct Case {
        const char* what;
        double value;
        double expected;
    };
    // The sliders and their fields are listed separately because each pair must start on the same
    // value: -18 for onsets and -90 for silence.
    const Case cases[] = {
        {"onset slider", window->gcSlider()->doubleValue(), -18},
        {"onset field", window->gcStepperField()->doubleValue(), -18},
        {"silence slider", window->mtSlider()->doubleValue(), -90},
        {"silence field", window->mtStepperField()->doubleValue(), -90},
        {"interval", window->dbStepperField()->doubleValue(), 4},
        {"offset", window->dbOffsetStepperField()->doubleValue(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, c.expected) << c.what;
    }
    for (QCheckBox* box : Boxes()) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(window->detectAllCheckButton()->isChecked());
    for (QWidget* control : ValueControls()) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    for (QLabel* label : EndLabels()) {
        EXPECT_EQ(LabelColour(label), QColor(0x48, 0x48, 0x48)) << label->objectName().toStdString();
    }
    for (BorderedColorView* background : Backgrounds()) {
        EXPECT_EQ(background->backgroundColor().alpha(), 0) << background->objectName().toStdString();
    }
    EXPECT_FALSE(window->gcSlider()->showCenterDistance());
    EXPECT_FALSE(window->mtSlider()->showCenterDistance());
    // Titles centred in their groups, icon left and help button right, 8 points away.
    for (auto [title, icon, help] :
         {std::tuple<QLabel*, QLabel*, QWidget*>{window->gcTitleLabel(), window->gcColorImageView(),
                                                 window->gcTipInfoButton()},
          {window->mtTitleLabel(), window->mtColorImageView(), window->mtTipInfoButton()}}) {
        // x() counts from the parent's left edge, so the sums hold for controls that share this
        // parent. A title at 100 with width 60 needs its icon to end at 92 and its help button to
        // start at 168. The centring allows one pixel, since whole positions can be half a pixel
        // off.
        const QWidget* background = title->parentWidget();
        EXPECT_NEAR(title->x() + title->width() / 2.0, background->width() / 2.0, 1.0);
        EXPECT_EQ(icon->x() + icon->width() + 8, title->x());
        EXPECT_EQ(title->x() + title->width() + 8, help->x());
    }
    EXPECT_EQ(window->edgeTipButton()->x(), window->dbEdgeLabel()->x() + window->dbEdgeLabel()->width() + 8);
}

TEST_F(BeatWindowTest, TheThirdGroupTurnsSelectAllOnAndUntickingOneTurnsItOff) {
    Click(window->gcCheckButton());
    Click(window->dbCheckButton());
    EXPECT_FALSE(window->detectAllCheckButton()->isChecked());
    Click(window->mtCheckButton());
    EXPECT_TRUE(window->detectAllCheckButton()->isChecked());
    for (QWidget* control : ValueControls()) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    for (QLabel* label : EndLabels()) {
        EXPECT_EQ(LabelColour(label), QColor(0x80, 0x80, 0x80)) << label->objectName().toStdString();
    }
    // Unticking one group clears select-all, but this must not spread to the others: the gc slider
    // stays enabled while the db controls go off.
    Click(window->dbCheckButton());
    EXPECT_FALSE(window->detectAllCheckButton()->isChecked());
    EXPECT_FALSE(window->dbStepperField()->isEnabled());
    EXPECT_TRUE(window->gcSlider()->isEnabled());
    EXPECT_EQ(LabelColour(window->dbOffsetLabel()), QColor(0x48, 0x48, 0x48));
    EXPECT_EQ(Painted(window->dbBackgroundView()).rgb(), kWindowColour);
}

TEST_F(BeatWindowTest, SelectAllTurnsEveryGroupOnAndColoursItsBackground) {
    // The second pass starts from everything on and checks that the click undoes all of it, with
    // the backgrounds transparent again and the window colour showing through.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        QTest::mouseClick(window->detectAllCheckButton(), Qt::LeftButton);
        EXPECT_EQ(window->detectAllCheckButton()->isChecked(), on);
        for (QCheckBox* box : Boxes()) {
            EXPECT_EQ(box->isChecked(), on);
        }
        for (BorderedColorView* background : Backgrounds()) {
            const QColor painted = Painted(background);
            if (on) {
                EXPECT_EQ(painted.rgb(), QColor(0x37, 0x37, 0x37).rgb())
                    << background->objectName().toStdString();
            } else {
                EXPECT_EQ(painted.rgb(), kWindowColour) << background->objectName().toStdString();
            }
        }
        for (QWidget* control : ValueControls()) {
            EXPECT_EQ(control->isEnabled(), on) << control->objectName().toStdString();
        }
    }
}

TEST_F(BeatWindowTest, FieldsAndSlidersFollowEachOtherOnlyForTheThresholds) {
    // The fields start disabled and would take no typing, so every group is turned on first.
    QTest::mouseClick(window->detectAllCheckButton(), Qt::LeftButton);
    struct Case {
        LStepperField* field;
        QString typed;
        double stored;
        StepSlider* slider;  // null: no slider moves
    };
    // The rows run in order on one window, each starting from what the row before left. 200 is
    // held to 0 and -500 to -120, while -30.6 is rounded to the whole number -31.
    const Case cases[] = {
        {window->gcStepperField(), QStringLiteral("200"), 0.0, window->gcSlider()},      // clamped to the top
        {window->gcStepperField(), QStringLiteral("-30.6"), -31.0, window->gcSlider()},  // rounded
        {window->mtStepperField(), QStringLiteral("-500"), -120.0, window->mtSlider()},
        {window->mtStepperField(), QStringLiteral("-60"), -60.0, window->mtSlider()},
        {window->dbStepperField(), QStringLiteral("8"), 8.0, nullptr},
        {window->dbOffsetStepperField(), QStringLiteral("3"), 3.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.typed.toStdString());
        // Read before typing, to show that the interval and offset fields leave both threshold
        // sliders where they were.
        const double gcBefore = window->gcSlider()->doubleValue();
        const double mtBefore = window->mtSlider()->doubleValue();
        Type(c.field, c.typed);
        EXPECT_EQ(c.field->doubleValue(), c.stored);
        if (c.slider != nullptr) {
            EXPECT_EQ(c.slider->doubleValue(), c.stored);
        } else {
            EXPECT_EQ(window->gcSlider()->doubleValue(), gcBefore);
            EXPECT_EQ(window->mtSlider()->doubleValue(), mtBefore);
        }
    }
    // A slider moved by the pointer sets its field.
    StepSlider* slider = window->mtSlider();
    // width - 1 is the last column of the slider, so the click takes the maximum.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
    EXPECT_EQ(slider->doubleValue(), AEAudioBeatAnalyzeWindowController::kSilenceMax);
    EXPECT_EQ(window->mtStepperField()->doubleValue(), AEAudioBeatAnalyzeWindowController::kSilenceMax);
    // An arrow step of the onset field moves its slider too.
    const double before = window->gcStepperField()->doubleValue();
    window->gcStepperField()->stepperAction(window->gcStepperField()->stepperDownButton());
    EXPECT_EQ(window->gcSlider()->doubleValue(), before - 1.0);
}

TEST_F(BeatWindowTest, HelpButtonsShowTheirTextsInOneReusedPopover) {
    struct Case {
        QAbstractButton* button;
        const char* start;
    };
    const Case cases[] = {
        {window->gcTipInfoButton(), "\nAudio Onset refers to the beginning"},
        {window->dbTipInfoButton(), "\nAudio Beat detects the beats"},
        {window->mtTipInfoButton(), "\nAudio Silence refers to the sounds"},
        {window->edgeTipButton(), "\nShow red points every x beats.\n"},
        {window->offsetTipButton(), "\nEnter value to move the positions of red points regularly.\n"},
    };
    // The popover is made when help is first asked for, not together with the window.
    EXPECT_EQ(window->popoverVC(), nullptr);
    PopoverVC* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const QString text = window->popoverTextFor(c.button);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.start)));
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
        window->displayPopOver(c.button);
        ASSERT_NE(window->popoverVC(), nullptr);
        // Remembers the popover of the first pass for comparison in the later ones.
        first = first != nullptr ? first : window->popoverVC();
        EXPECT_EQ(window->popoverVC(), first) << "made once and reused";
        EXPECT_EQ(window->popoverVC()->infoLabel()->text(), text);
        EXPECT_TRUE(window->popoverVC()->isVisible());
        // Closing must hide the popover without destroying it, because the next pass expects the
        // same object.
        window->popoverVC()->close();
    }
    // A button without a help text and a null button both give an empty text.
    EXPECT_EQ(window->popoverTextFor(window->applyDetectButton()), QString());
    EXPECT_EQ(window->popoverTextFor(nullptr), QString());
}

TEST_F(BeatWindowTest, ApplyWithEveryGroupOffStillRunsTheManagerAndCloses) {
    // These values differ from the dialog's own, so the checks below prove that Apply wrote 4, 0
    // and false over them.
    loaded->manager->setDisplayInterset(9);
    loaded->manager->setDisplayOffset(9);
    loaded->manager->setOnlyPointBeat(true);
    window->dbPointBeatCheckButton()->setChecked(false);
    // showWindow does not return until the window has closed. The click is therefore queued
    // beforehand and runs while the window is open; placed after the call, it would come too late
    // to close it.
    QTimer::singleShot(50, window.get(), [this] { Click(window->applyDetectButton()); });
    window->showWindow(nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(loaded->manager->displayInterset(), 4);
    EXPECT_EQ(loaded->manager->displayOffset(), 0);
    EXPECT_FALSE(loaded->manager->onlyPointBeat());
    // The run was started: the engine reports its end.
    EXPECT_TRUE(SpinUntil([this] { return !agent.effectResults.empty(); }, 30000));
}

TEST_F(BeatWindowTest, TheCloseControlSendsNothingAndKeepsTheChangedValues) {
    QTest::mouseClick(window->detectAllCheckButton(), Qt::LeftButton);
    Type(window->dbStepperField(), QStringLiteral("7"));
    // SetUp has already shown the window; hiding it makes the next call a real opening.
    window->hide();
    // Escape takes the part of the close control, and it too must be queued before showWindow
    // starts to wait.
    QTimer::singleShot(50, window.get(), [this] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    window->showWindow(nullptr);
    // The field shows 7 but the manager still has 0: closing passes nothing on, where Apply would
    // have sent the 7.
    EXPECT_EQ(loaded->manager->displayInterset(), 0);
    // The condition is never true, so this keeps the event loop going for the full 300 ms. A
    // report from a run started by mistake gets time to arrive before the checks that there was
    // none.
    SpinUntil([] { return false; }, 300);
    EXPECT_TRUE(agent.effectResults.empty());
    EXPECT_TRUE(agent.effectProgress.empty());
    EXPECT_EQ(agent.results, 0);
    // Opening again shows what the user left.
    QTimer::singleShot(50, window.get(), [this] { window->close(); });
    window->showWindow(nullptr);
    EXPECT_EQ(window->dbStepperField()->doubleValue(), 7.0);
    EXPECT_TRUE(window->detectAllCheckButton()->isChecked());
    EXPECT_TRUE(window->mtSlider()->isEnabled());
}

TEST_F(BeatWindowTest, ASilenceAnalysisFindsTheQuietSecondOfTheTone) {
    Click(window->mtCheckButton());
    Type(window->mtStepperField(), QStringLiteral("-60"));
    // Makes sure the typed threshold was taken before the analysis uses it; otherwise the run
    // would work with -90.
    ASSERT_EQ(window->mtSlider()->doubleValue(), -60.0);
    window->startAnalyzeAudio();
    // The results come later through the event loop, so the test keeps it running until the
    // agent's count goes up, for at most 60 seconds.
    ASSERT_TRUE(SpinUntil([this] { return agent.results > 0; }, 60000));
    // The flag belongs to the onsets and is true here although that group is off; its list is just
    // empty.
    EXPECT_TRUE(agent.ok);
    EXPECT_TRUE(agent.onsets.empty());
    EXPECT_TRUE(agent.beats.empty());
    // Asserted, since the next lines index the list. The marks come in order of time, and each may
    // be 0.05 s away from the step in the tone.
    ASSERT_EQ(agent.quiets.size(), 2u) << "the start and end of the quiet stretch";
    EXPECT_NEAR(agent.quiets[0]->value(), 1.0, 0.05);
    EXPECT_NEAR(agent.quiets[1]->value(), 2.0, 0.05);
}
