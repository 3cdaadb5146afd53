/*
 * Saves a player's settings to a JSON object and applies them from one, without keeping a copy:
 * reads and writes go to the bound CPlayer. The player creates this object, and whichever of the
 * two goes first tells the other, through forgetPlayerInfo or unbind. Without a player the setters
 * do nothing and the getters leave their outputs as they were. The small readers at the top check
 * the type of a member before a value is taken over.
 */
#include "player/CPlayerInfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "player/CPlayer.h"

namespace {

using rapidjson::Value;

const Value* member(const Value& object, const char* key) {
    return FindJsonMember(object, key);
}

// Returns false and leaves `out` alone when the member is missing or of another type. A number
// written as 25.0 is a double to rapidjson and is refused here.
bool readInt(const Value& object, const char* key, int32_t* out) {
    const Value* value = member(object, key);
    if (value == nullptr || !value->IsInt()) {
        return false;
    }
    *out = value->GetInt();
    return true;
}

// Accepts integers too, so a colour component written as 1 is read as 1.0.
bool readNumber(const Value& object, const char* key, double* out) {
    const Value* value = member(object, key);
    if (value == nullptr || !value->IsNumber()) {
        return false;
    }
    *out = value->GetDouble();
    return true;
}

bool readBool(const Value& object, const char* key, bool* out) {
    const Value* value = member(object, key);
    if (value == nullptr || !value->IsBool()) {
        return false;
    }
    *out = value->GetBool();
    return true;
}

std::vector<RefLine> readRefLines(const Value& object) {
    std::vector<RefLine> lines;
    const Value* list = member(object, "refLines");
    if (list == nullptr || !list->IsArray()) {
        return lines;
    }
    for (const Value& element : list->GetArray()) {
        if (!element.IsObject()) {
            continue;
        }
        RefLine line;
        // All five members are needed. An entry that lacks one is dropped, and the others are kept
        // in their order.
        if (readBool(element, "isHorizontal", &line.isHorizontal) && readNumber(element, "value", &line.value) &&
            readInt(element, "r", &line.r) && readInt(element, "g", &line.g) &&
            readInt(element, "b", &line.b)) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

CPlayerInfo::CPlayerInfo(CPlayer* boundPlayer) : player(boundPlayer) {}

// Once unbind has run the pointer is null, so a player that is already gone is not called.
CPlayerInfo::~CPlayerInfo() {
    if (player != nullptr) {
        player->forgetPlayerInfo(this);
    }
}

rapidjson::Value CPlayerInfo::Serialization(rapidjson::Document& doc) {
    if (player == nullptr) {
        return Value(rapidjson::kNullType);
    }
    auto& alloc = doc.GetAllocator();
    Value object(rapidjson::kObjectType);
    int32_t num = 0;
    int32_t den = 0;
    // This is the requested rate, not the one the player runs at, so -1/1 survives saving and the
    // project goes on following its content.
    player->getFrameRate(&num, &den);
    int32_t width = 0;
    int32_t height = 0;
    player->getResolution(&width, &height);
    float colour[4] = {};
    player->getClearColor(&colour[0], &colour[1], &colour[2], &colour[3]);
    // Written only; Deserialization does not look at it.
    object.AddMember("version", 0, alloc);
    object.AddMember("frameRateNum", num, alloc);
    object.AddMember("frameRateDen", den, alloc);
    object.AddMember("resolutionW", width, alloc);
    object.AddMember("resolutionH", height, alloc);
    object.AddMember("clearR", static_cast<double>(colour[0]), alloc);
    object.AddMember("clearG", static_cast<double>(colour[1]), alloc);
    object.AddMember("clearB", static_cast<double>(colour[2]), alloc);
    object.AddMember("clearA", static_cast<double>(colour[3]), alloc);
    object.AddMember("showRefline", player->ctrlMgr()->isRefLinesEnabled(), alloc);
    object.AddMember("lockRefline", player->ctrlMgr()->isRefLinesLocked(), alloc);
    Value lines(rapidjson::kArrayType);
    for (const RefLine& line : player->getRefLines()) {
        // PushBack moves the entry into the array and leaves it null, so each line needs a new
        // one.
        Value entry(rapidjson::kObjectType);
        entry.AddMember("isHorizontal", line.isHorizontal, alloc);
        entry.AddMember("value", line.value, alloc);
        entry.AddMember("r", line.r, alloc);
        entry.AddMember("g", line.g, alloc);
        entry.AddMember("b", line.b, alloc);
        lines.PushBack(entry, alloc);
    }
    object.AddMember("refLines", lines, alloc);
    object.AddMember("volume", player->getVolume(), alloc);
    // Its memory comes from the document's allocator, so the value must not be used after `doc` is
    // gone.
    return object;
}

// Rate, size, flags and volume keep the player's present value when missing or refused. Colour and
// reference lines are replaced in any case, by transparent black and an empty list if need be.
int CPlayerInfo::Deserialization(const rapidjson::Value& value) {
    if (player == nullptr || !value.IsObject()) {
        return -1;
    }
    int32_t num = 0;
    int32_t den = 0;
    // Taken only as a pair. It is stored unchecked, and an invalid one makes setTimeline use the
    // content's rate.
    if (readInt(value, "frameRateNum", &num) && readInt(value, "frameRateDen", &den)) {
        player->setRequestedRateUnchecked(num, den);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (readInt(value, "resolutionW", &width) && readInt(value, "resolutionH", &height)) {
        if (width > 0 && height > 0) {
            player->setResolution(width, height);
        } else {
            FW_LOG(LOG_WARN, "player settings: canvas size %dx%d ignored", width, height);
        }
    }
    double colour[4] = {};
    // The chain stops at the first component it cannot read, and then all four become 0: red at
    // 0.5 without an alpha gives transparent black, not half a colour.
    const bool complete = readNumber(value, "clearR", &colour[0]) && readNumber(value, "clearG", &colour[1]) &&
                          readNumber(value, "clearB", &colour[2]) && readNumber(value, "clearA", &colour[3]);
    for (double& component : colour) {
        // A damaged file cannot push a component out of range.
        component = complete && std::isfinite(component) ? std::clamp(component, 0.0, 1.0) : 0.0;
    }
    player->setClearColorF(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                           static_cast<float>(colour[2]), static_cast<float>(colour[3]));
    // A missing list comes back empty and so clears the lines the player had.
    player->setRefLines(readRefLines(value));
    bool flag = false;
    if (readBool(value, "showRefline", &flag)) {
        player->ctrlMgr()->setRefLinesEnabled(flag);
    }
    if (readBool(value, "lockRefline", &flag)) {
        player->ctrlMgr()->setRefLinesLocked(flag);
    }
    double volume = 0.0;
    if (readNumber(value, "volume", &volume)) {
        // There is no upper limit at this point: 1.5 is passed on, while -0.5 is logged and the
        // old volume stays.
        if (std::isfinite(volume) && volume >= 0.0) {
            player->setVolume(volume);
        } else {
            FW_LOG(LOG_WARN, "player settings: volume %f ignored", volume);
        }
    }
    // The new colour and lines should show at once, even when nothing is playing.
    player->refreshFrame();
    return 0;
}

void CPlayerInfo::setResolution(int32_t width, int32_t height) {
    if (player != nullptr) {
        player->setResolution(width, height);
    }
}

void CPlayerInfo::setFrameRate(int32_t num, int32_t den) {
    if (player != nullptr) {
        // The player may replace an invalid pair in this array; the caller sees the result only
        // through getFrameRate.
        int32_t rate[2] = {num, den};
        player->setFrameRate(rate);
    }
}

void CPlayerInfo::setClearColor(int32_t r, int32_t g, int32_t b) {
    if (player != nullptr) {
        player->setClearColor(r, g, b);
    }
}

void CPlayerInfo::getResolution(int32_t* width, int32_t* height) {
    if (player != nullptr) {
        player->getResolution(width, height);
    }
}

void CPlayerInfo::getFrameRate(int32_t* num, int32_t* den) {
    if (player != nullptr) {
        player->getFrameRate(num, den);
    }
}

// The reverse of setClearColor, with alpha left out. Adding 0.5 before cutting off rounds to the
// nearest step: 0.2 gives 51.5 and so 51, 0.5 gives 128.
void CPlayerInfo::getClearColor(uint8_t* r, uint8_t* g, uint8_t* b) {
    if (player == nullptr) {
        return;
    }
    float colour[4] = {};
    player->getClearColor(&colour[0], &colour[1], &colour[2], &colour[3]);
    uint8_t* out[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        // Any of the three outputs may be null when the caller does not want it.
        if (out[i] != nullptr) {
            *out[i] = static_cast<uint8_t>(std::trunc(colour[i] * 255.0f + 0.5f));
        }
    }
}
