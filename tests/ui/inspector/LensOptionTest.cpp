// The lens correction option over the real clip property wrappers and real camera tables (a
// two-camera table, the shipped one, none): the locked look of a new clip, the switch as the only
// change the module counts, choosing a camera and its view, typing angles and the adjustment back to
// their presets, the view lists by the clip's aspect, and an absent table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <filesystem>
#include <fstream>

#include "LookTestSupport.h"
#include "attr/CVideoAttribute.h"
#include "base/BuildPlace.h"
#include "controls/StepSlider.h"
#include "inspector/FishEyeOpt.h"
#include "inspector/OptionRows.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/NSColorFromHex.h"
#include "vfilter/CLensCorrection.h"
#include "gl/CVideoFilterMgr.h"

namespace inspectortest {
namespace {

// Drives the lens module through its own controls and checks what the clip's wrapper then stores,
// what the controls show and how many undo steps were left. Each test opens a CameraTableScope
// before it shows the module, so that the pop-ups are filled from the table the test chose. In the
// table below alpha lists its wide view second for both aspects, so a default of index 1 cannot be
// mistaken for the first entry. beta has no 16_9 view, which lets the tests offer a 16:9 clip a
// camera it must refuse.
const char* const kTwoCameras = R"({
  "cameras": [
    {"id": "alpha",
     "4_3": [{"lens": "narrow", "h": 100, "v": 80, "d": 120}, {"lens": "wide", "h": 130, "v": 100, "d": 150}],
     "16_9": [{"lens": "linear", "h": 90, "v": 50, "d": 100}, {"lens": "wide", "h": 120, "v": 70, "d": 140}]},
    {"id": "beta", "4_3": [{"lens": "tall", "h": 95, "v": 75, "d": 115}], "16_9": []}
  ]
})";

// Points the filters at an install prefix whose table is `table` (none when null) for the scope.
class CameraTableScope {
public:
    // A null table writes nothing, so the prefix names a directory without a table file. The
    // temporary stream closes at the end of its statement, so the text is on disk before Use runs.
    explicit CameraTableScope(const char* table) {
        const std::string prefix = dir_.path();
        if (table != nullptr) {
            std::filesystem::create_directories(prefix + "/share/framewick/Presets");
            std::ofstream(prefix + "/share/framewick/Presets/fisheye_cameras.json") << table;
        }
        Use(prefix);
    }
    // The table shipped with the program (the build's install tree).
    struct Shipped {};
    explicit CameraTableScope(Shipped) {
        // Only the length of the ending is used, so the build's share directory must end in
        // /share/framewick. For /b/share/framewick, 16 of the 18 characters are cut and /b is left
        // as the prefix, to which Use adds the ending again.
        const std::string share = FW_SHARE_DIR_BUILD;
        Use(share.substr(0, share.size() - std::string("/share/framewick").size()));
    }
    // The body runs before dir_ is destroyed, so the paths have stopped naming the scratch
    // directory by the time it goes. The unload keeps this scope's cameras from staying loaded for
    // the next test.
    ~CameraTableScope() {
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CLensCorrection::unloadCameraTable();
    }

private:
    // The new paths are set before the loaded table is dropped, so the next load can only look
    // under the new prefix.
    static void Use(const std::string& prefix) {
        CVideoFilterMgr::instance().setApplicationPaths(prefix + "/", prefix + "/share/framewick", "");
        CLensCorrection::unloadCameraTable();
    }
    ScratchDir dir_;
};

// 4 s of 320x240 (4:3) grey.
std::string FourByThree() {
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    const std::string path = folder->Path() + "/grey43.mp4";
    // The clip is encoded on the first call and found on disk by later ones. gtest's fatal
    // assertions need a function returning void, so a failure is recorded here and the caller gets
    // an empty path.
    if (!std::filesystem::exists(path) &&
        !fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=gray:s=320x240:d=4", "-c:v", "libx264", "-preset", "ultrafast",
                            "-pix_fmt", "yuv420p", path})) {
        ADD_FAILURE() << "ffmpeg could not make the 4:3 clip";
        return {};
    }
    return path;
}

