#pragma once
// Watches the system's default audio output device and calls a callback when it changes, so that
// the owner can reopen its stream there. A thread of its own polls RtAudio's default output device
// about every two seconds (not at all while FW_AUDIO_OUTPUT=null forces the silent sink); each change
// calls the callback and prints "audio device changed." on standard output.
//
// The callback runs on the watcher's thread: it must only signal its owner.

#include <functional>
#include <memory>

class DefaultOutputListener;

class DefaultAudioChanger {
public:
    DefaultAudioChanger();
    virtual ~DefaultAudioChanger();
    DefaultAudioChanger(const DefaultAudioChanger&) = delete;
    DefaultAudioChanger& operator=(const DefaultAudioChanger&) = delete;

    virtual void setCallback(std::function<void()> callback);
    // Reports a change as the watcher does when the default device changes (tests, manual rescans).
    void notifyChanged();

private:
    std::unique_ptr<DefaultOutputListener> listener;
};
