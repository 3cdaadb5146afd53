/*
 * Loads the preset catalogue and its node files into a process-wide list, then places a preset's
 * nodes as crop key frames on a stretch of a clip. Loading runs from ensureLoaded through
 * loadPresets and loadNodes to parseNodes. Applying takes a snapshot of the list, finds the
 * preset, works out the span, converts nodes with toCropNode and puts their times on the frame
 * grid. Only getPresets loads the catalogue itself; getKeyFrameTimes and applyToNodes use what is
 * already in the slot, so ensureLoaded has to run before them.
 */
#include "vfilter/CMotionPreset.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "gl/CVideoFilterMgr.h"
#include "platform/AppFolders.h"
#include "vfilter/PropertyJson.h"

namespace {

constexpr double kMotionPresetEpsilon = 1e-6;
constexpr double kDefaultFrameRate = 25.0;

using Catalogue = std::vector<MotionPresetData>;

// One mutex guards the slot, the folder and the bundle below. It is not recursive, so code that
// runs while it is held, such as loadPresets, must not call catalogue().
std::mutex& catalogueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const Catalogue>& catalogueSlot() {
    static std::shared_ptr<const Catalogue> catalogue = std::make_shared<Catalogue>();
    return catalogue;
}

// The preset folder the catalogue in the slot was read from, empty while none was read. A folder
// whose catalogue is missing or empty counts as read too: every new clip asks, and the files are
// not looked for again until the folder changes or the catalogue is unloaded.
std::string& catalogueFolder() {
    static std::string folder;
    return folder;
}

// The bundle path that folder was worked out from: while it stays, a new clip's question is answered
// without building the folder's path again.
std::string& catalogueBundle() {
    static std::string bundle;
    return bundle;
}

// Copies the shared pointer under the lock. A caller must keep that copy while it uses a pointer
// from findPreset: a reload or unload swaps the slot, and the copy then keeps the old list alive.
std::shared_ptr<const Catalogue> catalogue() {
    std::lock_guard<std::mutex> lock(catalogueMutex());
    return catalogueSlot();
}

const MotionPresetData* findPreset(const Catalogue& presets, const std::string& id) {
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const MotionPresetData& p) { return p.id == id; });
    return found != presets.end() ? &*found : nullptr;
}

// The id names a file of the preset folder: no empty name, no separators, no way up.
bool isSafeId(const std::string& id) {
    return !id.empty() && id.find('/') == std::string::npos && id.find('\\') == std::string::npos &&
           id.find("..") == std::string::npos;
}

std::string readPresetFile(const std::string& folder, const std::string& name) {
    return ReadFileToString(folder + "/" + name + ".json");
}

// A position or size member: 1 read, 0 absent or without both "value" and "type" (the default
// stays), -1 of the wrong type.
int readValue(const rapidjson::Value& node, const char* key, MotionPresetValue& out) {
    const rapidjson::Value* member = FindJsonMember(node, key);
    if (member == nullptr) {
        return 0;
    }
    if (!member->IsObject()) {
        return -1;
    }
    const rapidjson::Value* value = FindJsonMember(*member, "value");
    const rapidjson::Value* type = FindJsonMember(*member, "type");
    if (value == nullptr || type == nullptr) {
        return 0;
    }
    // `out` is written only after both members pass, so a new value is never paired with a default
    // type.
    if (!value->IsNumber() || !std::isfinite(value->GetDouble()) || !type->IsInt()) {
        return -1;
    }
    out.value = value->GetDouble();
    out.type = type->GetInt();
    return 1;
}

