// Pushes 600 synthetic 1920x1080 RGBA frames and their audio through OutputMediaFile (libx264
// veryfast crf 23, AAC) and, in the same run, pipes the same raw frames and samples into the
// ffmpeg tool with the same settings. Prints frames/s and peak memory of both.
//
// Usage: bench_output_media_file [folder for the outputs, default TMPDIR or /tmp]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "support/ScratchRoot.h"
#include "encoder/OutputMediaFile.h"
#include "gl/FFmpegLog.h"
#include "support/BenchUsage.h"

// Runs two encodes one after the other, each timed by a steady clock, and prints one table row per
// run. Both get their input from the same two generators, which depend only on the frame index, so
// the pictures and samples match without being stored. Each run returns its seconds, or -1 on
// failure, and main turns that into frames per second and the exit code. The order in main
// matters, because the peak memory of this process is read before the second run allocates its own
// buffers here.
extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 600;
constexpr int kSamplesPerFrame = 1764;  // 44100 / 25

using Clock = std::chrono::steady_clock;

// Every byte wraps modulo 256, so the pattern moves with the index: at x = 100, index 60, red is
// 100 + 180 = 280, stored as 24. The stride is in bytes and may exceed 4 * kWidth, since rows can
// be padded.
void fillPicture(uint8_t* data, int stride, int index) {
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < kWidth; ++x) {
            row[4 * x] = static_cast<uint8_t>(x + index * 3);
            row[4 * x + 1] = static_cast<uint8_t>(y + index);
            row[4 * x + 2] = static_cast<uint8_t>((x ^ y) + index);
            row[4 * x + 3] = 255;
        }
    }
}

// Writes interleaved stereo, so data must hold 2 * kSamplesPerFrame floats. Time counts from the
// start of the whole clip: index 1 begins at 1764 / 44100 = 0.04 s. Restarting at zero would break
// the tone at each frame, as 0.04 s holds 17.6 periods of 440 Hz.
void fillSound(float* data, int index) {
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        const double t = static_cast<double>(index * kSamplesPerFrame + i) / 44100.0;
        data[2 * i] = data[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t));
    }
}

// ru_maxrss is a high-water mark in KiB on Linux and never falls. For RUSAGE_CHILDREN it covers
// only children already waited for, and gives the largest one, not a sum.
long peakKb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

double runOurs(const std::string& path) {
    encoder::VideoParameter videoIn;
    encoder::VideoParameter videoOut;
    videoIn.width = videoOut.width = kWidth;
    videoIn.height = videoOut.height = kHeight;
    videoIn.frameRate = videoOut.frameRate = encoder::Ratio{25, 1};
    videoIn.timeBase = videoOut.timeBase = encoder::Ratio{1, 25};
    videoIn.pixelFormat = AV_PIX_FMT_RGBA;
    videoOut.pixelFormat = AV_PIX_FMT_YUV420P;
    videoOut.encoderName = "libx264";
    videoOut.bitRateMode = 3;  // quality from the options
    videoOut.setOption("preset", "veryfast");
    videoOut.setOption("crf", "23");
    encoder::AudioParameter audioIn;
    audioIn.sampleFormat = AV_SAMPLE_FMT_FLT;
    audioIn.timeBase = encoder::Ratio{1, 44100};
    encoder::AudioParameter audioOut = audioIn;
    audioOut.sampleFormat = AV_SAMPLE_FMT_FLTP;
    audioOut.encoderName = "aac";
    audioOut.bitRate = 128000;

    const auto begin = Clock::now();
    OutputMediaFile file;
    std::string error;
    // The chain stops at the first step that fails, so error holds that step's message. Each
    // output stream is added before the filter that feeds it.
    if (!file.open(path, &error) || !file.addStream(&videoOut, &error) || !file.addFilter(&videoIn, &videoOut, &error) ||
        !file.addStream(&audioOut, &error) || !file.addFilter(&audioIn, &audioOut, &error) || !file.start(&error)) {
        std::fprintf(stderr, "set-up failed: %s\n", error.c_str());
        return -1;
    }
    for (int i = 0; i < kFrames; ++i) {
        AVFrame* picture = av_frame_alloc();
        picture->width = kWidth;
        picture->height = kHeight;
        picture->format = AV_PIX_FMT_RGBA;
        // Size and format must be set before this call, which works out the buffers from them.
        // Alignment 0 lets FFmpeg choose, hence linesize is passed on instead of kWidth * 4.
        av_frame_get_buffer(picture, 0);
        fillPicture(picture->data[0], picture->linesize[0], i);
        AVFrame* sound = av_frame_alloc();
        sound->nb_samples = kSamplesPerFrame;
        sound->format = AV_SAMPLE_FMT_FLT;
        sound->sample_rate = 44100;
        av_channel_layout_default(&sound->ch_layout, 2);
        av_frame_get_buffer(sound, 0);
        fillSound(reinterpret_cast<float*>(sound->data[0]), i);
        if (!file.addVideoFrame(picture) || !file.addAudioFrame(sound)) {
            std::fprintf(stderr, "frame refused\n");
            return -1;
        }
    }
    file.stop(false);
    const bool written = file.close(true);
    // Read after close, so the seconds include set-up, generating the input and finishing the
    // file.
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return written ? seconds : -1;
}

