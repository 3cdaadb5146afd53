// What an edit costs the preview. After every edit the editor hands the main player the changed
// timeline and seeks it back to the play-head, on the GUI thread; this times that, with the edit's
// model command, over the real model and a real player (EGL surfaceless preview, silent audio):
//   "plain"        1000 clips of 7.2 s on the main row;
//   "fades"        the same 1000 clips joined by 999 of the effect library's Fades;
//   "three rows"   1000 clips each on the main, the overlay and the audio row.
// Per project: the first hand-over (what opening costs the player), then Delete, Undo, Ripple Delete
// (of an overlay clip where there is one) and Undo again, each as median and 95th percentile of the
// command with the player's update (the GUI thread's share), of the time from the command until the
// player showed the edited timeline's picture at the play-head (its task thread's layout and seek
// included), beside the model's command alone (the baseline, same run),
// how many full layouts of the transitions the hand-overs cost on the editing thread (none: the
// player's task thread lays out each map it takes, and never one replaced before it took it), and
// how many clips the hand-overs' conversions made anew beside those whose kept sources they copied.
// Then memory: 500 varied edits of the plain project (select and Delete, Undo, Redo, a split at the
// play-head, a trim, a move, a seek, a short play), the player updated after each; the resident
// memory after 50 and after 500 edits, beside the same edits on a second copy of the project with
// no player (the model's own growth, undo history included). Beside the resident memory, the heap's
// bytes in use: a growth the heap does not share is the allocator's keeping, not the program's; and
// the resident memory once the allocator's free pages went back to the system, as the program does
// when the person pauses after editing (IdleMemoryTrim): the figure a person sees between edits.
// Targets: every edit within 50 ms p95 on 2 cores, on "fades" and "three rows" as on "plain";
// memory after 500 edits within 5 % of memory after 50 (the model's own growth, which the baseline
// shows, included).
// Run pinned to two cores: taskset -c 0,1 build/release/stage/bin/bench_edit_player [repeats [memory edits [part]]]
// ("edits" or "memory" as the part runs that part alone); "bench_edit_player write DIR" writes the
// plain, the fades and the three-row projects into DIR to open them in the program. FW_EDIT_PLAYER_ONLY=fades
// (plain, three) times the edits of that project alone, for a profile.

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CMacApplication.h"
#include "app/NewProjectSettings.h"
#include "app/ProjectInfo.h"
#include "attr/AttributeRenderChain.h"
#include "base/AllocatorTuning.h"
#include "gl/CFrameRenderer.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "platform/MainQueue.h"
#include "player/CPlayer.h"
#include "player/CPlayerPrivate.h"
#include "player/DataTransformer.h"
#include "player/TransitionLayout.h"
#include "preview/CGLCtrlMgr.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/VideoEffectResource.h"
#include "support/BenchUsage.h"
#include "support/EffectApplication.h"
#include "support/ImportedMedia.h"
#include "support/MediaFixtures.h"
#include "support/ProcessMemory.h"
#include "support/ResourceById.h"
#include "support/TimelineTracks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kClipMs = 7200.0;
constexpr double kFadeMs = 1000.0;
constexpr int kClips = 1000;

constexpr const char* kUsage =
    "usage: bench_edit_player [repeats [memory edits [part]]]\n"
    "  repeats       edits of each kind timed per project (default 12)\n"
    "  memory edits  varied edits of the memory run (default 500; memory is read after 50 and at the end)\n"
    "  part          \"edits\" or \"memory\" runs that part alone (default both)\n"
    "       bench_edit_player write DIR\n"
    "  writes the plain, the fades and the three-row projects into DIR (to open in the program)\n"
    "Prints per project the player's first hand-over and each edit with the player's update beside the\n"
    "model's command alone, then the resident memory over the varied edits beside the model alone.\n";

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const size_t index = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[index];
}

using fwbench::BlockAt;
using fwbench::HeapInUseMb;
using fwbench::ResidentMb;
using fwbench::TrackOf;

struct Media {
    std::vector<MediaFileResource*> video;
    MediaFileResource* audio = nullptr;
    Resource* fade = nullptr;
};

