// The audio input's back-ends and the recording take: device lists by FW_AUDIO_INPUT, the file-fed
// input's pace and restart, the WAV a take writes (checked with ffprobe and by decoding), file
// naming and modes, write failures and the lock-free ring under two threads.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "audioout/AudioCapture.h"
#include "audioout/AudioCaptureDecoder.h"
#include "audioout/AudioCaptureTake.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/SpawnCapture.h"

namespace {

using fwtest::TempFolder;

// A stereo WAV at 44.1 kHz: 440 Hz at full level for `loud` seconds, then at a tenth.
bool MakeStepTone(const std::string& path, double loud, double quiet) {
    // The expression is used once per channel, separated by |. The single quotes around the pair
    // keep its commas from being read as filter separators by ffmpeg. to_string() writes six
    // decimals, which is plenty for these durations.
    const std::string expr = "0.9*sin(2*PI*440*t)*if(lt(t," + std::to_string(loud) + "),1,0.1)";
    return fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "aevalsrc='" + expr + "|" + expr + "':s=44100:d=" + std::to_string(loud + quiet), "-c:a",
         "pcm_s16le", path});
}

// RMS of channel `c` over [from, to) seconds of a decoded file.
double Rms(const DecodedAudio& audio, int c, double from, double to) {
    // Seconds become frame numbers, and the end is clamped to the file, so a window reaching past
    // it averages only what exists. An empty window gives 0 instead of a division by zero.
    const long long a = static_cast<long long>(from * audio.sampleRate);
    const long long b = std::min(audio.frames(), static_cast<long long>(to * audio.sampleRate));
    double sum = 0;
    for (long long i = a; i < b; ++i) {
        const double v = audio.samples[static_cast<size_t>(i * audio.channels + c)];
        sum += v * v;
    }
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

// Returns key=value lines without section headers. If ffprobe fails, the text returned matches
// none of the searched keys and then appears in the failure message.
std::string Probe(const std::string& path) {
    auto out = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries",
                                   "stream=codec_name,channels,sample_rate:format=duration", "-of",
                                   "default=noprint_wrappers=1", path});
    return out ? *out : std::string("(ffprobe failed)");
}

double ProbedDuration(const std::string& probe) {
    const size_t at = probe.find("duration=");
    // 9 is the length of "duration=", and stod stops at the line end after the number. Without the
    // key the result is -1, which no expected duration comes near.
    return at == std::string::npos ? -1 : std::stod(probe.substr(at + 9));
}

TEST(AudioCaptureTest, EnvironmentChoosesTheDevices) {
    TempFolder dir;
    const std::string tone = dir.File("tone.wav");
    ASSERT_TRUE(MakeStepTone(tone, 0.2, 0.0));
    struct Case {
        std::string value;
        size_t devices;
        std::string name;
    } cases[] = {
        {"none", 0, ""},
        {"file:" + tone, 1, "File input (tone.wav)"},
        {"file:" + dir.File("missing.wav"), 0, ""},
        {"file:tone.wav", 0, ""},  // not an absolute path
    };
    for (const Case& c : cases) {
        // Set anew for each case and before MakeAudioCapture(), whose result depends on it.
        ScopedEnv env("FW_AUDIO_INPUT", c.value.c_str());
        std::unique_ptr<AudioCapture> capture = MakeAudioCapture();
        const std::vector<AudioInputDevice> devices = capture->devices();
        ASSERT_EQ(devices.size(), c.devices) << c.value;
        if (c.devices == 1) {
            EXPECT_EQ(devices[0].localized, c.name);
            EXPECT_TRUE(devices[0].isDefault);
            // The id carries the full path, while the visible name shows only the file name.
            EXPECT_EQ(devices[0].unique, "file:" + tone);
        }
        std::string reason;
        if (c.devices == 0) {
            // The tone file exists in all of these cases, so the refusal comes from the setting: a
            // device that is not offered cannot be opened by guessing its id.
            EXPECT_FALSE(capture->open(
                "file:" + tone, [](const float*, unsigned) {}, nullptr, &reason))
                << c.value;
            EXPECT_FALSE(reason.empty());
        }
    }
}

