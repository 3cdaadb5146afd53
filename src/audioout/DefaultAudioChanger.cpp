#include "audioout/DefaultAudioChanger.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <rtaudio/RtAudio.h>

#include "audioout/RtAudioWriter.h"

namespace {

constexpr auto kPollPeriod = std::chrono::seconds(2);

// The default output device as a comparable text (its name), empty when there is none.
std::string defaultOutputName(std::unique_ptr<RtAudio>& audio) {
    try {
        if (audio == nullptr) {
            audio = std::make_unique<RtAudio>(RtAudio::UNSPECIFIED);
        }
        if (audio->getDeviceCount() == 0) {
            return std::string();
        }
        return audio->getDeviceInfo(audio->getDefaultOutputDevice()).name;
    } catch (const RtAudioError&) {
        return std::string();
    }
}

}  // namespace

class DefaultOutputListener {
public:
    DefaultOutputListener() : thread([this] { poll(); }) {}
    ~DefaultOutputListener() {
        {
            std::lock_guard<std::mutex> guard(mutex);
            quit = true;
        }
        cond.notify_all();
        thread.join();
    }
    DefaultOutputListener(const DefaultOutputListener&) = delete;
    DefaultOutputListener& operator=(const DefaultOutputListener&) = delete;

    void setCallback(std::function<void()> value) {
        std::lock_guard<std::mutex> guard(callbackMutex);
        callback = std::move(value);
    }

    void onPropertyChanged() {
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

private:
    void poll() {
        std::unique_ptr<RtAudio> audio;
        const bool watching = !RtAudioWriter::nullOutputForced();
        std::string last = watching ? defaultOutputName(audio) : std::string();
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit) {
            cond.wait_for(lock, kPollPeriod, [this] { return quit; });
            if (quit || !watching) {
                continue;
            }
            lock.unlock();
            const std::string now = defaultOutputName(audio);
            if (now != last) {
                last = now;
                onPropertyChanged();
            }
            lock.lock();
        }
    }

    std::mutex callbackMutex;
    std::function<void()> callback;
    std::mutex mutex;
    std::condition_variable cond;
    bool quit = false;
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
