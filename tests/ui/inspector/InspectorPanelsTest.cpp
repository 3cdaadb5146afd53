// The panels by clip kind over recording modules: which modules each panel builds from its order
// list, folding (by panel size, fold all, by hand, during an animation), the text, title and effect
// panels' additions, the registration with the application core, and the image functions.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "RecordingModules.h"
#include "app/EditorRegistry.h"
#include "app/ProjectFixture.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "inspector/InspectorImages.h"
#include "inspector/InspectorPanelSet.h"
#include "inspector/InspectorPanels.h"
#include "support/SpinEventLoop.h"

namespace {

using proptest::PropertyClip;

// A wrapper over a clip of a forced kind, answering what the text, title and effect panels ask.
class StandInWrapper : public PropertyMgrBaseWrapper, public InspectorDocumentWrapper, public InspectorEffectWrapper {
public:
    // Only the clip's address is passed on, so the clip has to outlive the wrapper's use of it.
    // The tests hold it in a KindClip declared before the wrapper.
    explicit StandInWrapper(TimelineClipMirror* clip) : PropertyMgrBaseWrapper(nullptr, clip) {}
    int nbDialog() const override { return dialogs; }
    // Nothing is reread here. The call is noted in order, so a test can compare the whole history,
    // for example {"reload", "reset"}, and also prove that a call did not happen.
    void reload() override { calls.push_back("reload"); }
    void reset() override { calls.push_back("reset"); }
    bool hasPropertyItems() const override { return items; }
    bool hasScopeTracks() const override { return scope; }

