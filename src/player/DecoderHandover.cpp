/*
 * Passes an open decoder from one range to the next through a single slot guarded by a mutex. park
 * fills the slot and take empties it; both only swap under the lock and leave closing an unwanted
 * state until after it. State owns its raw FFmpeg pointers and can only be moved, so one object at
 * a time frees them.
 */
#include "player/DecoderHandover.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <utility>

#include "player/FileFmt.h"

DecoderHandover::State::State(State&& other) noexcept { *this = std::move(other); }

DecoderHandover::State& DecoderHandover::State::operator=(State&& other) noexcept {
    if (this != &other) {
        free();
        input = std::exchange(other.input, nullptr);
        codec = std::exchange(other.codec, nullptr);
        path = std::move(other.path);
        streamIndex = other.streamIndex;
        threadCount = other.threadCount;
        deinterlace = other.deinterlace;
        tail = std::move(other.tail);
        // The standard leaves a moved-from deque's contents unspecified; clearing it keeps the
        // frames from being freed by both states.
        other.tail.clear();
        receivePending = other.receivePending;
        lastPacketPts = other.lastPacketPts;
    }
    return *this;
}

DecoderHandover::State::~State() { free(); }

bool DecoderHandover::State::isFor(const FileFmt& file) const {
    return !empty() && file.kind == FILE_KIND_VIDEO && file.hwDevice.empty() && file.path == path &&
           file.streamIndex == streamIndex && file.threadCount == threadCount && file.deinterlace == deinterlace;
}

void DecoderHandover::State::free() {
    for (AVFrame*& frame : tail) {
        av_frame_free(&frame);
    }
    tail.clear();
    avcodec_free_context(&codec);
    closeAVInput(&input);
    receivePending = false;
}

void DecoderHandover::park(State state) {
    State previous;
    {
        std::lock_guard<std::mutex> guard(lock_);
        previous = std::exchange(parked_, std::move(state));
    }
    // `previous` goes here, without the lock: closing a decoder joins its threads.
}

DecoderHandover::State DecoderHandover::take(const FileFmt& file) {
    State taken;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The slot is emptied before the match is checked, so asking for another file, or for a
        // hardware device, costs the parked state.
        taken = std::exchange(parked_, State());
    }
    if (!taken.isFor(file)) {
        taken.free();
    }
    return taken;
}

void DecoderHandover::release() { park(State()); }

bool DecoderHandover::holds() {
    std::lock_guard<std::mutex> guard(lock_);
    return !parked_.empty();
}
