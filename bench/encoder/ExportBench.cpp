// Export speed of a project: the application opens the project file (with the video-effect library
// loaded, as at start-up), the export interface writes its timeline to MP4 (libx264 veryfast crf 23,
// AAC 192 kbit/s 48 kHz) and the program reports wall time, frames per second and peak memory.
// When the project is a case made by --make-case and the tools are installed, the peers run on the
// same clips in the same run, their encoders set as ours ran (x264's settings in our file give the
// quantizer range and the rate ceiling the export puts under its quality; every peer's file is
// checked to hold the same settings), and their figures are printed beside ours, with the count of frames
// that took each of our paths (composited on GL, mixed, scaled or drawn in layers on the processor,
// handed on as decoded):
//   untouched  two 1080p clips joined by a 1 s dissolve: ffmpeg with xfade and acrossfade, melt with
//              a luma mix, and ffmpeg's concat without a transition (the floor). Target: faster than
//              ffmpeg-xfade and melt, within 1.15x of the plain concat.
//   scaled     the same with two 1280x720 clips in the 1920x1080 project: ffmpeg with
//              scale,fps,xfade and acrossfade, melt with a luma mix (it scales to its profile).
//   boxed      the same with two 960x720 clips (4:3), fitted between bars: ffmpeg with
//              scale,pad,fps,xfade and acrossfade, melt with a luma mix.
//   pip        a 1080p clip sharpened, under a second clip on the overlay track shown at 0.4 of its
//              size away from the centre (picture in picture): ffmpeg with unsharp, scale and overlay
//              and the two tones mixed. melt has no peer operation here.
//   title      a 1080p clip under the shipped Plain Title (the program's title package, on the overlay
//              track over the clip's whole length, rendered with the fonts the program's start-up
//              scans): ffmpeg with drawtext of the same text in the same font family, size, colour,
//              border and place. melt has no peer operation here.
//   edited     what a new user makes of four generated sources of different sizes and rates in 60 s
//              at 1080p30 (see EditedLayout): a LUT and a brightness change, 2x with a crop, reverse
//              fitted between bars under a grey effect from the library, 0.5x, a still picture, three
//              dissolves, a chroma-keyed overlay placed small, and the Plain Title: one ffmpeg graph
//              doing the same operations on the same sources (fps, scale, pad, crop, lut3d with the
//              same .cube, lutrgb, setpts and atempo, reverse and areverse, tpad and xfade for the
//              dissolves, hue, colorkey and overlay, drawtext, concat). melt has no peer graph here.
// Targets of the composited cases: no slower than ffmpeg, peak memory no higher.
// Our peak is the whole process's, with what the application held before the export began (the GL
// driver and its compile context, the effect library, the opened project); beside each peer's ratio the export's own growth over that is
// given, and the encoder's own share of both is measured alone: ffmpeg encoding a generated picture
// and tone of the same length with the same settings.
//
//   bench_export --make-case DIR [--seconds S] [--kind K]   the clip(s) (S s each, 20) with tones and
//                                                the project of case K (untouched by default) in
//                                                DIR; prints the peers' commands
//   bench_export PROJECT [--no-peers] [--keep] [--titles-on-gl]   exports the project (and runs the peers);
//     --titles-on-gl composites every clip under a text on GL, as before the kept title picture
//   FW_BENCH_SMAPS_STARTED=FILE, FW_BENCH_SMAPS_BEFORE=FILE   copy the process's mappings with their resident
//                                                sizes (/proc/self/smaps) once the application started and
//                                                just before the export
//   FW_BENCH_SMAPS_PEAK=FILE                     the same at the export's highest resident size (sampled
//                                                every 20 ms; the copy of the highest sample is kept)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchRoot.h"
#include "app/CMacApplication.h"
#include "app/LocalFontConfiguration.h"
#include "app/NewProjectSettings.h"
#include "app/ProjectInfo.h"
#include "app/ProjectJson.h"
#include "app/VideoEffectLoader.h"
#include "base/UsableProcessors.h"
#include "encoder/CEncoder.h"
#include "encoder/CEncoderPrivate.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/ExportSettings.h"
#include "encoder/IEncoder.h"
#include "encoder/IEncoderProfile.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/ObjectAttribute.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "model/ImageFileBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectTrack.h"
#include "attr/ISpeedAttribute.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CVideoLUT.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "subtitle/DialoguePresetLoader.h"
#include "subtitle/subtitle_effect.h"
#include "support/EffectApplication.h"
#include "support/ImportedMedia.h"
#include "support/ResourceById.h"
#include "support/SpawnCapture.h"
#include "support/BenchUsage.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 30;
constexpr const char* kDissolve = "basic_Fade";
constexpr const char* kProjectName = "export-case";
constexpr double kConcatTarget = 1.15;
// The picture in picture: the overlay clip's scale and centre (fractions of the canvas).
constexpr double kInsetScale = 0.4;
constexpr double kInsetX = 0.75;
constexpr double kInsetY = 0.25;
// The title case: the shipped package and what its template draws (its text, font family, size in
// canvas pixels, fill and border; the text is centred in a box around the canvas's centre), which
// the peer's drawtext draws the same.
constexpr const char* kTitleId = "FRAMEWICK-TITLE-PLAIN";
constexpr const char* kTitleText = "Title";
constexpr const char* kTitleFont = "DejaVu Sans";
constexpr int kTitleSize = 170;
constexpr int kTitleBorder = 2;
// Where the title's layout puts its ink: centred across, its middle 56 canvas pixels above the
// canvas's (measured on an export; drawtext centres its own text box).
constexpr int kTitleRaise = 56;

// The kinds of case --make-case makes; the project folder names its kind in kCaseFile.
enum class CaseKind { kUntouched, kScaled, kPictureInPicture, kTitle, kBoxed, kEdited };
constexpr const char* kCaseFile = "bench-case.txt";

const char* KindName(CaseKind kind) {
    switch (kind) {
        case CaseKind::kScaled:
            return "scaled";
        case CaseKind::kPictureInPicture:
            return "pip";
        case CaseKind::kTitle:
            return "title";
        case CaseKind::kBoxed:
            return "boxed";
        case CaseKind::kEdited:
            return "edited";
        case CaseKind::kUntouched:
            break;
    }
    return "untouched";
}

std::optional<CaseKind> KindNamed(const std::string& name) {
    for (const CaseKind kind : {CaseKind::kUntouched, CaseKind::kScaled, CaseKind::kPictureInPicture, CaseKind::kTitle,
                                CaseKind::kBoxed, CaseKind::kEdited}) {
        if (name == KindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// ---- programs

// A "Key:   value kB" line of a /proc status file; -1 when missing.
long StatusKb(const std::string& file, const char* key) {
    std::ifstream status(file);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(key));
        }
    }
    return -1;
}

struct ProgramRun {
    bool ok = false;
    double seconds = 0.0;
    long peakKb = 0;
};

// Runs argv (no shell) with its output sent to /dev/null; the time and the child's peak memory.
ProgramRun RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        return run;
    }
    // The child's own high-water mark, read while it runs: its rusage would also count this
    // process's memory, which the child shares until it executes the program.
    const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        run.peakKb = std::max(run.peakKb, StatusKb(statusFile, "VmHWM:"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string Quote(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        const bool plain = arg.find_first_of(" \t;[]'\"$*?&|<>()") == std::string::npos && !arg.empty();
        std::string quoted;
        for (char c : arg) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);  // ' becomes '\''
        }
        text += (text.empty() ? "" : " ") + (plain ? arg : "'" + quoted + "'");
    }
    return text;
}

// ---- the case's files

// The clips of a case, in its project folder.
struct CaseFiles {
    std::string first;
    std::string second;
};

CaseFiles CaseIn(const std::string& projectFolder) { return {projectFolder + "/a.mp4", projectFolder + "/b.mp4"}; }