// Reads the members of one node element over the defaults in `node`; false for a wrong type.
bool readNodeMembers(const rapidjson::Value& element, MotionPresetNode& node) {
    using namespace property_json;
    for (const auto& [key, value] : {std::pair<const char*, MotionPresetValue*>{"posX", &node.posX},
                                     {"posY", &node.posY},
                                     {"width", &node.width},
                                     {"height", &node.height}}) {
        if (readValue(element, key, *value) < 0) {
            return false;
        }
    }
    // The angle is rounded to float, so 0.1 is kept as about 0.1000000015. On false, `node` may
    // already hold some of the new members; parseNodes then drops it.
    double angle = node.angle;
    if (!readOptionalInt(element, "ratioMode", node.ratioMode) ||
        !readOptionalDouble(element, "duration", node.duration) ||
        !readOptionalBool(element, "smoothness", node.smoothness) ||
        !readOptionalInt(element, "smoothType", node.smoothType) || !readOptionalDouble(element, "angle", angle)) {
        return false;
    }
    node.angle = static_cast<double>(static_cast<float>(angle));
    return true;
}

struct Span {
    double start = 0.0;    // s
    double snapped = 0.0;  // s0
    double span = 0.0;
    double frame = 0.04;  // f
};

// Counts whole frames between the truncated start and end. At 25 frames per second, start 1.03 and
// duration 2 give frames 25 and 75, so snapped is 1.0 and 2.0 s are available. A totalDuration of
// 1.5 shortens the span to 1.5; one of 5, or the -1 of a file without it, leaves 2.0.
Span computeSpan(double totalDuration, double start, double duration, double frameRate) {
    Span sp;
    // The fallback keeps the frame length positive for the divisions here and in keyFrameTime.
    const double rate = frameRate > 0.0 ? frameRate : kDefaultFrameRate;
    sp.frame = 1.0 / rate;
    sp.start = start;
    sp.snapped = std::trunc(start / sp.frame) * sp.frame;
    const double available = (std::trunc((start + duration) / sp.frame) - std::trunc(start / sp.frame)) * sp.frame;
    sp.span = (totalDuration > 0.0 && std::abs(totalDuration) >= kMotionPresetEpsilon && totalDuration < available + kMotionPresetEpsilon)
                  ? totalDuration
                  : available;
    return sp;
}

// Turns a fraction of the span into seconds, rounded down to a frame but not before the start.
// With start 1.03, snapped 1.0 and span 2.0 at 25 frames per second, tau 0.51 gives 2.02, frame
// 50, hence 2.0; tau 0 gives 1.0, which lies before the start and becomes 1.03.
double keyFrameTime(double tau, const Span& sp) {
    double t = tau * sp.span + sp.snapped;
    if (std::abs(sp.start - t) >= kMotionPresetEpsilon) {
        const double onGrid = std::trunc(t / sp.frame) * sp.frame;
        t = (onGrid < sp.start && std::abs(onGrid - sp.start) >= kMotionPresetEpsilon) ? sp.start : onGrid;
    }
    return t;
}

// Compares exactly: nodes that truncate to the same frame get the same product, so on a short span
// they yield one entry.
void appendOnce(std::vector<double>& list, double t) {
    if (std::find(list.begin(), list.end(), t) == list.end()) {
        list.push_back(t);
    }
}

// The aspect (width : height) of a preset ratio mode; 0 for free and unknown modes.
double presetAspect(int mode, int width, int height) {
    // Mode 0 takes the frame's own aspect, which makes the factor in toCropNode 1 and so gives
    // equal normalised width and height.
    if (mode == 0) {
        return height > 0 ? static_cast<double>(width) / height : 0.0;
    }
    return cropModeRatio(mode);
}

void loadNodes(const std::string& folder, MotionPresetData& preset) {
    const std::string text = readPresetFile(folder, preset.id);
    if (text.empty()) {
        FW_LOG(LOG_WARN, "motion preset %s: node file missing or empty", preset.id.c_str());
        return;
    }
    CMotionPreset::parseNodes(text, preset);
}

