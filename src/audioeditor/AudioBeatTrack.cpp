/*
 * Finds beat times in a WAV file by guessing tempi from an opening window and letting a pool of
 * agents follow them. `track` pulls hops of 512 mono samples from `WavMonoSource`, and
 * `FluxFunction` turns each into one onset value, called a tick. `induce` proposes periods and
 * phases from those values, and `BeatReferee` runs an agent for each and names the best. In
 * non-causal mode the source is rewound after the first induction, so the agents start at the
 * beginning of the file. Positions are kept in ticks until `report` converts them to seconds.
 */
#include "audioeditor/AudioBeatTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#include "AudioFft.h"
#include "base/CLog.h"

namespace {

constexpr std::array<const char*, 9> kAcceptedModes = {
    "single",       "repeated-reset", "repeated-regen",        "random-reset",         "random-regen",
    "auto-reset",   "auto-regen",     "givetransitions-reset", "givetransitions-regen"};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads a RIFF/WAVE file of 16-bit PCM or 32-bit float samples as mono, 512 frames at a time.
class WavMonoSource {
public:
    bool open(const std::string& path) {
        stream_.open(path, std::ios::binary);
        if (!stream_) {
            return false;
        }
        stream_.seekg(0, std::ios::end);
        const int64_t fileSize = stream_.tellg();
        stream_.seekg(0);
        char riff[12] = {};
        if (!stream_.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
            return false;
        }
        bool haveFormat = false;
        // Walks the chunks, each an 8-byte head of name and size followed by its body, until
        // "data" is found. The format must come first, because the frame size is worked out from
        // it; other chunks are skipped.
        while (stream_) {
            char head[8] = {};
            if (!stream_.read(head, 8)) {
                return false;
            }
            uint32_t size = 0;
            std::memcpy(&size, head + 4, 4);
            const int64_t body = stream_.tellg();
            if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
                unsigned char fmt[16] = {};
                stream_.read(reinterpret_cast<char*>(fmt), 16);
                const int tag = fmt[0] | (fmt[1] << 8);
                channels_ = fmt[2] | (fmt[3] << 8);
                std::memcpy(&rate_, fmt + 4, 4);
                bits_ = fmt[14] | (fmt[15] << 8);
                // Tag 1 is integer PCM, 3 is float and 0xFFFE the extensible form, for which the
                // bit depth alone decides here between the two.
                const bool isFloat = (tag == 3 || tag == 0xFFFE) && bits_ == 32;
                const bool isPcm16 = (tag == 1 || tag == 0xFFFE) && bits_ == 16;
                haveFormat = channels_ > 0 && channels_ <= kMaxChannels && rate_ >= kMinRate && rate_ <= kMaxRate &&
                             (isFloat || isPcm16);
                float_ = isFloat;
            } else if (std::memcmp(head, "data", 4) == 0) {
                if (!haveFormat) {
                    return false;
                }
                dataStart_ = body;
                // A size field left 0 or saturated (an unfinished or huge file) means "to the end".
                int64_t bytes = size;
                if (size == 0 || size == 0xFFFFFFFFu || body + bytes > fileSize) {
                    bytes = fileSize - body;
                }
                frameBytes_ = channels_ * (bits_ / 8);
                // Whole frames only: 1003 bytes of stereo float, 8 bytes a frame, give 125 frames
                // and the last 3 bytes are ignored.
                frames_ = bytes / frameBytes_;
                return true;
            }
            // Chunk bodies are padded to an even length, so a body of 5 bytes is skipped as 6.
            stream_.seekg(body + size + (size & 1));
        }
        return false;
    }
    int64_t frames() const { return frames_; }
    double sampleRate() const { return rate_; }
    // Moving the counter is enough, since `read` seeks to its place on every call.
    void rewind() { position_ = 0; }
    // Fills `out` with the next `count` mono samples; zeros past the end.
    void read(float* out, int count) {
        std::fill(out, out + count, 0.0f);
        const int64_t available = std::min<int64_t>(count, frames_ - position_);
        if (available <= 0) {
            return;
        }
        raw_.resize(static_cast<size_t>(available * frameBytes_));
        // A read that ran into the end leaves the stream in a failed state; without clearing it,
        // the reads after a `rewind` would deliver only zeros.
        stream_.clear();
        stream_.seekg(dataStart_ + position_ * frameBytes_);
        stream_.read(reinterpret_cast<char*>(raw_.data()), static_cast<std::streamsize>(raw_.size()));
        const int64_t got = stream_.gcount() / frameBytes_;
        for (int64_t f = 0; f < got; ++f) {
            float sum = 0.0f;
            for (int c = 0; c < channels_; ++c) {
                const unsigned char* p = raw_.data() + f * frameBytes_ + c * (bits_ / 8);
                if (float_) {
                    float v = 0.0f;
                    std::memcpy(&v, p, 4);
                    // A NaN or infinity let through would spread over the whole spectrum and stay
                    // in the flux function's memory of the previous window.
                    sum += std::isfinite(v) ? v : 0.0f;
                } else {
                    int16_t v = 0;
                    std::memcpy(&v, p, 2);
                    sum += static_cast<float>(v) / 32768.0f;
                }
            }
            // The mono value is the mean of the channels, silent ones included: 1.0 and 0.0 give
            // 0.5.
            out[f] = sum / static_cast<float>(channels_);
        }
        position_ += available;
    }

private:
    static constexpr int kMaxChannels = 64;
    static constexpr uint32_t kMinRate = 1000;
    static constexpr uint32_t kMaxRate = 768000;

