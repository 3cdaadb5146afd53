/*
 * Keeps the process-wide list of dialogue style presets and moves them between JSON files, the
 * list and dialogues. Loading parses a folder into a local vector and then merges it into the list
 * in order; saving renders a thumbnail, writes the file and only then updates the list. One mutex
 * guards the list: the exported functions take it themselves, while the private helpers that
 * search it expect it held. The mutex is not recursive, so no function may call a locking one
 * while holding it.
 */
#include "subtitle/DialoguePresets.h"

#include <dirent.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/AtomicFile.h"
#include "base/Base64.h"
#include "base/CLog.h"
#include "base/JsonReader.h"
#include "subtitle/AssDocument.h"
#include "subtitle/AssExport.h"
#include "subtitle/AssFrame.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/DialogueFormat.h"

namespace morvanta::ass {

namespace {

// Serves as the sample's play size as well as the picture's width and height.
constexpr int kThumbSize = 180;

// A static inside a function is built on first use, and C++ makes that first use thread-safe, so
// the mutex is ready even for callers that run during static initialisation.
std::mutex& ListMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold ListMutex for as long as the returned reference, or anything inside it, is in use.
std::vector<DialoguePreset>& List() {
    static std::vector<DialoguePreset> list;
    return list;
}

// Needs the mutex held; the answer is good only until it is released.
bool dialoguePresetsInList(int index) { return index >= 0 && index < static_cast<int>(List().size()); }

// Copies weight, colours, blending, border and shadow. Font name, size, letter spacing, alignment,
// position, scale and animation are left alone, so applying a preset keeps the dialogue's own. A
// new look field has to be added here as well as in readPreset and presetJson.
void copyLook(DialogueExtra& to, const DialogueExtra& from) {
    to.bold = from.bold;
    to.italic = from.italic;
    to.underline = from.underline;
    to.compositionBlend = from.compositionBlend;
    to.compositionOpacity = from.compositionOpacity;
    to.colorMode = from.colorMode;
    to.fillColor = from.fillColor;
    to.fillOpacity = from.fillOpacity;
    to.gdtStartColor = from.gdtStartColor;
    to.gdtStopColor = from.gdtStopColor;
    to.gdtOpacity = from.gdtOpacity;
    to.gdtAngle = from.gdtAngle;
    to.borderEnabled = from.borderEnabled;
    to.borderColor = from.borderColor;
    to.borderSize = from.borderSize;
    to.borderOpacity = from.borderOpacity;
    to.borderBlur = from.borderBlur;
    to.shadowEnabled = from.shadowEnabled;
    to.shadowType = from.shadowType;
    to.shadowColor = from.shadowColor;
    to.shadowOpacity = from.shadowOpacity;
    to.shadowDist = from.shadowDist;
}

// Reads one member with its type checked; false (and the missing key named) otherwise.
class Reader {
public:
    // Keeps only a reference, so the JSON object must outlive the reader.
    explicit Reader(const rapidjson::Value& object) : object_(object) {}
    // Points at the key passed in, here string literals, so it stays valid after the reader is
    // gone.
    const char* missing = nullptr;

