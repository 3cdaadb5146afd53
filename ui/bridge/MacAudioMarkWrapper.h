#pragma once
// The engine's view of a mark of the audio editor window. MacAudioMark is the engine-side mark: it
// forwards every operation of AudioMark to its MacAudioMarkWrapper, which forwards it to the window's
// mark manager or to the window's mark. So adding, removing, moving and cloning marks in the audio
// editor engine, and undoing and redoing that, change the window's mark list directly.
//
// Ownership: whoever holds the MacAudioMark (the engine's commands, once handed over) owns it; the
// mark keeps its wrapper alive and the wrapper keeps the window's mark alive. The manager is only
// reached through a weak handle: once the window has dropped it, the operations that need it answer
// false and touch nothing, so an undo history that outlives the window stays safe.

#include <memory>

#include "audioeditor/AudioMark.h"
#include "bridge/IAudioEditorMark.h"
#include "bridge/IAudioMarkManager.h"

class MacAudioMark;

class MacAudioMarkWrapper {
public:
    // Makes a wrapper for `customMark` over `delegate` together with its engine mark, which the
    // caller owns (and usually hands to the engine). Null without a mark.
    static std::unique_ptr<MacAudioMark> initWithCustomMark(std::shared_ptr<IAudioEditorMark> customMark,
                                                            std::weak_ptr<IAudioMarkManager> delegate);

    MacAudioMarkWrapper(std::shared_ptr<IAudioEditorMark> customMark, std::weak_ptr<IAudioMarkManager> delegate);
    MacAudioMarkWrapper(const MacAudioMarkWrapper&) = delete;
    MacAudioMarkWrapper& operator=(const MacAudioMarkWrapper&) = delete;

    // The engine mark made with this wrapper (not owned: a back pointer).
    MacAudioMark* cpp_mark() const { return mark_; }
    const std::weak_ptr<IAudioMarkManager>& manager() const { return delegate_; }
    const std::shared_ptr<IAudioEditorMark>& customMark() const { return customMark_; }

    // Lists / unlists the mark in the manager; false when the manager is gone or refuses.
    bool addMark(const std::shared_ptr<IAudioEditorMark>& mark);
    bool removeMark(const std::shared_ptr<IAudioEditorMark>& mark);
    // Moves the mark to its time plus `offsetSec` through the manager.
    bool moveMark(const std::shared_ptr<IAudioEditorMark>& mark, double offsetSec);
    // A new mark at the same time, unlisted.
    std::shared_ptr<IAudioEditorMark> copyMarkFrom(const std::shared_ptr<IAudioEditorMark>& mark);
    double getAudioMarkTime(const std::shared_ptr<IAudioEditorMark>& mark);
    void setAudioMark(const std::shared_ptr<IAudioEditorMark>& mark, double timeSec);

private:
    std::weak_ptr<IAudioMarkManager> delegate_;
    std::shared_ptr<IAudioEditorMark> customMark_;
    MacAudioMark* mark_ = nullptr;  // not owned: made by initWithCustomMark, owned by its holder
};

class MacAudioMark : public AudioMark {
public:
    MacAudioMark(std::shared_ptr<MacAudioMarkWrapper> wrapper, std::shared_ptr<IAudioEditorMark> customMark);
    // Releases the wrapper, then the window's mark; the manager is told nothing.
    ~MacAudioMark() override = default;
    MacAudioMark(const MacAudioMark&) = delete;
    MacAudioMark& operator=(const MacAudioMark&) = delete;

    bool addMark() override;
    bool removeMark() override;
    bool moveMark(double offsetSec) override;
    // A new engine mark (owned by the caller) over a new window mark at the same time and the same
    // manager.
    AudioMark* copyMark() override;
    double getMarkTime() override;
    void setMarkTime(double timeSec) override;

    const std::shared_ptr<MacAudioMarkWrapper>& wrapper() const { return wrapper_; }
    const std::shared_ptr<IAudioEditorMark>& customMark() const { return customMark_; }

private:
    // Declared in reverse order of release: the wrapper goes first, then the window's mark.
    std::shared_ptr<IAudioEditorMark> customMark_;
    std::shared_ptr<MacAudioMarkWrapper> wrapper_;
};
