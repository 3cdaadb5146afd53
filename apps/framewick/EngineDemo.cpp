// Engine demo (`framewick --engine-demo`): shows the engine working end to end in a terminal.
// It lays three clips of a small demo library into a block array, marks them with bookmarks,
// writes the array as JSON, reads it back into a new array and prints what came back. Then it
// builds a main timeline with its default tracks and a few clips, saves it as a project file,
// reads the file into a new timeline and prints a summary of both.
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineDemo.h"
#include "DemoMediaFile.h"
#include "DemoResource.h"
#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "model/BlockArray.h"
#include "model/GraphicItemHelper.h"
#include "model/MainTimeline.h"
#include "model/TMAudioEditorBookmark.h"
#include "model/TMResourceBookmark.h"
#include "model/TempBlock.h"
#include "model/TrackBase.h"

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

// Ties type names to the functions above that create an empty bookmark of that kind. RunEngineDemo
// calls this before it builds or reads an array. The names are lookup keys, so a changed spelling
// here registers a different key.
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
    // Blocks are appended as they are read, so a false return can leave the array partly filled
    // with the items that came before the bad one.
    const rapidjson::Value* items = FindJsonMember(json, "subitems");
    if (items == nullptr || !items->IsArray()) {
        return false;
    }
    for (const rapidjson::Value& item : items->GetArray()) {
        const rapidjson::Value* resid = FindJsonMember(item, "resid");
        // The count check has to come before the library[...] lookup below: operator[] on an
        // unknown uuid would insert a null resource into the library instead of failing.
        if (resid == nullptr || !resid->IsString() || library.count(resid->GetString()) == 0) {
            return false;
        }
        // The unique_ptr frees the block if either step below fails. The attribute is initialised
        // first, and the stored values are then read into the block.
        auto block = std::make_unique<TempBlock>(library[resid->GetString()].get());
        if (!block->InitAttribute() || block->Deserialization(item) != 0) {
            return false;
        }
        // After release() the unique_ptr no longer frees the block; the array is handed the raw
        // pointer.
        array.AddChild(block.release());
    }
    return true;
}