    std::ifstream stream_;
    std::vector<unsigned char> raw_;
    int64_t dataStart_ = 0;
    int64_t frames_ = 0;
    int64_t position_ = 0;
    int64_t frameBytes_ = 1;
    int channels_ = 0;
    int bits_ = 0;
    uint32_t rate_ = 0;
    bool float_ = false;
};

// Spectral flux of a 1024-sample Hamming window moved by 512 samples: the sum of the rises of the
// magnitude spectrum from one window to the next.
class FluxFunction {
public:
    FluxFunction()
        : fft_(10, false), window_(AudioBeatTrack::kWindowSize), spectrum_(AudioBeatTrack::kWindowSize), previous_(AudioBeatTrack::kWindowSize / 2 + 1),
          hamming_(AudioBeatTrack::kWindowSize) {
        for (size_t i = 0; i < hamming_.size(); ++i) {
            hamming_[i] = static_cast<float>(0.54 - 0.46 * std::cos(2.0 * M_PI * static_cast<double>(i) /
                                                                    static_cast<double>(hamming_.size() - 1)));
        }
    }
    // Needed when the source is rewound: otherwise the first window of the new pass would hold
    // samples from the end of the old one and be compared with its spectrum.
    void reset() {
        std::fill(window_.begin(), window_.end(), 0.0f);
        std::fill(previous_.begin(), previous_.end(), 0.0f);
    }
    float next(const float* hop) {
        constexpr int kHop = AudioBeatTrack::kHopSize;
        // Keeps the newer samples and appends the hop, so neighbouring windows overlap by half.
        // After construction or `reset` the older part is zeros, and the first flux is the full
        // sum of magnitudes because `previous_` is zero too.
        std::memmove(window_.data(), window_.data() + kHop, sizeof(float) * (window_.size() - kHop));
        std::memcpy(window_.data() + window_.size() - kHop, hop, sizeof(float) * kHop);
        for (size_t i = 0; i < window_.size(); ++i) {
            spectrum_[i] = {window_[i] * hamming_[i], 0.0f};
        }
        fft_.transform(spectrum_.data());
        float flux = 0.0f;
        // The input is real, so the upper half of the spectrum mirrors the lower; bins 0 to half
        // the window size carry all of it. Falls in magnitude add nothing, which makes the value
        // react to attacks and not to decays.
        for (size_t k = 0; k < previous_.size(); ++k) {
            const float magnitude = std::hypot(spectrum_[k].re, spectrum_[k].im);
            flux += std::max(0.0f, magnitude - previous_[k]);
            previous_[k] = magnitude;
        }
        return flux;
    }

private:
    AudioFft fft_;
    std::vector<float> window_;
    std::vector<AudioFftComplex> spectrum_;
    std::vector<float> previous_;
    std::vector<float> hamming_;
};

