#include "base/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdio>
#include <vector>

namespace {

// Full precision: a number reads back as exactly the double that was written, so a project that
// is read and written again is unchanged (the fast path may be one unit in the last place off).
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

// Forwards every event to the document and refuses to open a level past the limit.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& doc, int maxDepth) : doc_(doc), maxDepth_(maxDepth) {}

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc_.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return Enter() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return Enter() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

    bool tooDeep() const { return tooDeep_; }

private:
    bool Enter() {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    rapidjson::Document& doc_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

namespace {

// Parses the stream into doc with the depth limit.
template <typename Stream>
JsonReadResult ParseStream(Stream& stream, rapidjson::Document& doc, int maxDepth) {
    JsonReadResult result;
    rapidjson::ParseResult parsed;
    bool tooDeep = false;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler(target, maxDepth);
        rapidjson::Reader reader;
        parsed = reader.Parse<kParseFlags>(stream, handler);
        tooDeep = handler.tooDeep();
        return !parsed.IsError();
    };
    doc.SetNull();
    doc.Populate(generate);
    if (tooDeep) {
        doc.SetNull();
        result.error = "JSON nests deeper than " + std::to_string(maxDepth) + " levels at offset " +
                       std::to_string(parsed.Offset());
        return result;
    }
    if (parsed.IsError()) {
        doc.SetNull();
        result.error = std::string("JSON parse error: ") + rapidjson::GetParseError_En(parsed.Code()) +
                       " at offset " + std::to_string(parsed.Offset());
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

JsonReadResult ParseJson(std::string_view text, rapidjson::Document& doc, int maxDepth) {
    rapidjson::MemoryStream stream(text.data(), text.size());
    return ParseStream(stream, doc, maxDepth);
}

JsonReadResult ReadJsonFile(const std::string& path, rapidjson::Document& doc, int maxDepth) {
    // Parsed as it is read, through a small buffer: a large file is never held whole in memory.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        doc.SetNull();
        return {false, "cannot read " + path};
    }
    std::vector<char> buffer(65536);
    rapidjson::FileReadStream stream(file, buffer.data(), buffer.size());
    JsonReadResult result = ParseStream(stream, doc, maxDepth);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        doc.SetNull();
        return {false, "cannot read " + path};
    }
    if (!result.ok) {
        result.error = path + ": " + result.error;
    }
    return result;
}
