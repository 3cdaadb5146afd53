/*
 * AppFixture points the XDG folders into a scratch directory, builds a CMacApplication from the
 * plug-in families a test passes to Start, and collects its callbacks in two EventLogs. The family
 * doubles do no real scanning: each reports what its constructor was given through the progress
 * callback. Where a double records something, it does so behind a shared_ptr, so a test can copy
 * that pointer before handing the double over and read the record later.
 */
#pragma once
// Doubles of the plug-in families and a fixture that builds a platform application over a scratch
// data folder and a scratch install tree.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CMacApplication.h"
#include "app/PluginFamilies.h"
#include "platform/MainQueue.h"
#include "resource/EffectResource.h"
#include "resource/ResourceLists.h"
#include "support/ScratchDir.h"

// A library effect that records the default duration it was given.
class FakeEffect : public EffectResource {
public:
    explicit FakeEffect(const char* uuid, const std::string& title = "effect") : EffectResource(uuid) {
        SetTypeName("FakeEffect");
        SetTitle(title);
    }
    uint64_t GetTypeid() const override { return 0xeffec7; }
    double GetDuration() override { return durationSec; }
    ObjectAttribute* GetAttribute() override { return nullptr; }
    void SetDefaultDuration(double seconds) override { durationSec = seconds; }

    // Stays negative until SetDefaultDuration is called, so a test can tell that no default was
    // given.
    double durationSec = -1.0;
};

// One copied plug-in load event.
struct SeenEvent {
    LoadProcess process;
    LoadSubProcess subProcess;
    int current;
    int total;
    std::string message;
    bool operator==(const SeenEvent&) const = default;
};

// GoogleTest finds this by argument lookup and prints readable events when a comparison fails. The
// quotes make an empty message visible.
inline std::ostream& operator<<(std::ostream& out, const SeenEvent& e) {
    return out << LoadProcessName(e.process) << "/" << LoadSubProcessName(e.subProcess) << " " << e.current
               << "/" << e.total << " '" << e.message << "'";
}

// Events of one callback slot, copied as the receiver must.
struct EventLog {
    // Callbacks may arrive on the plug-in thread while the test reads. Events() locks for its
    // reader; the other containers are to be read directly only once loading has ended.
    std::mutex mutex;
    std::vector<SeenEvent> events;
    std::vector<LoadErrorMsg> errors;
    std::vector<std::string> errorMessages;
    std::map<std::string, std::string> errorReasons;  // by message