// The onset function filtered forwards and then backwards with the second-order low-pass
// (b = 0.1174 0.2347 0.1174, a = 1 -0.8252 0.2946): smoothed without delay.
std::vector<double> filterForwardBackward(const std::vector<double>& in) {
    static constexpr double b[3] = {0.1174, 0.2347, 0.1174};
    static constexpr double a[3] = {1.0, -0.8252, 0.2946};
    auto pass = [](std::vector<double>& x) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
            // The input must be saved before `v` is overwritten with the output, as the filter
            // works in place. The b values add up to 0.4695 and the a values to 0.4694, so a
            // steady level passes almost unchanged.
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    };
    std::vector<double> out(in);
    pass(out);
    // The second run over the reversed signal undoes the delay of the first. Without it the peaks
    // would move to later ticks, and so would the phases that `induce` derives from them.
    std::reverse(out.begin(), out.end());
    pass(out);
    std::reverse(out.begin(), out.end());
    return out;
}

// Vertex offset (-0.5 .. 0.5) of the parabola through three neighbouring values around a maximum.
double parabolicOffset(double left, double centre, double right) {
    // No downward curve means no maximum to refine, and it also rules out a division by zero. For
    // 1, 4, 3 the curve is -4 and the offset 0.5 * (1 - 3) / -4 = 0.25, towards the larger
    // neighbour.
    const double curve = left - 2.0 * centre + right;
    if (curve >= 0.0) {
        return 0.0;
    }
    return std::clamp(0.5 * (left - right) / curve, -0.5, 0.5);
}

struct Hypothesis {
    double period = 0.0;  // ticks
    double phase = 0.0;   // tick of a beat inside the induction window (window start = 0)
    double strength = 0.0;
};