    // The defaults answer "nothing to show". A test sets these before it hands the wrapper to a
    // panel or reloads it, because the module list is chosen from them.
    int dialogs = 0;
    bool items = false;
    bool scope = false;
    std::vector<std::string> calls;
};

struct KindClip {
    explicit KindClip(int kind) : clip(nullptr, nullptr) { clip.kind = kind; }
    PropertyClip clip;
};

// The wrapper points into the KindClip passed by reference, so sharing ownership of the wrapper
// does not keep the clip alive.
std::shared_ptr<StandInWrapper> StandIn(KindClip& clip) { return std::make_shared<StandInWrapper>(&clip.clip); }

// The caller owns the panel. The result is null for an index that has no panel, such as 7 or 11,
// so a test that walks over indexes checks it before use.
std::unique_ptr<MediaAttFoldViewController> Panel(int index) {
    return std::unique_ptr<MediaAttFoldViewController>(MakeInspectorPanel(index, GetSubmodulesOrder(index)));
}

// Gives null when the module found is not a RecordingModule. The callers dereference the result
// unchecked, so ask only for codes that the panel under test has built.
RecordingModule* Module(MediaAttFoldViewController& panel, int code) {
    return dynamic_cast<RecordingModule*>(panel.moduleWithCode(code));
}

// ---- what each panel builds ----

TEST(InspectorPanels, EachPanelBuildsTheAcceptedCodesOfItsOrderInOrder) {
    // Without a list the scope serves every code the table below expects; with a list only those
    // codes can be built. It is declared before the panels so that it outlives them.
    RecordingModuleScope scope;
    struct Case {
        int index;
        std::vector<int> codes;
    };
    // The codes stand in build order, not sorted. No wrapper is set in this test, so modules that
    // depend on the clip do not appear.
    const std::vector<Case> cases = {
        {0, {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}},
        {1, {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}},
        {2, {0, 1, 24, 9, 12, 2, 5, 7, 3, 8, 25, 11, 10}},
        {3, {0, 1, 4, 5, 13, 6}},
        {4, {0, 1, 24, 9, 2, 8, 25}},
        {5, {0, 1, 24, 9, 12, 2, 8, 25, 11, 10}},
        {6, {0, 1}},  // no wrapper: neither parameters, scope nor transition
        {8, {0, 1, 17}},  // no dialogues
        {9, {0, 1, 23, 19, 22, 20, 21}},
        {10, {0, 1}},
    };
    for (const Case& c : cases) {
        auto panel = Panel(c.index);
        ASSERT_NE(panel, nullptr) << c.index;
        panel->loadViewIfNeeded();
        EXPECT_EQ(CodesOf(panel->optionsModules()), c.codes) << "panel " << c.index;
    }
    // 7 is a gap in the numbering and 11 lies past the last panel; the factory answers null for
    // both.
    EXPECT_EQ(Panel(7), nullptr);
    EXPECT_EQ(Panel(11), nullptr);
}

TEST(InspectorPanels, CodesWithoutARegisteredModuleAreSkipped) {
    // Panel 0 otherwise builds 0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25. With three codes registered
    // the rest drop out and the order of 0, 4 and 6 stays.
    RecordingModuleScope scope({0, 4, 6});
    auto panel = Panel(0);
    panel->loadViewIfNeeded();
    EXPECT_EQ(CodesOf(panel->optionsModules()), (std::vector<int>{0, 4, 6}));
}

// Mind the opposite senses: isDisclosed() is true for a folded module, while disclosure(true)
// opens one. So EXPECT_FALSE on isDisclosed() means the module is open.
TEST(InspectorPanels, DurationStaysOpenUpToFourModulesAndFoldsFromFive) {
    {
        RecordingModuleScope scope({0, 1, 4, 5});
        auto panel = Panel(3);
        panel->loadViewIfNeeded();
        ASSERT_EQ(panel->optionsModules().size(), 4u);
        EXPECT_FALSE(panel->moduleWithCode(MODULE_DURATION)->isDisclosed());
    }
    // The first scope has ended with its block, so this registration stands alone. The added code
    // 13 is also in panel 3's order and brings the count from four to five.
    RecordingModuleScope scope({0, 1, 4, 5, 13});
    auto panel = Panel(3);
    panel->loadViewIfNeeded();
    ASSERT_EQ(panel->optionsModules().size(), 5u);
    EXPECT_TRUE(panel->moduleWithCode(MODULE_DURATION)->isDisclosed());
    // A rebuild makes new modules, which start open; the duration option is folded again.
    panel->moduleWithCode(MODULE_DURATION)->disclosure(true);
    panel->viewForceReload();
    EXPECT_TRUE(panel->moduleWithCode(MODULE_DURATION)->isDisclosed());
    EXPECT_FALSE(panel->moduleWithCode(MODULE_AUDIO)->isDisclosed());
}

TEST(InspectorPanels, ThePureVideoFamilyFoldsAudioAndPitchOnlyWhenItsViewLoads) {
    RecordingModuleScope scope;
    for (int index : {1, 2, 4, 5, 10}) {
        auto panel = Panel(index);
        panel->loadViewIfNeeded();
        for (StackDiscloseViewController* module : panel->optionsModules()) {
            const bool audioOrPitch = module->moduleCode() == MODULE_AUDIO || module->moduleCode() == MODULE_PITCH;
            // The size rule applies here as well, so duration has to be expected apart from audio
            // and pitch. Panel 10 builds two modules and the rule folds nothing there, while panel
            // 4 builds seven.
            const bool duration = module->moduleCode() == MODULE_DURATION && panel->optionsModules().size() > 4;
            EXPECT_EQ(module->isDisclosed(), audioOrPitch || duration) << index << " code " << module->moduleCode();
        }
    }
    // Panel 0 builds the same codes as panel 1 but does not belong to this family, so its audio
    // module stays open.
    auto media = Panel(0);
    media->loadViewIfNeeded();
    EXPECT_FALSE(media->moduleWithCode(MODULE_AUDIO)->isDisclosed());
    auto pure = Panel(1);
    pure->loadViewIfNeeded();
    // The rebuild makes new, open modules and the fold for audio and pitch is not applied again,
    // unlike the one for duration, which follows every rebuild.
    pure->viewForceReload();
    EXPECT_FALSE(pure->moduleWithCode(MODULE_AUDIO)->isDisclosed());
    EXPECT_FALSE(pure->moduleWithCode(MODULE_PITCH)->isDisclosed());
}

TEST(InspectorPanels, TheEffectPanelAddsParametersScopeAndTransitionByClip) {
    RecordingModuleScope scope;
    struct Case {
        int kind;
        bool items;
        bool scopeTracks;
        std::vector<int> codes;
    };
    // Parameters (14) follow the items flag whatever the kind. Scope (15) needs the flag and an
    // effect clip. Transition (16) needs the kind alone and comes after 14 when both are present.
    const std::vector<Case> cases = {
        {CLIP_KIND_VIDEO_EFFECT, false, false, {0, 1}},
        {CLIP_KIND_VIDEO_EFFECT, true, false, {0, 1, 14}},
        {CLIP_KIND_VIDEO_EFFECT, true, true, {0, 1, 14, 15}},
        {CLIP_KIND_TRANS, false, true, {0, 1, 16}},       // scope only for an effect clip
        {CLIP_KIND_TRANS, true, false, {0, 1, 14, 16}},
        {CLIP_KIND_TEXT, true, true, {0, 1, 14}},         // neither an effect nor a transition
    };
    // One panel serves all the cases, so each reload must also drop the modules of the case
    // before: after {0, 1, 14, 15} the next case expects {0, 1, 16}, with no 14 or 15 left.
    auto panel = Panel(6);
    for (const Case& c : cases) {
        KindClip clip(c.kind);
        auto wrapper = StandIn(clip);
        wrapper->items = c.items;
        wrapper->scope = c.scopeTracks;
        panel->setMediaProperty(wrapper);
        panel->reloadProperty(1);
        EXPECT_EQ(CodesOf(panel->optionsModules()), c.codes) << c.kind << c.items << c.scopeTracks;
        EXPECT_TRUE(panel->resetAllPropertyButton()->isHidden());
        // The panel lives longer than this round's clip, so the wrapper is taken away before the
        // clip it points to is destroyed.
        panel->setMediaProperty(nullptr);
    }
}

TEST(InspectorPanels, TheTextPanelBuildsOneModulePerDialogueAndRereadsItsDocumentAfterTheFirstReload) {
    RecordingModuleScope scope;
    auto panel = Panel(8);
    auto* text = dynamic_cast<TextEditorViewController*>(panel.get());
    ASSERT_NE(text, nullptr);
    KindClip clip(CLIP_KIND_TEXT);
    auto wrapper = StandIn(clip);
    wrapper->dialogs = 3;
    // Setting the wrapper is enough to build the modules, so the dialogue count has to be in place
    // by now. Three dialogues turn {0, 1, 17} into that list plus three modules of code 18.
    text->setMediaProperty(wrapper);
    EXPECT_EQ(CodesOf(text->optionsModules()), (std::vector<int>{0, 1, 17, 18, 18, 18}));
    // Six modules are more than four, so the size rule folds duration here too; the dialogue
    // modules count towards the size.
    EXPECT_TRUE(text->moduleWithCode(MODULE_DURATION)->isDisclosed());
    for (int i = 0; i < 3; ++i) {
        // The dialogue modules sit at positions 3 to 5, after codes 0, 1 and 17, and carry the
        // dialogue indexes 0 to 2.
        EXPECT_EQ(dynamic_cast<RecordingModule*>(text->optionsModules()[static_cast<size_t>(3 + i)])->dialogIndex, i);
    }
    // The editor module's callback reaches the panel (no advanced editor registered: nothing opens).
    EXPECT_TRUE(static_cast<bool>(Module(*text, MODULE_TEXT_EDITOR)->opBlock));
    EXPECT_FALSE(TextEditorViewController::HasAdvancedEditor());

    // This reload leaves the document alone, and only the next one calls the wrapper. A change
    // that drops this exception would show up as an early "reload" entry.
    text->reloadProperty(0);  // the first reload after a new wrapper
    EXPECT_TRUE(wrapper->calls.empty());
    text->reloadProperty(0);
    EXPECT_EQ(wrapper->calls, (std::vector<std::string>{"reload"}));
    EXPECT_EQ(Module(*text, MODULE_APPEARANCE)->dialogReloads, 1);

    // The advanced editor, once registered, opens on the dialogue and the document is read again.
    std::vector<int> opened;
    // The opener is static and shared by all text panels, and this lambda refers to a local
    // vector. It must be cleared before the test ends, or a later call would use a dead reference.
    TextEditorViewController::SetAdvancedEditorOpener(
        [&opened](TextEditorViewController&, int index) { opened.push_back(index); });
    // Calls the callback as the editor module would for dialogue 2. The opener gets that index,
    // and the recorded calls grow from one to two.
    Module(*text, MODULE_TEXT_EDITOR)->opBlock(2);
    TextEditorViewController::SetAdvancedEditorOpener({});
    EXPECT_EQ(opened, (std::vector<int>{2}));
    EXPECT_EQ(wrapper->calls.size(), 2u);
}

TEST(InspectorPanels, TheTitlePanelTakesAFreshHandleFirstAndLetsItGoAtItsEnd) {
    RecordingModuleScope scope;
    // Clip and wrapper are declared outside the block, so the recorded calls can still be read
    // after the panel has been destroyed.
    KindClip clip(CLIP_KIND_OPENER);
    auto wrapper = StandIn(clip);
    {
        auto panel = Panel(9);
        panel->setMediaProperty(wrapper);
        // Zeroed so that reloads made while the wrapper was being set do not count; the 1 expected
        // below belongs to the next reload alone.
        Module(*panel, MODULE_TITLE_TEXT)->reloads = 0;
        panel->reloadProperty(0);
        ASSERT_EQ(wrapper->calls, (std::vector<std::string>{"reload"}));
        EXPECT_EQ(Module(*panel, MODULE_TITLE_TEXT)->reloads, 1);
    }
    // The "reset" entry comes from the panel's destruction at the end of the block; the check
    // inside the block shows it was not there before.
    EXPECT_EQ(wrapper->calls, (std::vector<std::string>{"reload", "reset"}));
}

TEST(InspectorPanels, ResetAllIsOfferedForMediaClipsOnly) {
    RecordingModuleScope scope;
    auto panel = Panel(0);
    const std::vector<std::pair<int, bool>> kinds = {
        {CLIP_KIND_VIDEO, true},  {CLIP_KIND_VIDEO_OVERLAY, true}, {CLIP_KIND_IMAGE, true},
        {CLIP_KIND_FREEZE_FRAME, true}, {CLIP_KIND_AUDIO, true},  {CLIP_KIND_TEXT, false},
        {CLIP_KIND_OPENER, false}, {CLIP_KIND_TRANS, false},     {CLIP_KIND_VIDEO_EFFECT, false},
    };
    for (const auto& [kind, shown] : kinds) {
        KindClip clip(kind);
        panel->setMediaProperty(StandIn(clip));
        panel->reloadProperty(0);
        // isHidden() is asked rather than isVisible() because the panel is never shown, and in Qt
        // a child of an unshown window is not visible even if it was never hidden itself.
        EXPECT_EQ(!panel->resetAllPropertyButton()->isHidden(), shown) << kind;
        panel->setMediaProperty(nullptr);
    }
}

TEST(InspectorPanels, UndoRebuildsTheEffectPanelWhereItWasScrolled) {
    RecordingModuleScope scope;
    auto panel = Panel(6);
    // A height of 120 is less than the modules need, which gives the scroll bar a range to work
    // with.
    panel->resize(300, 120);
    KindClip clip(CLIP_KIND_TRANS);
    auto wrapper = StandIn(clip);
    wrapper->items = true;
    panel->setMediaProperty(wrapper);
    panel->show();
    panel->reloadProperty(1);
    // The scroll range is known only after the layout has run, so pending events are handled
    // before the bar is read or moved.
    QCoreApplication::processEvents();
    QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 30) << "the modules are taller than the panel";
    bar->setValue(30);
    // Kept only to compare addresses. The rebuild replaces the modules, so this pointer must not
    // be dereferenced afterwards.
    StackDiscloseViewController* first = panel->optionsModules().front();
    panel->reloadProperty(-1);
    QCoreApplication::processEvents();
    EXPECT_NE(panel->optionsModules().front(), first);
    EXPECT_EQ(CodesOf(panel->optionsModules()), (std::vector<int>{0, 1, 14, 16}));
    EXPECT_EQ(bar->value(), 30);
}