enum class Kind { Plain, Fades, ThreeRows };

// Fills `timeline` (with its default tracks) with the project of `kind`.
bool Fill(MainTimeline* timeline, const Media& media, Kind kind) {
    auto* main = TrackOf<VideoTrack>(timeline);
    auto* overlay = TrackOf<OverlayTrack>(timeline);
    auto* sound = TrackOf<AudioTrack>(timeline);
    if (main == nullptr || overlay == nullptr || sound == nullptr) {
        return false;
    }
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
    std::vector<MediaFileBlock*> blocks;
    for (int i = 0; i < kClips; ++i) {
        auto* block = new MediaFileBlock(media.video[static_cast<size_t>(i) % media.video.size()]);
        block->InitAttribute();
        if (!main->AddBlock(block, i * kClipMs)) {
            return false;
        }
        blocks.push_back(block);
    }
    main->PackBlocks();
    if (kind == Kind::Fades) {
        for (int i = 0; i + 1 < kClips; ++i) {
            auto* fade = new TransitionBlock(media.fade);
            if (!fade->InitAttribute()) {
                delete fade;
                return false;
            }
            fade->SetStart((i + 1) * kClipMs - kFadeMs / 2);
            fade->SetDuration(kFadeMs);
            blocks[static_cast<size_t>(i)]->SetOutTransition(fade);
            blocks[static_cast<size_t>(i) + 1]->SetInTransition(fade);
            if (!main->AddTransition(fade)) {
                return false;
            }
        }
    }
    if (kind == Kind::ThreeRows) {
        for (int i = 0; i < kClips; ++i) {
            auto* block = new MediaFileBlock(media.video[static_cast<size_t>(i + 1) % media.video.size()]);
            block->InitAttribute();
            overlay->AddBlock(block, i * kClipMs);
            auto* voice = new MediaFileBlock(media.audio);
            voice->InitAttribute();
            sound->AddBlock(voice, i * kClipMs);
        }
    }
    timeline->ResetUndoHistory();
    return true;
}

// A project of `kind` on a new timeline of the application's.
std::unique_ptr<MainTimeline> MakeProject(CMacApplication& app, const Media& media, Kind kind) {
    auto timeline = std::make_unique<MainTimeline>(&app);
    timeline->InitDefaultTracks();
    return Fill(timeline.get(), media, kind) ? std::move(timeline) : nullptr;
}

