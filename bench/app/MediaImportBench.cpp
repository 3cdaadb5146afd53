// Files per second of a media import of 100 small files (videos, pictures, audio) through the
// import thread with its parallel probing, next to two baselines timed in the same run: the same
// files probed one after another in process, and a serial loop of the ffprobe tool over them.
//
//   bench_media_import [files]

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CMacApplication.h"
#include "app/CreateMediaFileResource.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "support/BenchUsage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Carries the import's end from the load callback to main. The flag is set once and not reset, so
// one waiter serves one import.
struct EndWaiter {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    // Static so that it can be passed as a plain function pointer; the waiter comes back through
    // `user`. Messages other than the file load's end are ignored.
    static void OnLoad(const LoadProcessMsg* msg, void* user) {
        if (msg->process == LP_LOAD_FILE_END) {
            auto* waiter = static_cast<EndWaiter*>(user);
            std::lock_guard<std::mutex> guard(waiter->mutex);
            waiter->ended = true;
            waiter->done.notify_all();
        }
    }
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

// All three timings run over the same `paths`, so their rates compare directly; making the
// fixtures and starting the application stay outside the clock.
int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_media_import [FILES]\n"
                         "  FILES  small media files imported (default 100)\n"
                         "Prints files per second of the import thread beside the same files probed one after another in\n"
                         "process and a serial loop of ffprobe over them.\n");
    // atoi gives 0 for text that is no number, so "abc", "0" and "-5" all become 1 and `paths` is
    // never empty.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    fwtest::TempFolder folder;
    const std::string video = folder.File("source.mp4");
    const std::string picture = folder.File("source.png");
    const std::string audio = folder.File("source.wav");
    if (!fwtest::MakeVideoOnly(video, 0.5) || !fwtest::MakePicture(picture) || !fwtest::MakeAudioOnly(audio, 0.5)) {
        std::fprintf(stderr, "cannot make the media files\n");
        return 1;
    }
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        // Of every five files three are videos, one a picture and one audio: 100 files give 60, 20
        // and 20, while 7 give 5, 1 and 1.
        const std::string& source = i % 5 == 3 ? picture : (i % 5 == 4 ? audio : video);
        // The index keeps the names apart, since copy_file throws when the target exists; the
        // source's extension is kept, as in file3.png.
        const std::string path = folder.File("file" + std::to_string(i) + std::filesystem::path(source).extension().string());
        std::filesystem::copy_file(source, path);
        paths.push_back(path);
    }

    // An application over scratch folders.
    const std::string home = folder.File("home");
    std::filesystem::create_directories(home + "/prefix/share/framewick");
    // Set before the application is constructed, and overwriting values inherited from the shell.
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    CMacApplication::BridgeHooks hooks;
    hooks.installPrefix = home + "/prefix";
    auto app = std::make_unique<CMacApplication>("Framewick", std::move(hooks), PluginFamilies{});
    EndWaiter waiter;
    app->SetLoadFileCallback(&EndWaiter::OnLoad, &waiter);
    if (!app->Init(true)) {
        std::fprintf(stderr, "cannot start the application\n");
        return 1;
    }
    // Loading begun by Init has to be over before the clock starts, or it would count as import
    // time.
    while (app->IsLoading()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Clock::time_point start = Clock::now();
    if (!app->LoadMediaFilesToNewFolder(paths, "Bench")) {
        std::fprintf(stderr, "import refused\n");
        return 1;
    }
    {
        std::unique_lock<std::mutex> lock(waiter.mutex);
        // The predicate covers an end that arrived before this wait began, as well as spurious
        // wake-ups.
        waiter.done.wait(lock, [&] { return waiter.ended; });
    }
    const double importSeconds = Seconds(start);
    std::vector<std::string> failed;
    app->GetFailedFiles(failed);

    start = Clock::now();
    for (const std::string& path : paths) {
        // Each resource is freed at the end of its pass, so the time includes its destruction.
        std::unique_ptr<MediaFileResource> probed(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    }
    const double serialSeconds = Seconds(start);

    start = Clock::now();
    for (const std::string& path : paths) {
        // The time includes starting one process per file.
        fwtest::RunCapture({"ffprobe", "-v", "error", "-show_format", "-show_streams", path});
    }
    const double ffprobeSeconds = Seconds(start);

    std::printf("%d files (%zu failed)\n", count, failed.size());
    // Failed files still count in the rate: 100 files in 0.5 s print 200.0 whatever failed.
    std::printf("%-40s %10.1f files/s\n", "import (parallel probing, placement)", count / importSeconds);
    std::printf("%-40s %10.1f files/s\n", "baseline: in-process serial probing", count / serialSeconds);
    std::printf("%-40s %10.1f files/s\n", "baseline: serial ffprobe loop", count / ffprobeSeconds);
    // Destroyed here while `waiter`, which the callback points to, still exists; as a later local,
    // it would otherwise go first.
    app.reset();
    return failed.empty() ? 0 : 1;
}