std::shared_ptr<Catalogue> loadPresets(const std::string& folder) {
    auto loaded = std::make_shared<Catalogue>();
    const std::string text = readPresetFile(folder, "preset");
    if (text.empty()) {
        FW_LOG(LOG_WARN, "motion presets: the catalogue is missing or empty");
        return loaded;
    }
    rapidjson::Document doc;
    const JsonReadResult result = ParseJson(text, doc);
    if (!result.ok || !doc.IsObject()) {
        FW_LOG(LOG_WARN, "motion presets: the catalogue is not a JSON object: %s", result.error.c_str());
        return loaded;
    }
    const rapidjson::Value* presets = FindJsonMember(doc, "presets");
    if (presets == nullptr || !presets->IsArray()) {
        return loaded;
    }
    for (const rapidjson::Value& entry : presets->GetArray()) {
        const rapidjson::Value* id = FindJsonMember(entry, "id");
        if (id == nullptr) {
            continue;  // an entry without an id is not a preset
        }
        if (!id->IsString()) {
            FW_LOG(LOG_WARN, "motion presets: an entry whose id is not a string is skipped");
            continue;
        }
        MotionPresetData preset;
        preset.id.assign(id->GetString(), id->GetStringLength());
        if (preset.id.empty()) {
            continue;
        }
        if (!isSafeId(preset.id)) {
            FW_LOG(LOG_WARN, "motion presets: the id \"%s\" is not a file name; skipped", preset.id.c_str());
            continue;
        }
        const rapidjson::Value* titles = FindJsonMember(entry, "titles");
        bool wellTyped = titles == nullptr || titles->IsObject();
        if (wellTyped && titles != nullptr) {
            for (const auto& title : titles->GetObject()) {
                if (!title.value.IsString()) {
                    wellTyped = false;
                    break;
                }
                preset.titles[std::string(title.name.GetString(), title.name.GetStringLength())] =
                    std::string(title.value.GetString(), title.value.GetStringLength());
            }
        }
        if (!wellTyped) {
            FW_LOG(LOG_WARN, "motion preset %s: titles that are not strings; skipped", preset.id.c_str());
            continue;
        }
        loaded->push_back(std::move(preset));
    }
    for (MotionPresetData& preset : *loaded) {
        loadNodes(folder, preset);
    }
    return loaded;
}

}  // namespace

std::string CMotionPreset::presetFolder(const std::string& bundlePath) {
    std::string prefix = bundlePath;
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    if (!prefix.empty() && prefix.back() == '/') {
        prefix.pop_back();
    }
    return ResourceFolder(prefix) + "/Presets/MotionPresets";
}

// Each false return comes before `preset` is changed. Nodes are added to those already there, and
// the result is true even when all elements were skipped.
bool CMotionPreset::parseNodes(const std::string& text, MotionPresetData& preset) {
    rapidjson::Document doc;
    const JsonReadResult result = ParseJson(text, doc);
    if (!result.ok || !doc.IsObject()) {
        FW_LOG(LOG_WARN, "motion preset %s: the node file is not a JSON object: %s", preset.id.c_str(),
               result.error.c_str());
        return false;
    }
    const rapidjson::Value* nodes = FindJsonMember(doc, "nodes");
    if (nodes == nullptr) {
        return false;
    }
    double total = -1.0;
    if (!nodes->IsArray() || !property_json::readOptionalDouble(doc, "totalDuration", total)) {
        FW_LOG(LOG_WARN, "motion preset %s: \"nodes\" or \"totalDuration\" of the wrong type; no nodes",
               preset.id.c_str());
        return false;
    }
    for (const rapidjson::Value& element : nodes->GetArray()) {
        MotionPresetNode node;
        // Asks whether a node is stored yet, not whether this is element 0: when the first element
        // is skipped, the next one takes over its role, with the absolute defaults and an optional
        // time.
        const bool first = preset.nodes.empty();
        if (first) {
            // Types 65 and 64 have none of the bits toCropNode tests, so the first node defaults
            // to a centred window of three quarters of the frame. Types 33 and 32 contain the
            // relative bit 32, so a later node without these members repeats the reference window.
            node.posX = {0.5, 65};
            node.posY = {0.5, 65};
            node.width = {0.75, 64};
            node.height = {0.75, 64};
        } else {
            node.posX = {0.0, 33};
            node.posY = {0.0, 33};
            node.width = {0.0, 32};
            node.height = {0.0, 32};
        }
        if (!element.IsObject()) {
            FW_LOG(LOG_WARN, "motion preset %s: a node that is not an object is skipped", preset.id.c_str());
            continue;
        }
        if (!first) {
            const rapidjson::Value* time = FindJsonMember(element, "time");
            if (time == nullptr) {
                continue;  // only the first node may leave its time out
            }
            if (!time->IsNumber() || !std::isfinite(time->GetDouble())) {
                FW_LOG(LOG_WARN, "motion preset %s: a node whose time is not a number is skipped",
                       preset.id.c_str());
                continue;
            }
            node.time = time->GetDouble();
        } else {
            double ignored = 0.0;
            if (!property_json::readOptionalDouble(element, "time", ignored)) {
                FW_LOG(LOG_WARN, "motion preset %s: a node whose time is not a number is skipped",
                       preset.id.c_str());
                continue;
            }
        }
        if (!readNodeMembers(element, node)) {
            FW_LOG(LOG_WARN, "motion preset %s: a node with a member of the wrong type is skipped",
                   preset.id.c_str());
            continue;
        }
        // For a key equivalent to a stored one, insert_or_assign replaces the node but keeps the
        // old key, so the time is copied back to keep the two equal. The later element wins.
        const auto stored = preset.nodes.insert_or_assign(node.time, node).first;
        stored->second.time = stored->first;
    }
    preset.totalDuration = total;
    return true;
}