// ---- folding ----

TEST(InspectorPanels, FoldAllFoldsAllButAppearanceAndExpandAllOpensThem) {
    RecordingModuleScope scope;
    auto panel = Panel(0);
    panel->loadViewIfNeeded();
    EXPECT_EQ(panel->foldExpandModulesButton()->text(), QStringLiteral("Fold All"));
    QTest::mouseClick(panel->foldExpandModulesButton(), Qt::LeftButton);
    EXPECT_EQ(panel->foldExpandModulesButton()->text(), QStringLiteral("Expand All"));
    for (StackDiscloseViewController* module : panel->optionsModules()) {
        // Appearance is the exception to folding, so the expected state is worked out per module:
        // folded with height 0 for the others, open for appearance.
        EXPECT_EQ(module->isDisclosed(), module->moduleCode() != MODULE_APPEARANCE) << module->moduleCode();
        EXPECT_EQ(module->closingHeight() == 0, module->moduleCode() != MODULE_APPEARANCE);
    }
    QTest::mouseClick(panel->foldExpandModulesButton(), Qt::LeftButton);
    EXPECT_EQ(panel->foldExpandModulesButton()->text(), QStringLiteral("Fold All"));
    for (StackDiscloseViewController* module : panel->optionsModules()) {
        EXPECT_FALSE(module->isDisclosed());
        EXPECT_EQ(module->closingHeight(), 40) << module->moduleCode();
    }
}

