/*
 * Turns player times into label texts and a slider percentage, and drives a sub-editor's player
 * from its controls. The controls share one transport state: its playing flag decides whether a
 * time report or a seek updates the display, and its tag lets a report through after a frame step.
 * Without a player the controls leave that state untouched.
 */
#include "subeditors/SubEditorTransport.h"

#include <QAbstractButton>

#include <cmath>
#include <cstdint>

#include "base/TimeText.h"
#include "bridge/MediaPlayerWrapper.h"
#include "controls/MainProgressSilder.h"

namespace {

QString TimeText(double ms) {
    return QString::fromStdString(MsToTimeString(static_cast<std::int64_t>(std::trunc(ms))));
}

}  // namespace

SubEditorTransport::Display SubEditorTransport::displayFor(double currentMs, double totalMs) {
    Display display;
    display.current = TimeText(currentMs);
    display.total = TimeText(totalMs);
    // 2500 of 10000 ms gives 25; a total of zero gives 0 instead of a division by zero.
    display.slider = totalMs > 0.0 ? currentMs * 100.0 / totalMs : 0.0;
    return display;
}

std::optional<SubEditorTransport::Display> SubEditorTransport::timeReport(double currentMs, double totalMs) {
    if (!playing_ && tag_ != kFrameStepTag) {
        return std::nullopt;
    }
    // Clearing the tag limits a frame step to one report while paused; later ones are dropped
    // until playback or another step.
    tag_ = 0;
    return displayFor(currentMs, totalMs);
}

SubEditorTransport::Display SubEditorTransport::endOfStream() {
    // The total stays an empty string in this display.
    playing_ = false;
    Display display;
    display.current = QStringLiteral("00:00:00.00");
    display.slider = 0.0;
    return display;
}

void SubEditorPlayerControls::pauseIfPlaying() const {
    if (transport->playing() && player != nullptr) {
        player->pause();
        transport->setPlaying(false);
        playbackButton->setChecked(false);
    }
}

void SubEditorPlayerControls::togglePlayback() const {
    if (player == nullptr) {
        return;
    }
    if (transport->togglePlay()) {
        player->play();
    } else {
        player->pause();
    }
    playbackButton->setChecked(transport->playing());
}

std::optional<SubEditorTransport::Display> SubEditorPlayerControls::stop() const {
    if (player == nullptr) {
        return std::nullopt;
    }
    pauseIfPlaying();
    player->seek(0.0);
    player->stateRecovery();
    // Built here because time reports are ignored once paused.
    return SubEditorTransport::displayFor(0.0, player->getTotalTime3());
}

void SubEditorPlayerControls::frameStep(bool forward) const {
    if (player == nullptr) {
        return;
    }
    pauseIfPlaying();
    // Set before the player moves, so that the report of the new frame finds the tag.
    transport->frameStepRequested();
    progressSlider->setTag(transport->sliderTag());
    if (forward) {
        player->nextFrame();
    } else {
        player->prevFrame();
    }
}

std::optional<SubEditorTransport::Display> SubEditorPlayerControls::seekTo(double percent, bool continues) const {
    if (player == nullptr) {
        return std::nullopt;
    }
    const double total = player->getTotalTime3();
    const double at = total * percent / 100.0;
    player->seek(at);
    std::optional<SubEditorTransport::Display> shown;
    // While playing, the time reports update the display instead. At 25 per cent of 8000 ms, a
    // paused seek shows 2000 ms.
    if (!transport->playing()) {
        shown = SubEditorTransport::displayFor(at, total);
    }
    if (!continues) {
        player->stateRecovery();
    }
    return shown;
}

void ApplyPlayerAspect(MediaPlayerWrapper* player, double aspect, bool attached) {
    if (player == nullptr) {
        return;
    }
    if (attached) {
        player->setAttachDeviceAspect(aspect);
    } else {
        player->setMainDeviceAspect(aspect);
    }
}