// A clip of an RGB test picture with a tone. Its samples are made with the BT.709 matrix in limited
// range and its stream says so: left to itself, ffmpeg converts RGB with the BT.601 matrix and tags
// nothing, and such a high-definition stream reads as BT.709 here (as players read it) but as BT.601
// in ffmpeg, so that the peers and ours would show the same samples in different colours (the
// colour bars' green as 0,214,0 here against 0,254,0 in ffmpeg).
// ffmpeg reading a generated picture (lavfi `source`, width x height at the project's rate) and a
// stereo tone, both `seconds` long; the output's arguments follow.
std::vector<std::string> GeneratedInputs(const std::string& source, int toneHz, double seconds, int width,
                                         int height, int rate = kRate) {
    const std::string duration = std::to_string(seconds);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return {"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
            source + "=size=" + size + ":rate=" + std::to_string(rate) + ":duration=" + duration, "-f", "lavfi",
            "-i", "sine=frequency=" + std::to_string(toneHz) + ":sample_rate=48000:duration=" + duration, "-ac",
            "2"};
}

bool MakeClip(const std::string& path, const std::string& source, int toneHz, double seconds, int width = kWidth,
              int height = kHeight, int rate = kRate) {
    std::vector<std::string> args = GeneratedInputs(source, toneHz, seconds, width, height, rate);
    args.insert(args.end(), {"-vf", "scale=out_color_matrix=bt709:out_range=tv", "-c:v", "libx264", "-preset",
                             "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
                             "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-c:a",
                             "aac", "-b:a", "192k", "-shortest", path});
    return RunProgram(std::move(args)).ok;
}

// ---- the edited project
// The sources (four generated clips of different sizes and rates, a still picture and a LUT) and
// where the project uses them. The main track: a LUT and a brightness change on A, B at 2x cropped
// to its middle, C reversed (4:3, fitted between bars), A again at 0.5x, the picture; dissolves at
// the first three cuts, each a second centred on its cut over held frames (the clips are used
// whole, so there is no footage past the edit points). The effect library's grey effect over C's
// stretch of the timeline; on the overlay track D chroma-keyed at 0.4 of the canvas's size, and
// the Plain Title.
struct EditedSource {
    const char* file;
    const char* generator;  // lavfi source
    int width;
    int height;
    int rate;
    int toneHz;   // 0: no sound
    double seconds;
};
constexpr EditedSource kEditedA{"a.mp4", "testsrc2", 1920, 1080, 30, 440, 14.0};
constexpr EditedSource kEditedB{"b.mp4", "testsrc", 1280, 720, 25, 660, 16.0};
constexpr EditedSource kEditedC{"c.mp4", "smptebars", 960, 720, 24, 550, 6.0};
constexpr EditedSource kEditedD{"d.mp4", "color", 640, 360, 60, 0, 10.0};  // green, with a moving picture on it
constexpr const char* kEditedPicture = "picture.png";
constexpr int kEditedPictureWidth = 1600;  // 4:3, fitted between bars
constexpr int kEditedPictureHeight = 1200;
constexpr const char* kEditedCube = "look.cube";
constexpr const char* kEditedLutFile = "bench-lut.txt";  // the LUT's name in the user's library
constexpr const char* kEditedEffect = "basic_color_gray";     // grey: the largest of the three channels
constexpr double kEditedSeconds = 60.0;
// Timeline seconds: B at 2x lasts 8 s, C 6 s, A at 0.5x 28 s, the picture 4 s.
constexpr double kEditedCuts[] = {14.0, 22.0, 28.0, 56.0};
constexpr double kEditedKeyStart = 2.0;     // D on the overlay track, its whole 10 s
constexpr double kEditedTitleStart = 40.0;  // the title, 10 s
constexpr double kEditedTitleSeconds = 10.0;
constexpr int kEditedBrightness = 20;  // the colour editor's brightness: +0.05 on each channel
constexpr int kEditedCropWidth = 960;  // of B's 1280x720, centred
constexpr int kEditedCropHeight = 540;

// The LUT the bench writes: a warm look (red lifted, blue lowered) on a 17-point lattice, red fastest.
std::string EditedCubeText() {
    constexpr int kPoints = 17;
    std::string text = "TITLE \"bench warm\"\nLUT_3D_SIZE 17\n";
    char line[96];
    for (int b = 0; b < kPoints; ++b) {
        for (int g = 0; g < kPoints; ++g) {
            for (int r = 0; r < kPoints; ++r) {
                const double x = r / double(kPoints - 1);
                const double y = g / double(kPoints - 1);
                const double z = b / double(kPoints - 1);
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", std::pow(x, 0.85), y, z * 0.9);
                text += line;
            }
        }
    }
    return text;
}

// A source of the edited case. D is a green screen with a test picture moving across it, without
// sound.
bool MakeEditedSource(const std::string& folder, const EditedSource& source) {
    const std::string path = folder + "/" + source.file;
    if (source.toneHz > 0) {
        return MakeClip(path, source.generator, source.toneHz, source.seconds, source.width, source.height,
                        source.rate);
    }
    const std::string duration = std::to_string(source.seconds);
    const std::string rate = std::to_string(source.rate);
    return RunProgram({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "color=c=0x00FF00:size=" + std::to_string(source.width) + "x" + std::to_string(source.height) +
                           ":rate=" + rate + ":duration=" + duration,
                       "-f", "lavfi", "-i", "testsrc=size=240x180:rate=" + rate + ":duration=" + duration,
                       "-filter_complex",
                       "[0:v][1:v]overlay=x='mod(t*80\\,400)':y=90,scale=out_color_matrix=bt709:out_range=tv",
                       "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-colorspace",
                       "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-an", path})
        .ok;
}

bool MakeEditedPicture(const std::string& folder) {
    return RunProgram({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "smptehdbars=size=" + std::to_string(kEditedPictureWidth) + "x" +
                           std::to_string(kEditedPictureHeight),
                       "-frames:v", "1", folder + "/" + kEditedPicture})
        .ok;
}

// A value inside a filter graph's single quotes: ' ends the quote, \ and : are taken literally.
std::string GraphQuoted(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        quoted += c == '\'' ? std::string("'\\\\\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The peers' commands on the case's clips, each writing into `out`.
struct Peer {
    std::string name;
    std::vector<std::string> args;
    std::string output;
};

// The settings x264 writes into the stream it encodes ("x264 - core N - H.264/MPEG-4 AVC codec - ...
// options: cabac=1 ref=1 ..."), from the first frames of `file`; empty when there are none.
std::string X264SettingsIn(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(8 << 20, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    const size_t banner = head.find("x264 - core");
    const std::string marker = " options: ";
    const size_t options = banner == std::string::npos ? banner : head.find(marker, banner);
    if (options == std::string::npos || options - banner > 512) {
        return {};
    }
    size_t end = options + marker.size();
    while (end < head.size() && head[end] >= ' ' && head[end] <= '~') {
        ++end;
    }
    return head.substr(options + marker.size(), end - options - marker.size());
}

// The words of x264's settings ("key=value" between spaces), in their order.
std::vector<std::string> X264SettingWords(const std::string& settings) {
    std::vector<std::string> words;
    std::istringstream in(settings);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The value of `key` in x264's settings; empty when absent.
std::string X264Setting(const std::string& settings, const std::string& key) {
    for (const std::string& word : X264SettingWords(settings)) {
        if (word.rfind(key + "=", 0) == 0) {
            return word.substr(key.size() + 1);
        }
    }
    return {};
}

// The words of `theirs` that `ours` does not hold, and the other way round.
std::string X264SettingsDifference(const std::string& ours, const std::string& theirs) {
    std::vector<std::string> a = X264SettingWords(ours);
    std::vector<std::string> b = X264SettingWords(theirs);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> onlyOurs;
    std::vector<std::string> onlyTheirs;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyOurs));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyTheirs));
    std::string text;
    for (const std::string& word : onlyOurs) {
        text += " ours " + word;
    }
    for (const std::string& word : onlyTheirs) {
        text += " theirs " + word;
    }
    return text;
}

// The quantizer range and the rate ceiling our encoder ran with (the export caps its quality's
// rate, see the encoder's stages), read from x264's settings in our file, as ffmpeg's options, so
// that the peers' encoders do the same work as ours: without the ceiling x264 skips its buffer
// model and encodes some 10 % faster.
std::vector<std::string> RateControlArgs(const std::string& settings) {
    struct Mapping {
        const char* key;
        const char* option;
        const char* unit;  // the rates in kbit/s and the buffer in kbit, as ffmpeg's "k" takes them
    };
    std::vector<std::string> args;
    for (const Mapping& m : {Mapping{"qpmin", "-qmin", ""}, Mapping{"qpmax", "-qmax", ""},
                             Mapping{"vbv_maxrate", "-maxrate", "k"}, Mapping{"vbv_bufsize", "-bufsize", "k"}}) {
        const std::string value = X264Setting(settings, m.key);
        if (!value.empty()) {
            args.insert(args.end(), {m.option, value + m.unit});
        }
    }
    return args;
}