TEST(InspectorPanels, FoldingEveryModuleByHandOffersExpandAllAfterTheLastFold) {
    // Four modules stay within the size limit, so duration starts open and each click below folds
    // a module instead of opening one.
    RecordingModuleScope scope({0, 1, 4, 5});
    auto panel = Panel(3);
    panel->resize(300, 600);
    panel->show();
    panel->loadViewIfNeeded();
    std::vector<StackDiscloseViewController*> foldable;
    for (StackDiscloseViewController* module : panel->optionsModules()) {
        if (module->moduleCode() != MODULE_APPEARANCE) {
            foldable.push_back(module);
        }
    }
    ASSERT_EQ(foldable.size(), 3u);
    QElapsedTimer clock;
    for (StackDiscloseViewController* module : foldable) {
        // Restarted for each module, so after the loop it measures from just before the last
        // click.
        clock.start();
        QTest::mouseClick(module->disclosureButton(), Qt::LeftButton);
        ASSERT_TRUE(SpinUntil([module] { return module->disclosureButton()->isEnabled(); }, 2000));
        // Holds after the third module too: its animation has ended, but the panel has not yet
        // switched the button. The switch is awaited below.
        EXPECT_EQ(panel->foldExpandState(), 0);
    }
    ASSERT_TRUE(SpinUntil([&panel] { return panel->foldExpandState() == 1; }, 2000));
    // The limit is 390 rather than 400 ms to leave a little room for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 390);  // told about 0.4 s after the last toggle began, not at once
    EXPECT_EQ(panel->foldExpandModulesButton()->text(), QStringLiteral("Expand All"));
    for (StackDiscloseViewController* module : foldable) {
        EXPECT_TRUE(module->isDisclosed());
        EXPECT_EQ(module->closingHeight(), 0);
    }
    // Unfolding one of them offers "Fold All" again.
    QTest::mouseClick(foldable[1]->disclosureButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&panel] { return panel->foldExpandState() == 0; }, 2000));
    EXPECT_EQ(foldable[1]->closingHeight(), 40);
}

