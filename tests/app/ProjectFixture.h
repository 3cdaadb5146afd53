/*
 * Drives a real application object through whole project operations and records what it reports.
 * StartProjects starts the application with the scripted alerts, hands it the player double and
 * registers the two logs as callback receivers, so it has to run before any helper that uses app
 * or work. Project work runs on threads of its own, so NewProject and Open end in Idle, which
 * waits for those threads and joins them. A test that calls SaveProject or a similar method itself
 * has to call Idle before it looks at files or at the saves log.
 */
#pragma once
// A platform application with a main player double, scripted alerts and recorders of the save and
// file events, for the project tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "support/ScriptedAlerts.h"
#include "AppFakes.h"
#include "app/AlertService.h"
#include "app/NewProjectSettings.h"
#include "app/PlayerInfo.h"
#include "app/ProjectJson.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "app/CreateMediaFileResource.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"

// Player settings that keep what they are given and store it under "player".
class FakePlayerInfo : public IPlayerInfo {
public:
    void SetResolution(int w, int h) override { width = w, height = h; }
    void SetFrameRate(int n, int d) override {
        // The two sign checks come first, so the division never sees a zero. The quotient is an
        // integer: 30000/1001 gives 29 and is kept, 1999/2 gives 999 and is kept, 1000/1 is
        // refused and stored as -1/1.
        const bool bad = n <= 0 || d <= 0 || n / d >= 1000;
        num = bad ? -1 : n;
        den = bad ? 1 : d;
    }
    void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b) override { red = r, green = g, blue = b; }
    void GetResolution(int& w, int& h) override { w = width, h = height; }
    void GetFrameRate(int& n, int& d) override { n = num, d = den; }
    void GetBackgroundColor(uint8_t& r, uint8_t& g, uint8_t& b) override { r = red, g = green, b = blue; }
    rapidjson::Value Serialization(rapidjson::Document& doc) override {
        rapidjson::Value v(rapidjson::kObjectType);
        // The members are allocated in doc, so the returned value must not outlive it.
        auto& a = doc.GetAllocator();
        v.AddMember("width", width, a).AddMember("height", height, a).AddMember("num", num, a);
        v.AddMember("den", den, a).AddMember("red", red, a).AddMember("green", green, a).AddMember("blue", blue, a);
        return v;
    }
    // Reads the members in the order of the key table and stops with -5 at the first that is
    // absent or no int. Fields read before that point keep their new values: without "num", width
    // and height have already changed.
    int Deserialization(const rapidjson::Value& v) override {
        int* ints[] = {&width, &height, &num, &den};
        const char* keys[] = {"width", "height", "num", "den"};
        for (int i = 0; i < 4; ++i) {
            const rapidjson::Value* m = FindJsonMember(v, keys[i]);
            if (m == nullptr || !m->IsInt()) {
                return -5;
            }
            *ints[i] = m->GetInt();
        }
        return 0;
    }
    int width = 1920, height = 1080, num = -1, den = 1;
    uint8_t red = 0, green = 0, blue = 0;
};

class FakeMainPlayer : public IMainPlayer {
public:
    IPlayerInfo* CreatePlayerInfo() override {
        ++created;
        // The double keeps no pointer to the new settings, so they belong to the caller.
        return new FakePlayerInfo();
    }
    int created = 0;
};