// The peers' output settings, those of our export: its quantizer range and rate ceiling as
// `rateControl` gives them (RateControlArgs).
std::vector<std::string> PeerEncodeArgs(const std::vector<std::string>& rateControl) {
    std::vector<std::string> args{"-c:v", "libx264", "-preset", "veryfast", "-crf", "23"};
    args.insert(args.end(), rateControl.begin(), rateControl.end());
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-ar", "48000"});
    return args;
}

// The same as melt's avformat consumer takes them ("qmin=2").
std::vector<std::string> MeltRateControl(const std::vector<std::string>& rateControl) {
    std::vector<std::string> properties;
    for (size_t i = 0; i + 1 < rateControl.size(); i += 2) {
        properties.push_back(rateControl[i].substr(1) + "=" + rateControl[i + 1]);
    }
    return properties;
}

// The edited project as one ffmpeg graph over the same sources. Every branch is brought to 30 fps
// (fps drops or repeats frames as our player takes the frame shown at each output time) and to the
// canvas; a dissolve is xfade over a second of held frames (tpad clones half a second at each side
// of the cut), so that the timeline keeps its 60 s as ours does. The sound is the clips' tones, sped
// up, reversed and slowed as their pictures, and silence under the picture.
Peer EditedPeer(const std::string& folder, const std::string& out, const std::vector<std::string>& rateControl) {
    const auto in = [&folder](const EditedSource& source) { return folder + "/" + source.file; };
    const std::string canvas = std::to_string(kWidth) + ":" + std::to_string(kHeight);
    const std::string fit43 = "scale=" + std::to_string(kHeight * 4 / 3) + ":" + std::to_string(kHeight) + ",pad=" +
                              canvas + ":" + std::to_string((kWidth - kHeight * 4 / 3) / 2) + ":0";
    const std::string rate = "fps=" + std::to_string(kRate);
    // Each branch's frames stamped again one output frame apart from 0: reverse and tpad leave
    // stamps that xfade would otherwise take as gaps.
    const std::string finish = ",settb=1/" + std::to_string(kRate) + ",setpts=N,setsar=1,format=yuv420p";
    const std::string holdIn = "tpad=start_mode=clone:start_duration=0.5";
    const std::string holdOut = "tpad=stop_mode=clone:stop_duration=0.5";
    const int lift = static_cast<int>(std::lround(kEditedBrightness * 0.01 * 0.25 * 255.0));
    const std::string lifted = "val+" + std::to_string(lift);
    const int insetWidth = static_cast<int>(kWidth * kInsetScale);
    const int insetHeight = static_cast<int>(kHeight * kInsetScale);
    const std::string insetX = std::to_string(static_cast<int>(kWidth * kInsetX) - insetWidth / 2);
    const std::string insetY = std::to_string(static_cast<int>(kHeight * kInsetY) - insetHeight / 2);
    std::string graph;
    // Inputs: 0 A, 1 B, 2 C, 3 D, 4 A again (read a second time rather than split, so that its frames
    // are not queued for 28 s), 5 the picture, 6 silence.
    graph += "[0:v]" + rate + ",lut3d=file=" + GraphQuoted(folder + "/" + kEditedCube) +
             ":interp=trilinear,lutrgb=r=" + lifted + ":g=" + lifted + ":b=" + lifted + "," + holdOut + finish +
             "[v1];";
    graph += "[1:v]setpts=PTS/2," + rate + ",crop=" + std::to_string(kEditedCropWidth) + ":" +
             std::to_string(kEditedCropHeight) + ",scale=" + canvas + "," + holdIn + "," + holdOut + finish + "[v2];";
    graph += "[2:v]" + rate + ",reverse," + fit43 + "," + holdIn + "," + holdOut + finish + "[v3];";
    graph += "[4:v]setpts=PTS*2," + rate + "," + holdIn + finish + "[v4];";
    graph += "[5:v]" + fit43 + finish + "[v5];";
    graph += "[v1][v2]xfade=transition=fade:duration=1:offset=" + Seconds(kEditedCuts[0] - 0.5) + "[x1];";
    graph += "[x1][v3]xfade=transition=fade:duration=1:offset=" + Seconds(kEditedCuts[1] - 0.5) + "[x2];";
    graph += "[x2][v4]xfade=transition=fade:duration=1:offset=" + Seconds(kEditedCuts[2] - 0.5) + "[x3];";
    graph += "[x3][v5]concat=n=2:v=1:a=0[m];";
    graph += "[m]hue=s=0:enable='between(t," + Seconds(kEditedCuts[1]) + "," + Seconds(kEditedCuts[2]) + ")'[e];";
    graph += "[3:v]" + rate + ",colorkey=0x00FF00:0.3:0.05,scale=" + std::to_string(insetWidth) + ":" +
             std::to_string(insetHeight) + ",setpts=PTS-STARTPTS+" + Seconds(kEditedKeyStart) + "/TB[k];";
    graph += "[e][k]overlay=" + insetX + ":" + insetY + ":eof_action=pass[o];";
    graph += std::string("[o]drawtext=font='") + kTitleFont + "':text='" + kTitleText +
             "':fontsize=" + std::to_string(kTitleSize) + ":fontcolor=white:borderw=" + std::to_string(kTitleBorder) +
             ":bordercolor=black:x=(w-text_w)/2:y=(h-text_h)/2-" + std::to_string(kTitleRaise) + ":enable='between(t," +
             Seconds(kEditedTitleStart) + "," + Seconds(kEditedTitleStart + kEditedTitleSeconds) + ")'[v];";
    graph += "[1:a]atempo=2[b2];[2:a]areverse[c2];[4:a]atempo=0.5[a4];";
    graph += "[0:a][b2][c2][a4][6:a]concat=n=5:v=0:a=1[a]";
    const std::string pictureSeconds = Seconds(kEditedSeconds - kEditedCuts[3]);
    Peer peer{"ffmpeg one graph of the edits",
              {"ffmpeg", "-nostdin", "-y", "-i", in(kEditedA), "-i", in(kEditedB), "-i", in(kEditedC), "-i",
               in(kEditedD), "-i", in(kEditedA), "-loop", "1", "-framerate", std::to_string(kRate), "-t",
               pictureSeconds, "-i", folder + "/" + kEditedPicture, "-f", "lavfi", "-t", pictureSeconds, "-i",
               "anullsrc=channel_layout=stereo:sample_rate=48000", "-filter_complex", graph, "-map", "[v]", "-map",
               "[a]"},
              out + "/edited.mp4"};
    const std::vector<std::string> encode = PeerEncodeArgs(rateControl);
    peer.args.insert(peer.args.end(), encode.begin(), encode.end());
    peer.args.insert(peer.args.end(), {"-fps_mode", "passthrough", peer.output});
    return peer;
}

