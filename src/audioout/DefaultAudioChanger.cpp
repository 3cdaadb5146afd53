#include "audioout/DefaultAudioChanger.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <rtaudio/RtAudio.h>

#include "audioout/AudioApiChoice.h"
#include "audioout/RtAudioWriter.h"
#include "base/CLog.h"

namespace {

constexpr auto kPollPeriod = std::chrono::seconds(2);
// How long the owner waits for the watcher to end. A device call can hang inside a sound library
// (a server that never answers); the owner then leaves the thread behind instead of hanging too.
constexpr auto kEndWait = std::chrono::seconds(2);

// The default output device as a comparable text (its name), empty when there is none. The one
// RtAudio instance of the watcher is made at the first call, on the interface the output uses.
std::string defaultOutputName(std::unique_ptr<RtAudio>& audio) {
    try {
        if (audio == nullptr) {
            const RtAudio::Api api = PreferredOutputApi();
            if (api == RtAudio::UNSPECIFIED) {
                return std::string();
            }
            audio = std::make_unique<RtAudio>(api);
        }
        if (audio->getDeviceCount() == 0) {
            return std::string();
        }
        return audio->getDeviceInfo(audio->getDefaultOutputDevice()).name;
    } catch (const RtAudioError&) {
        return std::string();
    }
}

// What the watcher thread shares with its owner. The thread holds it too, so a thread left behind
// never reaches freed memory.
struct WatchState {
    std::mutex callbackMutex;
    std::function<void()> callback;
    std::mutex mutex;
    std::condition_variable cond;
    bool quit = false;
    bool finished = false;

    void changed() {
        {
            std::lock_guard<std::mutex> guard(callbackMutex);
            if (callback) {
                callback();
            }
        }
        static const char kText[] = "audio device changed.\n";
        const ssize_t written = ::write(STDOUT_FILENO, kText, sizeof(kText) - 1);
        (void)written;
    }
};

void watch(const std::shared_ptr<WatchState>& state) {
    std::unique_ptr<RtAudio> audio;
    const bool watching = !RtAudioWriter::nullOutputForced();
    std::string last = watching ? defaultOutputName(audio) : std::string();
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->quit) {
        state->cond.wait_for(lock, kPollPeriod, [&state] { return state->quit; });
        if (state->quit || !watching) {
            continue;
        }
        lock.unlock();
        const std::string now = defaultOutputName(audio);
        if (now != last) {
            last = now;
            state->changed();
        }
        lock.lock();
    }
    lock.unlock();
    audio.reset();
    lock.lock();
    state->finished = true;
    state->cond.notify_all();
}

}  // namespace

class DefaultOutputListener {
public:
    DefaultOutputListener() : state(std::make_shared<WatchState>()), thread([state = state] { watch(state); }) {}
    ~DefaultOutputListener() {
        // From here on no change reaches the owner, whether the thread ends in time or not.
        setCallback({});
        std::unique_lock<std::mutex> lock(state->mutex);
        state->quit = true;
        state->cond.notify_all();
        const bool ended = state->cond.wait_for(lock, kEndWait, [this] { return state->finished; });
        lock.unlock();
        if (ended) {
            thread.join();
        } else {
            // Stuck in a device call: the thread keeps its own share of the state and ends, if ever,
            // without reaching the owner.
            FW_LOG(LOG_WARN, "audio device watcher did not end within %lld s; left behind",
                   static_cast<long long>(kEndWait.count()));
            thread.detach();
        }
    }
    DefaultOutputListener(const DefaultOutputListener&) = delete;
    DefaultOutputListener& operator=(const DefaultOutputListener&) = delete;

    void setCallback(std::function<void()> value) {
        std::lock_guard<std::mutex> guard(state->callbackMutex);
        state->callback = std::move(value);
    }

    void onPropertyChanged() { state->changed(); }

private:
    std::shared_ptr<WatchState> state;
    std::thread thread;
};

DefaultAudioChanger::DefaultAudioChanger() : listener(std::make_unique<DefaultOutputListener>()) {}

DefaultAudioChanger::~DefaultAudioChanger() = default;

void DefaultAudioChanger::setCallback(std::function<void()> callback) {
    listener->setCallback(std::move(callback));
}

void DefaultAudioChanger::notifyChanged() {
    listener->onPropertyChanged();
}
