#pragma once
// Shared by the plug-in tests: the Qt application the panels need, a recording effect double, and
// block-wise running of an effect over interleaved float audio.

#include <QApplication>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "AudioEffect.h"

namespace plugintest {

// The process's QApplication (offscreen under the test command), made on first use.
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_plugins";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// An effect whose parameters are a list built by a function from the values it holds; counts how
// often the panel hands it a list and keeps the values of the last one.
class RecordingEffect : public AudioEffect {
public:
    struct Param {
        int type;  // 1 bool, 2 int, 3 float
        std::string name;
        double minimum, maximum, value;
    };
    explicit RecordingEffect(std::vector<Param> params) : params_(std::move(params)) {}

    void filter(AudioSampleBuffer&) override {}
    void flush(AudioSampleBuffer&) override {}
    AudioEffectProperties* getAudioEffectProperties() override {
        auto* list = new AudioEffectProperties();
        for (const Param& p : params_) {
            if (p.type == 2) {
                list->addProperty(makeIntProperty(p.name, p.name, "", static_cast<int>(p.minimum),
                                                  static_cast<int>(p.maximum), 1, static_cast<int>(p.value)));
            } else if (p.type == 3) {
                list->addProperty(makeFloatProperty(p.name, p.name, "", static_cast<float>(p.minimum),
                                                    static_cast<float>(p.maximum), 0.01f,
                                                    static_cast<float>(p.value)));
            } else {
                auto* b = new AudioEffectBoolProperty();
                b->name = p.name;
                b->payload.boolValue = p.value != 0.0;
                list->addProperty(b);
            }
        }
        return list;
    }
    void updateAudioEffectProperties(AudioEffectProperties* list) override {
        ++updates;
        for (unsigned i = 0; i < params_.size(); ++i) {
            if (params_[i].type == 2) {
                params_[i].value = list->getPropertyIntValue(i);
            } else if (params_[i].type == 3) {
                params_[i].value = list->getPropertyFloatValue(i);
            } else {
                params_[i].value = list->getPropertyBoolValue(i) ? 1.0 : 0.0;
            }
        }
    }
    double value(size_t i) const { return params_[i].value; }

    int updates = 0;

private:
    std::vector<Param> params_;
};

// Runs `effect` over interleaved `input` in blocks of `blockFrames`, then flushes; returns all output
// and, when asked, the frame count of each filter call.
inline std::vector<float> runBlocks(AudioEffect& effect, const std::vector<float>& input, int channels,
                                    size_t blockFrames, std::vector<size_t>* blockOutFrames = nullptr) {
    std::vector<float> out;
    AudioSampleBuffer buffer;
    buffer.setChannels(channels);
    const size_t frames = input.size() / static_cast<size_t>(channels);
    auto take = [&]() {
        const size_t n = buffer.size() / sizeof(float);
        const size_t at = out.size();
        out.resize(at + n);
        if (n > 0) {
            std::memcpy(out.data() + at, buffer.data(), n * sizeof(float));
        }
        return n / static_cast<size_t>(channels);
    };
    for (size_t f = 0; f < frames; f += blockFrames) {
        const size_t n = std::min(blockFrames, frames - f);
        buffer.clear();
        buffer.append(reinterpret_cast<const std::uint8_t*>(input.data() + f * channels),
                      n * static_cast<size_t>(channels) * sizeof(float));
        effect.filter(buffer);
        const size_t got = take();
        if (blockOutFrames != nullptr) {
            blockOutFrames->push_back(got);
        }
    }
    buffer.clear();
    effect.flush(buffer);
    take();
    return out;
}

}  // namespace plugintest