std::vector<Peer> PeersOf(CaseKind kind, const CaseFiles& files, const std::string& out, double clipSeconds,
                          const std::vector<std::string>& rateControl) {
    if (kind == CaseKind::kEdited) {
        return {EditedPeer(fs::path(files.first).parent_path().string(), out, rateControl)};
    }
    const std::vector<std::string> encode = PeerEncodeArgs(rateControl);
    const std::string offset = std::to_string(static_cast<int>(clipSeconds) - 1);
    const std::string canvas = std::to_string(kWidth) + ":" + std::to_string(kHeight);
    std::vector<Peer> peers;
    if (kind == CaseKind::kTitle) {
        Peer drawtext{"ffmpeg drawtext",
                      {"ffmpeg", "-nostdin", "-y", "-i", files.first, "-vf",
                       std::string("drawtext=font='") + kTitleFont + "':text='" + kTitleText +
                           "':fontsize=" + std::to_string(kTitleSize) + ":fontcolor=white:borderw=" +
                           std::to_string(kTitleBorder) + ":bordercolor=black:x=(w-text_w)/2:y=(h-text_h)/2-" + std::to_string(kTitleRaise)},
                      out + "/drawtext.mp4"};
        drawtext.args.insert(drawtext.args.end(), encode.begin(), encode.end());
        drawtext.args.push_back(drawtext.output);
        peers.push_back(drawtext);
        return peers;
    }
    if (kind == CaseKind::kPictureInPicture) {
        const int insetWidth = static_cast<int>(kWidth * kInsetScale);
        const int insetHeight = static_cast<int>(kHeight * kInsetScale);
        const std::string x = std::to_string(static_cast<int>(kWidth * kInsetX) - insetWidth / 2);
        const std::string y = std::to_string(static_cast<int>(kHeight * kInsetY) - insetHeight / 2);
        Peer overlay{"ffmpeg unsharp + overlay + amix",
                     {"ffmpeg", "-nostdin", "-y", "-i", files.first, "-i", files.second, "-filter_complex",
                      "[0:v]unsharp=5:5:1.0[m];[1:v]scale=" + std::to_string(insetWidth) + ":" +
                          std::to_string(insetHeight) + "[s];[m][s]overlay=" + x + ":" + y +
                          "[v];[0:a][1:a]amix=inputs=2[a]",
                      "-map", "[v]", "-map", "[a]"},
                     out + "/overlay.mp4"};
        overlay.args.insert(overlay.args.end(), encode.begin(), encode.end());
        overlay.args.push_back(overlay.output);
        peers.push_back(overlay);
        return peers;
    }
    const bool boxed = kind == CaseKind::kBoxed;
    const bool scaled = kind == CaseKind::kScaled || boxed;
    // A 4:3 clip fitted into the canvas's height, centred.
    const int boxedWidth = kHeight * 4 / 3;
    const std::string fitted = boxed ? "scale=" + std::to_string(boxedWidth) + ":" + std::to_string(kHeight) +
                                           ",pad=" + canvas + ":" + std::to_string((kWidth - boxedWidth) / 2) + ":0"
                                     : "scale=" + canvas;
    const std::string prepare = fitted + ",fps=" + std::to_string(kRate);
    const std::string inputs = scaled ? "[0:v]" + prepare + "[p];[1:v]" + prepare + "[q];[p][q]" : "[0:v][1:v]";
    Peer xfade{boxed    ? "ffmpeg scale,pad,fps,xfade + acrossf."
               : scaled ? "ffmpeg scale,fps,xfade + acrossfade"
                        : "ffmpeg xfade + acrossfade",
               {"ffmpeg", "-nostdin", "-y", "-i", files.first, "-i", files.second, "-filter_complex",
                inputs + "xfade=transition=fade:duration=1:offset=" + offset + "[v];[0:a][1:a]acrossfade=d=1[a]",
                "-map", "[v]", "-map", "[a]"},
               out + "/xfade.mp4"};
    xfade.args.insert(xfade.args.end(), encode.begin(), encode.end());
    xfade.args.insert(xfade.args.end(), {"-fps_mode", "passthrough", xfade.output});
    peers.push_back(xfade);

    // melt renders with one thread or with one per processor; which is faster depends on the machine,
    // so both run and the faster one is the figure to beat.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (const unsigned melters : {threads, 1u}) {
        const std::string name = "melt luma mix, real_time=-" + std::to_string(melters);
        const std::string output = out + "/melt-" + std::to_string(melters) + ".mp4";
        Peer melt{name,
                  {"melt", "-profile", "atsc_1080p_30", files.first, files.second, "-mix", std::to_string(kRate),
                   "-mixer", "luma", "-mixer", "mix:-1", "-consumer", "avformat:" + output, "vcodec=libx264",
                   "preset=veryfast", "crf=23"},
                  output};
        const std::vector<std::string> rate = MeltRateControl(rateControl);
        melt.args.insert(melt.args.end(), rate.begin(), rate.end());
        melt.args.insert(melt.args.end(), {"pix_fmt=yuv420p", "acodec=aac", "ab=192k", "ar=48000", "channels=2",
                                           "real_time=-" + std::to_string(melters)});
        peers.push_back(melt);
        if (threads == 1) {
            break;
        }
    }

    Peer concat{"ffmpeg concat (no transition)",
                {"ffmpeg", "-nostdin", "-y", "-f", "concat", "-safe", "0", "-i", out + "/concat.txt"},
                out + "/concat.mp4"};
    if (scaled) {
        concat.args.insert(concat.args.end(), {"-vf", fitted});
    }
    concat.args.insert(concat.args.end(), encode.begin(), encode.end());
    concat.args.push_back(concat.output);
    peers.push_back(concat);
    return peers;
}

// ffmpeg encoding a generated picture and tone of `seconds` with the peers' settings: the encoder's
// own time and memory, which every figure above holds.
Peer EncoderAloneOf(double seconds, const std::string& out, const std::vector<std::string>& rateControl) {
    Peer alone{"ffmpeg encoder alone (lavfi input)", GeneratedInputs("testsrc2", 440, seconds, kWidth, kHeight),
               out + "/encoder-alone.mp4"};
    const std::vector<std::string> encode = PeerEncodeArgs(rateControl);
    alone.args.insert(alone.args.end(), encode.begin(), encode.end());
    alone.args.push_back(alone.output);
    return alone;
}

bool WriteConcatList(const CaseFiles& files, const std::string& out) {
    std::ofstream list(out + "/concat.txt");
    for (const std::string& clip : {files.first, files.second}) {
        // The concat demuxer's own quoting: ' inside a quoted name becomes '\''.
        std::string quoted;
        for (char c : clip) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        list << "file '" << quoted << "'\n";
    }
    return static_cast<bool>(list);
}

// ---- the application

std::atomic<bool> gLoadEnded{false};
void OnProjectLoad(const LoadProcessMsg* msg, void*) {
    if (msg->process == LP_LOAD_PROJECT_END) {
        gLoadEnded = true;
    }
}

