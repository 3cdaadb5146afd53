// The audio effect window over the real engine and the staged plug-in bundles (offscreen): the first
// show, choosing an effect (its own panel, made once per choice), preview with its progress and
// turning images, the close question and the marks question (scripted alerts), apply with the real
// Gain at half, an effect without a panel, the grid's items, and the program's bundle host.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <numbers>
#include <thread>

#include "OpenedEditor.h"
#include "audioeditor/AEAudioEffectWindowController.h"
#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEffectBundleHost.h"
#include "audioeditor/AudioEffectResource.h"
#include "audioeditor/AudioEffectPresetItem.h"
#include "base/BuildPlace.h"
#include "controls/MainProgressSilder.h"
#include "controls/TitleColorButtons.h"
#include "AudioEffect.h"
#include "AudioEffectProperties.h"
#include "support/ModelDoubles.h"

using namespace aetest;

namespace {

class EffectWindowTest : public OpenedEditorTest {
protected:
    static void SetUpTestSuite() { MakeTone(3.0, {0.8}); }
    void SetUp() override { ASSERT_TRUE(effects.loaded); }
    // Opens the effect window over `selection` (seconds); it shows without a modal loop.
    AEAudioEffectWindowController* OpenEffects(LRange selection) {
        window->setAudioEffectList(effects.nodes);
        window->applySelection(selection);
        window->updateSelectionAudioEffect();
        return window->audioEffectWindowController();
    }
    // Clicks the grid item of the effect called `name`.
    void Choose(AEAudioEffectWindowController* w, const QString& name) {
        const int index = IndexOf(w, name);
        ASSERT_GE(index, 0) << name.toStdString();
        MouseTrackingCollectionView* grid = w->presetEQCollection();
        const QRect r = grid->viewportRectForItem(CVIndexPath{0, index});
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    static int IndexOf(AEAudioEffectWindowController* w, const QString& name) {
        for (size_t i = 0; i < w->eqResources().size(); ++i) {
            if (w->eqResources()[i]->name() == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    double Position() { return Manager().editor()->getPlayPosition(); }
    // Moves the panel's first slider by hand to `fraction` of its range.
    static void MovePanelSlider(QWidget* panel, double fraction) {
        auto* slider = panel->findChild<QSlider*>();
        ASSERT_NE(nullptr, slider);
        slider->setValue(static_cast<int>(std::lround(slider->minimum() + fraction * (slider->maximum() - slider->minimum()))));
    }
    // The effect's first parameter as the effect holds it.
    static double FirstParameter(AudioEffect& effect) {
        std::unique_ptr<AudioEffectProperties> properties(effect.getAudioEffectProperties());
        return properties != nullptr ? properties->getPropertyFloatValue(0) : -1.0;
    }
    static bool HasLabel(QWidget* panel, const QString& text) {
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->text() == text) {
                return true;
            }
        }
        return false;
    }
    // The tallest stroke of the first channel's waveform over [from, to] seconds.
    double WaveHeight(double from, double to) {
        const std::vector<WaveChannelPath> paths = Manager().updateDataStart(from, to, 200);
        return paths.empty() ? -1.0 : paths.front().bezier.boundingRect().height();
    }

    ScriptedModals modals;
    StagedEffects effects;
};

}  // namespace

TEST_F(EffectWindowTest, FirstShowChoosingAnEffectAndTheGridDrawingItAgain) {
    ASSERT_TRUE(Open());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    window->setClipThumbnail(picture);
    AEAudioEffectWindowController* w = OpenEffects(LMakeRange(1.0, 1.0));
    ASSERT_NE(nullptr, w);
    EXPECT_EQ((std::vector<std::string>{"AEAudioEffectWindowController"}), modals.names);
    // Nothing chosen; the controls off; the player at the range's start; centred over the editor.
    EXPECT_EQ(nullptr, w->currentNode());
    EXPECT_EQ(QStringLiteral("Select Audio Effect"), w->eqNameLabel()->text());
    EXPECT_FALSE(w->previewButton()->isEnabled());
    EXPECT_FALSE(w->previewProgressSlider()->isEnabled());
    EXPECT_FALSE(w->applyEQButton()->isEnabled());
    EXPECT_EQ(0, w->rotateAngle());
    EXPECT_NEAR(1.0, Position(), 0.01);
    EXPECT_LE((window->frameGeometry().center() - w->frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(static_cast<size_t>(effects.nodes.size()), w->eqResources().size());
    // The clip's picture arrives on the next turn of the event loop.
    ASSERT_TRUE(SpinUntil([&] { return w->previewThumbImageView()->image() == picture; }, 1000));

    Choose(w, QStringLiteral("Gain"));
    ASSERT_NE(nullptr, w->currentNode());
    EXPECT_EQ(QStringLiteral("Gain"), w->currentNode()->name());
    EXPECT_EQ(QStringLiteral("Audio Effect: Gain"), w->eqNameLabel()->text());
    QWidget* panel = w->detailPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(w->eqDetailViewContainer(), panel->parentWidget());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QSize(729, 184), panel->size());
    EXPECT_TRUE(HasLabel(panel, QStringLiteral("Gain")));
    for (QWidget* control : std::initializer_list<QWidget*>{w->previewButton(), w->previewProgressSlider(),
                                                            w->applyEQButton()}) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    // The user's setting survives the grid drawing the item again: same instance, same panel.
    MovePanelSlider(panel, 0.1);  // 0.5 of 0..5
    const std::shared_ptr<AudioEffect> instance = w->currentNode()->c_effect();
    ASSERT_NE(nullptr, instance);
    ASSERT_NEAR(0.5, FirstParameter(*instance), 1e-6);
    w->presetEQCollection()->reloadWithoutLossSelection();
    w->presetEQCollection()->itemAtIndexPath(CVIndexPath{0, IndexOf(w, QStringLiteral("Gain"))});
    EXPECT_EQ(instance, w->currentNode()->c_effect());
    EXPECT_EQ(panel, w->detailPanel());
    EXPECT_NEAR(0.5, FirstParameter(*w->currentNode()->c_effect()), 1e-6);

    // Another effect replaces the panel; the earlier one leaves the box (its node keeps it).
    Choose(w, QStringLiteral("Pitch"));
    EXPECT_EQ(QStringLiteral("Audio Effect: Pitch"), w->eqNameLabel()->text());
    EXPECT_NE(panel, w->detailPanel());
    EXPECT_EQ(nullptr, panel->parentWidget());
    EXPECT_EQ(1, w->eqDetailViewContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
}

// Every bundled effect's tile, its name included, shows whole when the window opens: none is cut
// by the grid's edge (the second row's names once were).
TEST_F(EffectWindowTest, EveryEffectsTileShowsWholeWhenTheWindowOpens) {
    ASSERT_TRUE(Open());
    AEAudioEffectWindowController* w = OpenEffects(LMakeRange(1.0, 1.0));
    ASSERT_NE(nullptr, w);
    MouseTrackingCollectionView* grid = w->presetEQCollection();
    const QRect view = grid->viewport()->rect();
    ASSERT_GT(grid->viewportRectForItem(CVIndexPath{0, static_cast<int>(w->eqResources().size()) - 1}).top(),
              grid->viewportRectForItem(CVIndexPath{0, 0}).bottom())
        << "the staged effects fill two rows, as the bundled ones do";
    for (size_t i = 0; i < w->eqResources().size(); ++i) {
        const CVIndexPath path{0, static_cast<int>(i)};
        const QRect tile = grid->viewportRectForItem(path);
        auto* item = dynamic_cast<AudioEffectPresetItem*>(grid->itemAtIndexPath(path));
        ASSERT_NE(nullptr, item);
        const QRectF name = item->presetNameFrame().translated(tile.topLeft());
        EXPECT_TRUE(view.contains(tile)) << item->presetName().toStdString() << " at y " << tile.y() << ".."
                                         << tile.bottom() << " in a view of " << view.height();
        EXPECT_LE(name.bottom(), view.height()) << item->presetName().toStdString() << "'s name ends at "
                                                 << name.bottom() << " in a view of " << view.height();
    }
    EXPECT_LE(grid->geometry().bottom(), w->eqDetailViewContainer()->geometry().top());
}

TEST_F(EffectWindowTest, APreviewPlaysTheRangeTurnsTheImagesAndEndsBackAtTheStart) {
    ASSERT_TRUE(Open());
    AEAudioEffectWindowController* w = OpenEffects(LMakeRange(1.0, 1.0));
    Choose(w, QStringLiteral("Gain"));
    // A double click previews at once: the engine plays the range through the effect.
    w->doubleClickedItem(w->presetEQCollection(), nullptr);
    EXPECT_EQ(1, w->previewButton()->state());
    EXPECT_TRUE(Manager().isPreview());
    ASSERT_NE(nullptr, w->rotateTimer());
    EXPECT_EQ(100, w->rotateTimer()->interval());
    ASSERT_TRUE(PlayingBecomes(true));
    // The preview's positions reach the slider, and the timer turns the images.
    ASSERT_TRUE(SpinUntil([&] { return w->previewProgressSlider()->currValue() > 10.0; }, 10000));
    EXPECT_TRUE(SpinUntil([&] { return w->previewBaseImageView()->rotation() < 0.0; }, 2000));
    EXPECT_DOUBLE_EQ(w->previewBaseImageView()->rotation(), w->previewThumbImageView()->rotation());
    // A click on the button pauses; the images stop where they are.
    QTest::mouseClick(w->previewButton(), Qt::LeftButton);
    EXPECT_EQ(0, w->previewButton()->state());
    ASSERT_TRUE(PlayingBecomes(false));
    EXPECT_EQ(nullptr, w->rotateTimer());
    const double still = w->previewBaseImageView()->rotation();
    Settle(250);
    EXPECT_DOUBLE_EQ(still, w->previewBaseImageView()->rotation());
    // Half-way reads 50; a release at 25 seeks to a quarter into the range.
    w->updatePreviewProgress(1.5);
    EXPECT_DOUBLE_EQ(50.0, w->previewProgressSlider()->currValue());
    w->seekToPlay(25.0, true);
    EXPECT_NEAR(1.25, Position(), 0.01);
    // Played to its end: button off, images still, slider 0, the player back at the range's start.
    QTest::mouseClick(w->previewButton(), Qt::LeftButton);
    ASSERT_TRUE(PlayingBecomes(true));
    ASSERT_TRUE(SpinUntil([&] { return !Manager().isPlaying() && w->previewButton()->state() == 0; }, 10000));
    Settle();
    EXPECT_EQ(nullptr, w->rotateTimer());
    EXPECT_DOUBLE_EQ(0.0, w->previewProgressSlider()->currValue());
    EXPECT_NEAR(1.0, Position(), 0.02);
}

TEST_F(EffectWindowTest, TheTwentiethTickTurnsBothImagesAndEveryCloseSetsThemUpright) {
    ASSERT_TRUE(Open());
    AEAudioEffectWindowController* w = OpenEffects(LMakeRange(0.5, 1.0));
    for (int i = 0; i < 20; ++i) {
        w->animationFunction();
    }
    EXPECT_DOUBLE_EQ(-1.9 / std::numbers::pi, w->previewBaseImageView()->rotation());
    EXPECT_DOUBLE_EQ(-1.9 / std::numbers::pi, w->previewThumbImageView()->rotation());
    EXPECT_EQ(20, w->rotateAngle());
    w->close();  // nothing chosen: no question
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_DOUBLE_EQ(0.0, w->previewBaseImageView()->rotation());
    EXPECT_DOUBLE_EQ(0.0, w->previewThumbImageView()->rotation());
    EXPECT_EQ(1, w->rotateAngle());
    // Shown again: the same window, the new range, nothing chosen; the counter goes on from 1.
    AEAudioEffectWindowController* again = OpenEffects(LMakeRange(2.0, 0.5));
    EXPECT_EQ(w, again);
    EXPECT_LE((window->frameGeometry().center() - w->frameGeometry().center()).manhattanLength(), 4);
    EXPECT_DOUBLE_EQ(2.0, w->effectRange().location);
    EXPECT_DOUBLE_EQ(0.5, w->effectRange().length);
    w->animationFunction();
    EXPECT_DOUBLE_EQ(-0.1 / std::numbers::pi, w->previewBaseImageView()->rotation());
}

TEST_F(EffectWindowTest, ClosingWithAChosenEffectAsksAndFollowsTheAnswers) {
    struct Case {
        const char* what;
        bool marks;                // analysis marks on the waveform: apply asks first
        std::vector<int> answers;  // save question, then the marks question
        bool open;
        bool applied;
        bool escape = false;  // Escape instead of the close control
    };
    const Case cases[] = {
        {"cancel", false, {1001}, true, false},
        {"escape, cancel", false, {1001}, true, false, true},
        {"don't save", false, {1002}, false, false},
        {"escape, don't save", false, {1002}, false, false, true},
        {"save", false, {1000}, false, true},
        {"save, marks cancelled", true, {1000, 1001}, true, false},
        {"save, marks confirmed", true, {1000, 1000}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open());
        if (c.marks) {
            window->waveView()->appendBeatMarks({std::make_shared<OBJC_MarkInfo>(2.5f, 1)});
        }
        AEAudioEffectWindowController* w = OpenEffects(LMakeRange(1.0, 1.0));
        EXPECT_EQ(c.marks, w->alertBeforeApply());
        Choose(w, QStringLiteral("Gain"));
        alerts.texts.clear();
        alerts.buttonSets.clear();
        alerts.answers = c.answers;
        if (c.escape) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else {
            w->close();
        }
        EXPECT_EQ(c.open, w->isVisible());
        ASSERT_EQ(c.answers.size(), alerts.texts.size());
        EXPECT_EQ("Do you want to save the changes you made to the audio?\n"
                  "Your changes will be lost if you don't save them.",
                  alerts.texts[0]);
        EXPECT_EQ((std::vector<std::string>{"Save", "Cancel", "Don't Save"}), alerts.buttonSets[0]);
        if (c.answers.size() > 1) {
            EXPECT_EQ("This operation will clear all marks on the timeline.", alerts.texts[1]);
            EXPECT_EQ((std::vector<std::string>{"OK", "Cancel"}), alerts.buttonSets[1]);
        }
        if (c.applied) {
            EXPECT_TRUE(SpinUntil([&] { return (Manager().editorFlag() & LWaveManager::kAudioChanged) != 0; }, 10000));
            EXPECT_FALSE(Manager().isPreview());
        } else {
            Settle(300);
            EXPECT_EQ(0, Manager().editorFlag() & LWaveManager::kAudioChanged);
            EXPECT_EQ(nullptr, window->effectProgressView());
        }
        if (w->isVisible()) {
            alerts.answers = {1002};
            w->close();
        }
        EXPECT_FALSE(w->isVisible());
        SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 10000);
        window.reset();
    }
}

TEST_F(EffectWindowTest, GainAtHalfAppliedToTheRangeHalvesItsWaveAndNothingElse) {
    ASSERT_TRUE(Open());
    const double before = WaveHeight(1.1, 1.9);
    const double outside = WaveHeight(0.1, 0.9);
    ASSERT_GT(before, 10.0);
    AEAudioEffectWindowController* w = OpenEffects(LMakeRange(1.0, 1.0));
    // Apply with nothing chosen does nothing.
    w->applyEQ();
    EXPECT_TRUE(w->isVisible());
    Choose(w, QStringLiteral("Gain"));
    ASSERT_NE(nullptr, w->detailPanel());
    MovePanelSlider(w->detailPanel(), 0.1);
    ASSERT_NEAR(0.5, FirstParameter(*w->currentNode()->c_effect()), 1e-6);
    QTest::mouseClick(w->applyEQButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(alerts.texts.empty()) << "applying asks nothing without analysis marks";
    // The editor shows the ring until the result, then refreshes.
    ASSERT_TRUE(SpinUntil([&] { return (Manager().editorFlag() & LWaveManager::kAudioChanged) != 0; }, 10000));
    ASSERT_TRUE(SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 10000));
    EXPECT_NEAR(before / 2.0, WaveHeight(1.1, 1.9), before * 0.03);
    EXPECT_NEAR(outside, WaveHeight(0.1, 0.9), outside * 0.01);
    EXPECT_TRUE(Button("exportButton")->isEnabled());
}

TEST_F(EffectWindowTest, AnEffectWithoutAPanelShowsAnEmptyBoxAndItsPreviewIsRefused) {
    ASSERT_TRUE(Open());
    FakeEffectResource bare("bare-effect");
    bare.SetTitle("Bare");
    LibraryNodeList list = effects.nodes;
    list.prepend(std::make_shared<AppAudioEffectNode>(&bare));
    window->setAudioEffectList(list);
    window->applySelection(LMakeRange(1.0, 1.0));
    window->updateSelectionAudioEffect();
    AEAudioEffectWindowController* w = window->audioEffectWindowController();
    Choose(w, QStringLiteral("Bare"));
    EXPECT_EQ(QStringLiteral("Audio Effect: Bare"), w->eqNameLabel()->text());
    EXPECT_EQ(nullptr, w->detailPanel());
    EXPECT_TRUE(w->eqDetailViewContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    QTest::mouseClick(w->previewButton(), Qt::LeftButton);
    EXPECT_EQ(0, w->previewButton()->state());
    EXPECT_FALSE(Manager().isPreview());
    EXPECT_EQ(nullptr, w->rotateTimer());
    Settle(200);
    EXPECT_FALSE(Manager().isPlaying());
    // Nothing to apply either: the window stays.
    w->applyEQ();
    EXPECT_TRUE(w->isVisible());
    alerts.answers = {1002};
    w->close();
    // The bare node goes before its resource.
    window.reset();
}

TEST_F(EffectWindowTest, PreviewReportsForAWindowThatHasGoneAreDropped) {
    ASSERT_TRUE(Open());
    AEAudioEffectWindowController* w = OpenEffects(LMakeRange(0.0, 2.0));
    Choose(w, QStringLiteral("Gain"));
    w->doubleClickedItem(w->presetEQCollection(), nullptr);
    ASSERT_TRUE(PlayingBecomes(true));
    // Reports raised on another thread while the window goes.
    std::thread engine([&] {
        for (int i = 0; i < 50; ++i) {
            Manager().onTimeChanged(0.5);
            Manager().onStateChanged(1);
        }
    });
    engine.join();
    delete w;
    EXPECT_EQ(nullptr, window->audioEffectWindowController());
    EXPECT_FALSE(Manager().isPreview()) << "the preview ended with the window";
    Settle(300);
    Manager().pausePlay();
    ASSERT_TRUE(PlayingBecomes(false));
}

TEST(AudioEffectPresetItems, NamesFitUnderTheIconAndTakeTheStateColour) {
    struct Case {
        const char* title;
        double points;
        bool shortened;
    };
    const Case cases[] = {{"Gain", 12.0, false}, {"A Rather Long Effect Name", 11.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FakeEffectResource resource("item-effect");
        resource.SetTitle(c.title);
        auto node = std::make_shared<AppAudioEffectNode>(&resource);
        AudioEffectPresetItem item;
        item.setRepresentedObject(node);
        EXPECT_EQ(node, item.representedObject());
        EXPECT_EQ(QString::fromLatin1(c.title), item.presetName());
        EXPECT_DOUBLE_EQ(c.points, item.presetNameFont().pointSizeF());
        // Centred under the icon, inside the item's width (a wider name is cut at both edges by
        // the tile), shortened with an ellipsis and whole in the tooltip when it does not fit.
        EXPECT_NEAR(AudioEffectPresetItem::IconFrame().center().x(), item.presetNameFrame().center().x(), 0.5);
        EXPECT_GE(item.presetNameFrame().left(), 0.0);
        EXPECT_LE(item.presetNameFrame().right(), AudioEffectPresetItem::kWidth);
        EXPECT_LE(item.presetNameFrame().bottom(), AudioEffectPresetItem::kHeight) << "below the tile";
        const QFontMetricsF metrics(item.presetNameFont());
        EXPECT_LE(metrics.horizontalAdvance(item.shownText()), item.shownTextRoom().width());
        EXPECT_EQ(c.shortened, item.shownText().endsWith(QChar(0x2026))) << item.shownText().toStdString();
        EXPECT_EQ(c.shortened ? QString::fromLatin1(c.title) : QString(), item.toolTip());
        struct Look {
            bool selected;
            bool entered;
            QRgb colour;
        };
        for (const Look& look : {Look{false, false, 0x808080}, Look{false, true, 0xffffff}, Look{true, false, 0xffffff},
                                 Look{false, false, 0x808080}}) {
            item.setSelected(look.selected);
            item.setEntered(look.entered);
            EXPECT_EQ(look.colour, item.presetNameColor().rgb() & 0xffffff);
            EXPECT_EQ(look.selected, item.presetIcon()->isSelected());
        }
        item.prepareForReuse();
        EXPECT_TRUE(item.presetName().isEmpty());
    }
}

TEST(AudioEffectBundleHosts, HandsOverEveryEffectUntilTheApplicationStopsListening) {
    ScratchDir dir;
    CopyAudioBundles(FW_AUDIO_BUNDLE_DIR, dir.path(), {"Sonabase"});
    // Every effect of the bundle arrives as a resource with the bundle's folder.
    std::vector<std::unique_ptr<Resource>> received;
    std::vector<std::string> folders;
    {
        AudioEffectBundleHost host;
        host.SetPluginPath(dir.path());
        host.ModuleLoad(
            [&](Resource* effect, int, int, const char* folder) {
                received.emplace_back(effect);
                folders.emplace_back(folder != nullptr ? folder : "");
                return true;
            },
            "en");
    }
    // The libraries stay open after the host has gone: the resources still work and go later.
    ASSERT_GE(received.size(), 2u);
    for (const auto& resource : received) {
        ASSERT_NE(nullptr, dynamic_cast<AudioEffectResource*>(resource.get()));
        EXPECT_FALSE(resource->GetTitle().empty());
    }
    EXPECT_NE(std::string::npos, folders.front().find("Sonabase.component"));
    received.clear();
    // A receiver that stops listening gets nothing more; what follows is not handed over (and not
    // leaked).
    int calls = 0;
    AudioEffectBundleHost host;
    host.SetPluginPath(dir.path());
    host.ModuleLoad(
        [&](Resource* effect, int, int, const char*) {
            ++calls;
            delete effect;
            return false;
        },
        "en");
    EXPECT_EQ(1, calls);
}
