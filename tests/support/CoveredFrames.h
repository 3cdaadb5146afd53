#pragma once
// The cases of the tests of which frames a clip, a title and a subtitle cue cover: at 25, 29.97, 30
// and 60 frames per second, an overlay clip, a title and two or three cues whose starts and ends fall
// on frames and between them (and on frames whose time a product of the frame's length lands just
// below), with the frames each covers: exactly the frames n with start <= n / rate < end. What a
// frame shows is read from its luma: the overlay clip is blue over a grey clip (dark near the top left
// corner of the inset it makes), the title white in the middle, a cue white near the bottom edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fwtest {

// The timeline of every case: a grey clip this long on the main track.
constexpr int kCoverageSpanMs = 4000;

// A span in milliseconds, [startMs, endMs); the tables use halves of a millisecond at most.
struct CoverageSpan {
    double startMs = 0.0;
    double endMs = 0.0;
    double lengthMs() const { return endMs - startMs; }
};

struct CoverageCase {
    std::string name;
    int rateNum = 25;
    int rateDen = 1;
    CoverageSpan overlay;
    CoverageSpan title;
    std::vector<CoverageSpan> cues;  // whole milliseconds (an SRT file's times)
};

// Whether frame n (at num / den frames per second) lies in the span: in whole half-milliseconds
// times the rate, so that no rounding decides.
inline bool Covers(const CoverageSpan& span, int64_t n, int num, int den) {
    const auto halves = [](double ms) { return static_cast<int64_t>(ms * 2.0 + 0.5); };
    const int64_t at = n * den * 2000;  // the frame's time in half-milliseconds, times num
    return halves(span.startMs) * num <= at && at < halves(span.endMs) * num;
}

// The frames of `spanMs` at the case's rate (a part of a frame counting as one).
inline int FrameCount(const CoverageCase& c, int spanMs) {
    const int64_t numerator = static_cast<int64_t>(spanMs) * c.rateNum;
    const int64_t denominator = static_cast<int64_t>(c.rateDen) * 1000;
    return static_cast<int>((numerator + denominator - 1) / denominator);
}

// The subtitle file's clip starts here and lasts to the end of the span; the titles lie before it, so
// that a title shows over the grey clip alone (the export blends such a title on the processor).
constexpr double kCueClipStartMs = 2100.0;

inline std::vector<CoverageCase> CoverageCases() {
    // Cue edges are whole centiseconds or fall where a centisecond's rounding moves no frame (the
    // subtitle renderer keeps centiseconds).
    return {
        // 40 ms a frame: the overlay on frames 50 and 75, the title between frames, a cue on frames
        // 55 and 65 and one between frames.
        {"25fps", 25, 1, {2000, 3000}, {1010, 1990}, {{2200, 2600}, {2610, 3030}}},
        // 33.3 ms a frame: the title on frames 33 and 57 (1100 and 1900 ms), the overlay between
        // frames; cues on frames 75 and 90, between frames, and on frames 111 and 117 (3700 and
        // 3900 ms, which 111 and 117 steps of a frame's length land a little below).
        {"30fps", 30, 1, {2010, 2990}, {1100, 1900}, {{2500, 3000}, {3010, 3290}, {3700, 3900}}},
        // 33.37 ms a frame: the title on frames 30 and 60 (1001 and 2002 ms), the overlay on frames
        // 60 and 90 right after it; a cue from frame 90 (3003 ms) and one between frames.
        {"29.97fps", 30000, 1001, {2002, 3003}, {1001, 2002}, {{2210, 2990}, {3003, 3500}}},
        // 16.7 ms a frame: the title on frames 12 and 60, the overlay between frames, cues on frames
        // 132 and 150, between frames, and on frames 222 and 234.
        {"60fps", 60, 1, {1010, 1990}, {200, 1000}, {{2200, 2500}, {2510, 3020}, {3700, 3900}}},
    };
}