TEST(InspectorPanels, AClickWhileAModuleFoldsDoesNothing) {
    RecordingModule module(MODULE_AUDIO);
    module.show();
    module.toggleDisclosure();
    EXPECT_FALSE(module.disclosureButton()->isEnabled());
    EXPECT_FALSE(module.isDisclosed());  // the old state while the animation runs
    // This second call must be ignored, not queued. Otherwise the module could end up open again
    // instead of folded with height 0.
    module.toggleDisclosure();
    ASSERT_TRUE(SpinUntil([&module] { return module.disclosureButton()->isEnabled(); }, 2000));
    EXPECT_TRUE(module.isDisclosed());
    EXPECT_EQ(module.closingHeight(), 0);
    EXPECT_EQ(module.openStateHeight(), 40.0);
    // Folding a folded module again keeps the remembered height; opening restores it.
    module.disclosure(false);
    EXPECT_EQ(module.openStateHeight(), 40.0);
    module.disclosure(true);
    EXPECT_EQ(module.closingHeight(), 40);
    module.disclosure(true);
    EXPECT_EQ(module.closingHeight(), 40);
}

// ---- registration with the application core ----

class InspectorRegistration : public ProjectFixture {};

TEST_F(InspectorRegistration, ThePanelsFillTheCoreSlotsOfTheCreationOrder) {
    StartProjects();
    CApplication* core = app.get();
    {
        // The set reaches the core through this function. The block ends the set while the
        // fixture's core still exists, so the emptied table can be checked afterwards.
        InspectorPanelSet set([core] { return core; });
        for (int type : EditorCreationOrder()) {
            // The slots hold void pointers, so the panel is first converted to the base class
            // type. With several base classes the address can differ by type, and a direct
            // conversion might not match.
            EXPECT_EQ(core->GetEditor(type), static_cast<void*>(static_cast<MediaAttBaseViewController*>(set.panel(type))))
                << type;
            if (type != 7) {
                ASSERT_NE(set.panel(type), nullptr) << type;
                EXPECT_EQ(set.panel(type)->submodulesOrder(), GetSubmodulesOrder(type));
            }
        }
        EXPECT_EQ(core->GetEditor(7), nullptr);
        EXPECT_EQ(core->GetEditor(kEditTypeNone), nullptr);
        EXPECT_EQ(set.panel(kEditTypeNone), nullptr);
        EXPECT_NE(dynamic_cast<PureVideoOverlayEditorViewController*>(set.panel(2)), nullptr);
        EXPECT_NE(dynamic_cast<SubtitleFileEditorViewController*>(set.panel(10)), nullptr);
    }
    // The set takes its panels out of the core's table when it goes.
    for (int type = 0; type <= 10; ++type) {
        EXPECT_EQ(core->GetEditor(type), nullptr) << type;
    }
}