void PrintArray(const char* heading, const BlockArray& array) {
    std::printf("%s: %d blocks, %.0f ms, resource type \"%s\"\n", heading, array.GetChildCount(),
                array.GetDuration(), array.GetResourceTypeName().c_str());
    for (int i = 0; i < array.GetChildCount(); ++i) {
        const auto* block = dynamic_cast<const TempBlock*>(array.GetChild(i));
        // A child of another type is left out of the listing, though the count in the heading
        // still includes it.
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

// ---- main timeline ----

using MediaLibrary = std::map<std::string, std::unique_ptr<DemoMediaFile>>;

// Lookup callback handed to MainTimeline. The untyped argument must be the address of a
// MediaLibrary, as RunTimelineDemo passes it, because the static_cast can't check that. A uuid
// that exists under a different type name counts as not found. The library keeps ownership of the
// resource returned.
Resource* ResolveMedia(const std::string& typeName, const std::string& uuid, void* application) {
    auto* library = static_cast<MediaLibrary*>(application);
    const auto it = library->find(uuid);
    if (it == library->end() || it->second->GetTypeName() != typeName) {
        return nullptr;
    }
    return it->second.get();
}

// Places a clip of the resource on the track the way a library drop does.
bool PlaceClip(MainTimeline& timeline, int trackIndex, Resource* resource, double startMs) {
    // The cast also covers a missing child: a null pointer or an item that is no TrackBase ends in
    // false before anything is created.
    auto* track = dynamic_cast<TrackBase*>(timeline.GetChild(trackIndex));
    if (track == nullptr) {
        return false;
    }
    auto* block = dynamic_cast<BlockResource*>(
        GraphicItemHelper::Instance().Create(track->GetTypeName() + resource->GetTypeName(), resource));
    if (block == nullptr) {
        return false;
    }
    block->SetUuid("");
    block->InitAttribute();
    return track->AddBlock(block, startMs);
}

void PrintTimeline(const char* heading, const MainTimeline& timeline) {
    std::printf("%s: %d tracks, %.0f ms, %s\n", heading, timeline.GetChildCount(), timeline.GetLength(),
                timeline.IsSaved() ? "saved" : "not saved");
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        const GraphicItem* track = timeline.GetChild(i);
        std::printf("  %-16s", track->GetTitle().c_str());
        for (int j = 0; j < track->GetChildCount(); ++j) {
            // Children that are no BlockBase are passed over, so a line lists just the items that
            // have a start and an end.
            const auto* block = dynamic_cast<const BlockBase*>(track->GetChild(j));
            if (block != nullptr) {
                std::printf(" [%s %.0f-%.0f]", block->GetTypeName().c_str(), block->GetStart(),
                            block->GetEnd());
            }
        }
        std::printf("\n");
    }
}

std::string WriteText(MainTimeline& timeline) {
    // The document supplies the allocator for the serialized value, so it is declared first and
    // outlives it. RunTimelineDemo compares two of these texts, which makes member order and
    // number formatting part of the comparison.
    rapidjson::Document doc;
    const rapidjson::Value json = timeline.Serialization(doc);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    json.Accept(writer);
    return text.GetString();
}

// The project writer's order: take the lock, write the file, and only then mark the timeline saved.
bool SaveProject(MainTimeline& timeline, const std::string& path) {
    rapidjson::Document doc;
    rapidjson::Value json;
    if (!timeline.SerializeForSave(doc, json)) {
        std::printf("the timeline is being edited: not saved\n");
        return false;
    }
    // SetObject turns the document into an empty object without clearing its allocator, so the
    // memory behind json stays valid. AddMember then moves json into the document and leaves it
    // null.
    doc.SetObject();
    doc.AddMember("timeline", json, doc.GetAllocator());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    if (!AtomicWriteFile(path, std::string_view(text.GetString(), text.GetSize()))) {
        std::printf("writing %s failed: not saved\n", path.c_str());
        return false;
    }
    // Reached after a successful write; both failure paths above return without marking the
    // timeline.
    timeline.MarkSaved();
    return true;
}

bool RunTimelineDemo() {
    // Declared before both timelines and therefore destroyed after them: their resolver returns
    // raw pointers into this map.
    MediaLibrary library;
    library["DEMO-CLIP-A"] = std::make_unique<DemoMediaFile>("DEMO-CLIP-A", "beach", 4.0);
    library["DEMO-CLIP-B"] = std::make_unique<DemoMediaFile>("DEMO-CLIP-B", "harbour", 2.5);
    library["DEMO-PHOTO"] = std::make_unique<DemoMediaFile>("DEMO-PHOTO", "sunset", 0.0, true);

    MainTimeline timeline(&library, &ResolveMedia);
    timeline.InitDefaultTracks();
    // The first three clips sit end to end on track 0: the 4.0 s clip from 0 is followed at 4000
    // ms, and that 2.5 s clip ends at 6500 ms, where the picture starts. The && chain stops at the
    // first failure. The track indices rely on the tracks InitDefaultTracks has just made.
    bool placed = PlaceClip(timeline, 0, library["DEMO-CLIP-A"].get(), 0.0) &&
                  PlaceClip(timeline, 0, library["DEMO-CLIP-B"].get(), 4000.0) &&
                  PlaceClip(timeline, 0, library["DEMO-PHOTO"].get(), 6500.0) &&
                  PlaceClip(timeline, 1, library["DEMO-PHOTO"].get(), 1000.0) &&
                  PlaceClip(timeline, 3, library["DEMO-CLIP-B"].get(), 500.0);
    placed = placed && timeline.AddBookmark(&timeline, 3000.0) && timeline.AddTrack("AudioTrack");
    if (!placed) {
        std::printf("building the timeline failed\n");
        return false;
    }
    PrintTimeline("timeline built", timeline);

    const std::string path = (std::filesystem::temp_directory_path() / "framewick-demo.fwd").string();
    if (!SaveProject(timeline, path)) {
        return false;
    }
    PrintTimeline("after saving", timeline);

    rapidjson::Document project;
    const JsonReadResult read = ReadJsonFile(path, project);
    // Points into project, which must stay alive and unchanged until Deserialization has run. It
    // is null when the file could not be read or has no timeline member.
    const rapidjson::Value* stored = read.ok ? FindJsonMember(project, "timeline") : nullptr;
    MainTimeline restored(&library, &ResolveMedia);
    if (stored == nullptr || restored.Deserialization(*stored) != 0) {
        std::printf("reading %s back failed%s%s\n", path.c_str(), read.ok ? "" : ": ", read.error.c_str());
        return false;
    }
    PrintTimeline("read back", restored);
    // Compares the full serialized text, so a difference in any serialized value shows up, not
    // just in track count or length.
    const bool same = WriteText(restored) == WriteText(timeline);
    std::printf("timeline round trip %s (%s)\n", same ? "matches" : "differs", path.c_str());
    std::filesystem::remove(path);
    return same;
}

}  // namespace

int RunEngineDemo() {
    CLogStart(LOG_WARN, 1024);
    RegisterBookmarkKinds();

    // Declared ahead of the arrays so that it outlives them; the blocks are built on raw pointers
    // to its resources.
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
    // The unchecked cast holds because the loop above added TempBlocks and nothing else; index 1
    // is the DEMO-MAIN block.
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
    BlockArray restored;
    // The || makes ReadArray run only after a successful parse, so it isn't given a half-built
    // document.
    if (!ParseJson(std::string_view(text.GetString(), text.GetSize()), parsed).ok ||
        !ReadArray(parsed, library, restored)) {
        std::printf("reading the array back failed\n");
        return 1;
    }
    PrintArray("read back", restored);
    // This verdict covers total duration and block count. Bookmarks and titles are not compared,
    // so a difference there shows just in the two printed listings.
    const bool same =
        restored.GetDuration() == array.GetDuration() && restored.GetChildCount() == array.GetChildCount();
    std::printf("round trip %s\n\n", same ? "matches" : "differs");
    // Stored in a variable of its own so that the timeline part runs even when the array round
    // trip differs; the exit code is 0 only if both match.
    const bool timelineSame = RunTimelineDemo();
    return same && timelineSame ? 0 : 1;
}
