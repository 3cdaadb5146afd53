#pragma once
// Text and title clips on the real timeline of the property wrapper tests: text-effect packages
// written on the spot (a script that writes the given dialogue lines, or a title template), their
// blocks on the subtitle track with the subtitle library's real attributes.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "attr/ObjectAttribute.h"
#include "model/StrFileBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/TrackBase.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"
#include "support/ScratchDir.h"

namespace proptest {

// One dialogue line a text package's script writes: it starts at `startMs` and lasts to the end
// of the clip; `ownAnimation` marks it as animated by the script itself.
struct ScriptLine {
    std::string text;
    int startMs = 0;
    bool ownAnimation = false;
};

class SubtitleClipTest : public PropertyWrapperTest {
protected:
    // A text clip whose document holds `lines`, at `startMs` on the subtitle track.
    PropertyClip* PlaceText(const std::vector<ScriptLine>& lines, double startMs, int durationMs = 4000) {
        std::string script =
            "function init() return true end\nfunction execute(n)\n    local doc = document.get()\n";
        for (const ScriptLine& line : lines) {
            script += "    do\n        local d = dialog.new()\n        d:set_text(\"" + line.text +
                      "\")\n        d:set_start(" + std::to_string(line.startMs) +
                      ")\n        d:set_end(n)\n";
            if (line.ownAnimation) {
                script += "        d:set_has_animation(true)\n";
            }
            script += "        doc:append(d)\n    end\n";
        }
        script += "    return true\nend\n";
        return PlacePackage("text", "init.lua", script, durationMs, startMs, false);
    }

    // A title clip of `durationMs` ("Hi", box (0.25, 0.25, 0.5, 0.5), in-animation 500 ms, out 700 ms).
    PropertyClip* PlaceTitle(int durationMs, double startMs) {
        std::string chars;
        for (const char* c : {"72", "105"}) {
            chars +=
                std::string(chars.empty() ? "" : ",") + R"({"char":)" + c +
                R"(,"ffn":"Liberation Sans","fsize":48,"fcolor":4294967295,"bs":1,"bc":4278190080,"bb":2,)"
                R"("st":3,"ss":4,"sc":4278190335,"sb":5})";
        }
        const std::string json =
            std::string(R"({"type":"editor","fragments":{"scale2":1.0,"chars":[)") + chars +
            R"(],"lineSpace":3,"charSpace":1,"align":2,"angle":0.0,"x":0.25,"y":0.25,"w":0.5,)"
            R"("h":0.5,"inFlter":1,"inFlterTime":500,"outFlter":12,"outFlterTime":700}})";
        PropertyClip* clip = PlacePackage("editor", "template.json", json, durationMs, startMs, false);
        if (clip != nullptr) {
            clip->markType = true;  // as the timeline's text clip answers for a title attribute
        }
        return clip;
    }

    // An opener title (a title block) over a text package writing one line.
    PropertyClip* PlaceOpener(double startMs) {
        const std::string script =
            "function init() return true end\nfunction execute(n)\n    local doc = document.get()\n"
            "    local d = dialog.new()\n    d:set_text(\"Opening\")\n    d:set_start(0)\n    d:set_end(n)\n"
            "    doc:append(d)\n    return true\nend\n";
        return PlacePackage("opener", "init.lua", script, 3000, startMs, true);
    }

    // A subtitle file clip over an ASS file with the given text, at `startMs` on the subtitle track.
    PropertyClip* PlaceSubtitleFile(const std::string& assText, double startMs) {
        const std::string path = scratch / ("file" + std::to_string(packages_++) + ".ass");
        std::ofstream(path) << assText;
        MediaFileResource* media = CreateMediaFileResource(nullptr, path.c_str(), nullptr);
        if (media == nullptr) {
            ADD_FAILURE() << "no resource for " << path;
            return nullptr;
        }
        auto* resource = Keep(std::make_unique<SubtitleFileResource>(nullptr, media, nullptr));
        return PlaceBlock(new StrFileBlock(resource), "subtitle file", startMs);
    }

    static ObjectAttribute* AttributeOf(const PropertyClip* clip) {
        auto* block = dynamic_cast<BlockResource*>(clip->c_pointer());
        return block != nullptr ? block->GetAttribute() : nullptr;
    }

    // Undoes the timeline's last step (an attribute step puts back a copy of the attribute).
    void Undo() {
        ASSERT_TRUE(timeline->GetCommandManager().CanUndo());
        timeline->GetCommandManager().Undo();
        QCoreApplication::processEvents();
    }

    ScratchDir scratch;

private:
    PropertyClip* PlacePackage(const std::string& type, const std::string& initName, const std::string& init,
                               int durationMs, double startMs, bool titleBlock) {
        const std::string folder = scratch / ("package" + std::to_string(packages_++));
        std::filesystem::create_directories(folder);
        auto* config = new TextEffectConfig();
        config->folder = folder;
        config->type = type;
        config->init = folder + "/" + initName;
        config->initdurMs = durationMs;
        std::ofstream(config->init) << init;
        SubtitleResource* resource =
            titleBlock
                ? static_cast<SubtitleResource*>(Keep(std::make_unique<TitleResource>(nullptr, config)))
                : static_cast<SubtitleResource*>(Keep(std::make_unique<TextEffectResource>(nullptr, config)));
        BlockResource* block = titleBlock ? static_cast<BlockResource*>(new TitleBlock(resource))
                                          : static_cast<BlockResource*>(new TextEffectBlock(resource));
        return PlaceBlock(block, type, startMs);
    }

    PropertyClip* PlaceBlock(BlockResource* block, const std::string& type, double startMs) {
        if (!block->InitAttribute() || block->GetAttribute() == nullptr) {
            ADD_FAILURE() << "no attribute for the " << type << " package";
            delete block;
            return nullptr;
        }
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(kSubtitleRow));
        if (track == nullptr || !track->AddBlock(block, startMs)) {
            ADD_FAILURE() << "the " << type << " block is not on the subtitle track";
            delete block;
            return nullptr;
        }
        timeline->GetCommandManager().Clear();
        return Mirror(block, kSubtitleRow);
    }

    int packages_ = 0;
};

}  // namespace proptest
