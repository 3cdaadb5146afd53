/*
 * Stores a clip's audio settings and applies them to its blocks. The setters write atomics and
 * pass a pitch change on to the shifter if there is one; applyVolumeAndFade reads the values anew
 * for each block. Init or CopyFrom must run before a shifter can exist, and the first block
 * through pitchShiftFilter then makes it with the pitch stored by that time. resetPitchShift sets
 * the start from which getPitchShiftPosition counts.
 */
#include "attr/audioproperty/ItemAudioProperty.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AudioSampleBuffer.h"
#include "attr/audioproperty/AudioPitchShift.h"
#include "base/CLog.h"
#include "base/JsonMember.h"
#include "resource/Resource.h"

namespace {

constexpr int kPitchRateHz = 44100;

// Factor of pitch types 1 to 6.
constexpr double kPitchPresets[] = {1.0, 0.7, 1.5, 1.6, 0.5, 2.0};

// Tolerance of 1/100000, so that a volume that is 1 but for rounding skips the multiplication:
// 1.000005 passes (0.5 <= 1), 1.0001 does not (10 > 1), nor does 0, where the right side is 0.
bool countsAsOne(float v) {
    return std::fabs(v - 1.0f) * 100000.0f <= std::min(1.0f, std::fabs(v));
}

}  // namespace

ItemAudioProperty::ItemAudioProperty(Resource* resource, int index)
    : IAudioAttribute(resource), streamIndex(index) {}

ItemAudioProperty::~ItemAudioProperty() = default;

std::shared_ptr<AudioPitchShift> ItemAudioProperty::shifter() const {
    // The caller gets its own shared reference, so a shifter in use stays alive when
    // replaceShifter drops it meanwhile.
    std::lock_guard<std::mutex> lock(shifterMutex);
    return pitchShifter;
}

std::shared_ptr<AudioPitchShift> ItemAudioProperty::playingShifter() {
    std::lock_guard<std::mutex> lock(shifterMutex);
    // Made under the lock, so two threads cannot each make one. The pitch setters store the new
    // factor before they look for a shifter, so a change is either read here or finds the shifter
    // already made.
    if (pitchShifter == nullptr && shifterWanted) {
        pitchShifter = std::make_shared<AudioPitchShift>();
        pitchShifter->setPitch(pitch.load());
    }
    return pitchShifter;
}

void ItemAudioProperty::replaceShifter() {
    // Declared outside the locked block so that the old shifter, if this is its last reference, is
    // destroyed only after the mutex is released.
    std::shared_ptr<AudioPitchShift> old;
    {
        std::lock_guard<std::mutex> lock(shifterMutex);
        old.swap(pitchShifter);
        shifterWanted = true;
    }
}

bool ItemAudioProperty::hasPitchShifter() const {
    return shifter() != nullptr;
}

bool ItemAudioProperty::Init() {
    replaceShifter();
    setPitchType(1);
    fadeOut.store(0.0);
    Resource* resource = GetResource();
    if (resource == nullptr) {
        return false;
    }
    duration.store(resource->GetDuration());
    return true;
}

rapidjson::Value ItemAudioProperty::Serialization(rapidjson::Document& doc) {
    auto& alloc = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, alloc);
    object.AddMember("mute", mute.load(), alloc);
    object.AddMember("fadeInDuration", fadeIn.load(), alloc);
    object.AddMember("fadeOutDuration", fadeOut.load(), alloc);
    object.AddMember("multiple", static_cast<double>(volume.load()), alloc);
    object.AddMember("pitch", pitch.load(), alloc);
    object.AddMember("pitchType", pitchType.load(), alloc);
    return object;
}

// Returns -1 with nothing changed unless value is an object; an absent member keeps the current
// setting.
int ItemAudioProperty::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // Members of the wrong type are skipped like absent ones.
    if (const auto* m = FindJsonMember(value, "mute"); m != nullptr && m->IsBool()) {
        mute.store(m->GetBool());
    }
    if (const auto* m = FindJsonMember(value, "fadeInDuration"); m != nullptr && m->IsNumber()) {
        fadeIn.store(m->GetDouble());
    }
    if (const auto* m = FindJsonMember(value, "fadeOutDuration"); m != nullptr && m->IsNumber()) {
        fadeOut.store(m->GetDouble());
    }
    if (const auto* m = FindJsonMember(value, "multiple"); m != nullptr && m->IsNumber()) {
        volume.store(static_cast<float>(m->GetDouble()));
    }
    if (const auto* m = FindJsonMember(value, "pitch"); m != nullptr && m->IsNumber()) {
        pitch.store(m->GetDouble());
        if (auto shift = shifter()) {
            shift->setPitch(m->GetDouble());
        }
    }
    // Read after the pitch because types 1 to 6 replace it with their preset: pitch 1.3 with type
    // 2 ends as 0.7, with type 0 it stays 1.3.
    if (const auto* m = FindJsonMember(value, "pitchType"); m != nullptr && m->IsInt()) {
        setPitchType(m->GetInt());
    }
    return 0;
}

