// Speed of the audio-effect bundles, loaded through the plug-in host, on 60 s of 48 kHz stereo in
// 1024-frame blocks, in times real time, each beside a peer tool run on the same WAV file in the
// same run (the machines are noisy, so only the ratio means something):
//   Sonatempo 1.5 beside `sox in.wav -n tempo 1.5` (target: at least as fast),
//   Sonaclean beside ffmpeg's afftdn, Sonafeed beside ffmpeg's bs2b,
//   the basic effects beside their sox counterparts (gain, high-pass, low-pass, echo, both reverbs and
//   pitch: target at least as fast), the equaliser beside eight sox equalizer bands, Sonapan beside
//   ffmpeg's apulsator, Noise1 alone.
// Each figure is given twice: from wall-clock time and from processor time (ours: this process's
// time while the effect runs; the peer's: its user and system time), the latter being less disturbed
// when other work shares the machine.
// Run: build/<kind>/stage/bin/bench_audio_effects [plug-in folder [effect id...]]
// With effect ids ("MVEffect", "gain", ...) only those rows run; an empty folder argument keeps the
// staged plug-ins.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AudioEffect.h"
#include "AudioEffectInfo.h"
#include "TimeProgram.h"
#include "audioeditor/AudioEffectManage.h"
#include "base/BuildPlace.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kRateHz = 48000;
constexpr int kSeconds = 60;
constexpr size_t kBlockFrames = 1024;

std::vector<float> makeAudio() {
    const size_t frames = static_cast<size_t>(kRateHz) * kSeconds;
    std::vector<float> s(frames * 2);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRateHz;
        s[2 * f] = static_cast<float>(0.4 * std::sin(2 * M_PI * 440 * t)) + noise(random);
        s[2 * f + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660 * t)) + noise(random);
    }
    return s;
}

void put32(std::ofstream& out, uint32_t v) {
    out.write(reinterpret_cast<const char*>(&v), 4);
}

void put16(std::ofstream& out, uint16_t v) {
    out.write(reinterpret_cast<const char*>(&v), 2);
}