// A scratch data folder and an install tree holding the staged libvidfx, with the peers' files, in
// the temporary folder TMPDIR names (/tmp without it).
struct Scratch {
    std::string root;
    Scratch() {
        root = fwbench::MakeScratchFolder("fw_bench_export_");
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// With `titles`, also what the program's start-up sets up for titles: the font configuration and the
// local font database over the system's, the user's and the program's font folders, the dialogue
// presets, and the title packages of the staged share folder.
std::unique_ptr<CMacApplication> StartApplication(const Scratch& scratch, bool titles) {
    std::string why;
    auto app = fwbench::StartEffectApplication(scratch.root, &why, titles);
    if (app == nullptr) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return nullptr;
    }
    app->SetProjectLoadCallback(&OnProjectLoad, nullptr);
    return app;
}

// The video attribute of a placed clip.
CVideoAttribute* VideoOf(MediaFileBlock* block) {
    auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
}

ISpeedAttribute* SpeedOf(MediaFileBlock* block) {
    auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    return media != nullptr ? dynamic_cast<ISpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
}

// A dissolve of a second centred on the cut between `from` and `to`.
bool JoinByDissolve(VideoTrack* main, Resource* dissolve, MediaFileBlock* from, MediaFileBlock* to) {
    auto* transition = new TransitionBlock(dissolve);
    if (!transition->InitAttribute()) {
        delete transition;
        return false;
    }
    transition->SetStart(to->GetStart() - 500.0);
    transition->SetDuration(1000.0);
    from->SetOutTransition(transition);
    to->SetInTransition(transition);
    main->AddTransition(transition);
    return true;
}

// The sources and the edits of the edited case, made as the program's panels make them.
int PlaceEditedCase(CMacApplication& app, Resource* dissolve, Resource* title) {
    const std::string folder = app.GetProjectFolder();
    std::printf("case edited: making four sources (1920x1080 30 fps 14 s, 1280x720 25 fps 16 s, 960x720 24 fps "
                "6 s, 640x360 60 fps 10 s green screen), a %dx%d picture and %s in %s\n",
                kEditedPictureWidth, kEditedPictureHeight, kEditedCube, folder.c_str());
    for (const EditedSource& source : {kEditedA, kEditedB, kEditedC, kEditedD}) {
        if (!MakeEditedSource(folder, source)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", source.file);
            return 1;
        }
    }
    const std::string cube = folder + "/" + kEditedCube;
    std::ofstream(cube) << EditedCubeText();
    if (!MakeEditedPicture(folder)) {
        std::fprintf(stderr, "ffmpeg could not make the picture\n");
        return 1;
    }
    Resource* grey = fwbench::FindResourceById(app.GetResourceLists(CApplication::LIST_VIDEO_EFFECTS), kEditedEffect);
    if (grey == nullptr) {
        std::fprintf(stderr, "the effect library offers no %s\n", kEditedEffect);
        return 1;
    }
    MainTimeline* timeline = app.GetMainTimeline();
    VideoTrack* main = timeline->GetMainVideoTrack();
    OverlayTrack* overlay = nullptr;
    VideoEffectTrack* effects = nullptr;
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        if (overlay == nullptr) {
            overlay = dynamic_cast<OverlayTrack*>(timeline->GetChild(i));
        }
        if (effects == nullptr) {
            effects = dynamic_cast<VideoEffectTrack*>(timeline->GetChild(i));
        }
    }
    if (main == nullptr || overlay == nullptr || effects == nullptr) {
        std::fprintf(stderr, "the project lacks a main, overlay or effect track\n");
        return 1;
    }
    MediaFileResource* a = fwbench::ImportInto(app, folder + "/" + kEditedA.file, CApplication::LIST_VIDEO);
    MediaFileResource* b = fwbench::ImportInto(app, folder + "/" + kEditedB.file, CApplication::LIST_VIDEO);
    MediaFileResource* c = fwbench::ImportInto(app, folder + "/" + kEditedC.file, CApplication::LIST_VIDEO);
    MediaFileResource* d = fwbench::ImportInto(app, folder + "/" + kEditedD.file, CApplication::LIST_VIDEO);
    MediaFileResource* picture = fwbench::ImportInto(app, folder + "/" + kEditedPicture, CApplication::LIST_IMAGE);
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr || picture == nullptr) {
        return 1;
    }
    // Each clip: its attributes set up as the player first shows it, then the user's changes, then
    // placed where the previous one ends.
    std::vector<MediaFileBlock*> clips;
    const auto place = [&](TrackBase* track, MediaFileResource* resource, const EditedSource& source, double atMs,
                           const std::function<bool(MediaFileBlock&, CVideoAttribute&)>& edit) -> MediaFileBlock* {
        auto* block = new MediaFileBlock(resource);
        CVideoAttribute* video = block->InitAttribute() ? VideoOf(block) : nullptr;
        if (video == nullptr) {
            std::fprintf(stderr, "cannot set up %s\n", source.file);
            delete block;
            return nullptr;
        }
        video->initBaseInfo(track != main, source.width, source.height, {kWidth, kHeight}, 0);
        if (!edit(*block, *video)) {
            std::fprintf(stderr, "cannot edit %s\n", source.file);
            delete block;
            return nullptr;
        }
        if (!track->AddBlock(block, atMs)) {
            std::fprintf(stderr, "cannot place %s\n", source.file);
            return nullptr;
        }
        return block;
    };
    std::string lutName;
    MediaFileBlock* looked = place(main, a, kEditedA, 0.0, [&](MediaFileBlock&, CVideoAttribute& video) {
        lutName = video.importLutFile(cube, "");
        video.setLut(lutName, nullptr);
        video.setColorValue(CColorEditor::kBrightness, nullptr, kEditedBrightness);
        return !lutName.empty() && video.getVideoLUT()->isValid();
    });
    MediaFileBlock* fast = looked == nullptr ? nullptr : place(main, b, kEditedB, kEditedCuts[0] * 1000.0,
                                                             [](MediaFileBlock& block, CVideoAttribute& video) {
        ISpeedAttribute* speed = SpeedOf(&block);
        video.startCrop(nullptr, nullptr, nullptr, nullptr, true);
        video.setCropWidth(-1.0, kEditedCropWidth);
        video.setCropHeight(-1.0, kEditedCropHeight);
        video.stopCrop();
        return speed != nullptr && speed->setConstantSpeed(2.0);
    });
    MediaFileBlock* reversed = fast == nullptr ? nullptr : place(main, c, kEditedC, kEditedCuts[1] * 1000.0,
                                                                 [](MediaFileBlock& block, CVideoAttribute&) {
        ISpeedAttribute* speed = SpeedOf(&block);
        return speed != nullptr && speed->setReversePlay(true, true);
    });
    MediaFileBlock* slow = reversed == nullptr ? nullptr : place(main, a, kEditedA, kEditedCuts[2] * 1000.0,
                                                                 [](MediaFileBlock& block, CVideoAttribute&) {
        ISpeedAttribute* speed = SpeedOf(&block);
        return speed != nullptr && speed->setConstantSpeed(0.5);
    });
    MediaFileBlock* keyed = slow == nullptr ? nullptr : place(overlay, d, kEditedD, kEditedKeyStart * 1000.0,
                                                              [](MediaFileBlock&, CVideoAttribute& video) {
        video.setChromaKeyEnable(true);
        video.setChromaKeyColor(0, 255, 0, nullptr);
        // The scale is of the area: its square root scales each side; the centre from the bottom edge.
        video.setScale(nullptr, kInsetScale * kInsetScale);
        video.setPos(nullptr, kInsetX, 1.0 - kInsetY);
        return true;
    });
    if (keyed == nullptr) {
        return 1;
    }
    std::ofstream(folder + "/" + kEditedLutFile) << lutName << "\n";
    auto* still = new ImageFileBlock(picture);
    if (!still->InitAttribute()) {
        std::fprintf(stderr, "cannot set up the picture\n");
        delete still;
        return 1;
    }
    // As a drag of the picture's end trims it (it starts at the program's still duration).
    const double stillSeconds = kEditedSeconds - kEditedCuts[3];
    ObjectAttribute* stillItem = still->GetAttribute();
    if (stillItem != nullptr && std::abs(stillItem->GetDuration() - stillSeconds) > 1e-3 &&
        !stillItem->Cut(0.0, stillSeconds - stillItem->GetDuration())) {
        std::fprintf(stderr, "the picture cannot be trimmed to %.1f s\n", stillSeconds);
        delete still;
        return 1;
    }
    still->SetDuration(stillSeconds * 1000.0);
    if (!main->AddBlock(still, kEditedCuts[3] * 1000.0)) {
        std::fprintf(stderr, "cannot place the picture\n");
        return 1;
    }
    if (!JoinByDissolve(main, dissolve, looked, fast) || !JoinByDissolve(main, dissolve, fast, reversed) ||
        !JoinByDissolve(main, dissolve, reversed, slow)) {
        std::fprintf(stderr, "no dissolve item\n");
        return 1;
    }
    auto* effect = new VideoEffectBlock(grey);
    if (!effect->InitAttribute()) {
        std::fprintf(stderr, "no %s item\n", kEditedEffect);
        delete effect;
        return 1;
    }
    effect->SetDuration((kEditedCuts[2] - kEditedCuts[1]) * 1000.0);
    if (!effects->AddBlock(effect, kEditedCuts[1] * 1000.0)) {
        std::fprintf(stderr, "cannot place the effect\n");
        return 1;
    }
    auto* text = new TitleBlock(title);
    if (!text->InitAttribute()) {
        std::fprintf(stderr, "no title item\n");
        delete text;
        return 1;
    }
    ObjectAttribute* item = text->GetAttribute();
    if (item != nullptr && std::abs(item->GetDuration() - kEditedTitleSeconds) > 1e-3 &&
        !item->Cut(0.0, kEditedTitleSeconds - item->GetDuration())) {
        std::fprintf(stderr, "the title cannot be trimmed to %.1f s\n", kEditedTitleSeconds);
        delete text;
        return 1;
    }
    text->SetDuration(item != nullptr ? item->GetDuration() * 1000.0 : 0.0);
    if (!overlay->AddBlock(text, kEditedTitleStart * 1000.0)) {
        std::fprintf(stderr, "cannot place the title\n");
        return 1;
    }
    // The layout must be the peer's: every piece where and as long as the graph has it.
    struct Expected {
        const char* what;
        BlockBase* block;
        double start;
        double seconds;
    };
    const Expected layout[] = {
        {"A with the LUT and brightness", looked, 0.0, kEditedCuts[0]},
        {"B at 2x, cropped", fast, kEditedCuts[0], kEditedCuts[1] - kEditedCuts[0]},
        {"C reversed", reversed, kEditedCuts[1], kEditedCuts[2] - kEditedCuts[1]},
        {"A at 0.5x", slow, kEditedCuts[2], kEditedCuts[3] - kEditedCuts[2]},
        {"the picture", still, kEditedCuts[3], kEditedSeconds - kEditedCuts[3]},
        {"D chroma-keyed", keyed, kEditedKeyStart, kEditedD.seconds},
        {"the grey effect", effect, kEditedCuts[1], kEditedCuts[2] - kEditedCuts[1]},
        {"the title", text, kEditedTitleStart, kEditedTitleSeconds},
    };
    bool laidOut = true;
    for (const Expected& piece : layout) {
        const double start = piece.block->GetStart() / 1000.0;
        const double length = piece.block->GetDuration() / 1000.0;
        const bool right = std::abs(start - piece.start) < 0.02 && std::abs(length - piece.seconds) < 0.05;
        std::printf("  %-30s %6.2f s for %6.2f s%s\n", piece.what, start, length, right ? "" : "  NOT AS THE PEER HAS IT");
        laidOut = laidOut && right;
    }
    return laidOut ? 0 : 1;
}

