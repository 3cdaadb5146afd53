/*
 * Turns milliseconds, seconds and frame counts into clock texts and timecodes. Each text is built
 * from an unsigned magnitude with the sign put in front, so the divisions never see a negative
 * number. Millisecond timecodes first become a frame count at the exact rate, which is then split
 * by the rate rounded to a whole number.
 */
#include "base/TimeText.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// Negating INT64_MIN directly would overflow. Here -(v + 1) gives INT64_MAX, and the unsigned + 1
// brings it to 2^63.
std::uint64_t Magnitude(std::int64_t v) {
    return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}

const char* Sign(std::int64_t v) {
    return v < 0 ? "-" : "";
}

// Nearest integer, halves away from zero; 0 for rates that are not usable numbers.
std::int64_t RoundedRate(double rateHz) {
    if (!std::isfinite(rateHz) || rateHz < 0.5 || rateHz > 1e9) {
        return 0;
    }
    return static_cast<std::int64_t>(std::llround(rateHz));
}

// round(ms / 1000 x rate), saturated so that absurd inputs cannot overflow.
std::int64_t FrameCount(std::int64_t ms, double rateHz) {
    const double frames = std::round(static_cast<double>(ms) / 1000.0 * rateHz);
    if (!std::isfinite(frames)) {
        return 0;
    }
    // The limit sits just below 2^63 (about 9.223e18), because casting a double outside the 64-bit
    // range is undefined.
    if (frames >= 9.2e18) {
        return INT64_MAX;
    }
    if (frames <= -9.2e18) {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(frames);
}

// 3661234 ms gives s = 3661, hours = 1, minutes = 61 / 60 = 1, seconds = 1 and millis = 234:
// "01:01:01.234", or "01:01:01.23" with hundredths.
std::string MsText(std::int64_t ms, bool hundredths) {
    const std::uint64_t a = Magnitude(ms);
    const std::uint64_t s = a / 1000;
    const std::uint64_t hours = a / 3600000;
    const std::uint64_t minutes = (s - hours * 3600) / 60;
    const std::uint64_t seconds = (s - hours * 3600) % 60;
    const std::uint64_t millis = a - s * 1000;
    char text[64] = {};
    if (hundredths) {
        std::snprintf(text, sizeof(text), "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%02" PRIu64, Sign(ms),
                      hours, minutes, seconds, millis / 10);
    } else {
        std::snprintf(text, sizeof(text), "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64, Sign(ms),
                      hours, minutes, seconds, millis);
    }
    return text;
}

}  // namespace

std::string MsToTimeString(std::int64_t ms) {
    return MsText(ms, false);
}

std::string MsToTimeStringCs(std::int64_t ms) {
    return MsText(ms, true);
}

std::string SecondsToMinuteString(std::int64_t sec) {
    const std::uint64_t a = Magnitude(sec);
    char text[48] = {};
    std::snprintf(text, sizeof(text), "%s%02" PRIu64 ":%02" PRIu64, Sign(sec), a / 60, a % 60);
    return text;
}

std::string FramesToTimecode(std::int64_t frames, double rateHz) {
    const std::int64_t rate = RoundedRate(rateHz);
    char text[64] = {};
    // Also keeps the division below from dividing by zero.
    if (rate <= 0) {
        std::snprintf(text, sizeof(text), "%s00:00:00.00", Sign(frames));
        return text;
    }
    const std::uint64_t a = Magnitude(frames);
    const std::uint64_t r = static_cast<std::uint64_t>(rate);
    // At 29.97 the rate is 30, so 1805 frames are 60 seconds and frame 5: "00:01:00.05".
    const std::uint64_t total = a / r;
    const std::uint64_t frame = a % r;
    const std::uint64_t h = total / 3600;
    const std::uint64_t m = (total % 3600) / 60;
    const std::uint64_t s = total % 60;
    if (rate >= 100) {
        std::snprintf(text, sizeof(text), "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64,
                      Sign(frames), h, m, s, frame);
    } else {
        std::snprintf(text, sizeof(text), "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%02" PRIu64,
                      Sign(frames), h, m, s, frame);
    }
    return text;
}

// With a fractional rate the text runs behind the clock: 60000 ms at 29.97 is 1798 frames, and
// 1798 / 30 reads "00:00:59.28".
std::string MsToTimecode(std::int64_t ms, double rateHz) {
    return FramesToTimecode(FrameCount(ms, rateHz), rateHz);
}

bool MsToTimecodeParts(std::int64_t ms, std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
                       std::int64_t* frame, double rateHz) {
    const std::int64_t n = FrameCount(ms, rateHz);
    const std::int64_t rate = RoundedRate(rateHz);
    // A negative time is refused even when it rounds to frame 0.
    if (ms < 0 || n < 0 || rate <= 0) {
        return false;
    }
    // Nothing is written before the checks above have passed. Any output pointer may be null.
    const std::int64_t total = n / rate;
    if (hours != nullptr) {
        *hours = total / 3600;
    }
    if (minutes != nullptr) {
        *minutes = (total % 3600) / 60;
    }
    if (seconds != nullptr) {
        *seconds = total % 60;
    }
    if (frame != nullptr) {
        *frame = n % rate;
    }
    return true;
}