    static void OnLoad(const LoadProcessMsg* msg, void* user) {
        // `user` is the EventLog address given at registration, which is how a plain static
        // function reaches its log.
        auto* log = static_cast<EventLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        // A null message is stored as an empty text, because building a std::string from null is
        // undefined.
        log->events.push_back({msg->process, msg->subProcess, msg->current, msg->total,
                               msg->message != nullptr ? msg->message : ""});
    }
    static void OnError(const LoadErrorMsg* msg, void* user) {
        auto* log = static_cast<EventLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        // This copies the struct but not the texts its pointers refer to, which may be gone after
        // the callback. Read the texts from errorMessages, which has the same index, or from
        // errorReasons.
        log->errors.push_back(*msg);
        log->errorMessages.push_back(msg->message != nullptr ? msg->message : "");
        // A second error with the same message replaces the reason here, while errorMessages keeps
        // both entries.
        log->errorReasons[msg->message != nullptr ? msg->message : ""] = msg->reason != nullptr ? msg->reason : "";
    }
    std::vector<SeenEvent> Events() {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
};

// The video-effect family: runs a test-given body on the plug-in thread.
class FakeVideoEffects : public IVideoEffectLoader {
public:
    explicit FakeVideoEffects(std::function<void(CApplication*)> body) : body_(std::move(body)) {}
    bool Setup(CApplication* application) override {
        // Calling an empty std::function throws, so a test with nothing to run may pass an empty
        // body.
        if (body_) {
            body_(application);
        }
        return true;
    }
    void CheckOpenGL() override {}

private:
    std::function<void(CApplication*)> body_;
};

// The audio host: hands over one effect per bundle name (none for an empty name).
class FakeAudioHost : public IAudioEffectHost {
public:
    explicit FakeAudioHost(std::vector<std::string> bundles) : bundles_(std::move(bundles)) {}
    void SetPluginPath(const std::string& path) override { *pluginPath = path; }
    void ModuleLoad(const Progress& progress, const std::string& /*language*/) override {
        int current = 0;
        for (const std::string& bundle : bundles_) {
            // An empty name still counts as a step: for {"A", ""} the callback gets an effect at 1
            // of 2 and null at 2 of 2. The effect is not freed here, so the receiver has to take
            // it over.
            Resource* effect = bundle.empty() ? nullptr : new FakeEffect(("AU-" + bundle).c_str(), bundle);
            const std::string path = *pluginPath + "/" + bundle + ".component";
            // A false answer stops the scan, and the remaining bundles are neither created nor
            // reported.
            if (!progress(effect, ++current, static_cast<int>(bundles_.size()), path.c_str())) {
                break;
            }
        }
    }
    std::shared_ptr<std::string> pluginPath = std::make_shared<std::string>();

private:
    std::vector<std::string> bundles_;
};

// The font database: its scan reports `steps` progress texts.
class FakeFonts : public IFontConfiguration {
public:
    explicit FakeFonts(int steps) : steps_(steps) {}
    std::vector<std::string> SystemFontDirectories() override { return {"/fake/system/fonts"}; }
    bool SetupFontConfig(const std::string&, const std::string&, const std::vector<std::string>&) override {
        return true;
    }
    // Keeps the last call only, as one text: "/a/fonts" with keep set becomes "/a/fonts keep".
    void AddFontDirectory(const std::string& folder, bool keep) override {
        *added = folder + (keep ? " keep" : " only");
    }
    bool ScanFontDirectories(const std::vector<std::string>& folders, const Progress& progress) override {
        *scanned = folders;
        for (int i = 0; i < steps_; ++i) {
            progress("scan font file");
        }
        return true;
    }
    std::shared_ptr<std::string> added = std::make_shared<std::string>();
    std::shared_ptr<std::vector<std::string>> scanned = std::make_shared<std::vector<std::string>>();

private:
    int steps_;
};

// Dialogue presets: every folder holds `perFolder` presets.
class FakePresets : public IDialoguePresets {
public:
    explicit FakePresets(int perFolder) : perFolder_(perFolder) {}
    int LoadDialoguePresets(const std::string& folder, const Progress& progress) override {
        for (int i = 0; i < perFolder_; ++i) {
            progress(i + 1, perFolder_, GetName(folder).c_str());
        }
        return perFolder_;
    }
    // Gives the name of the folder above the last path part: "/x/Pack/Dialogue" gives "Pack". With
    // a trailing slash the last part is empty, so "/x/Pack/Dialogue/" gives "Dialogue".
    static std::string GetName(const std::string& folder) {
        return std::filesystem::path(folder).parent_path().filename().string();
    }

private:
    int perFolder_;
};

// A scratch data home and install tree, and an application over them.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs what an earlier test left queued, so that it cannot act on this test's application.
        MainQueue::runPending();
        dataHome = scratch / "data";
        prefix = scratch / "prefix";
        std::filesystem::create_directories(dataHome);
        std::filesystem::create_directories(prefix + "/share/framewick");
        // The variables are process-wide and must be in place before Start creates the
        // application, or it could look at the user's real folders.
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    }
    void TearDown() override {
        // The application goes first, by hand: it is declared before the logs and the notification
        // list, so plain member destruction would remove those while it still held pointers to
        // them. The queue is then drained while the fixture is still whole.
        app.reset();
        MainQueue::runPending();
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }

    CMacApplication::BridgeHooks Hooks() {
        CMacApplication::BridgeHooks hooks;
        hooks.installPrefix = prefix;
        // The hooks capture the fixture, so no application using them may outlive it.
        hooks.postNotification = [this](const char* name) {
            notifications.push_back(name);
            // Once false, the flag stays false: a single notification from another thread is
            // enough to fail a later check.
            notifiedOnMainThread = notifiedOnMainThread && std::this_thread::get_id() == mainThread;
        };
        hooks.willClearProject = [this] { ++willClearCalls; };
        return hooks;
    }

    // Makes the application with the given families, installs the plug-in and error slots, runs
    // Init and waits for the plug-in thread.
    bool Start(PluginFamilies families = {}, CMacApplication::BridgeHooks hooks = {}, bool wait = true) {
        // Hooks without an install prefix are replaced as a whole, callbacks included. A test that
        // wants to change one hook should start from Hooks() and edit the result.
        if (hooks.installPrefix.empty()) {
            hooks = Hooks();
        }
        app = std::make_unique<CMacApplication>("Framewick", std::move(hooks), std::move(families));
        // The slots are filled before Init, which starts the loading; set afterwards, they could
        // miss the first events. Load failures go to projectEvents, not to pluginEvents.
        app->SetPluginLoadCallback(&EventLog::OnLoad, &pluginEvents);
        app->SetProjectLoadCallback(&EventLog::OnLoad, &projectEvents);
        app->SetLoadFailedCallback(&EventLog::OnError, &projectEvents);
        const bool ok = app->Init(true);
        if (ok && wait) {
            WaitForPlugins();
        }
        return ok;
    }

    void WaitForPlugins() {
        // Polls for up to 30 seconds, so a stuck loader fails the test instead of hanging it. The
        // loop only sleeps and does not run the MainQueue; the test has to do that itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (app->IsLoading() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion needs a function returning void and leaves only this one, so Start
        // still returns true after a timeout.
        ASSERT_FALSE(app->IsLoading());
    }

    std::string AppData() const { return dataHome + "/Morvanta/Framewick"; }

    ScratchDir scratch;
    std::string dataHome;
    std::string prefix;
    std::unique_ptr<CMacApplication> app;
    EventLog pluginEvents;
    EventLog projectEvents;
    std::vector<std::string> notifications;
    bool notifiedOnMainThread = true;
    int willClearCalls = 0;
    // Taken when the fixture is constructed, on the thread that runs the test.
    std::thread::id mainThread = std::this_thread::get_id();
};