std::unique_ptr<CGLCtrlMgr> OffscreenView() {
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    auto* device = static_cast<EglGLDevice*>(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    ViewFrameState frame;
    frame.width = 640;
    frame.height = 360;
    device->setFrame(frame);
    return std::make_unique<CGLCtrlMgr>(nullptr, device);
}

// The main player over `timeline`, as the editor makes it.
std::unique_ptr<CPlayer> MakePlayer(MainTimeline* timeline) {
    CPlayer::Parts parts;
    parts.ctrlMgr = OffscreenView();
    auto player = std::make_unique<CPlayer>(nullptr, timeline, 0, std::move(parts));
    player->setProperties(1920, 1080, -1, 1, 0, 0, 0);
    return player;
}

// What the editor does after every edit: the changed timeline to the player, a seek back to the
// play-head, the state restored.
void UpdatePlayer(CPlayer& player, MainTimeline* timeline, double playHeadMs) {
    player.setTimeline(timeline, nullptr, false);
    player.seek(nullptr, playHeadMs / 1000.0);
    player.stateRecovery();
    MainQueue::runPending();
}

void SelectOnly(MainTimeline* timeline, BlockBase* block) {
    timeline->UnselectAll();
    if (block != nullptr) {
        block->SetStatusFlag(GIS_SELECTED);
        timeline->AddSelectedBlock(block);
    }
}

using Samples = std::map<std::string, std::vector<double>>;
const std::vector<std::string> kEdits = {"Delete", "Undo", "Ripple Delete", "Undo (ripple)"};

// Waits (the main queue served) until the player showed a seek's picture past `shownBefore`; false
// after 20 s.
bool PictureShown(CPlayer& player, size_t shownBefore) {
    const Clock::time_point give = Clock::now() + std::chrono::seconds(20);
    while (player.getPrivate().seekFramesShownCount() <= shownBefore) {
        if (Clock::now() > give) {
            return false;
        }
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The timed edits; with a player, each with its update, and in `pictures` the time from the edit's
// command until the player showed the edited timeline's picture at the play-head.
Samples TimeEdits(MainTimeline* timeline, CPlayer* player, int repeats, Samples* pictures = nullptr) {
    Samples out;
    auto* main = TrackOf<VideoTrack>(timeline);
    auto* overlay = TrackOf<OverlayTrack>(timeline);
    const double playHead = kClips / 2 * kClipMs + 1000.0;
    const auto timed = [&](const std::string& name, const std::function<void()>& command) {
        const size_t shown = player != nullptr ? player->getPrivate().seekFramesShownCount() : 0;
        const Clock::time_point start = Clock::now();
        command();
        if (player != nullptr) {
            UpdatePlayer(*player, timeline, playHead);
        }
        out[name].push_back(Ms(start));
        if (player != nullptr) {
            out["clips made"].push_back(static_cast<double>(player->getTransformer().getClipsConverted()));
            out["clips copied"].push_back(static_cast<double>(player->getTransformer().getClipsReused()));
        }
        if (player != nullptr && pictures != nullptr) {
            (*pictures)[name].push_back(PictureShown(*player, shown) ? Ms(start) : 20000.0);
        }
    };
    for (int r = 0; r < repeats; ++r) {
        const int middle = main->GetChildCount() / 2 + r;
        SelectOnly(timeline, BlockAt(main, middle));
        timed("Delete", [&] { timeline->Delete(); });
        timed("Undo", [&] { timeline->Undo(); });
        // An overlay clip where the project has them, else a main-row clip.
        TrackBase* rippled = overlay->GetChildCount() > 0 ? static_cast<TrackBase*>(overlay) : main;
        BlockBase* block = BlockAt(rippled, rippled->GetChildCount() / 2 + r);
        timed("Ripple Delete", [&] { timeline->RippleDelete(block); });
        timed("Undo (ripple)", [&] { timeline->Undo(); });
    }
    return out;
}

// A second for the player's task thread to run what was queued (the refresh of the last hand-over
// included), the main queue served meanwhile.
void Settle() {
    for (int i = 0; i < 200; ++i) {
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct ProjectFigures {
    double openMs = 0.0;
    Samples model;
    Samples withPlayer;
    Samples toPicture;  // from the command until the player showed the new picture
    // Full layouts of the main row's transitions during the timed edits: on the editing thread, and
    // by the player's task thread (once per map it took).
    size_t editingThreadLayouts = 0;
    size_t playerThreadLayouts = 0;
    size_t handOvers = 0;
    size_t clipsMade = 0;    // by the conversions of the timed edits
    size_t clipsCopied = 0;
};

ProjectFigures MeasureProject(CMacApplication& app, const Media& media, Kind kind, int repeats) {
    ProjectFigures figures;
    {
        std::unique_ptr<MainTimeline> alone = MakeProject(app, media, kind);
        if (alone == nullptr) {
            return figures;
        }
        figures.model = TimeEdits(alone.get(), nullptr, repeats);
    }
    std::unique_ptr<MainTimeline> timeline = MakeProject(app, media, kind);
    if (timeline == nullptr) {
        return figures;
    }
    std::unique_ptr<CPlayer> player = MakePlayer(timeline.get());
    const Clock::time_point open = Clock::now();
    UpdatePlayer(*player, timeline.get(), 0.0);
    figures.openMs = Ms(open);
    Settle();
    const size_t editingBefore = transitionLayoutsOnThisThread();
    const size_t playerBefore = player->getPrivate().layoutsFinishedCount();
    figures.withPlayer = TimeEdits(timeline.get(), player.get(), repeats, &figures.toPicture);
    Settle();
    figures.editingThreadLayouts = transitionLayoutsOnThisThread() - editingBefore;
    figures.playerThreadLayouts = player->getPrivate().layoutsFinishedCount() - playerBefore;
    for (const std::string& edit : kEdits) {
        figures.handOvers += figures.withPlayer[edit].size();
    }
    for (const double made : figures.withPlayer["clips made"]) {
        figures.clipsMade += static_cast<size_t>(made);
    }
    for (const double copied : figures.withPlayer["clips copied"]) {
        figures.clipsCopied += static_cast<size_t>(copied);
    }
    figures.withPlayer.erase("clips made");
    figures.withPlayer.erase("clips copied");
    player.reset();
    MainQueue::runPending();
    return figures;
}

void PrintProject(const char* name, const ProjectFigures& f) {
    std::printf("\n%s: first hand-over to the player %.0f ms\n", name, f.openMs);
    std::printf("  %zu hand-overs: transition layouts on the editing thread %zu, maps laid out by the player's "
                "thread %zu\n",
                f.handOvers, f.editingThreadLayouts, f.playerThreadLayouts);
    std::printf("  their conversions made %zu clips anew and copied the kept sources of %zu\n", f.clipsMade, f.clipsCopied);
    std::printf("  %-16s %12s %12s   %12s %12s   %12s %12s\n", "edit", "with player", "p95", "to picture", "p95",
                "model alone", "p95");
    for (const std::string& edit : kEdits) {
        const auto with = f.withPlayer.find(edit);
        const auto picture = f.toPicture.find(edit);
        const auto alone = f.model.find(edit);
        if (with == f.withPlayer.end() || picture == f.toPicture.end() || alone == f.model.end()) {
            continue;
        }
        std::printf("  %-16s %9.1f ms %9.1f ms   %9.1f ms %9.1f ms   %9.1f ms %9.1f ms\n", edit.c_str(),
                    Percentile(with->second, 0.5), Percentile(with->second, 0.95), Percentile(picture->second, 0.5),
                    Percentile(picture->second, 0.95), Percentile(alone->second, 0.5), Percentile(alone->second, 0.95));
    }
}

// ---- memory ----

// One varied edit of the sequence (index `n`); the play-head moves with it. The sequence repeats
// every 10 edits, so the readings after 50 and after 500 follow the same kind of edit: what the
// player holds at a reading depends on the edit before it (a seek into a clip decodes up to it).
void VariedEdit(MainTimeline* timeline, CPlayer* player, int n, double& playHead) {
    auto* main = TrackOf<VideoTrack>(timeline);
    const int count = main->GetChildCount();
    const int at = (count / 3 + n * 7) % std::max(1, count - 2);
    BlockBase* block = BlockAt(main, at);
    if (block == nullptr) {
        return;
    }
    switch (n % 10) {
        case 0:  // select and Delete
            SelectOnly(timeline, block);
            timeline->Delete();
            break;
        case 1:  // Undo
        case 3:
        case 7:
            timeline->Undo();
            break;
        case 2:  // Redo (of the Delete, undone again next)
            timeline->Redo();
            break;
        case 4:  // a split at the play-head
            SelectOnly(timeline, block);
            playHead = block->GetStart() + block->GetDuration() / 2;
            timeline->SetPointerPosition(playHead);
            timeline->Clip();
            break;
        case 5:  // a trim at an edge
            timeline->TrimeEnd(block, -200.0);
            break;
        case 6: {  // a move of one clip along its row (undone next)
            SelectOnly(timeline, block);
            std::vector<int> tracks;
            if (timeline->Drag(tracks)) {
                timeline->DragMove(block, 0.5, block->GetStart() + 300.0);
                timeline->DragDrop();
            }
            break;
        }
        case 8:  // a seek
            playHead = block->GetStart();
            break;
        default:  // a short play
            if (player != nullptr) {
                player->play();
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
                player->pause();
            }
            break;
    }
    if (player != nullptr) {
        UpdatePlayer(*player, timeline, playHead);
    }
}

// The memory at one point of the edits (MB).
struct MemoryReading {
    double resident = 0.0;
    double heapInUse = 0.0;
    double residentTrimmed = 0.0;  // after the free pages went back, as after a pause
};

struct MemoryFigures {
    MemoryReading after50;
    MemoryReading atEnd;
    // Every 50 edits: what the player holds swings with the last edit (a seek, a play, a clip made
    // anew), so the trend shows beside the two figures.
    std::vector<MemoryReading> every50;
};

MemoryReading ReadMemory(bool settle) {
    if (settle) {
        Settle();
    }
    MemoryReading reading;
    reading.resident = ResidentMb();
    reading.heapInUse = HeapInUseMb();
    base::ReturnFreedPagesToTheSystem();
    reading.residentTrimmed = ResidentMb();
    return reading;
}

MemoryFigures VariedEdits(MainTimeline* timeline, CPlayer* player, int edits) {
    MemoryFigures figures;
    double playHead = 0.0;
    for (int n = 0; n < edits; ++n) {
        VariedEdit(timeline, player, n, playHead);
        if ((n + 1) % 50 == 0) {
            figures.every50.push_back(ReadMemory(player != nullptr));
        }
    }
    figures.after50 = figures.every50.empty() ? MemoryReading{} : figures.every50.front();
    figures.atEnd = edits % 50 == 0 && !figures.every50.empty() ? figures.every50.back() : ReadMemory(player != nullptr);
    return figures;
}

double GrowthPercent(double from, double to) {
    return from > 0.0 ? 100.0 * (to - from) / from : 0.0;
}

void PrintMemory(const char* name, const MemoryFigures& f, int edits) {
    std::printf("  %-17s resident %.1f MB after 50, %.1f MB after %d (%+.1f MB, %+.1f %%); after the idle trim %.1f, "
                "%.1f MB (%+.1f %%); heap in use %.1f, %.1f MB\n",
                name, f.after50.resident, f.atEnd.resident, edits, f.atEnd.resident - f.after50.resident,
                GrowthPercent(f.after50.resident, f.atEnd.resident), f.after50.residentTrimmed,
                f.atEnd.residentTrimmed, GrowthPercent(f.after50.residentTrimmed, f.atEnd.residentTrimmed),
                f.after50.heapInUse, f.atEnd.heapInUse);
    std::printf("    every 50 edits, after the idle trim / heap in use (MB):");
    for (const MemoryReading& reading : f.every50) {
        std::printf(" %.0f/%.0f", reading.residentTrimmed, reading.heapInUse);
    }
    std::printf("\n");
}

// Media files made in `folder` and imported: four pictures of 7.2 s with sound, a sound of 7.2 s,
// and the library's Fade.
bool MakeMedia(CMacApplication& app, const std::string& folder, Media& media) {
    const char* pictures[] = {"testsrc2", "smptebars", "rgbtestsrc", "testsrc"};
    for (int i = 0; i < 4; ++i) {
        const std::string file = folder + "/clip" + std::to_string(i) + ".mp4";
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", std::string(pictures[i]) + "=size=320x180:rate=25:duration=7.2",
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=7.2", "-ac", "2",
                                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                "-shortest", file})) {
            std::fprintf(stderr, "could not make the clips\n");
            return false;
        }
        media.video.push_back(fwbench::ImportInto(app, file, CApplication::LIST_VIDEO));
    }
    const std::string voice = folder + "/voice.m4a";
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=44100:duration=7.2", "-ac", "2",
                            "-c:a", "aac", voice})) {
        std::fprintf(stderr, "could not make the audio clip\n");
        return false;
    }
    media.audio = fwbench::ImportInto(app, voice, CApplication::LIST_AUDIO);
    media.fade = fwbench::FindResourceById(app.GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS), "basic_Fade");
    if (std::find(media.video.begin(), media.video.end(), nullptr) != media.video.end() || media.audio == nullptr ||
        media.fade == nullptr) {
        std::fprintf(stderr, "the media or the library's Fade are missing\n");
        return false;
    }
    return true;
}

