// WAV export speed of the audio editor on a 10-minute stereo sequence of several pieces per track,
// beside `sox in.wav out.wav` copying the same audio in the same run (the machines are noisy, so
// only the ratio means something). Target: at least 50 times real time.
// Run: build/<kind>/stage/bin/bench_audio_export [scratch folder]

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TimeProgram.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/AudioExport.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "support/BenchUsage.h"

namespace {

// Builds a two-track sequence from generated cache files in a fresh scratch folder, exports it
// once plain and once through an equaliser, then has sox copy the plain result. `timeExport` makes
// the callback-driven exporter blocking, so the three runs follow one another. A time of -1 stands
// for failure throughout and prints as FAILED. The sequence lives in an inner scope that ends
// before the folder is deleted.
constexpr int kRateHz = 44100;
constexpr int kSeconds = 600;
// Should divide `kSeconds` evenly, as the piece length is an integer division: 6 gives 100 s
// pieces, while 7 would give 85 s pieces and only 595 s of audio, though the speeds are still
// worked out from 600.
constexpr int kPiecesPerTrack = 6;

// A mono cache file of `seconds` of a tone.
std::shared_ptr<FileNameManage> writeCacheFile(const std::string& folder, int seconds, double hz) {
    const std::string wav = makeCacheFilePath(folder, WAV_PREFIX);
    WavWriter writer;
    if (!writer.open(wav, kRateHz, 1, 32)) {
        return nullptr;
    }
    std::vector<float> block(kRateHz);
    for (int second = 0; second < seconds; ++second) {
        for (int i = 0; i < kRateHz; ++i) {
            // Time runs on from the start of the file, not of the block, so the sine keeps its
            // phase where one-second blocks meet.
            const double t = second + static_cast<double>(i) / kRateHz;
            block[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * t));
        }
        writer.write(block.data(), static_cast<int32_t>(block.size() * 4));
    }
    writer.close();
    auto files = std::make_shared<FileNameManage>();
    files->setPaths(wav, makeCacheFilePath(folder, THUMB_PREFIX));
    return files;
}

// Seconds taken by one export, or -1 when it failed.
double timeExport(WavSequence& sequence, AudioEqualizer* equalizer, const std::string& folder, std::string& path) {
    AudioExport exporter;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
    exporter.resultCallback = [&](bool success, std::string out) {
        std::lock_guard lock(mutex);
        finished = true;
        ok = success;
        path = std::move(out);
        // Notifying with the mutex still held keeps the waiter from returning, and so destroying
        // the condition variable, before this call is done.
        done.notify_all();
    };
    const auto begin = std::chrono::steady_clock::now();
    // A non-zero return counts as an export that did not start, so the wait is skipped.
    if (exporter.exportWav(nullptr, false, &sequence, equalizer, folder) != 0) {
        return -1;
    }
    // Locked only after `exportWav` has returned, so the callback can take the mutex on whichever
    // thread it runs.
    std::unique_lock lock(mutex);
    // The predicate covers a callback that came before the wait as well as spurious wake-ups.
    done.wait(lock, [&] { return finished; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_export [SCRATCH]\n"
                         "  SCRATCH  folder for the sequence and the export (default the system's temporary folder)\n"
                         "Prints times real time of the WAV export beside sox copying the same audio.\n");
    const std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const std::string scratch = base + "/bench-audio-export-XXXXXX";
    std::string folder = scratch;
    // `mkdtemp` replaces the six X's in place, so from here on `folder` holds the real, unique
    // name.
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch folder in %s\n", base.c_str());
        return 1;
    }
    double ours = -1, oursEq = -1, peer = -1;
    {
        WavSequence sequence;
        if (!sequence.setTempFolder(folder)) {
            std::fprintf(stderr, "cannot make the store's folder\n");
            return 1;
        }
        sequence.setSourcePath(folder + "/ten-minutes.wav");
        // Each track: pieces of 100 s taken alternately from the middle of two files.
        const int pieceSeconds = kSeconds / kPiecesPerTrack;
        // Track 0 alternates between 440 and 330 Hz, track 1 between 550 and 440 Hz. Each file
        // lasts 120 s, the extra 20 s leaving room for the offsets below.
        for (int c = 0; c < 2; ++c) {
            auto a = writeCacheFile(sequence.getTempFolder(), pieceSeconds + 20, 440.0 + 110 * c);
            auto b = writeCacheFile(sequence.getTempFolder(), pieceSeconds + 20, 330.0 + 110 * c);
            if (!a || !b) {
                std::fprintf(stderr, "cannot write the cache files\n");
                return 1;
            }
            WavTrack* track = sequence.addTrack();
            for (int p = 0; p < kPiecesPerTrack; ++p) {
                auto clip = std::make_shared<WavClip>();
                clip->length = static_cast<int64_t>(pieceSeconds) * kRateHz;
                clip->position = p * clip->length;
                // Piece 3 sits at 300 s and reads file `b` from 13 s to 113 s. The last piece ends
                // at 115 s, still inside the 120 s file; more pieces or larger offsets need longer
                // files.
                clip->fileOffset = static_cast<int64_t>(10 + p) * kRateHz;
                clip->files = p % 2 == 0 ? a : b;
                track->appendClip(std::move(clip));
            }
        }
        sequence.setChannels(2);
        sequence.setTrackVolume(1, 0.8f);

        std::string plain, equalised;
        ours = timeExport(sequence, nullptr, folder, plain);
        AudioEqualizer equalizer;
        equalizer.setEnabled(true);
        equalizer.setBandValue(80, 4);
        oursEq = timeExport(sequence, &equalizer, folder, equalised);
        // The peer's input is the file just exported, so without a path from the first export sox
        // is not run and `peer` stays -1.
        if (!plain.empty()) {
            peer = timeProgram({"sox", "-V1", plain, folder + "/sox-copy.wav"});
        }
    }
    std::printf("10 min of 44100 Hz stereo, %d pieces per track\n", kPiecesPerTrack);
    std::printf("%-36s %12s\n", "run", "x real time");
    const auto row = [](const char* name, double seconds) {
        if (seconds > 0) {
            std::printf("%-36s %12.1f\n", name, kSeconds / seconds);
        } else {
            std::printf("%-36s %12s\n", name, "FAILED");
        }
    };
    row("export (target >= 50)", ours);
    row("export with the equaliser on", oursEq);
    row("peer: sox in.wav out.wav", peer);
    std::error_code ignored;
    // The overload with an error code does not throw on a failed deletion, so the exit status
    // still reflects the export.
    std::filesystem::remove_all(folder, ignored);
    // Only the plain export decides the status; a failed equaliser or sox run shows in the table
    // but still exits with 0.
    return ours > 0 ? 0 : 1;
}
