// Speed of the audio analysis on a 10-minute mono clip at 44.1 kHz (a drum-like pattern over a tone
// with a little noise), each stage run alone through `AudioAnalysis` over a real sequence, in times
// real time, beside aubio's own tools on the same WAV file in the same run (the machines are noisy,
// so only the ratios mean something): the onset stage beside `aubioonset`, the beat stage (temporary
// file plus tracker) beside `aubiotrack`, the quiet stage alone.
// Run: build/<kind>/stage/bin/bench_audio_analysis [scratch folder]

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TimeProgram.h"
#include "audioeditor/AudioAnalysis.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "support/BenchUsage.h"

namespace {

// Builds one synthetic mono signal and writes the same samples to two WAV files, a cache file that
// the sequence's only clip refers to and a reference file that the aubio programs read, so both
// sides work on identical audio. Each stage then gets its own `AudioAnalysis` with a single
// detection flag set, and is joined before its peer program starts, so no two timed runs overlap.
// The elapsed seconds and the number of finds go to `report`, which turns them into multiples of
// the clip's length.
constexpr int kRateHz = 44100;
constexpr int kSeconds = 600;

// The generator has a fixed seed, so the samples repeat from run to run. The result holds 44100 *
// 600 = 26,460,000 floats, about 106 MB.
std::vector<float> makeAudio() {
    const size_t frames = static_cast<size_t>(kRateHz) * kSeconds;
    std::vector<float> s(frames);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    // Seconds per beat at 112 beats per minute, about 0.536.
    const double beat = 60.0 / 112.0;
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRateHz;
        const double sinceBeat = std::fmod(t, beat);
        // Each beat starts a 180 Hz burst that decays for 50 ms. At the cut the envelope is down
        // to 0.7 * exp(-3), about 0.035, so the jump to zero is small.
        const double hit = sinceBeat < 0.05 ? 0.7 * std::exp(-sinceBeat * 60.0) * std::sin(2 * M_PI * 180 * t) : 0.0;
        // The tone sounds for four beats and pauses for four, about 2.14 s each. In the pauses
        // only the hits and noise of at most 0.01 remain.
        const double bar = std::fmod(t, 8 * beat) < 4 * beat ? 0.15 : 0.0;
        s[f] = static_cast<float>(hit + bar * std::sin(2 * M_PI * 330 * t)) + noise(random);
    }
    return s;
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
    WavWriter writer;
    if (!writer.open(path, kRateHz, 1, 32)) {
        return false;
    }
    // Blocks of 65536 samples; 403 full ones leave a last block of 48,992, which the `min` below
    // cuts to size.
    for (size_t at = 0; at < samples.size(); at += 1 << 16) {
        const size_t count = std::min<size_t>(1 << 16, samples.size() - at);
        // The length is in bytes, four per sample, matching the 32 bits given to `open`.
        if (writer.write(samples.data() + at, static_cast<int32_t>(count * 4)) < 0) {
            return false;
        }
    }
    writer.close();
    return true;
}

double timeStage(WavSequence& sequence, AudioAnalysisParameter parameter, size_t& found) {
    AudioAnalysis analysis;
    analysis.updateCallback = [&](bool, std::vector<float> onsets, std::vector<float> beats, std::vector<float> quiets) {
        // Two quiet values count as one find, so six values add three.
        found = onsets.size() + beats.size() + quiets.size() / 2;
    };
    const auto begin = std::chrono::steady_clock::now();
    analysis.startAnalysis(&sequence, std::move(parameter));
    // The clock is read only after the join, so the figure covers the whole run, and the caller
    // reads `found` after it too.
    analysis.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// A null `peer` prints our half alone, and a peer time of zero or less prints as failed. A ratio
// above 1 means our stage was faster: 2 s against 5 s gives 300x, 120x and a ratio of 2.50.
void report(const char* name, double seconds, size_t found, const char* peer, double peerSeconds) {
    std::printf("%-8s %7.1fx real time (%zu found)", name, kSeconds / seconds, found);
    if (peer != nullptr) {
        if (peerSeconds > 0) {
            std::printf("   %s %7.1fx real time   ratio %.2f", peer, kSeconds / peerSeconds, peerSeconds / seconds);
        } else {
            std::printf("   %s failed", peer);
        }
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_analysis [SCRATCH]\n"
                         "  SCRATCH  folder for the generated audio (default the system's temporary folder)\n"
                         "Prints times real time of the onset, beat and quiet stages beside aubioonset and aubiotrack.\n");
    const std::string root = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    WavSequence sequence;
    if (!sequence.setTempFolder(root)) {
        std::fprintf(stderr, "cannot make a cache folder in %s\n", root.c_str());
        return 1;
    }
    const std::vector<float> audio = makeAudio();
    const std::string cache = makeCacheFilePath(sequence.getTempFolder(), WAV_PREFIX);
    const std::string reference = sequence.getTempFolder() + "/reference.wav";
    if (cache.empty() || !writeWav(cache, audio) || !writeWav(reference, audio)) {
        std::fprintf(stderr, "cannot write the test audio\n");
        return 1;
    }
    auto files = std::make_shared<FileNameManage>();
    files->setPaths(cache, makeCacheFilePath(sequence.getTempFolder(), THUMB_PREFIX));
    auto clip = std::make_shared<WavClip>();
    // Clip lengths count frames; with one channel that equals the number of samples.
    clip->length = static_cast<int64_t>(audio.size());
    clip->files = files;
    sequence.addTrack()->appendClip(clip);
    sequence.setChannels(1);
    sequence.setSampleRate(kRateHz);

    std::printf("audio analysis of %d s mono at %d Hz\n", kSeconds, kRateHz);
    // One flag per parameter set, so each timing below covers a single stage.
    AudioAnalysisParameter onsets;
    onsets.detectOnsets = true;
    AudioAnalysisParameter beats;
    beats.detectBeats = true;
    AudioAnalysisParameter quiet;
    quiet.detectQuiet = true;
    size_t found = 0;
    double seconds = timeStage(sequence, onsets, found);
    report("onsets", seconds, found, "aubioonset",
           timeProgram({"aubioonset", "-i", reference, "-B", "1024", "-H", "256", "-t", "0.9", "-s", "-70"}, true));
    seconds = timeStage(sequence, beats, found);
    report("beats", seconds, found, "aubiotrack", timeProgram({"aubiotrack", "-i", reference}, true));
    seconds = timeStage(sequence, quiet, found);
    report("quiet", seconds, found, nullptr, 0);
    std::remove(reference.c_str());
    return 0;
}