bool ItemAudioProperty::Cut(double startDeltaSec, double /*endDeltaSec*/) {
    // The duration as it stands at the call; Cut does not change it. A positive start delta
    // removes the fade-in and limits the fade-out, any other does the reverse: with length 3 and
    // fade-out 5, a start delta of 1 leaves 0 and 3.
    const double length = GetDuration();
    if (startDeltaSec > 0.0) {
        fadeIn.store(0.0);
        if (fadeOut.load() > length) {
            fadeOut.store(length);
        }
    } else {
        if (fadeIn.load() > length) {
            fadeIn.store(length);
        }
        fadeOut.store(0.0);
    }
    return true;
}

ObjectAttribute* ItemAudioProperty::Clone() {
    auto* copy = new ItemAudioProperty(GetResource(), streamIndex);
    copy->Init();
    copy->CopyFrom(this);
    return copy;
}

void ItemAudioProperty::CopyFrom(const ObjectAttribute* other) {
    const auto* source = dynamic_cast<const ItemAudioProperty*>(other);
    if (source == nullptr || source == this) {
        return;
    }
    duration.store(source->duration.load());
    mute.store(source->mute.load());
    volume.store(source->volume.load());
    fadeIn.store(source->fadeIn.load());
    fadeOut.store(source->fadeOut.load());
    streamIndex = source->streamIndex;
    replaceShifter();
    // The factor goes first: type 0 has no preset and leaves it as copied, while types 1 to 6 set
    // it again from the table.
    pitch.store(source->pitch.load());
    setPitchType(source->pitchType.load());
}

// The fade just set wins and the other gives way so that they do not overlap: in a 10 s clip with
// a 4 s fade-out, a fade-in of 8 s shortens the fade-out to 2 s.
void ItemAudioProperty::setFadeIn(double seconds) {
    fadeIn.store(seconds);
    const double length = GetDuration();
    if (seconds + fadeOut.load() > length) {
        fadeOut.store(length - seconds);
    }
}

void ItemAudioProperty::setFadeOut(double seconds) {
    fadeOut.store(seconds);
    const double length = GetDuration();
    if (fadeIn.load() + seconds > length) {
        fadeIn.store(length - seconds);
    }
}

void ItemAudioProperty::setPitch(double factor) {
    pitchType.store(0);
    pitch.store(factor);
    if (auto shift = shifter()) {
        shift->setPitch(factor);
    }
}

double ItemAudioProperty::setPitchType(int type) {
    pitchType.store(type);
    // Other types, 0 among them, keep the current factor, which is then also the result. Type 3
    // stores and returns 1.5.
    if (type >= 1 && type <= 6) {
        pitch.store(kPitchPresets[type - 1]);
    }
    const double factor = pitch.load();
    if (auto shift = shifter()) {
        shift->setPitch(factor);
    }
    return factor;
}

void ItemAudioProperty::setDuration(double seconds) {
    const double old = duration.load();
    duration.store(seconds);
    if (old > 0.0) {
        const double scale = seconds / old;
        fadeIn.store(fadeIn.load() * scale);
        fadeOut.store(fadeOut.load() * scale);
    } else {
        // Nothing to scale from: keep the fades, within the new length.
        const double limit = std::max(0.0, seconds);
        fadeIn.store(std::min(fadeIn.load(), limit));
        fadeOut.store(std::min(fadeOut.load(), limit));
    }
    FW_LOG(LOG_DEBUG, "audio-----:duration:%f,fadeIn:%f,fadeOut:%f", seconds, fadeIn.load(), fadeOut.load());
}

void ItemAudioProperty::applyVolumeAndFade(float* block, int frames, long position) {
    if (mute.load()) {
        silence(block, frames);
        return;
    }
    const float factor = volume.load();
    if (!countsAsOne(factor)) {
        applyVolume(block, frames, factor);
    }
    applyFadeIn(block, frames, position);
    applyFadeOut(block, frames, position);
}

void ItemAudioProperty::silence(float* block, int frames) const {
    std::fill(block, block + static_cast<long>(frames) * channels, 0.0f);
}

void ItemAudioProperty::applyVolume(float* block, int frames, float factor) const {
    const long samples = static_cast<long>(frames) * channels;
    for (long s = 0; s < samples; ++s) {
        block[s] *= factor;
    }
}

void ItemAudioProperty::applyFadeIn(float* block, int frames, long position) {
    const double rate = sampleRate.load();
    // Whole frames: 1 s at 44100 Hz gives 44100, so frame 22050 gets 0.5 on the linear curve. In a
    // block that runs past the fade, fadeGain's clamp leaves the later frames unchanged.
    const long length = static_cast<long>(fadeIn.load() * rate);
    if (position >= length) {
        return;
    }
    for (int j = 0; j < frames; ++j) {
        const double gain = fadeGain(fadeShape, position + j, length);
        float* frame = block + static_cast<long>(j) * channels;
        for (int c = 0; c < channels; ++c) {
            frame[c] = static_cast<float>(frame[c] * gain);
        }
    }
}