TEST(AudioCaptureTest, FileInputFeedsInRealTimeThenSilenceAndRestarts) {
    TempFolder dir;
    const std::string tone = dir.File("tone.wav");
    ASSERT_TRUE(MakeStepTone(tone, 0.2, 0.0));
    std::unique_ptr<AudioCapture> capture = MakeFileAudioCapture(tone);
    // Guards `got`, which the callback fills from the capture's side while the test reads it.
    std::mutex mutex;
    std::vector<float> got;
    std::string reason;
    // Taken before open(), so the measured time includes the start-up and the fed audio can never
    // rightly exceed it.
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(capture->open(
        capture->devices().at(0).unique,
        [&](const float* s, unsigned frames) {
            const std::lock_guard<std::mutex> lock(mutex);
            // Samples are interleaved stereo: `frames` counts pairs, hence the factor 2 here and
            // the division by 2 in fedSeconds.
            got.insert(got.end(), s, s + frames * 2);
        },
        nullptr, &reason))
        << reason;
    EXPECT_EQ(capture->channels(), 2);
    EXPECT_EQ(capture->sampleRate(), 44100);
    // Twice the length of the 0.2 s tone, so that the silence after the file is recorded as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    const auto fedSeconds = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return static_cast<double>(got.size() / 2) / 44100.0;
    };
    // Real-time pace: never ahead of the clock, and (a busy machine may hold the thread back for a
    // moment) level with it again soon.
    EXPECT_LE(fedSeconds(), seconds() + 0.015) << "never ahead of real time";
    bool level = false;
    while (!level && seconds() < 2.0) {
        // Read before the clock is, so a delay between the two makes the lag look longer and
        // cannot hide one.
        const double fed = fedSeconds();
        level = seconds() - fed < 0.05;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(level) << "keeps up with real time";
    EXPECT_LE(fedSeconds(), seconds() + 0.015);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        DecodedAudio fedAudio{got, 2, 44100};
        // The windows keep 20 ms away from the end of the tone at 0.2 s. A sine of amplitude 0.9
        // has an RMS of 0.64, well above the limit.
        EXPECT_GT(Rms(fedAudio, 0, 0.02, 0.18), 0.5) << "the file first";
        EXPECT_LT(Rms(fedAudio, 0, 0.22, 0.35), 1e-6) << "then silence";
        // Emptied before the restart, so that fedSeconds starts again from zero and the next
        // window is measured from about the moment of the restart.
        got.clear();
    }
    capture->restartSource();
    const auto restarted = std::chrono::steady_clock::now();
    // Waits for data and not for a fixed time; the 2 s limit turns a capture that stopped feeding
    // into a failed check instead of a hang.
    while (fedSeconds() < 0.1 && std::chrono::steady_clock::now() - restarted < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        DecodedAudio fedAudio{got, 2, 44100};
        // The block running at the restart may still be silence; the file follows.
        EXPECT_GT(Rms(fedAudio, 0, 0.02, 0.08), 0.5) << "from the start again";
    }
    capture->close();
    // Read without the lock: after close() no callback may run any more, which is what the
    // following pause verifies.
    const size_t after = got.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.size(), after) << "no callback after close";
    EXPECT_FALSE(capture->isOpen());
}

TEST(AudioCaptureTest, ChannelLevelsAreRmsInDb) {
    std::vector<float> block(2 * 4800);
    // 4800 frames at 48 kHz are 0.1 s, exactly 44 periods of 440 Hz, so the RMS is that of a full
    // sine: 20 * log10(1 / sqrt(2)) = -3.01 dB.
    for (size_t i = 0; i < 4800; ++i) {
        block[2 * i] = static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000.0));
        block[2 * i + 1] = 0.0f;
    }
    const std::vector<double> levels = ChannelLevelsDb(block.data(), 4800, 2);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], -3.01, 0.05);
    // An upper bound only, so both a fixed floor and minus infinity pass for silence.
    EXPECT_LE(levels[1], -150);
}

