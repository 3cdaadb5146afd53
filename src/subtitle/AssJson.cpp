/*
 * Turns an ASS document into RapidJSON values and back, in memory or through a file whose "root"
 * member holds it. Writing walks the dialogues and styles and makes one flat object per record.
 * Reading runs the other way through small typed readers chained with &&, so the first bad member
 * stops the chain, the half-filled record is dropped and the caller gets a null document. Key
 * names and member types form a contract between the writers, the key lists and the readers, so a
 * change to one needs the same change in the others. Stored "idx" values are checked but not used,
 * since appending numbers the records afresh.
 */
#include "subtitle/AssJson.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "subtitle/TextDecoding.h"

namespace morvanta::ass {
namespace {

using rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// Copies the text into the allocator, so the value stays valid after the source string is gone;
// dialogueToJson relies on this when it passes a temporary. The explicit length keeps text after
// an embedded zero byte.
Value stringValue(const std::string& text, Allocator& allocator) {
    return Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// Typed readers: false when the member is missing, of the wrong type or out of the field's range.
template <class T, class Check, class Get>
bool readMember(const Value& object, const char* key, T& out, Check check, Get get) {
    // A null result stands for a missing member. The check must come before get, because
    // RapidJSON's getters require the matching type. On failure `out` keeps its earlier value.
    const Value* v = FindJsonMember(object, key);
    if (v == nullptr || !check(*v)) {
        return false;
    }
    out = static_cast<T>(get(*v));
    return true;
}

// IsInt accepts whole numbers within 32 signed bits only: 12 passes, while 12.0 and 2147483648 are
// refused.
bool readInt(const Value& object, const char* key, std::int32_t& out) {
    return readMember(object, key, out, [](const Value& v) { return v.IsInt(); },
                      [](const Value& v) { return v.GetInt(); });
}

// Colours need the unsigned test, because a value with its top bit set does not fit a signed int:
// 0xFF000000 is written as 4278190080, which IsInt would refuse.
bool readColour(const Value& object, const char* key, AssColor& out) {
    return readMember(object, key, out, [](const Value& v) { return v.IsUint(); },
                      [](const Value& v) { return v.GetUint(); });
}

// Scales are written as unsigned numbers; a negative scale (which libass reads from files) comes
// back from its 32-bit unsigned form, so every written document reads back.
bool readScale(const Value& object, const char* key, std::int32_t& out) {
    // A scale of -50 is written as 4294967246, passes IsUint and becomes -50 again in the cast.
    // Reading it with readInt would reject the whole document.
    return readMember(object, key, out, [](const Value& v) { return v.IsUint(); },
                      [](const Value& v) { return static_cast<std::int32_t>(v.GetUint()); });
}

// Times are unsigned in JSON but signed in the record. The upper limit keeps the cast from turning
// a huge number negative: 9223372036854775807 is accepted, one more is refused.
bool readTime(const Value& object, const char* key, std::int64_t& out) {
    return readMember(
        object, key, out,
        [](const Value& v) { return v.IsUint64() && v.GetUint64() <= static_cast<std::uint64_t>(INT64_MAX); },
        [](const Value& v) { return v.GetUint64(); });
}

// IsNumber also takes whole numbers, so both 100 and 100.0 are valid for a double field.
bool readDouble(const Value& object, const char* key, double& out) {
    return readMember(object, key, out, [](const Value& v) { return v.IsNumber(); },
                      [](const Value& v) { return v.GetDouble(); });
}

// The range is tested while the value is still a double, because narrowing one beyond the float
// range is undefined. For example 1e39 is a valid double but exceeds FLT_MAX, about 3.4e38, and is
// refused.
bool readFloat(const Value& object, const char* key, float& out) {
    return readMember(
        object, key, out,
        [](const Value& v) { return v.IsNumber() && std::isfinite(v.GetDouble()) && std::fabs(v.GetDouble()) <= FLT_MAX; },
        [](const Value& v) { return v.GetDouble(); });
}

// Only JSON true and false pass; the numbers 0 and 1 are refused.
bool readBool(const Value& object, const char* key, bool& out) {
    return readMember(object, key, out, [](const Value& v) { return v.IsBool(); },
                      [](const Value& v) { return v.GetBool(); });
}

// Builds the string from pointer and length, matching stringValue, so embedded zero bytes survive
// a round trip.
bool readString(const Value& object, const char* key, std::string& out) {
    return readMember(object, key, out, [](const Value& v) { return v.IsString(); },
                      [](const Value& v) { return std::string(v.GetString(), v.GetStringLength()); });
}

// The keys are string literals, which RapidJSON keeps by reference, while string values go through
// stringValue and are copied. The returned value lives in the allocator's memory, so the allocator
// must outlive it.
Value styleToJson(const StyleData& s, Allocator& a) {
    Value o(rapidjson::kObjectType);
    o.AddMember("idx", s.index, a);
    o.AddMember("name", stringValue(s.Name, a), a);
    o.AddMember("fname", stringValue(s.Fontname, a), a);
    // Widening a float to double is exact, so nothing is lost before readFloat narrows it again.
    o.AddMember("fsize", static_cast<double>(s.Fontsize), a);
    o.AddMember("c1", s.PrimaryColour, a);
    o.AddMember("c2", s.SecondaryColour, a);
    o.AddMember("c3", s.OutlineColour, a);
    o.AddMember("c4", s.BackColour, a);
    o.AddMember("bold", s.Bold, a);
    o.AddMember("italic", s.Italic, a);
    o.AddMember("underline", s.Underline, a);
    o.AddMember("strikeOut", s.StrikeOut, a);
    // Written as unsigned to match readScale; a negative scale takes its 32-bit wrapped form here.
    o.AddMember("scalex", static_cast<unsigned>(s.ScaleX), a);
    o.AddMember("scaley", static_cast<unsigned>(s.ScaleY), a);
    o.AddMember("spacing", s.Spacing, a);
    o.AddMember("angle", s.Angle, a);
    o.AddMember("borderStyle", s.BorderStyle, a);
    o.AddMember("outline", static_cast<double>(s.Outline), a);
    o.AddMember("shadow", static_cast<double>(s.Shadow), a);
    o.AddMember("alignment", s.Alignment, a);
    o.AddMember("ml", s.MarginL, a);
    o.AddMember("mr", s.MarginR, a);
    o.AddMember("mv", s.MarginV, a);
    o.AddMember("encoding", s.Encoding, a);
    return o;
}

// Writes the subtitle fields and the extra styling side by side in one flat object, so no two of
// them may share a key. The tag text collected in fmtText is left out and does not come back on
// loading.
Value dialogueToJson(const DialogueData& d, Allocator& a) {
    const DialogueExtra& e = d.extra;
    Value o(rapidjson::kObjectType);
    o.AddMember("idx", d.index, a);
    o.AddMember("layer", d.Layer, a);
    // Negative times are clamped to 0, because the cast alone would wrap -1 to
    // 18446744073709551615, which readTime refuses. A start of -40 therefore comes back as 0.
    o.AddMember("start", static_cast<std::uint64_t>(d.Start < 0 ? 0 : d.Start), a);
    o.AddMember("end", static_cast<std::uint64_t>(d.End < 0 ? 0 : d.End), a);
    o.AddMember("style", stringValue(d.Style, a), a);
    o.AddMember("name", stringValue(d.Name, a), a);
    o.AddMember("ml", d.MarginL, a);
    o.AddMember("mr", d.MarginR, a);
    o.AddMember("mv", d.MarginV, a);
    o.AddMember("effect", stringValue(d.Effect, a), a);
    // Text is UTF-16 in the record and UTF-8 in JSON; dialogueFromJson converts it back.
    o.AddMember("text", stringValue(Utf16ToUtf8(d.Text), a), a);
    o.AddMember("animation", e.animateType, a);
    o.AddMember("has_default", e.hasAnimation, a);
    o.AddMember("animation_delay", e.animateDelay, a);
    o.AddMember("animation_time", e.animateTime, a);
    o.AddMember("fontname", stringValue(e.fontname, a), a);
    o.AddMember("fontsize", static_cast<double>(e.fontsize), a);
    // Bold is an integer here but a boolean in a style object, although both use the key "bold",
    // so the two need different readers.
    o.AddMember("bold", e.bold, a);
    o.AddMember("italic", e.italic, a);
    o.AddMember("underline", e.underline, a);
    o.AddMember("textAlign", e.textAlign, a);
    o.AddMember("alignment", e.alignment, a);
    o.AddMember("space", e.textSpace, a);
    o.AddMember("rotation", e.rotation, a);
    o.AddMember("scale", e.scale, a);
    o.AddMember("posX", e.posX, a);
    o.AddMember("posY", e.posY, a);
    o.AddMember("blendMode", e.compositionBlend, a);
    o.AddMember("blendOpacity", e.compositionOpacity, a);
    o.AddMember("color_mode", e.colorMode, a);
    o.AddMember("fColor", e.fillColor, a);
    o.AddMember("fOpacity", e.fillOpacity, a);
    o.AddMember("gStart", e.gdtStartColor, a);
    o.AddMember("gStop", e.gdtStopColor, a);
    o.AddMember("gOpacity", e.gdtOpacity, a);
    o.AddMember("gAngle", e.gdtAngle, a);
    o.AddMember("bdEnable", e.borderEnabled, a);
    o.AddMember("bdColor", e.borderColor, a);
    o.AddMember("bdSize", e.borderSize, a);
    o.AddMember("bdOpacity", e.borderOpacity, a);
    o.AddMember("bdBlur", e.borderBlur, a);
    o.AddMember("sdEnable", e.shadowEnabled, a);
    o.AddMember("sdType", e.shadowType, a);
    o.AddMember("sdColor", e.shadowColor, a);
    o.AddMember("sdOpacity", e.shadowOpacity, a);
    o.AddMember("sdDist", e.shadowDist, a);
    return o;
}

// Every key here must be present before a style is read. Adding one makes documents saved without
// it fail to load.
constexpr const char* kStyleKeys[] = {"idx",       "name",     "fname",     "fsize",  "c1",      "c2",
                                      "c3",        "c4",       "bold",      "italic", "underline", "strikeOut",
                                      "scalex",    "scaley",   "spacing",   "angle",  "borderStyle", "outline",
                                      "shadow",    "alignment", "ml",       "mr",     "mv",      "encoding"};

// Decides which absent keys are named on standard error. The typed readers in dialogueFromJson
// have the final say, so a member they ask for is required even when it is not listed here.
constexpr const char* kDialogueKeys[] = {
    "idx",      "layer",    "start",    "end",      "style",     "name",      "ml",        "mr",     "mv",
    "effect",   "text",     "animation", "fontname", "fontsize",  "bold",      "italic",    "underline",
    "textAlign", "alignment", "space",  "rotation", "scale",     "posX",      "posY",      "blendMode",
    "blendOpacity", "color_mode", "fColor", "fOpacity", "gStart", "gStop",    "gOpacity",  "gAngle",
    "bdEnable", "bdColor",  "bdSize",   "bdOpacity", "bdBlur",   "sdEnable",  "sdType",    "sdColor",
    "sdOpacity", "sdDist"};

// Fills the record behind the handle in place. Presence of all keys is checked first, so a style
// lacking one is refused before any field is touched; a wrong type found later leaves the record
// partly filled, and readList then discards it.
bool styleFromJson(const Value& o, AssStyle& style) {
    if (!o.IsObject()) {
        return false;
    }
    for (const char* key : kStyleKeys) {
        if (!o.HasMember(key)) {
            return false;
        }
    }
    StyleData& s = *style.get();
    // Exists only so that "idx" can be type-checked; the style's real index comes from its place
    // in the array when it is appended.
    std::int32_t storedIndex = 0;
    return readInt(o, "idx", storedIndex) && readString(o, "name", s.Name) && readString(o, "fname", s.Fontname) &&
           readFloat(o, "fsize", s.Fontsize) && readColour(o, "c1", s.PrimaryColour) &&
           readColour(o, "c2", s.SecondaryColour) && readColour(o, "c3", s.OutlineColour) &&
           readColour(o, "c4", s.BackColour) && readBool(o, "bold", s.Bold) && readBool(o, "italic", s.Italic) &&
           readBool(o, "underline", s.Underline) && readBool(o, "strikeOut", s.StrikeOut) &&
           readScale(o, "scalex", s.ScaleX) && readScale(o, "scaley", s.ScaleY) &&
           readInt(o, "spacing", s.Spacing) && readInt(o, "angle", s.Angle) &&
           readInt(o, "borderStyle", s.BorderStyle) && readFloat(o, "outline", s.Outline) &&
           readFloat(o, "shadow", s.Shadow) && readInt(o, "alignment", s.Alignment) && readInt(o, "ml", s.MarginL) &&
           readInt(o, "mr", s.MarginR) && readInt(o, "mv", s.MarginV) && readInt(o, "encoding", s.Encoding);
}

// Works like styleFromJson, but names the first absent key on standard error.
bool dialogueFromJson(const Value& o, AssDialogue& dialogue) {
    if (!o.IsObject()) {
        return false;
    }
    for (const char* key : kDialogueKeys) {
        if (!o.HasMember(key)) {
            std::fprintf(stderr, "error: dialog attribute not found:%s\n", key);
            return false;
        }
    }
    DialogueData& d = *dialogue.get();
    DialogueExtra& e = d.extra;
    std::int32_t storedIndex = 0;
    // Holds the UTF-8 form until the whole chain has passed.
    std::string text;
    // Evaluation runs left to right and stops at the first failure, so the fields after a bad
    // member keep their defaults. Each reader must match the type dialogueToJson wrote: readColour
    // for colours, readTime for times and readDouble for the transform values.
    const bool ok =
        readInt(o, "idx", storedIndex) && readInt(o, "layer", d.Layer) && readTime(o, "start", d.Start) &&
        readTime(o, "end", d.End) && readString(o, "style", d.Style) && readString(o, "name", d.Name) &&
        readInt(o, "ml", d.MarginL) && readInt(o, "mr", d.MarginR) && readInt(o, "mv", d.MarginV) &&
        readString(o, "effect", d.Effect) && readString(o, "text", text) && readInt(o, "animation", e.animateType) &&
        readBool(o, "has_default", e.hasAnimation) && readInt(o, "animation_delay", e.animateDelay) &&
        readInt(o, "animation_time", e.animateTime) && readString(o, "fontname", e.fontname) &&
        readFloat(o, "fontsize", e.fontsize) && readInt(o, "bold", e.bold) && readBool(o, "italic", e.italic) &&
        readBool(o, "underline", e.underline) && readInt(o, "textAlign", e.textAlign) &&
        readInt(o, "alignment", e.alignment) && readDouble(o, "space", e.textSpace) &&
        readDouble(o, "rotation", e.rotation) && readDouble(o, "scale", e.scale) && readDouble(o, "posX", e.posX) &&
        readDouble(o, "posY", e.posY) && readInt(o, "blendMode", e.compositionBlend) &&
        readInt(o, "blendOpacity", e.compositionOpacity) && readInt(o, "color_mode", e.colorMode) &&
        readColour(o, "fColor", e.fillColor) && readInt(o, "fOpacity", e.fillOpacity) &&
        readColour(o, "gStart", e.gdtStartColor) && readColour(o, "gStop", e.gdtStopColor) &&
        readInt(o, "gOpacity", e.gdtOpacity) && readInt(o, "gAngle", e.gdtAngle) &&
        readBool(o, "bdEnable", e.borderEnabled) && readColour(o, "bdColor", e.borderColor) &&
        readInt(o, "bdSize", e.borderSize) && readInt(o, "bdOpacity", e.borderOpacity) &&
        readInt(o, "bdBlur", e.borderBlur) && readBool(o, "sdEnable", e.shadowEnabled) &&
        readInt(o, "sdType", e.shadowType) && readColour(o, "sdColor", e.shadowColor) &&
        readInt(o, "sdOpacity", e.shadowOpacity) && readInt(o, "sdDist", e.shadowDist);
    if (ok) {
        d.Text = Utf8ToUtf16(text);
    }
    return ok;
}

// Reads every element of an array member into a new record; false when the member is missing, not
// an array, or any element fails.
template <class Handle, class Read, class Append>
bool readList(const Value& value, const char* key, Read read, Append append) {
    // An empty array is valid and appends nothing, whereas an absent member or a JSON null is a
    // failure.
    const Value* list = FindJsonMember(value, key);
    if (list == nullptr || !list->IsArray()) {
        return false;
    }
    for (const Value& element : list->GetArray()) {
        // A new record for each element is needed because handles share their record: reusing one
        // handle would make all the appended items show the last element's values.
        Handle item = Handle::create();
        if (!read(element, item)) {
            // Items appended before the failure stay where they are, so the caller has to throw
            // the whole document away, as DocumentFromJson does.
            return false;
        }
        append(item);
    }
    return true;
}

}  // namespace

// A null document is not an error: it gives empty arrays and a default-constructed size. Array
// order is the document's order, and reading rebuilds the indexes from it.
Value DocumentToJson(const AssDocument& document, Allocator& allocator) {
    Value root(rapidjson::kObjectType);
    Value dialogues(rapidjson::kArrayType);
    Value styles(rapidjson::kArrayType);
    AssSize size;
    if (!document.isNull()) {
        for (const AssDialogue& dialogue : document.dialogues()) {
            dialogues.PushBack(dialogueToJson(*dialogue.get(), allocator), allocator);
        }
        for (const AssStyle& style : document.styles()) {
            styles.PushBack(styleToJson(*style.get(), allocator), allocator);
        }
        size = document.playSize();
    }
    // AddMember moves the arrays into the root and leaves the local values null, so they must be
    // complete by this point.
    root.AddMember("dialogues", dialogues, allocator);
    root.AddMember("styles", styles, allocator);
    root.AddMember("width", size.width, allocator);
    root.AddMember("height", size.height, allocator);
    root.AddMember("version", 1, allocator);
    return root;
}

// The result pointer may be null. The code is -1 from the start and becomes 0 only after
// everything has been read, so each early return reports failure without setting it.
AssDocument DocumentFromJson(const Value& value, int* result) {
    int ignored = 0;
    int& code = result != nullptr ? *result : ignored;
    code = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // "version" only has to be present; its value is not looked at.
    if (!value.IsObject() || !readInt(value, "width", width) || !readInt(value, "height", height) ||
        !value.HasMember("version")) {
        return {};
    }
    AssDocument document = AssDocument::create(width, height);
    // The append callbacks number each item by its position, so array elements with "idx" 7 and 3
    // end up as 0 and 1. Styles are read first and a fault there skips the dialogues. Dialogue
    // style names are not matched against the styles here.
    if (!readList<AssStyle>(value, "styles", styleFromJson, [&](const AssStyle& s) { document.appendStyle(s); }) ||
        !readList<AssDialogue>(value, "dialogues", dialogueFromJson,
                               [&](const AssDialogue& d) { document.appendDialogue(d); })) {
        return {};
    }
    code = 0;
    return document;
}

// A null document is saved as one with empty lists. The result reports the file write.
bool SaveDocumentJson(const AssDocument& document, const std::string& path) {
    rapidjson::Document json(rapidjson::kObjectType);
    // The value must be built with the allocator of the document that takes it in, since its
    // memory belongs to that allocator.
    json.AddMember("root", DocumentToJson(document, json.GetAllocator()), json.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    json.Accept(writer);
    return WriteStringToFile(std::string(buffer.GetString(), buffer.GetSize()), path);
}

// Reading, parsing and content faults are logged separately, so the log tells an unreadable file
// from malformed JSON and from JSON with the wrong members.
AssDocument LoadDocumentJson(const std::string& path) {
    std::string text;
    if (!ReadSubtitleFile(path, text)) {
        FW_LOG(LOG_WARN, "subtitle document: cannot read %s", path.c_str());
        return {};
    }
    rapidjson::Document json;
    const JsonReadResult read = ParseJson(text, json);
    if (!read.ok) {
        FW_LOG(LOG_WARN, "subtitle document: %s: %s", path.c_str(), read.error.c_str());
        return {};
    }
    const Value* root = FindJsonMember(json, "root");
    // Starts at -1 so that an absent "root", for which DocumentFromJson is not called, ends in the
    // same warning as a faulty one.
    int result = -1;
    AssDocument document = root != nullptr ? DocumentFromJson(*root, &result) : AssDocument();
    if (result != 0) {
        FW_LOG(LOG_WARN, "subtitle document: %s holds no valid document", path.c_str());
    }
    return document;
}

}  // namespace morvanta::ass