// The ffmpeg tool reading raw RGBA from a pipe and the samples from a FIFO-free raw file.
double runFfmpeg(const std::string& folder) {
    // Standard input can carry only the pictures, so the samples go through a file. It is written
    // before the clock starts, and fclose flushes it before ffmpeg opens it.
    const std::string audioPath = folder + "/bench_audio.f32";
    {
        FILE* raw = std::fopen(audioPath.c_str(), "wb");
        if (raw == nullptr) {
            return -1;
        }
        std::vector<float> sound(2 * kSamplesPerFrame);
        for (int i = 0; i < kFrames; ++i) {
            fillSound(sound.data(), i);
            std::fwrite(sound.data(), sizeof(float), sound.size(), raw);
        }
        std::fclose(raw);
    }
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "1920x1080", "-r", "25",
                                     "-i", "pipe:0", "-f", "f32le", "-ar", "44100", "-ac", "2", "-i", audioPath,
                                     "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p",
                                     "-c:a", "aac", "-b:a", "128k", folder + "/bench_ffmpeg.mp4"};
    // These pointers refer into the strings of args, which must stay unchanged until the spawn.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
    // seeing end of input. The copy made by dup2 onto standard input does not carry the flag and
    // survives.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    const auto begin = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy. With this one left open, a write to a full pipe would block
    // forever if the child had exited.
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return -1;
    }
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 4);
    bool ok = true;
    for (int i = 0; i < kFrames && ok; ++i) {
        fillPicture(picture.data(), kWidth * 4, i);
        size_t done = 0;
        // A picture is 8,294,400 bytes, far more than a pipe usually holds, so write may take only
        // part of it and the loop continues from done.
        while (done < picture.size()) {
            const ssize_t n = write(fds[1], picture.data() + done, picture.size() - done);
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    // Must come before waitpid: ffmpeg reads until end of file, so both processes would otherwise
    // wait for each other.
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::remove(audioPath.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_output_media_file [FOLDER]\n"
                         "  FOLDER  folder for the outputs (default TMPDIR, else /tmp)\n"
                         "Prints frames per second and peak memory of OutputMediaFile beside ffmpeg encoding the same\n"
                         "frames.\n");
    setupFFmpegLog();  // FFmpeg's messages as the program has them: errors, into the engine log
    const std::string folder = argc > 1 ? std::string(argv[1]) : fwbench::ScratchRoot();
    const double ours = runOurs(folder + "/bench_output_media_file.mp4");
    // Taken now so that the picture buffer of runFfmpeg cannot raise this figure.
    const long oursKb = peakKb(RUSAGE_SELF);
    const double theirs = runFfmpeg(folder);
    const long theirsKb = peakKb(RUSAGE_CHILDREN);
    std::printf("%-28s %10s %10s %12s\n", "run", "seconds", "frames/s", "peak MiB");
    // A failed run shows -1.00 seconds and 0.0 frames/s; 12 seconds would give 600 / 12 = 50.0.
    std::printf("%-28s %10.2f %10.1f %12.1f\n", "OutputMediaFile", ours, ours > 0 ? kFrames / ours : 0.0,
                oursKb / 1024.0);
    std::printf("%-28s %10.2f %10.1f %12.1f\n", "ffmpeg tool (baseline)", theirs,
                theirs > 0 ? kFrames / theirs : 0.0, theirsKb / 1024.0);
    std::remove((folder + "/bench_output_media_file.mp4").c_str());
    std::remove((folder + "/bench_ffmpeg.mp4").c_str());
    return ours > 0 && theirs > 0 ? 0 : 1;
}
