#pragma once
// What the running editor must do when the preferences window closed: the settings it reacts to are
// noted when the window opens and compared when it closes. Only a difference from the value at opening
// counts, so switching something off and on again does nothing.
//
//   "VideoTrackSnapShot"                         clip pictures: on -> a forced update of the visible
//                                                region; off -> every track row redrawn
//   "VideoEditorSyncSource"                      the main player's synchronisation type
//   "EnableVideoDecodeAcceleration"              the main player's hardware decoding, then playback
//                                                rebuilt
//   "GeneralAutomaticallySaveProject" + interval the autosave timer restarted (an interval change
//                                                counts only while auto-save was on)
//
// After the comparison the default durations are read again and the settings file is saved.

#include <QString>
#include <QVariantMap>

#include <functional>

class MediaPlayerWrapper;
class VideoEditorAppWrapper;

class PreferenceSettingChanges {
public:
    // What a change leads to; the real ones act on the wrapper and the main player (tests wrap them).
    struct Actions {
        std::function<void()> refreshTrackRows;      // every track's row redraws
        std::function<void()> forceVisibleUpdate;    // the visible region set again with a forced update
        std::function<void(int type)> setSyncType;   // the main player's synchronisation type
        std::function<void(bool on)> setHWDecoding;  // the main player's hardware decoding
        std::function<void()> resetPlayback;         // the player's owner rebuilds playback
        std::function<void()> restartAutosave;
        std::function<void()> updateDefaultDuration;
        std::function<void()> saveAppSetting;
    };
    // The real actions over `app` and the main timeline player that `player` gives when asked (a null
    // wrapper or player: its actions do nothing).
    static Actions RealActions(VideoEditorAppWrapper* app, std::function<MediaPlayerWrapper*()> player);

    PreferenceSettingChanges(VideoEditorAppWrapper* app, Actions actions);

    // Notes the five settings (before the window shows).
    void perferencesWndWillDisplay();
    // Compares, acts, empties the note, rereads the durations and saves the settings.
    void perferencesWndWillClose();
    const QVariantMap& backup() const { return backup_; }

private:
    VideoEditorAppWrapper* app_;
    Actions actions_;
    QVariantMap backup_;
};