    // Builds the string from its stored length, so it is a full copy that survives the JSON
    // document.
    bool string(const char* key, std::string& out) {
        return read(key, out, &rapidjson::Value::IsString,
                    [](const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); });
    }
    // IsInt refuses fractions and values that do not fit 32 signed bits.
    bool integer(const char* key, std::int32_t& out) {
        return read(key, out, &rapidjson::Value::IsInt, [](const rapidjson::Value& v) { return v.GetInt(); });
    }
    // Colours use the whole unsigned 32-bit range, so a negative number is refused.
    bool color(const char* key, AssColor& out) {
        return read(key, out, &rapidjson::Value::IsUint, [](const rapidjson::Value& v) { return v.GetUint(); });
    }
    bool boolean(const char* key, bool& out) {
        return read(key, out, &rapidjson::Value::IsBool, [](const rapidjson::Value& v) { return v.GetBool(); });
    }
    // Takes whole numbers too: 36 passes as well as 36.5.
    bool number(const char* key, double& out) {
        return read(key, out, &rapidjson::Value::IsNumber, [](const rapidjson::Value& v) { return v.GetDouble(); });
    }

private:
    const rapidjson::Value* find(const char* key) const {
        const auto it = object_.FindMember(key);
        return it == object_.MemberEnd() ? nullptr : &it->value;
    }
    // Looks the key up, checks the type with the member function given, and only then writes the
    // result, so a failed read leaves the output as it was.
    template <class T, class Get>
    bool read(const char* key, T& out, bool (rapidjson::Value::*test)() const, Get get) {
        const rapidjson::Value* v = find(key);
        if (v == nullptr || !(v->*test)()) {
            return fail(key);
        }
        out = get(*v);
        return true;
    }
    bool fail(const char* key) {
        missing = key;
        return false;
    }
    const rapidjson::Value& object_;
};

// On failure the preset may be half filled and the caller has to discard it.
bool readPreset(const rapidjson::Value& object, DialoguePreset& preset, const char*& badKey) {
    Reader r(object);
    DialogueExtra& e = preset.look;
    double fontsize = 0;
    std::string thumb;
    // The chain stops at the first failure, so badKey names the first faulty key in this order.
    // Each key here is required, even thumb, which may be an empty string.
    const bool ok = r.string("name", preset.name) && r.integer("order", preset.order) &&
                    r.string("ffontname", e.fontname) && r.number("fsize", fontsize) && r.integer("fblod", e.bold) &&
                    r.boolean("fitalic", e.italic) && r.boolean("ful", e.underline) &&
                    r.number("tspace", e.textSpace) && r.integer("comp_bm", e.compositionBlend) &&
                    r.integer("comp_op", e.compositionOpacity) && r.integer("cm_type", e.colorMode) &&
                    r.color("cmf_v", e.fillColor) && r.integer("cmf_op", e.fillOpacity) &&
                    r.color("cmg_b", e.gdtStartColor) && r.color("cmg_e", e.gdtStopColor) &&
                    r.integer("cmg_op", e.gdtOpacity) && r.integer("cmg_a", e.gdtAngle) &&
                    r.boolean("bd_st", e.borderEnabled) && r.color("bd_c", e.borderColor) &&
                    r.integer("bd_s", e.borderSize) && r.integer("bd_op", e.borderOpacity) &&
                    r.integer("bd_b", e.borderBlur) && r.boolean("sd_st", e.shadowEnabled) &&
                    r.integer("sd_t", e.shadowType) && r.color("sd_c", e.shadowColor) &&
                    r.integer("sd_op", e.shadowOpacity) && r.integer("sd_d", e.shadowDist) &&
                    r.string("thumb", thumb);
    if (!ok) {
        badKey = r.missing;
        return false;
    }
    e.fontsize = static_cast<float>(fontsize);
    // The one optional key: when absent, the preset keeps its default, but a value that is not a
    // boolean rejects the preset.
    const auto rm = object.FindMember("rm");
    if (rm != object.MemberEnd()) {
        if (!rm->value.IsBool()) {
            badKey = "rm";
            return false;
        }
        preset.removable = rm->value.GetBool();
    }
    // A picture that cannot be decoded costs only the picture; the preset itself is kept.
    if (!thumb.empty() && !Base64DecodeString(thumb, preset.thumbnail)) {
        preset.thumbnail.clear();
    }
    return true;
}

// The float's shortest decimal form as a double, so 36.7f is written as 36.7.
double shortestDouble(float value) {
    char text[32];
    // to_chars adds no terminator, so one byte is held back for it. Widening 36.7f directly would
    // write 36.70000076293945.
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

// Has to write each key that readPreset requires, under the same name and with a matching type.
std::string presetJson(const DialogueExtra& e, const std::string& name, std::int32_t order,
                       const std::vector<std::uint8_t>& thumb) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("name");
    w.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    w.Key("order");
    w.Int(order);
    // Marks the preset as a user's own, so it can still be removed after the file is loaded again.
    w.Key("rm");
    w.Bool(true);
    w.Key("ffontname");
    w.String(e.fontname.c_str(), static_cast<rapidjson::SizeType>(e.fontname.size()));
    w.Key("fsize");
    w.Double(shortestDouble(e.fontsize));
    // The 64-bit parameter holds an unsigned 32-bit colour such as 4278190080 without turning it
    // negative, which Reader::color would refuse.
    const auto integer = [&](const char* key, std::int64_t v) {
        w.Key(key);
        w.Int64(v);
    };
    const auto boolean = [&](const char* key, bool v) {
        w.Key(key);
        w.Bool(v);
    };
    integer("fblod", e.bold);
    boolean("fitalic", e.italic);
    boolean("ful", e.underline);
    w.Key("tspace");
    w.Double(e.textSpace);
    integer("comp_bm", e.compositionBlend);
    integer("comp_op", e.compositionOpacity);
    integer("cm_type", e.colorMode);
    integer("cmf_v", e.fillColor);
    integer("cmf_op", e.fillOpacity);
    integer("cmg_b", e.gdtStartColor);
    integer("cmg_e", e.gdtStopColor);
    integer("cmg_op", e.gdtOpacity);
    integer("cmg_a", e.gdtAngle);
    boolean("bd_st", e.borderEnabled);
    integer("bd_c", e.borderColor);
    integer("bd_s", e.borderSize);
    integer("bd_op", e.borderOpacity);
    integer("bd_b", e.borderBlur);
    boolean("sd_st", e.shadowEnabled);
    integer("sd_t", e.shadowType);
    integer("sd_c", e.shadowColor);
    integer("sd_op", e.shadowOpacity);
    integer("sd_d", e.shadowDist);
    // Without a picture the key is still written, with an empty string that readPreset accepts.
    const std::string encoded = thumb.empty() ? std::string() : Base64Encode(thumb.data(), thumb.size());
    w.Key("thumb");
    w.String(encoded.c_str(), static_cast<rapidjson::SizeType>(encoded.size()));
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The sample "A" in the look, 180 x 180, as the PNG bytes; empty when it renders nothing.
std::vector<std::uint8_t> renderThumbnail(const AssDialogue& dialogue) {
    AssDocument doc = AssDocument::create(kThumbSize, kThumbSize);
    doc.appendStyle(AssStyle::create());
    AssDialogue sample = AssDialogue::create();
    sample.setTextUtf8("A");
    sample.setStart(0);
    // The sample lasts well beyond 100, the time rendered below, so it is on screen then.
    sample.setEnd(36000);
    DialogueExtra& e = sample.extra();
    // The font name is not part of the copied look, so the sample keeps its default one. Size and
    // centring are fixed below so that thumbnails are comparable whatever the dialogue's own size
    // and place.
    copyLook(e, dialogue.extra());
    e.fontsize = 120;
    e.alignment = 5;
    e.posX = 0.5;
    e.posY = 0.5;
    doc.appendDialogue(sample);
    // The tags must be complete before document_format turns the document into text for the
    // renderer.
    e.beginTags();
    formatAll(e, kThumbSize, kThumbSize, 0);
    e.endTags();

    std::vector<std::uint8_t> png;
    auto renderer = makeSimpleRenderOldData({kThumbSize, kThumbSize}, document_format(doc), std::string());
    bool has = false;
    bool redrawn = false;
    const AssFrame& frame = renderer->render(100, has, redrawn);
    if (!has || frame.isNull()) {
        return png;
    }
    // The rendered frame can be smaller than the picture or reach past it, so it is copied onto a
    // full-size canvas.
    AssFrame canvas = AssFrame::create(kThumbSize, kThumbSize);
    for (int i = 0; i < frame.height(); ++i) {
        // frame.y() counts from the bottom edge, while canvas rows count from the top: y 30 and
        // height 100 put the frame's first line on row 50 and its last on 149.
        const int row = kThumbSize - (frame.y() + frame.height()) + i;
        if (row < 0 || row >= kThumbSize) {
            continue;
        }
        for (int c = 0; c < frame.width(); ++c) {
            const int col = frame.x() + c;
            if (col < 0 || col >= kThumbSize) {
                continue;
            }
            // Pixels take four bytes, and each frame has its own row length, so the two offsets
            // are worked out separately.
            std::memcpy(canvas.data() + static_cast<std::size_t>(row) * canvas.bytesPerRow() + col * 4,
                        frame.constData() + static_cast<std::size_t>(i) * frame.bytesPerRow() + c * 4, 4);
        }
    }
    write_png_to_buffer(canvas, png, 0);
    return png;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Searches by file name, not by the name inside the JSON, and answers the first match or -1.
// Entries that are not removable are passed over, so a user preset may share the name of a
// built-in one. The mutex must be held.
int findLocked(const std::string& name) {
    if (name.empty()) {
        return -1;
    }
    const auto& list = List();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string file = fileNameOf(list[i].path);
        // The file name must begin with the name and be five characters longer, the length of
        // .json: Neon matches Neon.json but not Neon2.json.
        if (list[i].removable && file.size() == name.size() + 5 && file.compare(0, name.size(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

int dialogue_preset_load(const std::string& folder, const std::function<void(int, int, const char*)>& progress) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        CLogLog1(LOG_WARN, __FILE__, __LINE__, "Couldn't open the directory (%s)", folder.c_str());
        return 0;
    }
    // Files are read into a local vector without the lock, so other threads can use the list
    // meanwhile.
    std::vector<DialoguePreset> loaded;
    int seen = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == ".DS_Store") {
            continue;
        }
        if (progress) {
            // Passes a count from 0 and -1 for the total, which is unknown while the directory is
            // being read. The mutex is free here, so the callback may query the list.
            progress(seen, -1, name.c_str());
        }
        // Counts files that are skipped below too, so the result can be larger than the number of
        // presets added.
        ++seen;
        const std::string path = folder + "/" + name;
        rapidjson::Document doc;
        if (!ReadJsonFile(path, doc).ok) {
            continue;
        }
        DialoguePreset preset;
        const char* badKey = nullptr;
        // badKey stays null when the document is not an object, which the log message allows for.
        if (!doc.IsObject() || !readPreset(doc, preset, badKey)) {
            CLogLog1(LOG_WARN, __FILE__, __LINE__, "skipping preset %s: \"%s\" is missing or of another type",
                     path.c_str(), badKey != nullptr ? badKey : "(not an object)");
            continue;
        }
        preset.path = path;
        loaded.push_back(std::move(preset));
    }
    closedir(dir);
    std::lock_guard<std::mutex> lock(ListMutex());
    auto& list = List();
    for (DialoguePreset& preset : loaded) {
        // Presets are added to those already there, which lets several folders share one list;
        // nothing is compared, so reading a folder again adds its presets again.
        list.push_back(std::move(preset));
    }
    // Being stable, the sort keeps presets of equal order in sequence, earlier loaded ones first.
    // templateJson relies on the last entry having the highest order.
    std::stable_sort(list.begin(), list.end(),
                     [](const DialoguePreset& a, const DialoguePreset& b) { return a.order < b.order; });
    return seen;
}

int dialogue_preset_count() {
    std::lock_guard<std::mutex> lock(ListMutex());
    return static_cast<int>(List().size());
}

bool dialogue_preset_get(int index, DialoguePreset& out) {
    std::lock_guard<std::mutex> lock(ListMutex());
    if (!dialoguePresetsInList(index)) {
        return false;
    }
    // Hands out a full copy, so the caller holds nothing that a later change of the list could
    // move or destroy.
    out = List()[static_cast<std::size_t>(index)];
    return true;
}

std::string dialogue_preset_name(int index) {
    std::lock_guard<std::mutex> lock(ListMutex());
    return dialoguePresetsInList(index) ? List()[static_cast<std::size_t>(index)].name : std::string();
}

std::string dialogue_preset_path(int index) {
    std::lock_guard<std::mutex> lock(ListMutex());
    return dialoguePresetsInList(index) ? List()[static_cast<std::size_t>(index)].path : std::string();
}

bool dialogue_preset_removable(int index) {
    std::lock_guard<std::mutex> lock(ListMutex());
    return dialoguePresetsInList(index) && List()[static_cast<std::size_t>(index)].removable;
}

std::vector<std::uint8_t> dialogue_preset_thumb(int index) {
    std::lock_guard<std::mutex> lock(ListMutex());
    return dialoguePresetsInList(index) ? List()[static_cast<std::size_t>(index)].thumbnail : std::vector<std::uint8_t>();
}

// An index outside the list or a null dialogue changes nothing. Only the fields of copyLook are
// replaced, and the tag text is not rebuilt here.
void dialogue_preset_apply(AssDialogue& dialogue, int index) {
    std::lock_guard<std::mutex> lock(ListMutex());
    if (dialoguePresetsInList(index) && !dialogue.isNull()) {
        copyLook(dialogue.extra(), List()[static_cast<std::size_t>(index)].look);
    }
}

bool dialogue_preset_exists(const std::string& name) { return dialogue_preset_find(name) >= 0; }

// The index returned can go stale as soon as the lock is released, because saving and removing
// shift entries.
int dialogue_preset_find(const std::string& name) {
    std::lock_guard<std::mutex> lock(ListMutex());
    return findLocked(name);
}

// The name becomes a file name, so separators, a leading dot, a double dot and control characters
// are refused: Neon 2 passes, a/b and .x do not.
bool dialogue_preset_name_valid(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, UTF-8 bytes are negative and would count as control characters;
        // the cast lets them pass.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

namespace {

// Answers an empty string for a null dialogue, and hands back the thumbnail and order so that
// saving can reuse them for the list entry.
std::string templateJson(std::vector<std::uint8_t>& thumb, const AssDialogue& dialogue, const std::string& name,
                         std::int32_t& order) {
    if (dialogue.isNull()) {
        return {};
    }
    // Rendered before the lock is taken, so slow drawing does not hold up other users of the list.
    thumb = renderThumbnail(dialogue);
    order = 1;
    {
        std::lock_guard<std::mutex> lock(ListMutex());
        if (!List().empty()) {
            // Puts the new preset after the last one: with a last order of 12 it gets 13, and in
            // an empty list 1.
            order = List().back().order + 1;
        }
    }
    return presetJson(dialogue.extra(), name, order, thumb);
}

}  // namespace

std::string _dialogue_saveas_template_helper(std::vector<std::uint8_t>& thumb, const AssDialogue& dialogue,
                                             const std::string& name) {
    std::int32_t order = 0;
    return templateJson(thumb, dialogue, name, order);
}

// Renders the thumbnail just to embed it in the JSON; neither the list nor the disk is changed.
std::string dialogue_preset_to_json(const AssDialogue& dialogue, const std::string& name) {
    std::vector<std::uint8_t> thumb;
    return _dialogue_saveas_template_helper(thumb, dialogue, name);
}

// The steps go from name check to JSON to file to list, so a failure at any of them leaves the
// list as it was.
bool dialogue_preset_save(const std::string& folder, const AssDialogue& dialogue, const std::string& name) {
    if (!dialogue_preset_name_valid(name)) {
        CLogLog1(LOG_WARN, __FILE__, __LINE__, "refusing the preset name \"%s\"", name.c_str());
        return false;
    }
    std::vector<std::uint8_t> thumb;
    std::int32_t order = 0;
    const std::string text = templateJson(thumb, dialogue, name, order);
    if (text.empty()) {
        return false;
    }
    const std::string path = folder + "/" + name + ".json";
    // Done without holding the mutex, so writing to disk does not block readers of the list.
    if (!AtomicWriteFile(path, text)) {
        CLogLog1(LOG_ERROR, __FILE__, __LINE__, "could not write the preset %s", path.c_str());
        return false;
    }
    DialoguePreset preset;
    preset.look = dialogue.extra();
    preset.name = name;
    preset.order = order;
    // Moved only now, after the picture has been encoded into the JSON.
    preset.thumbnail = std::move(thumb);
    preset.path = path;
    preset.removable = true;
    std::lock_guard<std::mutex> lock(ListMutex());
    // Saving under a name already in use replaces that entry. The new one goes to the end, where
    // its order belongs, and the entries after the old one move down by one.
    const int old = findLocked(name);
    if (old >= 0) {
        List().erase(List().begin() + old);
    }
    List().push_back(std::move(preset));
    return true;
}

// Built-in presets and indices outside the list are refused. After a removal the later indices
// drop by one.
bool dialogue_preset_remove(int index) {
    std::lock_guard<std::mutex> lock(ListMutex());
    if (!dialoguePresetsInList(index) || !List()[static_cast<std::size_t>(index)].removable) {
        return false;
    }
    // The file goes first because its path is stored in the entry erased next. The entry goes even
    // if the file is already gone.
    std::remove(List()[static_cast<std::size_t>(index)].path.c_str());
    List().erase(List().begin() + index);
    return true;
}

// Empties only the list; the preset files stay on disk and can be loaded again.
void dialogue_preset_clear() {
    std::lock_guard<std::mutex> lock(ListMutex());
    List().clear();
}

}  // namespace morvanta::ass
