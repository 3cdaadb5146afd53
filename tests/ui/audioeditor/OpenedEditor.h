#pragma once
// An audio editor window opened on a real clip and loaded (offscreen), with scripted alerts and
// modal runs, and the plug-ins' audio effects staged from their bundles as the library offers them.

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "AudioEditorFixture.h"
#include "audioeditor/AudioEffectManage.h"
#include "audioeditor/LAudioEditorController.h"
#include "base/BuildPlace.h"
#include "controls/ModalRunner.h"
#include "library/AppNodes.h"
#include "support/AudioEffectBundles.h"
#include "support/ScratchDir.h"
#include "support/ScriptedAlerts.h"

namespace aetest {

// Modal windows: `answer` plays the user (its result is the window's); without one the window is
// shown without a modal loop and its run returns at once.
class ScriptedModals : public ModalRunner {
public:
    ScriptedModals() { previous_ = InstallModalRunner(this); }
    ~ScriptedModals() override { InstallModalRunner(previous_); }
    int runModal(QDialog& dialog) override {
        names.push_back(dialog.objectName().toStdString());
        if (answer) {
            return answer(dialog);
        }
        dialog.show();
        return QDialog::Rejected;
    }
    std::function<int(QDialog&)> answer;
    std::vector<std::string> names;

private:
    ModalRunner* previous_ = nullptr;
};

// The bundles' effects as library nodes (Sonabase: Gain, Pitch and the others), by name.
struct StagedEffects {
    StagedEffects() {
        CopyAudioBundles(FW_AUDIO_BUNDLE_DIR, dir.path(), {"Sonabase"});
        loaded = LoadAudioEffectResources(host, dir.path(), resources);
        for (const auto& [id, resource] : resources) {
            if (auto node = std::dynamic_pointer_cast<AppAudioEffectNode>(
                    MakeLibraryLeaf(LibraryNodeClass::AudioEffect, resource.get()))) {
                nodes.push_back(node);
            }
        }
    }
    ~StagedEffects() {
        // Panels and instances go before the plug-in libraries close.
        nodes.clear();
    }
    int indexOf(const QString& name) const {
        for (int i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->name() == name) {
                return i;
            }
        }
        return -1;
    }

    ScratchDir dir;
    AudioEffectManage host;
    std::map<std::string, std::unique_ptr<AudioEffectResource>> resources;
    LibraryNodeList nodes;
    bool loaded = false;
};

// A tone of `seconds` whose level steps each second through `levels`, made once per suite.
class OpenedEditorTest : public ::testing::Test {
protected:
    static void MakeTone(double seconds, const std::vector<double>& levels) {
        folder_ = new TempFolder;
        tone_ = folder_->File("tone.wav");
        ASSERT_TRUE(MakeSteppedTone(tone_, seconds, levels));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A window on the whole of `media` (default the suite's tone), loaded.
    bool Open(const std::string& media = {}) {
        clip = std::make_shared<TestClip>(media.empty() ? tone_ : media, 0.0, 0.0);
        clip->projectFolder = QString::fromStdString(project.Path());
        window = std::make_unique<LAudioEditorController>(clip, LRange{});
        window->setAlertService(&alerts);
        window->windowDidLoad();
        window->show();
        return SpinUntil([this] { return window->waveManager()->loaded() && window->progressOverlay()->isHidden(); },
                         30000);
    }
    void TearDown() override {
        if (window != nullptr && window->waveManager() != nullptr && window->waveManager()->isPlaying()) {
            window->waveManager()->stopPlay();
        }
        window.reset();
    }
    LWaveManager& Manager() { return *window->waveManager(); }
    QPushButton* Button(const char* name) { return window->button(QString::fromLatin1(name)); }
    LTimelineRulerView* Ruler() { return window->waveView()->rulerView(); }
    double PlayHead() { return window->waveView()->playHeadTime(); }
    void Settle(int ms = 100) { SpinUntil([] { return false; }, ms); }
    bool PlayingBecomes(bool playing) {
        return SpinUntil([&] { return Manager().isPlaying() == playing; }, 10000);
    }

    // The suite's tone (each suite makes its own).
    inline static TempFolder* folder_ = nullptr;
    inline static std::string tone_;
    TempFolder project;
    ScriptedAlerts alerts;
    std::shared_ptr<TestClip> clip;
    std::unique_ptr<LAudioEditorController> window;
};

}  // namespace aetest