// Tempo induction over one window of the onset function: up to `count` periods from the peaks of
// its autocorrelation, each with the phase whose beat grid gathers most of the function.
std::vector<Hypothesis> induce(const std::vector<double>& onset, const BeatTrackSizes& sizes, size_t count) {
    std::vector<Hypothesis> result;
    const std::vector<double> smooth = filterForwardBackward(onset);
    const auto n = static_cast<int64_t>(smooth.size());
    // One lag past the last candidate is computed, and one before the first where possible,
    // because a peak is judged against both neighbours. A window too short for that yields no
    // hypotheses.
    const int64_t lagEnd = std::min<int64_t>(sizes.peakEnd + 1, n - 1);
    if (lagEnd <= sizes.peakStart + 1) {
        return result;
    }
    std::vector<double> acf(static_cast<size_t>(lagEnd + 1), 0.0);
    for (int64_t lag = std::max<int64_t>(sizes.peakStart - 1, 1); lag <= lagEnd; ++lag) {
        double sum = 0.0;
        for (int64_t i = 0; i + lag < n; ++i) {
            sum += smooth[i] * smooth[i + lag];
        }
        acf[lag] = sum;
    }
    std::vector<std::pair<double, double>> peaks;  // (value, refined lag)
    for (int64_t lag = std::max<int64_t>(sizes.peakStart, 2); lag < lagEnd; ++lag) {
        // The strict test on the left and the loose one on the right make two equal neighbouring
        // maxima count once, at the smaller lag.
        if (acf[lag] > 0.0 && acf[lag] > acf[lag - 1] && acf[lag] >= acf[lag + 1]) {
            const double refined = static_cast<double>(lag) + parabolicOffset(acf[lag - 1], acf[lag], acf[lag + 1]);
            peaks.emplace_back(acf[lag], refined);
        }
    }
    std::sort(peaks.begin(), peaks.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<std::pair<double, double>> chosen;
    // Taken from the strongest down, so a peak closer than `peakSpacing` to one already chosen
    // gives way to the stronger one.
    for (const auto& peak : peaks) {
        const bool spaced = std::none_of(chosen.begin(), chosen.end(), [&](const auto& c) {
            return std::abs(c.second - peak.second) < sizes.peakSpacing;
        });
        if (spaced && chosen.size() < count) {
            chosen.push_back(peak);
        }
    }
    for (const auto& [value, period] : chosen) {
        Hypothesis best{period, 0.0, -1.0};
        // Tries each whole tick within one period as the first beat and sums the smoothed function
        // along the grid. A period of 43.4 gives 44 phases, 0 to 43. Grid positions stay
        // fractional and are rounded only for the lookup, so rounding errors do not add up.
        for (int64_t offset = 0; offset < static_cast<int64_t>(std::ceil(period)); ++offset) {
            double sum = 0.0;
            for (double pos = static_cast<double>(offset); pos < static_cast<double>(n); pos += period) {
                sum += smooth[static_cast<size_t>(std::lround(std::min(pos, static_cast<double>(n - 1))))];
            }
            if (sum > best.strength) {
                best = {period, static_cast<double>(offset), sum};
            }
        }
        // `strength` served as the best grid sum during the search; from here on it holds the
        // height of the autocorrelation peak.
        best.strength = value;
        result.push_back(best);
    }
    return result;
}

// One beat agent: follows a period and phase, placing each beat on the strongest onset inside a
// window around its prediction.
struct BeatAgent {
    double period = 0.0;
    double lastBeat = 0.0;  // tick of the pass
    double score = 0.0;
    // Failed windows in a row; only a beat inside the inner margin sets it back to 0.
    int misses = 0;
    bool alive = true;
    std::vector<double> beats;  // ticks of the pass, ascending
};

class BeatReferee {
public:
    BeatReferee(const BeatTrackSizes& sizes, const std::string& scoreFunc) : sizes_(sizes), correlation_(scoreFunc == "correlation") {}

    // Agents for the hypotheses of an induction over a window that starts at `windowStart`. Agents
    // of a later induction carry on the leader's history and score up to their first beat, so that
    // the best final agent's history covers the whole file.
    // An agent of a later induction takes its first beat on its grid at `resumeAt` or later.
    void startAgents(const std::vector<Hypothesis>& hypotheses, double windowStart, double resumeAt, bool reset) {
        const BeatAgent* current = best();
        // A copy is required: `best` returns a pointer into `agents_`, which the clearing and the
        // insertions below would invalidate.
        const BeatAgent leader = current != nullptr ? *current : BeatAgent{};
        if (reset) {
            agents_.clear();
        }
        for (const Hypothesis& h : hypotheses) {
            BeatAgent agent;
            agent.period = h.period;
            // Placed one period before the phase, because `advance` predicts the next beat as
            // `lastBeat` plus a period.
            agent.lastBeat = windowStart + h.phase - h.period;
            if (agent.lastBeat + h.period < resumeAt) {
                // Moves on by whole periods, which keeps the phase. With a period of 40,
                // `lastBeat` 100 and `resumeAt` 205, ceil(65 / 40) = 2 periods are added:
                // `lastBeat` becomes 180 and the first beat 220.
                agent.lastBeat += std::ceil((resumeAt - agent.lastBeat - h.period) / h.period) * h.period;
            }
            const double firstBeat = agent.lastBeat + h.period;
            for (double beat : leader.beats) {
                // Takes over only beats before the search window of the first new beat, so none is
                // listed twice. For a first beat at 220 and a period of 40, those before 212 are
                // kept.
                if (beat < firstBeat - kLeft * h.period) {
                    agent.beats.push_back(beat);
                }
            }
            if (!agent.beats.empty()) {
                // The inherited history can end after the grid tick; taking the later one makes
                // the next prediction follow the last beat in the list.
                agent.lastBeat = std::max(agent.lastBeat, agent.beats.back());
                agent.score = leader.score;
            }
            agents_.push_back(agent);
        }
        // The pool holds at most 30 agents: the weakest go first.
        std::stable_sort(agents_.begin(), agents_.end(), [](const BeatAgent& x, const BeatAgent& y) {
            return x.alive != y.alive ? x.alive : x.score > y.score;
        });
        if (agents_.size() > AudioBeatTrack::kAgentCount) {
            agents_.resize(AudioBeatTrack::kAgentCount);
        }
    }

    // Lets every agent place the beats whose windows lie inside the onset function known so far
    // (all of it when `final`).
    void advance(const std::vector<float>& onset, double threshold, bool final) {
        const auto known = static_cast<int64_t>(onset.size());
        for (BeatAgent& agent : agents_) {
            while (agent.alive) {
                const double prediction = agent.lastBeat + agent.period;
                const auto lo = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(prediction - kLeft * agent.period)));
                const auto hi = static_cast<int64_t>(std::floor(prediction + kRight * agent.period));
                // Waits until the whole window and one value after it are known, as the peak may
                // sit on the last tick and its refinement reads the right neighbour. A prediction
                // at 220 with period 40 spans 212 to 236 and needs 238 values.
                if (hi + 1 >= known && !final) {
                    break;
                }
                if (lo >= known) {
                    break;
                }
                // The upper bound is cut only in the final call, where the window may reach past
                // the end of the onset function.
                step(agent, onset, prediction, lo, std::min(hi, known - 1), threshold);
            }
        }
    }

    // The pointer refers into `agents_` and is valid only until the next `startAgents`. Agents
    // without a beat are passed over, so the result is null until one has been placed or
    // inherited.
    const BeatAgent* best() const {
        // A lost agent leads only when every agent is lost.
        const BeatAgent* winner = nullptr;
        for (const BeatAgent& agent : agents_) {
            if (agent.beats.empty()) {
                continue;
            }
            if (winner == nullptr || (agent.alive && !winner->alive) ||
                (agent.alive == winner->alive && agent.score > winner->score)) {
                winner = &agent;
            }
        }
        return winner;
    }
    bool empty() const { return agents_.empty(); }