QStringList Titles(const QComboBox* popup) {
    QStringList out;
    for (int i = 0; i < popup->count(); ++i) {
        out << popup->itemText(i);
    }
    return out;
}

// Fields 0, 1 and 2 are compared with h, v and d, the order in which the table writes them.
void ExpectAngles(const FishEyeOpt& module, double h, double v, double d) {
    EXPECT_NEAR(module.fovsStepperField(0)->doubleValue(), h, 1e-6);
    EXPECT_NEAR(module.fovsStepperField(1)->doubleValue(), v, 1e-6);
    EXPECT_NEAR(module.fovsStepperField(2)->doubleValue(), d, 1e-6);
}

class LensOption : public LookTest {};

// The undo count follows the edits: 1 for the switch, 2 for alpha, still 2 after beta is refused,
// 3 for the other view.
TEST_F(LensOption, ANewClipIsLockedAndChoosingACameraLoadsItsWideView) {
    CameraTableScope table(kTwoCameras);
    auto w = MainF();  // 16:9
    auto module = ShowModule<FishEyeOpt>(w);
    EXPECT_FALSE(module->correctionEnableButton()->isChecked());
    EXPECT_FALSE(module->cameraPopup()->isEnabled());
    EXPECT_FALSE(module->cameraViewPopup()->isEnabled());
    EXPECT_FALSE(module->transformRow().slider->isEnabled());
    EXPECT_FALSE(module->transformRow().reset->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(module->fovsStepperField(i)->isEnabled()) << i;
        EXPECT_EQ(CaptionColour(module->fovsLabel(i)), NSColorFromHex(QStringLiteral("0x4d4d4d"))) << i;
    }
    EXPECT_EQ(CaptionColour(module->cameraLabel()), NSColorFromHex(QStringLiteral("0x4d4d4d")));
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    EXPECT_EQ(Titles(module->cameraPopup()), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(module->cameraPopup()->currentIndex(), -1);  // the clip's "custom" is not in this table

    ClickCheckBox(module->correctionEnableButton());
    EXPECT_TRUE(w->fishEyeEnabled());
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    EXPECT_TRUE(module->cameraPopup()->isEnabled());
    EXPECT_EQ(CaptionColour(module->cameraLabel()), NSColorFromHex(QStringLiteral("0xb2b2b2")));
    EXPECT_EQ(UndoSteps(), 1);

    ChoosePopupEntry(module->cameraPopup(), 0);
    EXPECT_EQ(w->selectedIndexOfFishEyeCamera(), 0);
    EXPECT_EQ(Titles(module->cameraViewPopup()), (QStringList{"linear", "wide"}));
    // The 16:9 clip gets alpha's 16_9 list, and the view named wide is taken although linear
    // stands first.
    EXPECT_EQ(module->cameraViewPopup()->currentIndex(), 1);
    ExpectAngles(*module, 120, 70, 140);
    // The button stays hidden because the angles equal the chosen view's presets.
    EXPECT_TRUE(module->resetHVDButton()->isHidden());
    EXPECT_EQ(UndoSteps(), 2);

    // beta has no view for 16:9: the clip keeps alpha and no step is left.
    ChoosePopupEntry(module->cameraPopup(), 1);
    EXPECT_EQ(w->selectedIndexOfFishEyeCamera(), 0);
    // ChoosePopupEntry moves the pop-up to 1 before it emits the signal, so finding 0 here shows
    // that the module put the selection back.
    EXPECT_EQ(module->cameraPopup()->currentIndex(), 0);
    EXPECT_EQ(UndoSteps(), 2);

    ChoosePopupEntry(module->cameraViewPopup(), 0);
    ExpectAngles(*module, 90, 50, 100);
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(LensOption, TypingThePresetsBackHidesTheirResets) {
    CameraTableScope table(kTwoCameras);
    auto w = MainF();
    // Changes made straight on the wrapper leave no undo step here, which is why the first typed
    // value below counts as step 1.
    w->setFishEyeEnabled(true);
    w->setSelectedIndexOfFishEyeCamera(0);  // alpha, wide: 120, 70, 140
    auto module = ShowModule<FishEyeOpt>(w);
    EXPECT_TRUE(module->resetHVDButton()->isHidden());

    TypeInto(module->fovsStepperField(0), QStringLiteral("125"));
    // Starts as true, so the false expected below must have been written by fishEyeDegree.
    bool isDefault = true;
    double h = 0, v = 0, d = 0;
    w->fishEyeDegree(h, v, d, isDefault);
    EXPECT_NEAR(h, 125.0, 1e-6);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(module->resetHVDButton()->isVisible());
    EXPECT_EQ(UndoSteps(), 1);
    TypeInto(module->fovsStepperField(0), QStringLiteral("120"));
    EXPECT_TRUE(module->resetHVDButton()->isHidden());
    EXPECT_EQ(UndoSteps(), 2);

    TypeInto(module->transformRow().field, QStringLiteral("0.05"));
    EXPECT_NEAR(w->fishEyeGetAdjustValue(isDefault), 0.05, 1e-9);
    EXPECT_TRUE(module->transformRow().reset->isVisible());
    // 0.022 is the adjustment's default. Typing it hides the reset button but is still an edit, so
    // the two adjustment entries bring the count from 2 to 4.
    TypeInto(module->transformRow().field, QStringLiteral("0.022"));
    EXPECT_TRUE(module->transformRow().reset->isHidden());
    EXPECT_EQ(UndoSteps(), 4);

    // The whole drag counts as one step. The check asks for more than 0.05 and not for exactly
    // 0.07, because a dragged handle need not land on the precise value.
    DragSliderTo(module->transformRow().slider, 0.07);
    EXPECT_GT(w->fishEyeGetAdjustValue(isDefault), 0.05);
    EXPECT_TRUE(module->transformRow().reset->isVisible());
    EXPECT_EQ(UndoSteps(), 5);

    // A reset is an undoable change of its own, so the count rises to 6 and does not fall back.
    QTest::mouseClick(module->transformRow().reset, Qt::LeftButton);
    EXPECT_NEAR(w->fishEyeGetAdjustValue(isDefault), 0.022, 1e-9);
    EXPECT_TRUE(module->transformRow().reset->isHidden());
    EXPECT_EQ(UndoSteps(), 6);
}

TEST_F(LensOption, TheViewsFollowTheClipsAspect) {
    CameraTableScope table(kTwoCameras);
    auto wide = MainF();
    proptest::PropertyClip* clip = PlaceFile(FourByThree(), proptest::kOverlayRow, 0.0);
    ASSERT_NE(clip, nullptr);
    auto narrow = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(narrow, nullptr);
    // What the player tells a clip's filters at its first decoded frame: the picture's size.
    auto* attribute = dynamic_cast<CVideoAttribute*>(narrow->c_videoAttribute());
    ASSERT_NE(attribute, nullptr);
    // 320 by 240 is 4:3. The size is given before a camera is chosen, so that the choice in the
    // loop below already works from the 4_3 views.
    attribute->initBaseInfo(true, 320, 240, {1920, 1080}, 0);
    for (const auto& w : {wide, narrow}) {
        w->setFishEyeEnabled(true);
        w->setSelectedIndexOfFishEyeCamera(0);
    }
    auto module = ShowModule<FishEyeOpt>(wide);
    EXPECT_EQ(Titles(module->cameraViewPopup()), (QStringList{"linear", "wide"}));
    // The same module is moved to another clip, so reloadParams has to refill the view list and
    // not keep the 16:9 one. Both lists end in wide, so the first title and the angles are what
    // tell them apart.
    module->setPropertyWrapper(narrow);
    module->reloadParams();
    EXPECT_EQ(Titles(module->cameraViewPopup()), (QStringList{"narrow", "wide"}));
    ExpectAngles(*module, 130, 100, 150);
    // A 4:3 clip may take beta.
    ChoosePopupEntry(module->cameraPopup(), 1);
    EXPECT_EQ(narrow->selectedIndexOfFishEyeCamera(), 1);
    // tall is beta's only 4_3 view, so it is selected even though there is no wide one.
    EXPECT_EQ(Titles(module->cameraViewPopup()), (QStringList{"tall"}));
    ExpectAngles(*module, 95, 75, 115);
}

TEST_F(LensOption, WithoutAUsableTableThePopupsStayEmptyAndTheCorrectionStillWorks) {
    // Four ways to have no usable table: no file, JSON cut off in the middle, valid JSON whose
    // root is an array, and an object whose cameras entry is a number.
    const char* const tables[] = {nullptr, "{\"cameras\": [", "[1, 2]", "{\"cameras\": 7}"};
    for (const char* text : tables) {
        SCOPED_TRACE(text != nullptr ? text : "no table");
        // Declared before the table scope so that it is already capturing when the table is first
        // looked for.
        LogCapture log;
        CameraTableScope table(text);
        auto w = MainF();
        auto module = ShowModule<FishEyeOpt>(w);
        ClickCheckBox(module->correctionEnableButton());
        EXPECT_TRUE(w->fishEyeEnabled());
        EXPECT_EQ(UndoSteps(), 1);
        EXPECT_EQ(module->cameraPopup()->count(), 0);
        EXPECT_EQ(module->cameraViewPopup()->count(), 0);
        EXPECT_FALSE(module->cameraPopup()->isEnabled());
        EXPECT_FALSE(module->cameraViewPopup()->isEnabled());
        EXPECT_TRUE(module->fovsStepperField(0)->isEnabled());
        // With no camera to supply presets, these are the angles the clip itself starts with, and
        // they stay editable.
        ExpectAngles(*module, 118.2, 69.5, 133.6);
        EXPECT_NEAR(module->transformRow().field->doubleValue(), 0.022, 1e-9);
        // One line says why.
        size_t told = 0;
        // The pop-ups and the clip may each ask for the table, yet exactly one warning per pass is
        // accepted: a failed load must not be reported again on every request.
        for (const LoggedLine& line : log.All()) {
            told += line.level == LOG_WARN && line.message.find("fish-eye camera table") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(told, 1u);
        // The fixture's timeline outlives the pass, so its history is emptied here; otherwise the
        // next pass would count 2 steps where 1 is expected. The module is destroyed first, before
        // the history is cleared.
        module.reset();
        timeline->GetCommandManager().Clear();
    }
}

TEST_F(LensOption, TheShippedTableOffersCamerasWithViews) {
    CameraTableScope table{CameraTableScope::Shipped{}};
    auto w = MainF();
    w->setFishEyeEnabled(true);
    auto module = ShowModule<FishEyeOpt>(w);
    // Fatal because entry 1 is chosen next. The checks on the shipped table ask for minimums, not
    // exact names or angles, so cameras can be added without changing this test.
    ASSERT_GE(module->cameraPopup()->count(), 2);
    ChoosePopupEntry(module->cameraPopup(), 1);
    EXPECT_EQ(w->selectedIndexOfFishEyeCamera(), 1);
    EXPECT_GT(module->cameraViewPopup()->count(), 0);
    EXPECT_GE(module->cameraViewPopup()->currentIndex(), 0);
    EXPECT_TRUE(module->resetHVDButton()->isHidden());
    EXPECT_GT(module->fovsStepperField(0)->doubleValue(), 1.0);
}

}  // namespace
}  // namespace inspectortest
