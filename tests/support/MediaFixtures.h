#pragma once
// Small media files for tests, made on the spot by the ffmpeg tool (lavfi sources, 160x90).
// The tool runs from an argument vector through posix_spawnp, never through a shell.

#include "support/ScratchDir.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunTool.h"

extern char** environ;

namespace fwtest {

// Runs `ffmpeg -nostdin -hide_banner -loglevel error -y <args...>`; true when it exits with 0.
inline bool RunFfmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(std::move(all));
}

// A fresh folder below the test build's tmp folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = fwtest::TestTmpDir() + "/media-XXXXXX";
        std::filesystem::create_directories(fwtest::TestTmpDir());
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The milestone clip: 2 s of 320x180 testsrc2 at 25 fps in H.264 with a 440 Hz tone (AAC).
inline bool MakeMilestoneClip(const std::string& path) {
    return RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
}

// 2 s of 160x90 test picture at 25 fps (or `rate`, e.g. "30000/1001") in H.264 with a 440 Hz
// stereo tone (AAC), audio tagged "eng".
inline bool MakeVideoWithAudio(const std::string& path, double seconds = 2.0,
                               const std::string& rate = "25") {
    const std::string duration = std::to_string(seconds);
    return RunFfmpeg({"-f",
                      "lavfi",
                      "-i",
                      "testsrc=size=160x90:rate=" + rate + ":duration=" + duration,
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=440:sample_rate=44100:duration=" + duration,
                      "-ac",
                      "2",
                      "-c:v",
                      "libx264",
                      "-preset",
                      "ultrafast",
                      "-pix_fmt",
                      "yuv420p",
                      "-color_primaries",
                      "bt709",
                      "-color_trc",
                      "bt709",
                      "-colorspace",
                      "bt709",
                      "-c:a",
                      "aac",
                      "-b:a",
                      "64k",
                      "-metadata:s:a:0",
                      "language=eng",
                      "-shortest",
                      path});
}

// `seconds` of one solid colour (an FFmpeg colour name) at `size` and 25 fps in H.264, tagged
// BT.709, with a stereo tone of `toneHz` (AAC).
inline bool MakeColourClipWithTone(const std::string& path, const std::string& colour, int toneHz,
                                   double seconds = 3.0, const std::string& size = "320x240") {
    const std::string duration = std::to_string(seconds);
    return RunFfmpeg({"-f", "lavfi", "-i", "color=c=" + colour + ":size=" + size + ":rate=25:duration=" + duration,
                      "-f", "lavfi", "-i",
                      "sine=frequency=" + std::to_string(toneHz) + ":sample_rate=44100:duration=" + duration, "-ac",
                      "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-color_primaries",
                      "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-c:a", "aac", "-b:a", "64k",
                      "-shortest", path});
}

// 2 s of 160x90 test picture, no audio.
inline bool MakeVideoOnly(const std::string& path, double seconds = 2.0, const std::string& rate = "25") {
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "testsrc=size=160x90:rate=" + rate + ":duration=" + std::to_string(seconds), "-c:v",
                      "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
}

// 0.4 s of 64x36 10-bit HEVC in Matroska, tagged BT.2020 / PQ, whose content light level
// ("maxcll,maxfall") lives only in the encoder's SEI messages.
inline bool MakeHdr10Hevc(const std::string& path, const std::string& maxCll) {
    return RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.4", "-c:v", "libx265",
                      "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params",
                      "max-cll=" + maxCll + ":log-level=error", "-color_primaries", "bt2020", "-color_trc",
                      "smpte2084", "-colorspace", "bt2020nc", path});
}

// `seconds` of pictures whose frames carry their own number: eight vertical bands, band k white
// when bit k of the frame number is set and black otherwise, lossless H.264 in `pixelFormat` without
// sound, tagged BT.709 as exports are (an untagged picture this small reads as BT.601).
inline bool MakeIndexedClip(const std::string& path, double seconds, const std::string& rate = "25",
                            const std::string& size = "64x36", const std::string& pixelFormat = "yuv420p") {
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "nullsrc=size=" + size + ":rate=" + rate + ":duration=" + std::to_string(seconds) +
                          ",format=gray,geq=lum='16+219*mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)',format=" +
                          pixelFormat,
                      "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "25", "-colorspace", "bt709",
                      "-color_primaries", "bt709", "-color_trc", "bt709", path});
}

// The frame number that a row of a picture made by MakeIndexedClip codes: the first channel of the
// pixel in the middle of each band (pixels `bytesPerPixel` apart), above the middle level or not.
inline int IndexedFrameNumber(const unsigned char* row, int width, int bytesPerPixel) {
    int number = 0;
    for (int band = 0; band < 8; ++band) {
        const int x = (2 * band + 1) * width / 16;
        if (row[static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel)] > 128) {
            number |= 1 << band;
        }
    }
    return number;
}

// A 1 s stereo tone.
inline bool MakeAudioOnly(const std::string& path, double seconds = 1.0) {
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds), "-ac", "2",
                      path});
}

// A single 160x90 picture (PNG, JPEG, ... by the extension of `path`).
inline bool MakePicture(const std::string& path) {
    return RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=1", "-frames:v", "1", path});
}

// An MP3 tone with an attached cover picture.
inline bool MakeAudioWithCover(const std::string& path, const std::string& coverPng) {
    return MakePicture(coverPng) &&
           RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-i", coverPng,
                      "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
                      "attached_pic", "-id3v2_version", "3", path});
}

}  // namespace fwtest