private:
    static constexpr double kLeft = 0.2;     // outer window before the prediction, of a period
    static constexpr double kRight = 0.4;    // outer window after the prediction, of a period
    static constexpr double kInnerMargin = 4.0;  // ticks
    static constexpr double kCorrection = 0.25;
    static constexpr int kLostAfter = 8;

    void step(BeatAgent& agent, const std::vector<float>& onset, double prediction, int64_t lo, int64_t hi,
              double threshold) {
        int64_t at = lo;
        for (int64_t i = lo; i <= hi; ++i) {
            // The strict comparison keeps the earliest of equal maxima.
            if (onset[i] > onset[at]) {
                at = i;
            }
        }
        const double value = onset[at];
        if (value > threshold) {
            const double left = at > 0 ? onset[at - 1] : 0.0;
            const double right = at + 1 < static_cast<int64_t>(onset.size()) ? onset[at + 1] : 0.0;
            const double beat = static_cast<double>(at) + parabolicOffset(left, value, right);
            const double error = beat - prediction;
            // A beat inside the inner margin confirms the agent; one found only in the outer window
            // counts against it (and towards losing it) while the agent corrects its period.
            const bool inner = std::abs(error) <= kInnerMargin;
            // With "correlation", a beat counts less the further it lies from its prediction: an
            // error of 2 ticks at period 40 gives 1 - 2 / 16 = 0.875. The period used is the one
            // before the correction below.
            const double weight = correlation_ ? 1.0 - std::abs(error) / (kRight * agent.period) : 1.0;
            agent.score += inner ? value * weight : -0.5 * value;
            // Follows a quarter of the error, so a single stray onset bends the tempo only a
            // little: an error of 4 moves a period of 40 to 41. The clamp keeps the agent within
            // the tempo range.
            agent.period = std::clamp(agent.period + kCorrection * error, static_cast<double>(sizes_.minPeriod),
                                      static_cast<double>(sizes_.maxPeriod));
            agent.lastBeat = beat;
            agent.misses = inner ? 0 : agent.misses + 1;
            agent.alive = agent.misses <= kLostAfter;
        } else {
            // No onset stands out, so the beat is set on the prediction itself. The grid thus runs
            // on through a pause, at a cost in score, until the ninth miss in a row ends the
            // agent.
            agent.score -= threshold;
            agent.lastBeat = prediction;
            if (++agent.misses > kLostAfter) {
                agent.alive = false;
            }
        }
        agent.beats.push_back(agent.lastBeat);
    }

    BeatTrackSizes sizes_;
    bool correlation_ = false;
    std::vector<BeatAgent> agents_;
};

}  // namespace

