/*
 * Turns differences between two readings of the settings into calls on the running editor.
 * perferencesWndWillDisplay takes the first reading into backup_, and perferencesWndWillClose
 * takes the second, compares the two and runs the matching actions. The actions are plain
 * callables handed in by the owner, so the comparison itself touches neither timeline nor player.
 * RealActions builds the set that does, and each of its actions checks its target when it runs
 * rather than when it is made.
 */
#include "shell/PreferenceSettingChanges.h"

#include <QPointer>

#include "bridge/AppConfWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/DNLogger.h"

namespace {

const char* const kSnapshot = "VideoTrackSnapShot";
const char* const kSync = "VideoEditorSyncSource";
const char* const kDecoding = "EnableVideoDecodeAcceleration";
const char* const kAutosave = "GeneralAutomaticallySaveProject";
const char* const kInterval = "GeneralAutomaticallySaveProjectInterval";

}  // namespace

PreferenceSettingChanges::Actions PreferenceSettingChanges::RealActions(VideoEditorAppWrapper* app,
                                                                        std::function<MediaPlayerWrapper*()> player) {
    // The lambdas hold this guarded pointer rather than the raw one. It turns null when the
    // wrapper is destroyed, so an action run after that does nothing.
    const QPointer<VideoEditorAppWrapper> wrapper(app);
    Actions actions;
    actions.refreshTrackRows = [wrapper] {
        if (!wrapper || wrapper->timeline() == nullptr) {
            return;
        }
        for (const auto& mirror : wrapper->timeline()->tracks()) {
            auto* track = dynamic_cast<TimelineTrackWrapper*>(mirror.get());
            // Entries of another type, and tracks without an agent, are skipped; the redraw goes
            // through the agent.
            if (track != nullptr && track->agent() != nullptr) {
                track->agent()->statusDidChange(track);
            }
        }
    };
    actions.forceVisibleUpdate = [wrapper] {
        if (wrapper && wrapper->timeline() != nullptr) {
            // The region is set to the value it already has, so the true argument is what asks for
            // the update.
            wrapper->timeline()->setVisibleRegion(wrapper->timeline()->visibleRegion(), true);
        }
    };
    actions.setSyncType = [player](int type) {
        // The player is asked for at each call, not captured once, so the action reaches whichever
        // player is current. Both an empty callable and a null answer end in no call.
        if (MediaPlayerWrapper* main = player ? player() : nullptr) {
            main->setAVSyncType(type);
        }
    };
    actions.setHWDecoding = [player](bool on) {
        if (MediaPlayerWrapper* main = player ? player() : nullptr) {
            main->setHWDecoding(on);
        }
    };
    actions.resetPlayback = [player] {
        MediaPlayerWrapper* main = player ? player() : nullptr;
        if (main != nullptr && main->delegate() != nullptr) {
            main->delegate()->resetTimeline();
        }
    };
    actions.restartAutosave = [wrapper] {
        if (wrapper) {
            wrapper->restartAutosaveTimer();
        }
    };
    actions.updateDefaultDuration = [wrapper] {
        if (wrapper) {
            wrapper->updateDefaultDuration();
        }
    };
    actions.saveAppSetting = [wrapper] {
        if (wrapper) {
            wrapper->saveAppSetting();
        }
    };
    return actions;
}

PreferenceSettingChanges::PreferenceSettingChanges(VideoEditorAppWrapper* app, Actions actions)
    : app_(app), actions_(std::move(actions)) {}

void PreferenceSettingChanges::perferencesWndWillDisplay() {
    // Emptied first, so that without a settings store no values from an earlier opening remain for
    // the next close to compare against.
    backup_.clear();
    AppConfWrapper* config = app_ != nullptr ? app_->appSetting() : nullptr;
    if (config == nullptr) {
        return;
    }
    // The keys are split by type because each must be read here with the same type as at the
    // close. A key added to the comparison has to be noted here too, or its old value reads as
    // false or 0.
    for (const char* key : {kSnapshot, kDecoding, kAutosave}) {
        backup_.insert(QString::fromLatin1(key), config->getConfigureValue(QString::fromLatin1(key), AppConfWrapper::kBool));
    }
    for (const char* key : {kSync, kInterval}) {
        backup_.insert(QString::fromLatin1(key),
                       config->getConfigureValue(QString::fromLatin1(key), AppConfWrapper::kNumber));
    }
}

void PreferenceSettingChanges::perferencesWndWillClose() {
    AppConfWrapper* config = app_ != nullptr ? app_->appSetting() : nullptr;
    auto run = [](const std::function<void()>& action) {
        if (action) {
            action();
        }
    };
    // An empty note means there was no opening reading to compare with. The last two actions of
    // this method still run in that case.
    if (config != nullptr && !backup_.isEmpty()) {
        auto flag = [&](const char* key) {
            return config->getConfigureValue(QString::fromLatin1(key), AppConfWrapper::kBool).toBool();
        };
        auto number = [&](const char* key) {
            return config->getConfigureValue(QString::fromLatin1(key), AppConfWrapper::kNumber).toDouble();
        };
        auto noted = [&](const char* key) { return backup_.value(QString::fromLatin1(key)); };

        const bool snapshot = flag(kSnapshot);
        if (snapshot != noted(kSnapshot).toBool()) {
            // The direction picks the action: pictures switched from off to on force the visible
            // region to update, and from on to off redraw the track rows.
            run(snapshot ? actions_.forceVisibleUpdate : actions_.refreshTrackRows);
        }
        if (number(kSync) != noted(kSync).toDouble() && actions_.setSyncType) {
            // The stored number only decides whether something changed; the value handed to the
            // player comes from playerSyncType().
            actions_.setSyncType(config->playerSyncType());
        }
        const bool decoding = flag(kDecoding);
        if (decoding != noted(kDecoding).toBool()) {
            DNRoughLog("hardware decoding state changed: %d", decoding ? 1 : 0);
            if (actions_.setHWDecoding) {
                actions_.setHWDecoding(decoding);
            }
            // Playback is reset after the decoder switch is handed over, so the rebuild comes with
            // the new state already set.
            run(actions_.resetPlayback);
        }
        const bool autosave = flag(kAutosave);
        const bool wasOn = noted(kAutosave).toBool();
        // Example: on at opening with interval 5, then 10 at the close, restarts the timer. Off at
        // both ends with the same change does not, while a flipped switch restarts it whatever the
        // interval.
        if (autosave != wasOn || (wasOn && number(kInterval) != noted(kInterval).toDouble())) {
            run(actions_.restartAutosave);
        }
    }
    backup_.clear();
    run(actions_.updateDefaultDuration);
    run(actions_.saveAppSetting);
}
