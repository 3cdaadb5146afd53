/*
 * Turns the catalogue file into LutInfo entries and back. load reads the first lut.json that opens
 * and gives its text to parse, which fills each entry through readEntry and keeps those whose LUT
 * file can be found; save serialises in the same form and replaces the user's file. Validity is
 * tested against the disk in both directions, so an entry whose file is missing at that moment is
 * neither loaded nor written. The loader holds no state; saves share one mutex for the whole
 * process.
 */
#include "attr/lut/LutJsonLoader.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "gl/CVideoFilterMgr.h"

namespace {

constexpr const char* kLanguages[] = {"de", "en", "es", "fr", "it", "ja", "ko", "zh-hans", "zh-hant"};

std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

// True and `text` filled when the file opens for reading.
bool readWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Leaves out alone when the member is missing or of another type, so the defaults of LutInfo
// stand. The length is passed on so that a string holding a NUL character is not cut there.
void readString(const rapidjson::Value& object, const char* key, std::string& out) {
    const rapidjson::Value* value = FindJsonMember(object, key);
    if (value != nullptr && value->IsString()) {
        out.assign(value->GetString(), value->GetStringLength());
    }
}

// As for strings: without a usable member canBeDelete stays true and favorite false.
void readBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* value = FindJsonMember(object, key);
    if (value != nullptr && value->IsBool()) {
        out = value->GetBool();
    }
}

std::string toString(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

}  // namespace

LutInfo LutJsonLoader::readEntry(const rapidjson::Value& object) {
    LutInfo info;
    readString(object, "name", info.name);
    if (const rapidjson::Value* translation = FindJsonMember(object, "translation");
        translation != nullptr && translation->IsObject()) {
        for (const auto& member : translation->GetObject()) {
            if (member.value.IsString()) {
                // emplace keeps the first of two equal language codes.
                info.translation.emplace(toString(member.name), toString(member.value));
            }
        }
    }
    readString(object, "copiedFilePath", info.copiedFilePath);
    readString(object, "originalFilePath", info.originalFilePath);
    readBool(object, "canBeDelete", info.canBeDelete);
    readBool(object, "favorite", info.favorite);
    readString(object, "thumbnail", info.thumbnail);
    if (const rapidjson::Value* categories = FindJsonMember(object, "categories");
        categories != nullptr && categories->IsArray()) {
        for (const auto& category : categories->GetArray()) {
            if (category.IsString()) {
                info.categories.push_back(toString(category));
            }
        }
    }
    // Taken only as a whole pair: [5, -1] fails IsUint64 on the second number, and both words stay
    // 0 rather than mixing one read value with a default.
    if (const rapidjson::Value* md5 = FindJsonMember(object, "md5");
        md5 != nullptr && md5->IsArray() && md5->Size() == 2 && (*md5)[0].IsUint64() && (*md5)[1].IsUint64()) {
        info.md5 = {(*md5)[0].GetUint64(), (*md5)[1].GetUint64()};
    }
    return info;
}

LutCatalogue LutJsonLoader::parse(const std::string& text) {
    LutCatalogue catalogue;
    rapidjson::Document doc;
    if (!ParseJson(text, doc).ok || !doc.IsObject()) {
        return catalogue;
    }
    const rapidjson::Value* entries = FindJsonMember(doc, "colorspace");
    if (entries == nullptr || !entries->IsArray()) {
        return catalogue;
    }
    for (const auto& element : entries->GetArray()) {
        if (!element.IsObject()) {
            break;
        }
        LutInfo info = readEntry(element);
        if (info.isValid()) {
            // The key is copied before info is moved from: std::move is only a cast, and the pair
            // builds its first member first.
            catalogue.emplace(info.name, std::move(info));
        } else if (!info.name.empty()) {
            // Its clips are drawn without it: say why once, here.
            FW_LOG(LOG_WARN, "LUT %s left out of the catalogue: its file %s cannot be found", info.name.c_str(),
                   (info.copiedFilePath.empty() ? info.originalFilePath : info.copiedFilePath).c_str());
        }
    }
    return catalogue;
}

LutCatalogue LutJsonLoader::load() const {
    const CVideoFilterMgr& paths = CVideoFilterMgr::instance();
    std::string text;
    // The first file that opens decides. A user's file with broken text gives an empty catalogue
    // and does not fall back to the default one.
    for (const std::string& path :
         {paths.getAppSupportPath() + "/lut.json", paths.getOpenColorPath() + "/lut.json"}) {
        if (readWhole(path, text)) {
            return parse(text);
        }
    }
    FW_LOG(LOG_WARN, "Default lut json file open failed!");
    return {};
}

std::string LutJsonLoader::serialize(const LutCatalogue& catalogue) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("colorspace");
    writer.StartArray();
    for (const auto& [key, info] : catalogue) {
        // The map key is only tested; the name written is info.name, which parse uses as the key
        // again.
        if (key.empty() || !info.isValid()) {
            continue;
        }
        writer.StartObject();
        writer.Key("name");
        writer.String(info.name);
        writer.Key("translation");
        writer.StartObject();
        // An entry without translations gets the fixed languages with empty texts. Read back,
        // displayName passes over the empty text and still gives the name.
        if (info.translation.empty()) {
            for (const char* language : kLanguages) {
                writer.Key(language);
                writer.String("");
            }
        }
        for (const auto& [language, text] : info.translation) {
            writer.Key(language.c_str(), static_cast<rapidjson::SizeType>(language.size()));
            writer.String(text);
        }
        writer.EndObject();
        writer.Key("copiedFilePath");
        writer.String(info.copiedFilePath);
        writer.Key("originalFilePath");
        writer.String(info.originalFilePath);
        writer.Key("canBeDelete");
        writer.Bool(info.canBeDelete);
        writer.Key("favorite");
        writer.Bool(info.favorite);
        writer.Key("thumbnail");
        writer.String(info.thumbnail);
        writer.Key("categories");
        writer.StartArray();
        for (const std::string& category : info.categories) {
            writer.String(category);
        }
        writer.EndArray();
        writer.Key("md5");
        writer.StartArray();
        // Written as unsigned integers, which readEntry demands; the full 64 bits survive, where a
        // double is exact only up to 2^53.
        writer.Uint64(info.md5[0]);
        writer.Uint64(info.md5[1]);
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool LutJsonLoader::save(LutCatalogue catalogue) const {
    const std::string folder = CVideoFilterMgr::instance().getAppSupportPath();
    // An empty folder would turn the path into "/lut.json" at the root.
    if (folder.empty()) {
        return false;
    }
    const std::string path = folder + "/lut.json";
    const std::string text = serialize(catalogue);
    // serialize has already run, so the lock spans the write alone.
    std::lock_guard<std::mutex> lock(saveMutex());
    return AtomicWriteFile(path, text);
}
