#pragma once
// Fixtures of the entry-point tests: text-effect and title packages written on the spot, an
// attribute listener that records its calls, and a GL target whose ink can be counted.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"
#include "subtitle/SubtitleTestSupport.h"
#include "support/ScratchDir.h"
#include "text/SsaRenderer.h"
#include "text/TextGlTarget.h"

namespace fwtest {

// One dialogue "Hello" over the script's argument (the initial duration), at the bottom.
inline const char* const kHelloInit = R"LUA(
function init() return true end
function execute(n)
    local doc = document.get()
    local d = dialog.new()
    d:set_text("Hello")
    d:set_start(0)
    d:set_end(n)
    doc:append(d)
    return true
end
)LUA";

// A title template: "Hi" in the fixture's sans family, box (0.25, 0.25, 0.5, 0.5), in-animation
// 500 ms and out-animation 700 ms; the duration comes from the package.
inline std::string TitleTemplate() {
    std::string chars;
    for (const char* c : {"72", "105"}) {
        chars +=
            std::string(chars.empty() ? "" : ",") + R"({"char":)" + c +
            R"(,"ffn":"Liberation Sans","fsize":48,"fcolor":4294967295,"bs":1,"bc":4278190080,"bb":2,"st":3,"ss":4,"sc":4278190335,"sb":5})";
    }
    return std::string(R"({"type":"editor","fragments":{"scale2":1.0,"chars":[)") + chars +
           R"(],"lineSpace":3,"charSpace":1,"align":2,"angle":0.0,"x":0.25,"y":0.25,"w":0.5,"h":0.5,)"
           R"("inFlter":1,"inFlterTime":500,"outFlter":12,"outFlterTime":700}})";
}

struct PackageSpec {
    std::string type = "text";
    std::string init = kHelloInit;  // init.lua, or configure's template for "editor"
    std::string animation;          // anim.lua when not empty
    int initdurMs = 3000;
    bool writeInit = true;
};

// A text-effect package (a title package for "editor") in `dir`.
inline std::unique_ptr<SubtitleResource> MakePackage(const ScratchDir& dir, const PackageSpec& spec) {
    auto* config = new TextEffectConfig();
    config->folder = dir.path();
    config->type = spec.type;
    config->init = dir / (spec.type == "editor" ? "template.json" : "init.lua");
    if (spec.writeInit) {
        EXPECT_TRUE(WriteBytes(config->init, spec.init));
    }
    if (!spec.animation.empty()) {
        config->script = dir / "anim.lua";
        EXPECT_TRUE(WriteBytes(config->script, spec.animation));
    }
    config->initdurMs = spec.initdurMs;
    if (spec.type == "editor") {
        return std::make_unique<TitleResource>(nullptr, config);
    }
    return std::make_unique<TextEffectResource>(nullptr, config);
}

inline PackageSpec TitleSpec(int initdurMs = 5000) {
    PackageSpec spec;
    spec.type = "editor";
    spec.init = TitleTemplate();
    spec.initdurMs = initdurMs;
    return spec;
}

// Records the change codes an attribute's listener receives, per listener.
struct ListenerLog {
    std::vector<std::uint64_t> codes;
    static void Callback(void* user, std::uint64_t code) {
        static_cast<ListenerLog*>(user)->codes.push_back(code);
    }
};

// Pixels with ink (alpha > 0) of a target, and the rows (counted from the top) that have ink.
struct Ink {
    int pixels = 0;
    int firstRow = -1;
    int lastRow = -1;
    std::vector<std::uint8_t> image;
};

inline Ink InkOf(const TextGlTarget& target) {
    Ink ink;
    ink.image = target.read();
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (TextGlTarget::at(ink.image, target.width(), x, target.height() - 1 - y, 3) > 0) {
                ++ink.pixels;
                ink.firstRow = ink.firstRow < 0 ? y : ink.firstRow;
                ink.lastRow = y;
            }
        }
    }
    return ink;
}

// A GL test with the two renderer slots of a drawing context.
class SubtitleGlTest : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            delete assSlot_;
            delete titleSlot_;
            assSlot_ = nullptr;
            titleSlot_ = nullptr;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlFixture::TearDown();
    }
    RendererPriv* assSlot_ = nullptr;
    RendererPriv* titleSlot_ = nullptr;
};

}  // namespace fwtest