// The edited case's LUT in this run's user library under the name its project holds, as the
// user's library keeps it between sessions.
bool ImportEditedLut(const std::string& caseFolder) {
    std::ifstream stored(caseFolder + "/" + kEditedLutFile);
    std::string expected;
    std::getline(stored, expected);
    CVideoAttribute scratch(nullptr, 0);
    const std::string name = scratch.importLutFile(caseFolder + "/" + kEditedCube, "");
    if (name.empty() || name != expected) {
        std::fprintf(stderr, "the LUT %s imports as \"%s\", the project names \"%s\"\n", kEditedCube, name.c_str(),
                     expected.c_str());
        return false;
    }
    return true;
}

// Writes the made case's project and the file naming its kind, and prints the peers' commands.
int WriteCase(CMacApplication& app, CaseKind kind, const CaseFiles& files, double seconds) {
    app.GetMainTimeline()->ResetUndoHistory();
    const std::string projectFile = app.GetCurrentProject()->projectFile;
    if (!app.WriteProject(projectFile)) {
        std::fprintf(stderr, "cannot write %s\n", projectFile.c_str());
        return 1;
    }
    std::ofstream(app.GetProjectFolder() + "/" + kCaseFile) << KindName(kind) << "\n";
    std::printf("project: %s\n", projectFile.c_str());
    std::printf("export settings (set by the benchmark): MP4, libx264 preset veryfast crf 23, AAC 192 kbit/s "
                "48 kHz stereo, %dx%d at %d fps\n",
                kWidth, kHeight, kRate);
    std::printf(kind == CaseKind::kTitle ? "peer on the same clip (OUT = an output folder):\n"
                       : kind == CaseKind::kEdited ? "peer on the same sources (OUT = an output folder):\n"
                             : "peers on the same clips (OUT = an output folder; concat.txt lists a.mp4 and b.mp4):\n");
    for (const Peer& peer : PeersOf(kind, files, "OUT", seconds, {})) {
        std::printf("  %s:\n    %s\n", peer.name.c_str(), Quote(peer.args).c_str());
    }
    std::printf("(each run adds the quantizer range and rate ceiling our export encoded with: -qmin, -qmax,\n"
                " -maxrate, -bufsize, read from x264's settings in our file)\n");
    return 0;
}


int MakeCase(const std::string& folder, double seconds, CaseKind kind) {
    Scratch scratch;
    const bool titled = kind == CaseKind::kTitle;
    const bool edited = kind == CaseKind::kEdited;
    auto app = StartApplication(scratch, titled || edited);
    if (!app) {
        return 1;
    }
    Resource* title = nullptr;
    if (titled || edited) {
        title = fwbench::FindResourceById(app->GetResourceLists(CApplication::LIST_TEXT_EFFECTS), kTitleId);
        if (title == nullptr) {
            std::fprintf(stderr, "the title packages offer no %s\n", kTitleId);
            return 1;
        }
    }
    Resource* dissolve = fwbench::FindResourceById(app->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS), kDissolve);
    if (dissolve == nullptr) {
        std::fprintf(stderr, "the effect library offers no %s\n", kDissolve);
        return 1;
    }
    NewProjectSettings settings;
    settings.name = kProjectName;
    settings.path = fs::absolute(folder).string();
    settings.resolution = "{" + std::to_string(kWidth) + ", " + std::to_string(kHeight) + "}";
    settings.framerate = std::to_string(kRate);
    fs::create_directories(*settings.path);
    if (!app->NewProject(settings)) {
        std::fprintf(stderr, "no project in %s\n", settings.path->c_str());
        return 1;
    }
    app->JoinProjectThreads();
    const std::string projectFolder = app->GetProjectFolder();
    const CaseFiles files = CaseIn(projectFolder);
    if (edited) {
        const int placed = PlaceEditedCase(*app, dissolve, title);
        return placed != 0 ? placed : WriteCase(*app, kind, files, kEditedSeconds);
    }
    const int clipWidth = kind == CaseKind::kScaled ? 1280 : kind == CaseKind::kBoxed ? 960 : kWidth;
    const int clipHeight = kind == CaseKind::kScaled ? 720 : kind == CaseKind::kBoxed ? 720 : kHeight;
    std::printf("case %s: making %s %.0f s %dx%d %d fps clip%s with tones in %s\n", KindName(kind),
                titled ? "one" : "two", seconds, clipWidth, clipHeight, kRate, titled ? "" : "s",
                projectFolder.c_str());
    if (!MakeClip(files.first, "testsrc2", 440, seconds, clipWidth, clipHeight) ||
        (!titled && !MakeClip(files.second, "testsrc", 660, seconds, clipWidth, clipHeight))) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    MainTimeline* timeline = app->GetMainTimeline();
    VideoTrack* main = timeline->GetMainVideoTrack();
    OverlayTrack* overlay = nullptr;
    for (int i = 0; i < timeline->GetChildCount() && overlay == nullptr; ++i) {
        overlay = dynamic_cast<OverlayTrack*>(timeline->GetChild(i));
    }
    const bool inset = kind == CaseKind::kPictureInPicture;
    if ((inset || titled) && overlay == nullptr) {
        std::fprintf(stderr, "the project has no overlay track\n");
        return 1;
    }
    std::vector<MediaFileBlock*> blocks;
    double atMs = 0.0;
    std::vector<std::string> clips{files.first};
    if (!titled) {
        clips.push_back(files.second);
    }
    for (const std::string& path : clips) {
        MediaFileResource* resource = fwbench::ImportInto(*app, path, CApplication::LIST_VIDEO);
        if (resource == nullptr) {
            return 1;
        }
        auto* block = new MediaFileBlock(resource);
        // Picture in picture: the second clip lies on the overlay track over the whole first one.
        TrackBase* track = inset && !blocks.empty() ? static_cast<TrackBase*>(overlay) : main;
        if (!block->InitAttribute() || !track->AddBlock(block, inset ? 0.0 : atMs)) {
            std::fprintf(stderr, "cannot place %s\n", path.c_str());
            return 1;
        }
        blocks.push_back(block);
        atMs += seconds * 1000.0;
    }
    if (titled) {
        // Where the program puts a title dropped from the Titles pane (the overlay track), trimmed
        // to the clip's length.
        auto* block = new TitleBlock(title);
        if (!block->InitAttribute()) {
            std::fprintf(stderr, "no title item\n");
            delete block;
            return 1;
        }
        // As a drag of the title's end trims it (a package's own length is its "initdur").
        ObjectAttribute* item = block->GetAttribute();
        if (item != nullptr && std::abs(item->GetDuration() - seconds) > 1e-3 &&
            !item->Cut(0.0, seconds - item->GetDuration())) {
            std::fprintf(stderr, "the title cannot be trimmed to %.1f s\n", seconds);
            delete block;
            return 1;
        }
        block->SetDuration(item != nullptr ? item->GetDuration() * 1000.0 : 0.0);
        if (!overlay->AddBlock(block, 0.0)) {
            std::fprintf(stderr, "cannot place the title\n");
            return 1;
        }
        if (std::abs(block->GetDuration() - seconds * 1000.0) > 1.0) {
            std::fprintf(stderr, "the title lasts %.0f ms, not the clip's %.0f\n", block->GetDuration(),
                         seconds * 1000.0);
            return 1;
        }
    } else if (inset) {
        CVideoAttribute* under = VideoOf(blocks[0]);
        CVideoAttribute* over = VideoOf(blocks[1]);
        if (under == nullptr || over == nullptr) {
            std::fprintf(stderr, "the clips have no video attribute\n");
            return 1;
        }
        // The clips' placement starts from their base info, as when the player first shows them; set
        // before it, the player's first setting of the base info would put the overlay back at half
        // the canvas in the middle. The scale is of the area: its square root scales each side.
        under->initBaseInfo(false, kWidth, kHeight, {kWidth, kHeight}, 0);
        over->initBaseInfo(true, kWidth, kHeight, {kWidth, kHeight}, 0);
        under->setSharpenEnable(true);
        over->setScale(nullptr, kInsetScale * kInsetScale);
        // The transformer's centre is measured from the bottom edge; the peer's from the top.
        over->setPos(nullptr, kInsetX, 1.0 - kInsetY);
    } else {
        auto* transition = new TransitionBlock(dissolve);
        if (!transition->InitAttribute()) {
            std::fprintf(stderr, "no dissolve item\n");
            delete transition;
            return 1;
        }
        transition->SetStart(seconds * 1000.0 - 500.0);
        transition->SetDuration(1000.0);
        blocks[0]->SetOutTransition(transition);
        blocks[1]->SetInTransition(transition);
        main->AddTransition(transition);
    }
    return WriteCase(*app, kind, files, seconds);
}

