#pragma once
// The player tests' parts: a decoder double that records the task thread's calls and can hold the
// thread inside a stop, and a player on the recording play control with that decoder.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DisplaySupport.h"
#include "player/CAudioPlayer.h"
#include "player/CPlayer.h"
#include "player/CVideoPlayer.h"
#include "player/IPlayerDecoder.h"

// Every call becomes an event ("stop", "wait", "clear", "decode 1.000"); the display's posts go
// into the same list, so the order of the two can be checked.
class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
        cond.notify_all();
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    int Count(const std::string& prefix) {
        std::lock_guard<std::mutex> guard(mutex);
        return CountLocked(prefix);
    }
    // Waits (at most 10 s) until `count` events start with `prefix`.
    bool WaitFor(const std::string& prefix, int count) {
        std::unique_lock<std::mutex> guard(mutex);
        return cond.wait_for(guard, std::chrono::seconds(10), [&] { return CountLocked(prefix) >= count; });
    }
    // Index of the first event that starts with `prefix`, -1 when none.
    int IndexOf(const std::string& prefix) {
        std::lock_guard<std::mutex> guard(mutex);
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].rfind(prefix, 0) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    int CountLocked(const std::string& prefix) {
        int count = 0;
        for (const std::string& event : events) {
            count += event.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    std::mutex mutex;
    std::condition_variable cond;
    std::vector<std::string> events;
};

inline std::string Seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", t);
    return text;
}

class RecordingDecoder : public IPlayerDecoder {
public:
    explicit RecordingDecoder(EventLog& events) : log(events) {}

    void setVideoParameters(int, int, int, double frameRate) override { rate = frameRate; }
    void decode(const std::vector<MediaList*>&, const std::vector<MediaList*>&, double start,
                double duration) override {
        if (onDecode) {
            onDecode(start, duration);
        }
        log.Add("decode " + Seconds(start));
    }
    void setVideoPosition(double) override {}
    void setAudioPosition(double) override {}
    void stop() override {
        log.Add("stop");
        std::unique_lock<std::mutex> guard(mutex);
        inStop = true;
        cond.notify_all();
        cond.wait(guard, [this] { return !hold; });
        inStop = false;
    }
    void wait() override { log.Add("wait"); }
    void clear() override { log.Add("clear"); }

    // The next stop blocks the task thread until Release.
    void Hold() {
        std::lock_guard<std::mutex> guard(mutex);
        hold = true;
    }
    // Waits until the task thread is blocked in a held stop.
    bool WaitHeld() {
        std::unique_lock<std::mutex> guard(mutex);
        return cond.wait_for(guard, std::chrono::seconds(10), [this] { return inStop; });
    }
    void Release() {
        std::lock_guard<std::mutex> guard(mutex);
        hold = false;
        cond.notify_all();
    }

    std::function<void(double start, double duration)> onDecode;  // set before the player runs
    double rate = 0.0;

private:
    EventLog& log;
    std::mutex mutex;
    std::condition_variable cond;
    bool hold = false;
    bool inStop = false;
};

// A player of `kind` on the recording control with the recording decoder.
struct TestPlayer {
    explicit TestPlayer(int32_t kind = 0, CApplication* application = nullptr) {
        CPlayer::Parts parts;
        auto control = std::make_unique<RecordingPlayCtrl>();
        ctrl = control.get();
        ctrl->onPost = [this](const std::string& event) { log.Add(event); };
        parts.ctrlMgr = std::move(control);
        parts.decoder = [this](ItemWatcher*) {
            auto made = std::make_unique<RecordingDecoder>(log);
            decoder = made.get();
            return made;
        };
        player = std::make_unique<CPlayer>(application, nullptr, kind, std::move(parts));
    }
    CPlayerPrivate& priv() { return player->getPrivate(); }

    EventLog log;
    RecordingPlayCtrl* ctrl = nullptr;
    RecordingDecoder* decoder = nullptr;
    std::unique_ptr<CPlayer> player;
};
