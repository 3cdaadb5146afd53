/*
 * Passes the engine's mark operations on to the editor window's objects. Listing, unlisting and
 * moving go through the manager, locked from a weak pointer at each call; reading, setting and
 * copying act on the mark itself. The engine mark shares ownership of its wrapper, and both share
 * the window's mark, while the wrapper points back without owning, so no ownership cycle forms.
 */
#include "bridge/MacAudioMarkWrapper.h"

#include <utility>

std::unique_ptr<MacAudioMark> MacAudioMarkWrapper::initWithCustomMark(std::shared_ptr<IAudioEditorMark> customMark,
                                                                      std::weak_ptr<IAudioMarkManager> delegate) {
    if (!customMark) {
        return nullptr;
    }
    // Copied here, because the next line moves the same pointer into the engine mark.
    auto wrapper = std::make_shared<MacAudioMarkWrapper>(customMark, std::move(delegate));
    auto mark = std::make_unique<MacAudioMark>(wrapper, std::move(customMark));
    wrapper->mark_ = mark.get();
    return mark;
}

MacAudioMarkWrapper::MacAudioMarkWrapper(std::shared_ptr<IAudioEditorMark> customMark,
                                         std::weak_ptr<IAudioMarkManager> delegate)
    : delegate_(std::move(delegate)), customMark_(std::move(customMark)) {}

bool MacAudioMarkWrapper::addMark(const std::shared_ptr<IAudioEditorMark>& mark) {
    // The locked pointer keeps the manager alive until the call returns.
    const std::shared_ptr<IAudioMarkManager> manager = delegate_.lock();
    return manager && mark && manager->customMarkManagement(mark, true);
}

bool MacAudioMarkWrapper::removeMark(const std::shared_ptr<IAudioEditorMark>& mark) {
    const std::shared_ptr<IAudioMarkManager> manager = delegate_.lock();
    return manager && mark && manager->customMarkManagement(mark, false);
}

bool MacAudioMarkWrapper::moveMark(const std::shared_ptr<IAudioEditorMark>& mark, double offsetSec) {
    const std::shared_ptr<IAudioMarkManager> manager = delegate_.lock();
    // The offset is relative to the mark's present time: 2.5 with -0.5 asks the manager for 2.0.
    return manager && mark && manager->moveCustomTime(mark, mark->markTime() + offsetSec);
}

std::shared_ptr<IAudioEditorMark> MacAudioMarkWrapper::copyMarkFrom(const std::shared_ptr<IAudioEditorMark>& mark) {
    // Needs no manager, so copying works even after the window dropped it.
    return mark ? mark->markAtTime(mark->markTime()) : nullptr;
}

double MacAudioMarkWrapper::getAudioMarkTime(const std::shared_ptr<IAudioEditorMark>& mark) {
    return mark ? mark->markTime() : 0.0;
}

void MacAudioMarkWrapper::setAudioMark(const std::shared_ptr<IAudioEditorMark>& mark, double timeSec) {
    if (mark) {
        mark->setMarkTime(timeSec);
    }
}

MacAudioMark::MacAudioMark(std::shared_ptr<MacAudioMarkWrapper> wrapper, std::shared_ptr<IAudioEditorMark> customMark)
    : customMark_(std::move(customMark)), wrapper_(std::move(wrapper)) {}

bool MacAudioMark::addMark() {
    return wrapper_->addMark(customMark_);
}

bool MacAudioMark::removeMark() {
    return wrapper_->removeMark(customMark_);
}

bool MacAudioMark::moveMark(double offsetSec) {
    return wrapper_->moveMark(customMark_, offsetSec);
}

AudioMark* MacAudioMark::copyMark() {
    // A null copy makes initWithCustomMark return null, and release then gives null; otherwise the
    // caller must delete the mark.
    return MacAudioMarkWrapper::initWithCustomMark(wrapper_->copyMarkFrom(customMark_), wrapper_->manager()).release();
}

double MacAudioMark::getMarkTime() {
    return wrapper_->getAudioMarkTime(customMark_);
}

void MacAudioMark::setMarkTime(double timeSec) {
    wrapper_->setAudioMark(customMark_, timeSec);
}