// The kind of case the project folder holds (untouched when it does not say).
CaseKind KindOfCase(const std::string& projectFolder) {
    std::ifstream in(projectFolder + "/" + kCaseFile);
    std::string name;
    in >> name;
    return KindNamed(name).value_or(CaseKind::kUntouched);
}

// ---- the export

struct ExportReports {
    std::mutex mutex;
    bool finished = false;
    bool videoOk = false;
    bool audioOk = false;
    std::string message;

    static void onFinish(void* user, bool vOk, const std::string& vMsg, bool aOk, const std::string& aMsg) {
        auto* self = static_cast<ExportReports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->finished = true;
        self->videoOk = vOk;
        self->audioOk = aOk;
        self->message = vMsg + (aMsg.empty() ? "" : " / " + aMsg);
    }
    bool done() {
        std::lock_guard<std::mutex> guard(mutex);
        return finished;
    }
};

// Copies a text file (a /proc view) to `to`; the start's and the export's mappings for a closer look.
void CopyFileText(const char* from, const char* to) {
    std::ifstream in(from);
    std::ofstream out(to);
    out << in.rdbuf();
}

// While it lives, copies the process's mappings to `to` whenever its resident size is the highest yet
// seen (sampled every 20 ms): what the export holds at its peak, within a sample.
class PeakMappingsCopier {
public:
    explicit PeakMappingsCopier(const char* to) : to_(to != nullptr ? to : "") {
        if (!to_.empty()) {
            thread_ = std::thread([this] { sample(); });
        }
    }
    ~PeakMappingsCopier() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    PeakMappingsCopier(const PeakMappingsCopier&) = delete;
    PeakMappingsCopier& operator=(const PeakMappingsCopier&) = delete;

private:
    void sample() {
        long highestKb = 0;
        while (!stop_) {
            const long rssKb = StatusKb("/proc/self/status", "VmRSS:");
            if (rssKb > highestKb) {
                highestKb = rssKb;
                CopyFileText("/proc/self/smaps", to_.c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string to_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Lets the process's peak resident size start again from the current one.
void ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

int CountFrames(const std::string& path) {
    const auto out = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                         "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
    return out && !out->empty() ? std::atoi(out->c_str()) : -1;
}

struct Figure {
    std::string name;
    double seconds = 0.0;
    int frames = 0;
    long peakKb = 0;
};

void PrintFigure(const Figure& figure) {
    std::printf("%-34s %8.2f s  %7.1f frames/s  (%d frames)  peak %7.1f MiB\n", figure.name.c_str(),
                figure.seconds, figure.seconds > 0 ? figure.frames / figure.seconds : 0.0, figure.frames,
                figure.peakKb / 1024.0);
}

// The project file of what the user named: a project folder N.mfw holds N.fwd, as the program opens
// it; a file is taken as it is.
std::string ProjectFileOf(const std::string& named) {
    fs::path path(named);
    if (!path.has_filename()) {
        path = path.parent_path();  // "Demo.mfw/"
    }
    std::error_code ec;
    if (fs::is_directory(path, ec) && path.extension() == std::string(".") + GetProjectBundleExtension()) {
        return (path / (path.stem().string() + "." + GetProjectFileExtension())).string();
    }
    return named;
}

int ExportProject(const std::string& named, bool runPeers, bool keep, bool titlesOnGl) {
    const std::string projectFile = ProjectFileOf(named);
    // Absolute: the concat demuxer reads the names in its list relative to the list's folder.
    const std::string caseFolder = fs::absolute(projectFile).parent_path().string();
    const CaseKind kind = KindOfCase(caseFolder);
    Scratch scratch;
    auto app = StartApplication(scratch, kind == CaseKind::kTitle || kind == CaseKind::kEdited);
    if (!app) {
        return 1;
    }
    if (kind == CaseKind::kEdited && !ImportEditedLut(caseFolder)) {
        return 1;
    }
    const long rssStartedKb = StatusKb("/proc/self/status", "VmRSS:");
    if (const char* dump = std::getenv("FW_BENCH_SMAPS_STARTED")) {
        CopyFileText("/proc/self/smaps", dump);
    }
    const auto openBegin = std::chrono::steady_clock::now();
    gLoadEnded = false;
    if (!app->OpenProject(projectFile)) {
        std::fprintf(stderr, "cannot open %s\n", projectFile.c_str());
        return 1;
    }
    while (!gLoadEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app->JoinProjectThreads();
    if (!app->IsProjectLoadSucceeded()) {
        std::fprintf(stderr, "the project did not load\n");
        return 1;
    }
    const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - openBegin).count();
    const std::string out = scratch.root + "/out";
    fs::create_directories(out);

    ExportReports reports;
    if (const char* dump = std::getenv("FW_BENCH_SMAPS_BEFORE")) {
        CopyFileText("/proc/self/smaps", dump);
    }
    ResetPeakMemory();
    const long rssBeforeKb = StatusKb("/proc/self/status", "VmRSS:");
    std::optional<PeakMappingsCopier> peakMappings;
    if (const char* dump = std::getenv("FW_BENCH_SMAPS_PEAK")) {
        peakMappings.emplace(dump);
    }
    const auto begin = std::chrono::steady_clock::now();
    IEncoder* encoder = CreateEncoder();
    encoder->setFinishCallback(&ExportReports::onFinish, &reports);
    const std::pair<int, int> rate{kRate, 1};
    encoder->setTimeline(app->GetMainTimeline(), kWidth, kHeight, &rate, 5, 0.0f, 0.0f, 0.0f, 1.0f, {}, false);
    IEncoderProfile* profile = encoder->getProfile();
    profile->setOutputFormat(EXPORT_FORMAT_MP4);
    profile->setVideoCodec(VIDEO_CODEC_H264);
    profile->setVideoEncoderName("libx264");
    profile->setVideoOption("preset", "veryfast");
    profile->setVideoOption("crf", "23");
    profile->setAudioCodec(AUDIO_CODEC_AAC);
    profile->setAudioBitrate(192000);
    profile->setSampleRate(48000);
    profile->setOutputDir(out);
    profile->setOutputName("ours");
    const double timelineSeconds = profile->duration();
    if (titlesOnGl) {
        static_cast<CEncoder*>(encoder)->driver().videoFeed().setTitleOnProcessor(false);
    }
    encoder->start(0.0, -1.0);
    while (!reports.done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    CEncoderPrivate& driver = static_cast<CEncoder*>(encoder)->driver();
    const CGLEncoder::FrameCounts counts = driver.videoFeed().frameCounts();
    std::string options;
    for (const auto& [key, value] : driver.videoOutput().options) {
        options += " " + key + "=" + value;
    }
    const std::string encoderName = driver.videoOutput().encoderName;
    DeleteEncoder(encoder);  // the driver goes with it
    peakMappings.reset();
    const long peakKb = StatusKb("/proc/self/status", "VmHWM:");
    if (!reports.videoOk || !reports.audioOk) {
        std::fprintf(stderr, "the export failed: %s\n", reports.message.c_str());
        return 1;
    }
    std::printf("project %s: %.1f s of timeline, opened in %.2f s\n", projectFile.c_str(), timelineSeconds,
                openSeconds);
    std::printf("settings: MP4, libx264 veryfast crf 23, AAC 192 kbit/s 48 kHz, %dx%d at %d fps; %d of %u cores\n",
                kWidth, kHeight, kRate, UsableProcessors(), std::thread::hardware_concurrency());
    const Figure ours{"ours (export interface)", seconds, CountFrames(out + "/ours.mp4"), peakKb};
    PrintFigure(ours);
    std::printf("%-34s %7.1f MiB resident once started, %.1f MiB before the export\n", "", rssStartedKb / 1024.0,
                rssBeforeKb / 1024.0);
    std::printf(
        "%-34s %lld frames composited on GL, %lld mixed on the processor, %lld scaled on the processor, "
        "%lld drawn in layers on the processor (%lld of them a still picture's kept frame again), %lld changed "
        "by filters on the processor, %lld handed on as decoded\n",
        "", static_cast<long long>(counts.composited), static_cast<long long>(counts.mixed),
        static_cast<long long>(counts.scaled), static_cast<long long>(counts.layered),
        static_cast<long long>(counts.stillAgain),
        static_cast<long long>(counts.changed), static_cast<long long>(counts.direct));
    std::printf("%-34s %lld under a text blended on the processor (its text drawn on GL for %lld of them)\n", "",
                static_cast<long long>(counts.titled), static_cast<long long>(counts.titleDrawn));
    std::printf("%-34s %s options:%s\n", "", encoderName.c_str(), options.c_str());

    const std::string ourSettings = X264SettingsIn(out + "/ours.mp4");
    const std::vector<std::string> rateControl = RateControlArgs(ourSettings);
    std::printf("%-34s the peers' encoders as ours: %s\n", "",
                rateControl.empty() ? "(no x264 settings found)" : Quote(rateControl).c_str());
    const auto checkSettings = [&ourSettings](const std::string& name, const std::string& file) {
        const std::string difference = X264SettingsDifference(ourSettings, X264SettingsIn(file));
        if (!difference.empty()) {
            std::printf("%-34s x264 settings not ours:%s\n", name.c_str(), difference.c_str());
        }
        return difference.empty();
    };
    bool sameSettings = true;

    const CaseFiles files = CaseIn(caseFolder);
    const bool oneClip = kind == CaseKind::kPictureInPicture || kind == CaseKind::kTitle;
    const double clipSeconds = oneClip ? timelineSeconds : timelineSeconds / 2.0;
    std::printf("%-34s %s\n", "case:", KindName(kind));
    if (runPeers && fs::exists(files.first) && (kind == CaseKind::kTitle || fs::exists(files.second)) &&
        WriteConcatList(files, out)) {
        std::vector<Figure> peers;
        for (const Peer& peer : PeersOf(kind, files, out, clipSeconds, rateControl)) {
            if (!OnPath(peer.args.front())) {
                std::printf("%-34s not installed\n", peer.name.c_str());
                continue;
            }
            const ProgramRun run = RunProgram(peer.args);
            if (!run.ok) {
                std::printf("%-34s failed: %s\n", peer.name.c_str(), Quote(peer.args).c_str());
                continue;
            }
            peers.push_back({peer.name, run.seconds, CountFrames(peer.output), run.peakKb});
            PrintFigure(peers.back());
            sameSettings = checkSettings(peer.name, peer.output) && sameSettings;
        }
        const Peer encoderAlone = EncoderAloneOf(timelineSeconds, out, rateControl);
        const ProgramRun alone = RunProgram(encoderAlone.args);
        if (alone.ok) {
            PrintFigure({encoderAlone.name, alone.seconds, CountFrames(encoderAlone.output), alone.peakKb});
            sameSettings = checkSettings(encoderAlone.name, encoderAlone.output) && sameSettings;
        }
        if (sameSettings && !ourSettings.empty()) {
            std::printf("%-34s every peer's x264 settings are ours, word for word\n", "");
        }
        const Figure* fastestMelt = nullptr;
        for (const Figure& peer : peers) {
            if (peer.name.rfind("melt", 0) == 0 && (fastestMelt == nullptr || peer.seconds < fastestMelt->seconds)) {
                fastestMelt = &peer;
            }
        }
        if (fastestMelt != nullptr) {
            std::printf("%-34s %s\n", "faster melt run:", fastestMelt->name.c_str());
        }
        for (const Figure& peer : peers) {
            if (peer.name.rfind("melt", 0) == 0 && &peer != fastestMelt) {
                continue;
            }
            const double ratio = peer.seconds > 0 ? ours.seconds / peer.seconds : 0.0;
            const bool floor = peer.name.rfind("ffmpeg concat", 0) == 0;
            const auto toPeer = [&peer](long kb) {
                return peer.peakKb > 0 ? static_cast<double>(kb) / static_cast<double>(peer.peakKb) : 0.0;
            };
            std::printf("ours / %-27s %.2fx  %s   peak memory %.2fx  %s  (the export's growth %.2fx)\n",
                        peer.name.c_str(), ratio,
                        floor ? (ratio <= kConcatTarget ? "within 1.15x" : "OVER 1.15x")
                              : (ratio < 1.0 ? "faster" : "SLOWER"),
                        toPeer(ours.peakKb), ours.peakKb <= peer.peakKb ? "no higher" : "HIGHER",
                        toPeer(ours.peakKb - rssBeforeKb));
        }
    }
    if (keep) {
        const std::string kept = fs::path(projectFile).parent_path().string() + "/bench-out";
        std::error_code ec;
        fs::remove_all(kept, ec);
        fs::rename(out, kept, ec);
        std::printf("outputs kept in %s\n", kept.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_export PROJECT [--no-peers] [--keep] [--titles-on-gl]\n"
                         "       bench_export --make-case DIR [--seconds S] [--kind untouched|scaled|boxed|pip|title|edited]\n"
                         "  PROJECT         a project (the N.mfw folder or its N.fwd) exported to MP4\n"
                         "  --no-peers      leave out the peer tools\n"
                         "  --keep          keep the exported files (in bench-out beside the project)\n"
                         "  --titles-on-gl  composite every clip under a text on GL instead of blending its kept picture\n"
                         "  --make-case DIR make a case project in DIR (--seconds: its clips' length, default 20; --kind:\n"
                         "                  what it holds, default untouched)\n"
                         "Prints wall time, frames per second and peak memory of the export, the frames by each of its\n"
                         "paths, and the peer tools' figures beside them.\n", {"--no-peers", "--keep", "--titles-on-gl", "--make-case", "--seconds", "--kind"});
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--make-case") {
        double seconds = 20.0;
        CaseKind kind = CaseKind::kUntouched;
        for (size_t i = 2; i + 1 < args.size(); i += 2) {
            if (args[i] == "--seconds") {
                seconds = std::max(2.0, std::atof(args[i + 1].c_str()));
            } else if (args[i] == "--kind" && KindNamed(args[i + 1])) {
                kind = *KindNamed(args[i + 1]);
            } else {
                std::fprintf(stderr, "unknown option %s %s (kinds: untouched, scaled, boxed, pip, title, edited)\n", args[i].c_str(),
                             args[i + 1].c_str());
                return 2;
            }
        }
        return MakeCase(args[1], seconds, kind);
    }
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr,
                     "usage: %s --make-case DIR [--seconds S] [--kind untouched|scaled|boxed|pip|title|edited]\n"
                     "       %s PROJECT (the N.mfw folder or its N.fwd) [--no-peers] [--keep] [--titles-on-gl]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const bool peers = std::find(args.begin(), args.end(), "--no-peers") == args.end();
    const bool keep = std::find(args.begin(), args.end(), "--keep") != args.end();
    const bool titlesOnGl = std::find(args.begin(), args.end(), "--titles-on-gl") != args.end();
    return ExportProject(args[0], peers, keep, titlesOnGl);
}