BeatTrackSizes BeatTrackSizes::compute(int64_t fileSamples, double fs, bool nonCausal) {
    constexpr int hop = AudioBeatTrack::kHopSize;
    BeatTrackSizes s;
    s.fileTicks = fileSamples / hop;
    const auto t = static_cast<int64_t>(std::ceil((AudioBeatTrack::kInductionSeconds * fs + hop / 2.0) * (1.0 / hop))) - 1;
    // A file shorter than the induction window uses its last tick but one as the induction point,
    // counted from 1. Without a full hop this becomes -1, a tick the loop in `track` never
    // reaches, so no induction takes place.
    s.inductionTicks = s.fileTicks >= t ? t : s.fileTicks - 1;
    s.accSize = 2 * s.inductionTicks <= s.fileTicks ? 2 * s.inductionTicks : s.fileTicks + 1;
    // The fastest tempo gives the shortest lag. As a scale, 120 beats a minute at 44100 Hz last 60
    // * 44100 / (120 * 512) = 43.07 ticks.
    s.peakStart = static_cast<int64_t>(60.0 * fs / (AudioBeatTrack::kMaxBpm * hop));
    s.peakEnd = static_cast<int64_t>(60.0 * fs / (AudioBeatTrack::kMinBpm * hop));
    s.minPeriod = static_cast<int64_t>(std::floor(60.0 / (AudioBeatTrack::kMaxBpm * hop) * fs));
    s.maxPeriod = static_cast<int64_t>(std::ceil(60.0 / (AudioBeatTrack::kMinBpm * hop) * fs));
    // The inner cast drops the fraction first: 44100 / 512 becomes 86, and the spacing 5.375
    // ticks.
    s.peakSpacing = static_cast<double>(static_cast<int64_t>(fs / hop)) * 0.0625;
    // `track` loops from 0 to this value inclusive. With 1000 file ticks and an induction at tick
    // 430, the first pass takes 431 ticks and leaves exactly 1000 for the second.
    s.total = (nonCausal ? s.inductionTicks : 0) + s.fileTicks;
    return s;
}

BeatInductionMode BeatInductionMode::choose(const std::string& requested) {
    BeatInductionMode m;
    std::string mode = requested;
    // Not among the accepted modes, so it also gets the message below and ends as "single".
    if (mode == "groundtruth") {
        m.errorLines.push_back("Please specify the ground-truth beat-times file path via -b command");
        m.errorLines.push_back("Running regular induction instead.");
    }
    const bool accepted = std::find(kAcceptedModes.begin(), kAcceptedModes.end(), mode) != kAcceptedModes.end();
    if (!accepted) {
        std::string line = "Induction Mode: re-define induction_mode value as one of the following: ";
        for (size_t i = 0; i < kAcceptedModes.size(); ++i) {
            line += std::string(i ? ", " : "") + "\"" + kAcceptedModes[i] + "\"";
        }
        line += " -> \"single\" assumed.";
        m.errorLines.push_back(line);
        mode = "single";
    }
    m.mode = mode;
    m.requestLine = "Requested induction in \"" + mode + "\" operation";
    std::string base = mode;
    if (endsWith(mode, "-reset")) {
        m.resetAfterNewInduction = true;
        base = mode.substr(0, mode.size() - 6);
    } else if (endsWith(mode, "-regen")) {
        m.resetAfterNewInduction = false;
        base = mode.substr(0, mode.size() - 6);
    }
    // `track` compares with these base names: "auto-regen" becomes "supervised" without a reset,
    // while "single" has no suffix and leaves the reset choice unset.
    m.refereeMode = base == "auto" ? "supervised" : base;
    return m;
}