inline std::string SrtTime(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

// An SRT file with one line per cue, for a clip starting at `clipStartMs` (the cues' times are
// timeline times).
inline std::string SrtOf(const std::vector<CoverageSpan>& cues, double clipStartMs) {
    std::string srt;
    int number = 1;
    for (const CoverageSpan& cue : cues) {
        srt += std::to_string(number++) + "\n" + SrtTime(static_cast<int>(cue.startMs - clipStartMs)) + " --> " +
               SrtTime(static_cast<int>(cue.endMs - clipStartMs)) + "\nCUE LINE\n\n";
    }
    return srt;
}

// A title template without animations: "HIH" large and white in the box (0.3, 0.3, 0.4, 0.4), on one
// line that fits the box of the tables' 320 x 180 canvas.
inline std::string StillTitleTemplate() {
    std::string chars;
    for (const char* c : {"72", "73", "72"}) {
        chars += std::string(chars.empty() ? "" : ",") + R"({"char":)" + c +
                 R"(,"ffn":"Liberation Sans","fsize":48,"fcolor":4294967295,"bs":0,"bc":4278190080,"bb":0,"st":0,"ss":0,"sc":4278190080,"sb":0})";
    }
    return std::string(R"({"type":"editor","fragments":{"scale2":1.0,"chars":[)") + chars +
           R"(],"lineSpace":0,"charSpace":0,"align":2,"angle":0.0,"x":0.3,"y":0.3,"w":0.4,"h":0.4,)"
           R"("inFlter":0,"inFlterTime":0,"outFlter":9,"outFlterTime":0}})";
}

struct FrameShows {
    bool overlay = false;
    bool title = false;
    bool cue = false;
};

// What a picture of `width` x `height` luma samples (rows top first, `stride` apart) shows.
inline FrameShows ShowsOfLuma(const unsigned char* luma, int width, int height, int stride = 0) {
    stride = stride > 0 ? stride : width;
    auto at = [&](int x, int y) { return static_cast<int>(luma[static_cast<size_t>(y) * stride + x]); };
    auto bright = [&](int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                count += at(x, y) >= 180 ? 1 : 0;
            }
        }
        return count;
    };
    FrameShows shows;
    // The overlay clip sits in the middle of the picture, half its size: a patch near its top left
    // corner, clear of the title.
    long sum = 0;
    int samples = 0;
    for (int y = height * 27 / 100; y < height * 32 / 100; ++y) {
        for (int x = width * 27 / 100; x < width * 32 / 100; ++x) {
            sum += at(x, y);
            ++samples;
        }
    }
    shows.overlay = sum < 80L * samples;
    shows.title = bright(width * 3 / 10, width * 7 / 10, height * 3 / 10, height * 7 / 10) >= 12;
    shows.cue = bright(width / 10, width * 9 / 10, height * 8 / 10, height) >= 12;
    return shows;
}

// Every frame of `shown` (the first frames of the span) against the case's table; the first few
// frames that differ are named.
inline void ExpectCoverage(const CoverageCase& c, const std::vector<FrameShows>& shown) {
    const int frames = std::min<int>(FrameCount(c, kCoverageSpanMs), static_cast<int>(shown.size()));
    int wrong = 0;
    for (int n = 0; n < frames; ++n) {
        bool cue = false;
        for (const CoverageSpan& span : c.cues) {
            cue = cue || Covers(span, n, c.rateNum, c.rateDen);
        }
        const FrameShows expected{Covers(c.overlay, n, c.rateNum, c.rateDen), Covers(c.title, n, c.rateNum, c.rateDen),
                                  cue};
        const FrameShows& got = shown[static_cast<size_t>(n)];
        if (got.overlay != expected.overlay || got.title != expected.title || got.cue != expected.cue) {
            if (++wrong <= 8) {
                ADD_FAILURE() << c.name << " frame " << n << ": overlay " << got.overlay << " (expected "
                              << expected.overlay << "), title " << got.title << " (" << expected.title << "), cue "
                              << got.cue << " (" << expected.cue << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": frames that differ from their spans, of " << frames;
}

}  // namespace fwtest