// A 32-bit float stereo WAV file.
bool writeWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    const auto bytes = static_cast<uint32_t>(samples.size() * 4);
    out.write("RIFF", 4);
    put32(out, 50 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 18);
    put16(out, 3);  // IEEE float
    put16(out, 2);
    put32(out, kRateHz);
    put32(out, kRateHz * 2 * 4);
    put16(out, 8);
    put16(out, 32);
    put16(out, 0);  // no extension
    out.write("fact", 4);
    put32(out, 4);
    put32(out, static_cast<uint32_t>(samples.size() / 2));
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return static_cast<bool>(out);
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds to run the effect over the audio in blocks, flush included; `produced` gets the frames out,
// `cpu` the processor seconds.
double timeEffect(AudioEffect& effect, const std::vector<float>& input, size_t& produced, double& cpu) {
    effect.setAudioParameters(2, kRateHz);
    AudioSampleBuffer buffer;
    const size_t frames = input.size() / 2;
    produced = 0;
    const double cpuBegin = processSeconds();
    const auto begin = std::chrono::steady_clock::now();
    for (size_t f = 0; f < frames; f += kBlockFrames) {
        const size_t n = std::min(kBlockFrames, frames - f);
        buffer.clear();
        buffer.append(reinterpret_cast<const uint8_t*>(input.data() + f * 2), n * 2 * sizeof(float));
        effect.filter(buffer);
        produced += buffer.size() / 8;
    }
    buffer.clear();
    effect.flush(buffer);
    produced += buffer.size() / 8;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    cpu = processSeconds() - cpuBegin;
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_effects [PLUGINS [EFFECT...]]\n"
                         "  PLUGINS  folder of the effect bundles (default the staged plug-ins; \"\" keeps them)\n"
                         "  EFFECT   effect ids to run (\"MVEffect\", \"gain\", ...; default every row)\n"
                         "Prints times real time of each effect, wall clock and processor time, beside its peer tool.\n");
    const std::string pluginDir = argc > 1 && argv[1][0] != '\0' ? argv[1] : FW_AUDIO_BUNDLE_DIR;
    const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    const std::string work =
        std::filesystem::temp_directory_path() / ("fw-audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    const std::string wav = work + "/in.wav";
    const auto audio = makeAudio();
    if (!writeWav(wav, audio)) {
        std::fprintf(stderr, "cannot write %s\n", wav.c_str());
        return 1;
    }

    std::map<std::string, std::unique_ptr<AudioEffectInfo>> infos;
    AudioEffectManage host;
    host.setPluginPath(std::filesystem::absolute(pluginDir));
    host.moduleLoad(
        [&](AudioEffectInfo* info, int, int, const char*) {
            if (info != nullptr) {
                infos[info->getEffectID()].reset(info);
            }
        },
        "en");

    struct Row {
        const char* id;
        const char* label;
        std::vector<std::string> peer;  // empty: no peer
        const char* peerLabel;
    };
    auto sox = [&wav](std::vector<std::string> effect) {
        std::vector<std::string> args = {"sox", wav, "-n"};
        args.insert(args.end(), effect.begin(), effect.end());
        return args;
    };
    std::vector<std::string> bands;
    for (const char* hz : {"200", "380", "720", "1400", "2600", "5000", "9500", "18000"}) {
        for (const char* part : {"equalizer", hz, "1o", "3"}) {
            bands.emplace_back(part);
        }
    }
    const Row rows[] = {
        {"Sonatempo-id", "Sonatempo 1.5", {"sox", wav, "-n", "tempo", "1.5"}, "sox tempo 1.5"},
        {"DenoiseSpeex",
         "Sonaclean",
         {"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-af", "afftdn", "-f", "null", "-"},
         "ffmpeg afftdn"},
        {"Sonafeed",
         "Sonafeed",
         {"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-af", "bs2b", "-f", "null", "-"},
         "ffmpeg bs2b"},
        {"gain", "Gain 1.2", sox({"vol", "1.2"}), "sox vol 1.2"},
        {"Highpass", "Highpass", sox({"highpass", "-1", "1000"}), "sox highpass -1"},
        {"Lowpass", "Lowpass", sox({"lowpass", "-1", "1000"}), "sox lowpass -1"},
        {"echo", "Echo", sox({"echo", "1", "1", "338", "1"}), "sox echo"},
        {"MVEffect", "MVEffect", sox({"reverb"}), "sox reverb"},
        {"NonlinearSpaceReverb", "Reverb", sox({"reverb"}), "sox reverb"},
        {"pitch", "Pitch 1.3", sox({"pitch", "454"}), "sox pitch 454"},
        {"Equalizer", "Equalizer", sox(bands), "sox 8x equalizer"},
        {"Sonapan-id",
         "Sonapan",
         {"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-af", "apulsator", "-f", "null", "-"},
         "ffmpeg apulsator"},
        {"noise1", "Noise1", {}, "(none)"},
    };
    std::printf("%d s of %d Hz stereo, %zu-frame blocks; times real time (higher is faster), from wall-clock and\n"
                "processor time\n",
                kSeconds, kRateHz, kBlockFrames);
    std::printf("%-16s %10s %10s %10s   %-16s %10s %10s\n", "effect", "x rt wall", "x rt cpu", "frames out", "peer",
                "x rt wall", "x rt cpu");
    int status = 0;
    for (const Row& row : rows) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), row.id) == chosen.end()) {
            continue;
        }
        auto it = infos.find(row.id);
        if (it == infos.end()) {
            std::printf("%-16s %10s\n", row.label, "not loaded");
            status = 1;
            continue;
        }
        std::unique_ptr<AudioEffect> effect(it->second->creatAudioEffect());
        size_t produced = 0;
        double ourCpu = 0;
        const double ours = timeEffect(*effect, audio, produced, ourCpu);
        double peerCpu = 0;
        const double peer = row.peer.empty() ? -1 : timeProgram(row.peer, false, &peerCpu);
        char peerText[32] = "-";
        char peerCpuText[32] = "-";
        if (!row.peer.empty()) {
            std::snprintf(peerText, sizeof peerText, "failed");
        }
        if (peer > 0) {
            std::snprintf(peerText, sizeof peerText, "%.1f", kSeconds / peer);
            std::snprintf(peerCpuText, sizeof peerCpuText, "%.1f", kSeconds / std::max(peerCpu, 1e-6));
        }
        std::printf("%-16s %10.1f %10.1f %10zu   %-16s %10s %10s\n", row.label, kSeconds / ours,
                    kSeconds / std::max(ourCpu, 1e-6), produced, row.peerLabel, peerText, peerCpuText);
    }
    infos.clear();
    std::filesystem::remove_all(work);
    return status;
}