bool AudioBeatTrack::fileExists(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        std::fputs("Bad or nonexistent file! Please specify a supported one.\n", stderr);
        return false;
    }
    return true;
}

void AudioBeatTrack::run(const std::string& wavPath, const AudioBeatTrackOptions& options,
                         const std::atomic<bool>* abortFlag) {
    options_ = options;
    ticksMade_ = 0;
    rewinds_ = 0;
    // On this path, as for a file that `track` cannot read, `resultCallback` is not called and the
    // caller's list stays as it was.
    if (!fileExists(wavPath)) {
        FW_LOG(LOG_WARN, "audio-log:fileName don't exists %s", wavPath.c_str());
        return;
    }
    track(wavPath, abortFlag);
}

void AudioBeatTrack::track(const std::string& wavPath, const std::atomic<bool>* abortFlag) {
    WavMonoSource source;
    if (!source.open(wavPath)) {
        FW_LOG(LOG_WARN, "audio-log:beat tracker cannot read %s", wavPath.c_str());
        return;
    }
    const BeatInductionMode mode = BeatInductionMode::choose(options_.inductionMode);
    for (const std::string& line : mode.errorLines) {
        FW_LOG(LOG_INFO, "audio-log:%s", line.c_str());
    }
    const bool backtrace = options_.nonCausal;
    const double fs = source.sampleRate();
    const BeatTrackSizes sizes = BeatTrackSizes::compute(source.frames(), fs, backtrace);
    const bool reset = mode.resetAfterNewInduction.value_or(false);

    // Re-induction ticks of the pass after the first induction (none for "single").
    std::mt19937 random(7);
    std::vector<int64_t> triggerTicks;
    if (mode.refereeMode == "givetransitions") {
        const size_t slash = wavPath.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : wavPath.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? wavPath : wavPath.substr(slash + 1);
        name = name.substr(0, name.find_last_of('.'));
        std::ifstream triggers(folder + name + "_trigger.txt");
        double seconds = 0.0;
        while (triggers >> seconds) {
            // Trigger times are in seconds: 10 s at 44100 Hz becomes tick 861.
            triggerTicks.push_back(static_cast<int64_t>(seconds * fs / kHopSize));
        }
    }

    FluxFunction flux;
    BeatReferee referee(sizes, options_.scoreFunc);
    std::vector<float> onset;  // onset function of the current pass, one value per tick
    std::vector<float> hop(kHopSize);
    std::vector<float> sinkBeats;
    bool sinkStarted = false;
    double lastReported = -1.0;
    double threshold = 0.0;
    int64_t lastInduction = -1;  // pass tick of the latest induction
    int64_t nextRandom = 0;

    auto report = [&](double tick) {
        // Moves the beat back by half a hop: tick 86 at 44100 Hz is (44032 - 256) / 44100, about
        // 0.993 s.
        const auto seconds = static_cast<float>((kHopSize * tick - kHopSize / 2.0) / fs);
        if (!sinkStarted) {
            sinkStarted = true;  // the first beat empties the list and is not kept
            sinkBeats.clear();
            return;
        }
        sinkBeats.push_back(seconds);
    };
    auto induction = [&](bool first) {
        const auto count = static_cast<int64_t>(onset.size());
        // The first induction uses everything gathered so far, a later one only the newest stretch
        // of the same length, so it follows the present tempo.
        const int64_t span = first ? count : std::min<int64_t>(count, sizes.inductionTicks + 1);
        const std::vector<double> window(onset.end() - span, onset.end());
        double mean = 0.0;
        for (double v : window) {
            mean += v;
        }
        mean /= std::max<double>(1.0, static_cast<double>(window.size()));
        // Set once and kept for the whole run, second pass included: a mean of 10 makes 3 the
        // least an onset must exceed to attract a beat.
        if (first) {
            threshold = 0.3 * mean;
        }
        const auto hypotheses = induce(window, sizes, 6);
        // A later induction resumes where the leader's beats can still be placed.
        const double resumeAt = first ? -1.0 : static_cast<double>(count) - 0.4 * static_cast<double>(sizes.maxPeriod);
        referee.startAgents(hypotheses, static_cast<double>(count - span), resumeAt, first || reset);
        lastInduction = count;
        // The next random induction falls between one and just under two induction windows from
        // here.
        nextRandom = count + sizes.inductionTicks + static_cast<int64_t>(random() % static_cast<uint32_t>(std::max<int64_t>(1, sizes.inductionTicks)));
    };
    auto wantsInduction = [&](int64_t passTick) {
        // Whatever the mode, a full induction window must pass between two inductions.
        if (lastInduction < 0 || passTick - lastInduction < sizes.inductionTicks) {
            return false;
        }
        if (mode.refereeMode == "repeated") {
            return true;
        }
        if (mode.refereeMode == "random") {
            return passTick >= nextRandom;
        }
        if (mode.refereeMode == "givetransitions") {
            // A trigger counts only when the number of ticks in the pass equals it exactly; one
            // that falls within the waiting time above is passed over.
            return std::find(triggerTicks.begin(), triggerTicks.end(), passTick) != triggerTicks.end();
        }
        if (mode.refereeMode == "supervised") {
            const BeatAgent* leader = referee.best();
            // Two failed windows in a row of the leading agent are taken as a sign that the tempo
            // has changed.
            return leader != nullptr && leader->misses >= 2;
        }
        return false;
    };

    // Without the backtrace there is one pass only, and tracking goes on from the tick of the
    // first induction.
    bool inSecondPass = !backtrace;
    bool inducted = false;
    if (sizes.total >= 0) {
        for (int64_t t = 0; t <= sizes.total; ++t) {
            if (abortFlag != nullptr && abortFlag->load()) {
                break;
            }
            if (progressCallback) {
                const float done = sizes.total > 0 ? static_cast<float>(t) / static_cast<float>(sizes.total) : 1.0f;
                progressCallback(done);
            }
            source.read(hop.data(), kHopSize);
            onset.push_back(flux.next(hop.data()));
            ++ticksMade_;
            if (t == sizes.inductionTicks) {
                induction(true);
                inducted = true;
                if (backtrace) {
                    // The phases found in the opening window stay valid, since tick 0 of the new
                    // pass is the same place in the file. Source, flux memory and onset values
                    // must all start over together, or ticks and samples would no longer match.
                    source.rewind();
                    flux.reset();
                    onset.clear();
                    ++rewinds_;
                    inSecondPass = true;
                    // `induction` stored a tick of the first pass; the count restarts with the
                    // second.
                    lastInduction = 0;
                    continue;
                }
            } else if (inducted && inSecondPass) {
                if (wantsInduction(static_cast<int64_t>(onset.size()))) {
                    induction(false);
                }
            }
            if (inducted && inSecondPass) {
                referee.advance(onset, threshold, false);
                if (!backtrace) {
                    if (const BeatAgent* leader = referee.best()) {
                        for (double beat : leader->beats) {
                            // The leader may change between ticks, and its history can differ from
                            // what was already reported. The half-tick gap keeps the times rising
                            // and stops a beat from being sent twice.
                            if (beat > lastReported + 0.5) {
                                report(beat);
                                lastReported = beat;
                            }
                        }
                    }
                }
            }
        }
    }
    // After an abort the final placement is skipped; the callback still receives the beats
    // reported so far, marked as not completed.
    const bool aborted = abortFlag != nullptr && abortFlag->load();
    if (!aborted && inducted) {
        referee.advance(onset, threshold, true);
        if (const BeatAgent* leader = referee.best()) {
            for (double beat : leader->beats) {
                // A beat set on its prediction can lie past the end: with 1000 values, a
                // prediction at 1005 and period 40, the window starts at 997 and is still handled,
                // but tick 1005 is left out here.
                if (beat > lastReported + 0.5 && beat < static_cast<double>(onset.size())) {
                    report(beat);
                    lastReported = beat;
                }
            }
        }
    }
    if (resultCallback) {
        resultCallback(!aborted, sinkBeats);
    }
}