// ---- images ----

TEST(InspectorImages, RGBAndRGBABuffersBecomeImagesOrNull) {
    // 64 * 64 * 4 = 16384 bytes, exactly what the largest case reads: 256 bytes per row times 64
    // rows. The first three bytes differ, so swapped colour channels would be noticed.
    std::vector<unsigned char> pixels(64 * 64 * 4, 0x80);
    pixels[0] = 0xff;
    pixels[1] = 0x10;
    pixels[2] = 0x20;
    struct Case {
        bool rgba;
        const unsigned char* data;
        int bytesPerRow;
        double width;
        double height;
        int expectedWidth;  // 0: null
    };
    // Sizes are cut to whole pixels: 10.7 gives 10, while 0.5 and 0.9 give 0 and so no image. A
    // row needs 3 bytes per RGB pixel or 4 per RGBA pixel, so for width 10 the smallest rows are
    // 30 and 40, and 39 fails for RGBA.
    const std::vector<Case> cases = {
        {false, pixels.data(), 30, 10.0, 2.0, 10},
        {false, pixels.data(), 33, 10.7, 2.0, 10},
        {false, pixels.data(), 30, 0.5, 2.0, 0},
        {false, pixels.data(), 30, 10.0, 0.9, 0},
        {false, pixels.data(), 20, 10.0, 2.0, 0},   // fewer bytes per row than the width needs
        {false, pixels.data(), 0, 10.0, 2.0, 0},
        {false, pixels.data(), -30, 10.0, 2.0, 0},
        {false, nullptr, 30, 10.0, 2.0, 0},
        {false, pixels.data(), 30, 10.0, 1e300, 0},  // overflow
        {true, pixels.data(), 40, 10.0, 2.0, 10},
        {true, pixels.data(), 39, 10.0, 2.0, 0},
        {true, pixels.data(), 256, 64.0, 64.0, 64},
    };
    for (const Case& c : cases) {
        const QImage image = c.rgba ? NSImageFromRGBABuffer(c.data, c.bytesPerRow, c.width, c.height)
                                    : NSImageFromRGBBuffer(c.data, c.bytesPerRow, c.width, c.height);
        if (c.expectedWidth == 0) {
            EXPECT_TRUE(image.isNull()) << c.bytesPerRow << " " << c.width << " " << c.height;
            continue;
        }
        ASSERT_FALSE(image.isNull()) << c.bytesPerRow << " " << c.width;
        EXPECT_EQ(image.width(), c.expectedWidth);
        EXPECT_EQ(image.height(), static_cast<int>(c.height));
        if (!c.rgba) {
            EXPECT_EQ(image.pixelColor(0, 0), QColor(0xff, 0x10, 0x20));
        }
    }
    // The bytes are copied: the caller's buffer may change afterwards.
    const QImage copy = NSImageFromRGBBuffer(pixels.data(), 30, 10.0, 2.0);
    // Changes the first red byte after the image was made; an image that still pointed into this
    // buffer would now read 0 there.
    pixels[0] = 0;
    EXPECT_EQ(copy.pixelColor(0, 0).red(), 0xff);
}

}  // namespace