// "write DIR": the plain, the fades and the three-row projects written by the engine into DIR, to open in the
// program.
int WriteProjects(CMacApplication& app, const std::string& dir) {
    const struct {
        const char* name;
        Kind kind;
    } projects[] = {{"Plain1000", Kind::Plain}, {"Fades1000", Kind::Fades}, {"Rows3000", Kind::ThreeRows}};
    for (const auto& project : projects) {
        NewProjectSettings settings;
        settings.name = project.name;
        settings.path = dir;
        if (!app.NewProject(settings)) {
            std::fprintf(stderr, "no new project\n");
            return 1;
        }
        app.JoinProjectThreads();
        Media media;
        if (!MakeMedia(app, app.GetProjectFolder(), media) || !Fill(app.GetMainTimeline(), media, project.kind)) {
            return 1;
        }
        const std::string file = app.GetCurrentProject()->projectFile;
        if (!app.WriteProject(file)) {
            std::fprintf(stderr, "the project was not written\n");
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv, kUsage);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    const int memoryEdits = argc > 2 ? std::max(60, std::atoi(argv[2])) : 500;
    const std::string part = argc > 3 ? argv[3] : "all";
    if (part != "all" && part != "edits" && part != "memory") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    fwtest::TempFolder folder;
    std::string why;
    std::unique_ptr<CMacApplication> app = fwbench::StartEffectApplication(folder.File("app"), &why);
    if (app == nullptr) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    if (ShaderCompiler::instance().getShareContext() == nullptr) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    if (argc > 2 && std::string(argv[1]) == "write") {
        return WriteProjects(*app, argv[2]);
    }
    Media media;
    if (!MakeMedia(*app, folder.Path(), media)) {
        return 1;
    }

    std::printf("edits with the preview's update, %d of each kind (GUI thread, command to return)\n", repeats);
    const struct {
        const char* name;
        Kind kind;
    } projects[] = {{"plain: 1000 clips on the main row", Kind::Plain},
                    {"fades: 1000 clips joined by 999 Fades", Kind::Fades},
                    {"three rows: 1000 clips each on the main, overlay and audio rows", Kind::ThreeRows}};
    double worst = 0.0;
    std::string worstName;
    const char* only = std::getenv("FW_EDIT_PLAYER_ONLY");
    for (const auto& project : projects) {
        if (part == "memory") {
            break;
        }
        if (only != nullptr && std::string(project.name).rfind(only, 0) != 0) {
            continue;
        }
        const ProjectFigures figures = MeasureProject(*app, media, project.kind, repeats);
        PrintProject(project.name, figures);
        for (const auto& [edit, samples] : figures.withPlayer) {
            if (Percentile(samples, 0.95) > worst) {
                worst = Percentile(samples, 0.95);
                worstName = std::string(project.name).substr(0, std::string(project.name).find(':')) + ", " + edit;
            }
        }
        std::fflush(stdout);
    }

    if (part == "edits") {
        std::printf("\nworst p95 with the player: %.1f ms (%s)\n", worst, worstName.c_str());
        return 0;
    }
    std::printf("\nmemory over %d varied edits of the plain project\n", memoryEdits);
    MemoryFigures alone;
    {
        std::unique_ptr<MainTimeline> timeline = MakeProject(*app, media, Kind::Plain);
        alone = VariedEdits(timeline.get(), nullptr, memoryEdits);
    }
    std::unique_ptr<MainTimeline> timeline = MakeProject(*app, media, Kind::Plain);
    std::unique_ptr<CPlayer> player = MakePlayer(timeline.get());
    UpdatePlayer(*player, timeline.get(), 0.0);
    const MemoryFigures withPlayer = VariedEdits(timeline.get(), player.get(), memoryEdits);
    PrintMemory("model alone:", alone, memoryEdits);
    PrintMemory("with the player:", withPlayer, memoryEdits);
    std::printf("\nworst p95 with the player: %.1f ms (%s); memory after %d edits: %+.1f %% of after 50 (%+.1f %% after "
                "the idle trim)\n",
                worst, worstName.c_str(), memoryEdits, GrowthPercent(withPlayer.after50.resident, withPlayer.atEnd.resident),
                GrowthPercent(withPlayer.after50.residentTrimmed, withPlayer.atEnd.residentTrimmed));
    player.reset();
    timeline.reset();
    MainQueue::runPending();
    return 0;
}