TEST(AudioCaptureTest, TakeWritesSixteenBitStereoAt48kFollowingTheInput) {
    TempFolder dir;
    const std::string tone = dir.File("tone.wav");
    ASSERT_TRUE(MakeStepTone(tone, 1.0, 1.0));
    DecodedAudio source;
    std::string reason;
    ASSERT_TRUE(DecodeAudioFile(tone, 0, 0, &source, &reason)) << reason;
    for (int inChannels : {1, 2}) {
        std::string why;
        std::unique_ptr<AudioCaptureTake> take =
            AudioCaptureTake::start(dir.Path(), "take" + std::to_string(inChannels), inChannels, 44100, &why);
        ASSERT_NE(take, nullptr) << why;
        // Fed in 10 ms blocks from another thread, as a capture does.
        std::thread feeder([&] {
            std::vector<float> block;
            // 441 frames are 10 ms at 44.1 kHz. With a pause of 200 microseconds per block the
            // feed can run up to 50 times faster than live, so the check for zero dropped frames
            // also covers the take's buffering.
            for (long long at = 0; at < source.frames(); at += 441) {
                block.clear();
                for (long long i = at; i < std::min(source.frames(), at + 441); ++i) {
                    for (int c = 0; c < inChannels; ++c) {
                        // The source is interleaved stereo; with one input channel only its left
                        // side is fed.
                        block.push_back(source.samples[static_cast<size_t>(i * 2 + c)]);
                    }
                }
                take->push(block.data(),
                           static_cast<unsigned>(block.size() / static_cast<size_t>(inChannels)));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        feeder.join();
        // Called only after the feeder has been joined, so nothing is pushed into a finished take.
        // An empty string means success.
        EXPECT_EQ(take->finish(), "");
        EXPECT_EQ(take->droppedFrames(), 0);
        EXPECT_NEAR(take->seconds(), 2.0, 0.01);
        // The take's own byte count must equal the size on disk once finish() has completed the
        // file.
        EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(take->path())), take->fileBytes());
        const std::string probe = Probe(take->path());
        EXPECT_NE(probe.find("codec_name=pcm_s16le"), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
        EXPECT_NEAR(ProbedDuration(probe), 2.0, 0.02) << probe;
        DecodedAudio written;
        ASSERT_TRUE(DecodeAudioFile(take->path(), 0, 0, &written, &reason)) << reason;
        // Channel 1 is measured because a mono input never supplied it. Stereo keeps 0.9 / sqrt(2)
        // = 0.64; mono is lowered by another factor of sqrt(2) to 0.45. The windows stay 0.1 s
        // away from the step at 1 s.
        const double loud = Rms(written, 1, 0.1, 0.9);
        const double quiet = Rms(written, 1, 1.1, 1.9);
        // A mono input is spread over both channels a little lower.
        EXPECT_NEAR(loud, inChannels == 2 ? 0.9 / std::sqrt(2.0) : 0.45, 0.05) << inChannels;
        EXPECT_NEAR(quiet / loud, 0.1, 0.01) << "the envelope follows the input";
    }
}

TEST(AudioCaptureTest, TakeFilesAreNewFollowTheUmaskAndNeverFollowLinks) {
    TempFolder dir;
    const std::string victim = dir.File("victim.txt");
    ASSERT_TRUE(fwtest::WriteText(victim, "keep"));
    // The link occupies the very name that the take asks for. Opening that path for writing would
    // go through the link and overwrite victim.txt.
    ASSERT_EQ(::symlink(victim.c_str(), dir.File("REC-1.wav").c_str()), 0);
    std::string why;
    std::unique_ptr<AudioCaptureTake> first = AudioCaptureTake::start(dir.Path(), "REC-1", 2, 48000, &why);
    ASSERT_NE(first, nullptr) << why;
    // Started while the first take is still open: its file already holds the name with -2, so the
    // next number is used.
    std::unique_ptr<AudioCaptureTake> second = AudioCaptureTake::start(dir.Path(), "REC-1", 2, 48000, &why);
    ASSERT_NE(second, nullptr) << why;
    EXPECT_EQ(first->path(), dir.File("REC-1-2.wav"));
    EXPECT_EQ(second->path(), dir.File("REC-1-3.wav"));
    first->finish();
    second->finish();
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep") << "the planted link was not followed";
    // Every take gets the permissions of a new file under the umask of the moment, like an export.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        // The umask belongs to the whole process. It is put back right after start(), before an
        // ASSERT can leave the test with the changed value.
        const mode_t before = ::umask(mask);
        std::unique_ptr<AudioCaptureTake> take = AudioCaptureTake::start(dir.Path(), "REC-mode", 2, 48000, &why);
        ::umask(before);
        ASSERT_NE(take, nullptr) << why;
        take->finish();
        struct stat info {};
        ASSERT_EQ(::stat(take->path().c_str(), &info), 0);
        // 0666 without the masked bits: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
        EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    }
    // Bad names and folders are refused with a reason.
    EXPECT_EQ(AudioCaptureTake::start(dir.Path(), "../x", 2, 48000, &why), nullptr);
    EXPECT_EQ(AudioCaptureTake::start(dir.File("no-folder"), "REC", 2, 48000, &why), nullptr);
    EXPECT_NE(why.find("cannot be created"), std::string::npos) << why;
}

TEST(AudioCaptureTest, WriteFailureIsReportedOnce) {
    TempFolder dir;
    // A child with a small file size limit: the writer's failure must come back as an error.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process. Ignored, the write fails with EFBIG instead,
        // whose message is the "File too large" looked for below.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB. Each block pushed below becomes 4800 * 4 = 19200 bytes of 16-bit stereo, so the
        // fourth block crosses the limit and many more follow, yet only one report may arrive.
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        std::unique_ptr<AudioCaptureTake> take = AudioCaptureTake::start(dir.Path(), "big", 2, 48000, &why);
        if (take == nullptr) {
            // The exit code tells the parent which step failed: 10 no take, 11 a wrong number of
            // reports, 12 a wrong message. _exit also skips destructors, so the temporary folder
            // is left for the parent to remove.
            _exit(10);
        }
        std::atomic<int> reports{0};
        std::string reported;
        take->onWriteError = [&](const std::string& reason) {
            // Stored before the counter goes up. The test reads it only after finish(), when the
            // report has to have been made.
            reported = reason;
            reports.fetch_add(1);
        };
        std::vector<float> block(2 * 4800, 0.25f);
        for (int i = 0; i < 20; ++i) {
            take->push(block.data(), 4800);
            // Gives the writer time to empty the buffer and meet the limit while blocks are still
            // coming in.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string error = take->finish();
        if (reports.load() != 1) {
            _exit(11);
        }
        if (error.empty() || error != reported || error.find("File too large") == std::string::npos) {
            _exit(12);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Separates a child killed by a signal from one that ended with a code.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AudioCaptureTest, RingKeepsOrderBetweenTwoThreads) {
    // Chunks of 97 written and 61 read share no factor with 1000, so the wrap of the ring falls at
    // changing places inside the chunks. Values up to 200000 are exact in a float, so equality is
    // a fair test of order.
    AudioCaptureRing ring(1000);
    const int total = 200000;
    std::thread producer([&] {
        std::vector<float> chunk(97);
        int next = 0;
        while (next < total) {
            const int n = std::min<int>(97, total - next);
            for (int i = 0; i < n; ++i) {
                chunk[static_cast<size_t>(i)] = static_cast<float>(next + i);
            }
            const size_t written = ring.write(chunk.data(), static_cast<size_t>(n));
            // A write may take only part of the chunk. Advancing by what was taken makes the next
            // round send the rest again, so no value is skipped or repeated.
            next += static_cast<int>(written);
            if (written == 0) {
                std::this_thread::yield();
            }
        }
    });
    std::vector<float> out(61);
    int expected = 0;
    bool inOrder = true;
    while (expected < total) {
        const size_t got = ring.read(out.data(), out.size());
        for (size_t i = 0; i < got; ++i) {
            inOrder = inOrder && out[i] == static_cast<float>(expected++);
        }
        if (got == 0) {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.available(), 0u);
    // A full ring takes no more.
    std::vector<float> many(1500, 1.0f);
    // The ring was just found empty, so the full 1000 must fit: no slot is held back to tell full
    // from empty. The other 500 are refused and nothing is overwritten.
    EXPECT_EQ(ring.write(many.data(), many.size()), 1000u);
}

}  // namespace
