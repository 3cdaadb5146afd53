#pragma once
// A video-effect family whose set-up runs a given body on the plug-in thread, so tests can fill the
// engine's effect catalogues as the real families would.

#include <functional>
#include <utility>

#include "app/PluginFamilies.h"

class BodyFamily : public IVideoEffectLoader {
public:
    explicit BodyFamily(std::function<void(CApplication*)> body) : body_(std::move(body)) {}
    bool Setup(CApplication* application) override {
        body_(application);
        return true;
    }
    void CheckOpenGL() override {}

private:
    std::function<void(CApplication*)> body_;
};