// The first check is the quick path. The folder is then built without the lock, so another thread
// may load it meanwhile; comparing the folder again under the second lock avoids reading the files
// twice. Loading happens with the lock held, so other readers wait until the new list is in place.
void CMotionPreset::ensureLoaded() {
    const std::string bundle = CVideoFilterMgr::instance().getBundlePath();
    {
        std::lock_guard<std::mutex> lock(catalogueMutex());
        if (!catalogueFolder().empty() && catalogueBundle() == bundle) {
            return;
        }
    }
    const std::string folder = presetFolder(bundle);
    std::lock_guard<std::mutex> lock(catalogueMutex());
    if (catalogueFolder() != folder) {
        catalogueSlot() = loadPresets(folder);
        catalogueFolder() = folder;
    }
    catalogueBundle() = bundle;
}

void CMotionPreset::unload() {
    std::lock_guard<std::mutex> lock(catalogueMutex());
    catalogueSlot() = std::make_shared<Catalogue>();
    // An empty folder alone makes ensureLoaded read again, so the bundle path can stay.
    catalogueFolder().clear();
}

std::vector<MotionPresetInfo> CMotionPreset::getPresets() const {
    ensureLoaded();
    const auto presets = catalogue();
    const std::string language = CVideoFilterMgr::instance().getLanguage();
    const std::string folder = presetFolder(CVideoFilterMgr::instance().getBundlePath());
    std::vector<MotionPresetInfo> out;
    for (const MotionPresetData& preset : *presets) {
        MotionPresetInfo info{preset.id, preset.id, folder + "/" + preset.id + ".png"};
        for (const std::string& code : {language, std::string("en")}) {
            const auto title = preset.titles.find(code);
            if (title != preset.titles.end() && !title->second.empty()) {
                info.name = title->second;
                break;
            }
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<double> CMotionPreset::getKeyFrameTimes(const std::string& id, double start, double duration,
                                                    double frameRate) const {
    const auto presets = catalogue();
    const MotionPresetData* preset = findPreset(*presets, id);
    std::vector<double> times;
    if (preset == nullptr || preset->nodes.empty()) {
        return times;
    }
    const Span sp = computeSpan(preset->totalDuration, start, duration, frameRate);
    for (const auto& [key, node] : preset->nodes) {
        appendOnce(times, keyFrameTime(node.time, sp));
    }
    return times;
}

// Sizes are worked out first, because they turn edge positions into centres. A width of 0.5 with
// posX 0.1 and bit 2 gives 0.1 + 0.25 = 0.35; bit 32 then adds the reference centre. Only the
// values of `reference` are used, not its types.
CropNode CMotionPreset::toCropNode(const MotionPresetNode& node, const MotionPresetNode& reference, int width,
                                   int height, double start, double span) {
    CropNode crop;
    crop.time = node.time * span + start;
    crop.duration = node.duration * span;
    crop.angle = node.angle;
    crop.ratioMode = 10;
    crop.smoothness = node.smoothness;
    crop.smoothType = node.smoothType;
    crop.pod = 0.0;
    crop.sizeX = node.width.value + ((node.width.type & 32) != 0 ? reference.width.value : 0.0);
    crop.sizeY = node.height.value + ((node.height.type & 32) != 0 ? reference.height.value : 0.0);
    crop.posX = node.posX.value;
    if ((node.posX.type & 2) != 0) {
        crop.posX += crop.sizeX / 2.0;
    }
    if ((node.posX.type & 4) != 0) {
        crop.posX -= crop.sizeX / 2.0;
    }
    if ((node.posX.type & 32) != 0) {
        crop.posX += reference.posX.value;
    }
    crop.posY = node.posY.value;
    if ((node.posY.type & 8) != 0) {
        crop.posY -= crop.sizeY / 2.0;
    }
    if ((node.posY.type & 16) != 0) {
        crop.posY += crop.sizeY / 2.0;
    }
    if ((node.posY.type & 32) != 0) {
        crop.posY += reference.posY.value;
    }
    const double aspect = presetAspect(node.ratioMode, width, height);
    if (aspect > 0.0 && width > 0 && crop.sizeY != 0.0) {
        // Normalised sizes are fractions of different lengths, so the pixel aspect is scaled by
        // height / width. For a 1920 x 1080 frame and aspect 1, m is 0.5625: a height of 0.8 gets
        // a width of 0.45, both 864 pixels. The height and the centre stay.
        const double m = aspect * height / width;
        if (std::abs(crop.sizeX / crop.sizeY - m) >= kMotionPresetEpsilon) {
            crop.sizeX = crop.sizeY * m;
        }
    }
    return crop;
}

std::vector<double> CMotionPreset::applyToNodes(const std::string& id, CropNodeMap& nodes, int width, int height,
                                                double start, double duration, double frameRate) const {
    const auto presets = catalogue();
    const MotionPresetData* preset = findPreset(*presets, id);
    std::vector<double> times;
    if (preset == nullptr || preset->nodes.empty()) {
        return times;
    }
    MotionPresetNode reference = preset->nodes.begin()->second;
    // A key frame at the start supplies the reference window, so relative nodes continue from the
    // crop there; otherwise the preset's first node does. `existing` is used only before the erase
    // calls below, which could invalidate it.
    const auto existing = nodes.find(start);
    if (existing != nodes.end()) {
        reference.posX.value = existing->second.posX;
        reference.posY.value = existing->second.posY;
        reference.width.value = existing->second.sizeX;
        reference.height.value = existing->second.sizeY;
    }
    const Span sp = computeSpan(preset->totalDuration, start, duration, frameRate);
    std::vector<CropNode> added;
    for (const auto& [key, node] : preset->nodes) {
        CropNode crop = toCropNode(node, reference, width, height, start, sp.span);
        const double t = keyFrameTime(node.time, sp);
        crop.time = t;
        if (existing != nodes.end() && std::abs(existing->second.time - t) < kMotionPresetEpsilon) {
            continue;  // the key frame already there stays as it is
        }
        added.push_back(crop);
        appendOnce(times, t);
    }
    // Checked before the first change, so a refusal leaves `nodes` as it was. Key frames that
    // would replace existing ones are counted too; a sum equal to kMaxCropNodes still passes.
    if (nodes.size() + added.size() >= kMaxCropNodes + 1) {
        return {};
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        // A node is stretched to reach the next one when that one has smoothness off: times 1.03
        // and 2.0 give 0.97. The last node keeps its scaled duration.
        if (i + 1 < added.size() && !added[i + 1].smoothness) {
            added[i].duration = added[i + 1].time - added[i].time;
        }
        // emplace does not overwrite, so a key frame already at this time has to go first.
        nodes.erase(added[i].time);
        nodes.emplace(added[i].time, added[i]);
    }
    return times;
}
