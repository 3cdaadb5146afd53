// Engine demo: until the application window exists, this shows the engine working end to end.
// It lays three clips of a small demo library into a block array, marks them with bookmarks,
// writes the array as JSON, reads it back into a new array and prints what came back.
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoResource.h"
#include "core/BlockArray.h"
#include "core/CLog.h"
#include "core/GraphicItemHelper.h"
#include "core/JsonMember.h"
#include "core/TMAudioEditorBookmark.h"
#include "core/TMResourceBookmark.h"
#include "core/TempBlock.h"

namespace {

TMBookmark* MakeBookmark() {
    return new TMBookmark();
}
TMBookmark* MakeResourceBookmark() {
    return new TMResourceBookmark();
}
TMBookmark* MakeAudioEditorBookmark() {
    return new TMAudioEditorBookmark();
}

void RegisterBookmarkKinds() {
    auto& helper = GraphicItemHelper::Instance();
    helper.RegisterBookmarkCreator("Bookmark", MakeBookmark);
    helper.RegisterBookmarkCreator("ResourceBookmark", MakeResourceBookmark);
    helper.RegisterBookmarkCreator("AudioEidotrMark", MakeAudioEditorBookmark);
}

// The demo's library: resources by uuid, as a project's resource lists would resolve "resid".
using Library = std::map<std::string, std::unique_ptr<DemoResource>>;

// A block array keeps its blocks' "restype"/"resid"; the reader finds each resource again.
bool ReadArray(const rapidjson::Value& json, Library& library, BlockArray& array) {
    const rapidjson::Value* items = FindJsonMember(json, "subitems");
    if (items == nullptr || !items->IsArray()) {
        return false;
    }
    for (const rapidjson::Value& item : items->GetArray()) {
        const rapidjson::Value* resid = FindJsonMember(item, "resid");
        if (resid == nullptr || !resid->IsString() || library.count(resid->GetString()) == 0) {
            return false;
        }
        auto block = std::make_unique<TempBlock>(library[resid->GetString()].get());
        if (!block->InitAttribute() || block->Deserialization(item) != 0) {
            return false;
        }
        array.AddChild(block.release());
    }
    return true;
}

void PrintArray(const char* heading, const BlockArray& array) {
    std::printf("%s: %d blocks, %.0f ms, resource type \"%s\"\n", heading, array.GetChildCount(),
                array.GetDuration(), array.GetResourceTypeName().c_str());
    for (int i = 0; i < array.GetChildCount(); ++i) {
        const auto* block = dynamic_cast<const TempBlock*>(array.GetChild(i));
        if (block == nullptr) {
            continue;
        }
        std::printf("  %-10s start %6.0f ms  duration %6.0f ms  bookmarks:", block->GetTitle().c_str(),
                    block->GetStart(), block->GetDuration());
        for (const TMBookmark* bookmark : block->GetBookmarks("")) {
            std::printf(" %s@%.0f", bookmark->GetTypeName().c_str(), bookmark->GetStartTime());
        }
        std::printf("\n");
    }
}

}  // namespace

int main() {
    CLogStart(LOG_WARN, 1024);
    RegisterBookmarkKinds();

    Library library;
    library["DEMO-INTRO"] = std::make_unique<DemoResource>("DEMO-INTRO", "intro", 1.0);
    library["DEMO-MAIN"] = std::make_unique<DemoResource>("DEMO-MAIN", "main", 2.0);
    library["DEMO-OUTRO"] = std::make_unique<DemoResource>("DEMO-OUTRO", "outro", 0.5);

    BlockArray array;
    for (const char* id : {"DEMO-INTRO", "DEMO-MAIN", "DEMO-OUTRO"}) {
        auto* block = new TempBlock(library[id].get());
        block->InitAttribute();
        array.AddChild(block);
    }
    auto* main = static_cast<TempBlock*>(array.GetChild(1));
    main->AddBookmarkJournaled(nullptr, 500.0)->SetTitle("cut here");
    auto* marker = new TMResourceBookmark();
    marker->SetStartTime(1500.0);
    marker->SetFileTime(1500.0);
    main->AddBookmark(marker);
    main->ClearBookmarkJournal();
    PrintArray("built", array);

    rapidjson::Document doc;
    const rapidjson::Value json = array.Serialization(doc);
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    json.Accept(writer);
    std::printf("JSON (%zu bytes):\n%s\n", text.GetSize(), text.GetString());

    rapidjson::Document parsed;
    parsed.Parse(text.GetString());
    BlockArray restored;
    if (parsed.HasParseError() || !ReadArray(parsed, library, restored)) {
        std::printf("reading the array back failed\n");
        return 1;
    }
    PrintArray("read back", restored);
    const bool same =
        restored.GetDuration() == array.GetDuration() && restored.GetChildCount() == array.GetChildCount();
    std::printf("round trip %s\n", same ? "matches" : "differs");
    return same ? 0 : 1;
}