void ItemAudioProperty::applyFadeOut(float* block, int frames, long position) {
    const double rate = sampleRate.load();
    const double out = fadeOut.load();
    const long length = static_cast<long>(out * rate);
    // With a duration of 10 s and a fade-out of 2 s, length is 88200 and start 352800. For a block
    // at 352000 the loop begins at j = 800, where 88200 frames remain and the gain is 1; on the
    // linear curve it reaches 0 at frame 441000, the clip's end.
    const long start = static_cast<long>((duration.load() - out) * rate);
    if (position + frames <= start) {
        return;
    }
    // Every frame at or after the fade start gets the gain of the frames remaining to its end,
    // also inside the block that straddles the start.
    for (int j = std::max(0L, start - position); j < frames; ++j) {
        const float gain = static_cast<float>(fadeGain(fadeShape, start + length - position - j, length));
        float* frame = block + static_cast<long>(j) * channels;
        for (int c = 0; c < channels; ++c) {
            frame[c] *= gain;
        }
    }
}

double ItemAudioProperty::fadeGain(int shape, long position, long length) {
    double x = 0.0;
    if (length > 0) {
        x = static_cast<double>(position) / static_cast<double>(length);
    } else {
        x = position > 0 ? 1.0 : 0.0;  // a fade of no length is a step at its position
    }
    // Keeps x in the domain of the curves: sqrt(1 - x), asin and acos give NaN outside it.
    x = std::clamp(x, 0.0, 1.0);
    switch (shape) {
        case 1:
            return std::sin(M_PI * x / 2.0);
        case 2: {
            const double u = 2.0 * x - 1.0;
            return 1.0 - std::cos((u * u * u + 1.0) * M_PI / 4.0);
        }
        case 3:
            return (1.0 - std::cos(M_PI * x)) / 2.0;
        case 4:
            // The gain drops by 0.2 per factor of ten: 1 at x = 1, 0.8 at 0.1, and 0 from 0.00001
            // down.
            return x <= 0.0 ? 0.0 : std::clamp(std::log10(x) * 0.2 + 1.0, 0.0, 1.0);
        case 5:
            return 1.0 - (1.0 - x) * (1.0 - x);
        case 6:
            return x * x;
        case 7:
            return x * x * x;
        case 8:
            return std::sqrt(x);
        case 9:
            return std::cbrt(x);
        case 10:
            return 1.0 - std::sqrt(1.0 - x);
        case 11:
            return std::exp((1.0 - x) * -11.512925464970227);
        case 12:
            return std::asin(x) * 0.6366197723675814;
        case 13:
            return std::acos(1.0 - 2.0 * x) * 0.3183098861837907;
        case 14:
            return x <= 0.5 ? std::cbrt(2.0 * x) * 0.5 : 1.0 - std::cbrt(2.0 * (1.0 - x)) * 0.5;
        case 15: {
            if (x <= 0.5) {
                const double u = 2.0 * x;
                return u * u * u * 0.5;
            }
            const double u = 2.0 * (1.0 - x);
            return 1.0 - u * u * u * 0.5;
        }
        case 16:
            return 1.0;
        default:
            return x;
    }
}

double ItemAudioProperty::resetPitchShift(double seconds) {
    // A shifter not made yet has nothing to empty; one made later starts empty.
    if (auto shift = shifter()) {
        shift->clear();
    }
    // Start offset in frames: 2 s gives 88200. Added to the shifter's output count, it makes
    // getPitchShiftPosition count from the clip's start, not from the seek.
    pitchStart.store(static_cast<long>(seconds * kPitchRateHz));
    return seconds * kPitchRateHz;
}

// The local reference keeps the shifter alive through filter. When audio passes unchanged, 1024
// stereo frames are 8192 bytes and a negative count becomes 0.
void ItemAudioProperty::pitchShiftFilter(const float* frames, int count, AudioSampleBuffer& out, bool last) {
    if (auto shift = playingShifter()) {
        shift->filter(frames, count, out, last);
        return;
    }
    // Without a shifter (never initialised) the audio passes unchanged.
    out.append(reinterpret_cast<const std::uint8_t*>(frames),
               static_cast<std::size_t>(std::max(0, count)) * channels * bytesPerSample);
}

long ItemAudioProperty::getPitchShiftPosition() const {
    const auto shift = shifter();
    return (shift ? shift->getOutputSamples() : 0L) + pitchStart.load();
}

float ItemAudioProperty::linearToDb(float x) {
    // dbToLinear turns this infinity back into 0, so silence survives the round trip. A factor of
    // 0.5 gives about -6 dB.
    if (x == 0.0f) {
        return -std::numeric_limits<float>::infinity();
    }
    return 20.0f * std::log10(x);
}

float ItemAudioProperty::dbToLinear(float dB) {
    if (std::isnan(dB) || std::isinf(dB)) {
        return 0.0f;
    }
    return std::pow(10.0f, dB / 20.0f);
}