// Save events and save errors, copied as the receiver must.
struct SaveLog {
    // Guards the three vectors while a reporting thread appends. Tests read them without the lock,
    // which holds only after Idle has joined the project threads.
    std::mutex mutex;
    std::vector<SaveProcess> events;
    std::vector<SaveErrorMsg> errors;
    std::vector<std::string> paths;
    // Runs on the reporting thread after each event is logged (set while no save runs).
    std::function<void(SaveProcess)> onEvent;
    // Static, so that it fits a plain function pointer; user has to be the SaveLog given at
    // registration.
    static void OnSave(const SaveProcessMsg* msg, void* user) {
        auto* log = static_cast<SaveLog*>(user);
        {
            std::lock_guard<std::mutex> guard(log->mutex);
            log->events.push_back(msg->process);
        }
        // Called after the lock is released, so the handler may lock the mutex itself; std::mutex
        // is not recursive and would otherwise deadlock.
        if (log->onEvent) {
            log->onEvent(msg->process);
        }
    }
    static void OnError(const SaveErrorMsg* msg, void* user) {
        auto* log = static_cast<SaveLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        log->errors.push_back(*msg);
        // The copied message holds only the path pointer, so the text is kept here at the same
        // index as its error. A null path becomes an empty string.
        log->paths.push_back(msg->path != nullptr ? msg->path : "");
    }
};

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell them apart checks for existence too.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so a following read sees the
    // whole text. Existing content is replaced; the folder has to exist already.
    std::ofstream(path, std::ios::binary) << text;
}

class ProjectFixture : public AppFixture {
protected:
    void StartProjects() {
        CMacApplication::BridgeHooks hooks = Hooks();
        // The alerts go into the hooks before Start, which receives them as an argument.
        hooks.alerts = &alerts;
        ASSERT_TRUE(Start({}, hooks));
        app->SetMainPlayer(&player);
        app->SetProjectSaveCallback(&SaveLog::OnSave, &saves);
        app->SetSaveFailedCallback(&SaveLog::OnError, &saves);
        app->SetLoadFileCallback(&EventLog::OnLoad, &fileEvents);
        work = scratch / "work";
        std::filesystem::create_directories(work);
    }

    NewProjectSettings Settings(const std::string& name) {
        NewProjectSettings settings;
        settings.name = name;
        settings.path = work;
        return settings;
    }

    // Creates the project and waits for its second save to end.
    bool NewProject(const std::string& name) {
        const bool ok = app->NewProject(Settings(name));
        Idle();
        return ok;
    }

    // Waits until no project thread runs, then joins them.
    void Idle() {
        // The limit ends only the polling; the join below follows either way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((app->IsLoading() || app->IsSaving() || app->IsAutoSaving() || app->IsArchiving()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app->JoinProjectThreads();
    }

    bool Open(const std::string& path) {
        // The result only tells how the call itself went. Whether the load succeeded is asked from
        // IsProjectLoadSucceeded after Idle.
        const bool ok = app->OpenProject(path);
        Idle();
        return ok;
    }

    // A probed media file in the media map and its list (pictures through the image list's links).
    MediaFileResource* AddMedia(const std::string& path, int list) {
        MediaFileResource* media = CreateMediaFileResource(app.get(), path.c_str(), nullptr);
        // A failed probe is recorded without ending the test, and null is returned, so callers
        // check the pointer.
        EXPECT_NE(nullptr, media) << path;
        if (media != nullptr) {
            media->SetRelativePath(app->GetProjectFolder().c_str());
            // The map and the list receive the same pointer; the map finds it by uuid.
            app->GetMediaMap()[media->GetUuid()] = media;
            app->GetResourceLists(list)->AddChild(media);
        }
        return media;
    }

    // Drops a library resource on the timeline as the user would.
    bool Drop(Resource* resource, double track, double startMs) {
        MainTimeline* timeline = app->GetMainTimeline();
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> candidates;
        // The first step that refuses ends the drag and gives false. The array lives until
        // DragDrop has returned, so it is valid through all three calls.
        return timeline->DragEnter(&array, candidates) && timeline->DragMove(&array, track, startMs) &&
               timeline->DragDrop();
    }

    // The project "A" is expected at work/A.mfw/A.fwd.
    std::string ProjectFile(const std::string& name) const { return work + "/" + name + ".mfw/" + name + ".fwd"; }

    // Gives the whole timeline as text, so that two states, such as before closing and after
    // reopening, can be compared as strings.
    std::string TimelineJson() {
        rapidjson::Document doc;
        doc.SetObject();
        rapidjson::Value v = app->GetMainTimeline()->Serialization(doc);
        return WriteJsonText(v);
    }

    ScriptedAlerts alerts;
    FakeMainPlayer player;
    SaveLog saves;
    EventLog fileEvents;
    std::string work;
};
