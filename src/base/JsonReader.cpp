#include "base/JsonReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

// Full precision: a number reads back as exactly the double that was written, so a project that
// is read and written again is unchanged (the fast path may be one unit in the last place off).
// The parser recurses once per level of nesting, and the handler below refuses the level past the
// limit before the parser goes into it: a hostile file costs at most the limit's levels of a few
// hundred bytes of stack each (tens of kilobytes at the default 256), and the parse is faster than
// the parser's iterative form, which keeps its own state machine per character.
constexpr unsigned kParseFlags = rapidjson::kParseFullPrecisionFlag;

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

// A file read through a fixed buffer, a chunk at a time, as the parser takes its characters; a 0 is
// read at the end. The parser keeps a copy of it in its loops (the position stays in a register),
// and the white space between values (most of a pretty-printed file) is skipped a block at a time.
class ChunkedFileStream {
public:
    using Ch = char;

    ChunkedFileStream(std::FILE* file, char* buffer, std::size_t size)
        : file_(file), buffer_(buffer), size_(size) {
        Refill();
    }

    Ch Peek() const { return *current_; }
    Ch Take() {
        const Ch c = *current_;
        if (++current_ == end_) {
            Refill();
        }
        return c;
    }
    std::size_t Tell() const { return count_ + static_cast<std::size_t>(current_ - buffer_); }

    // Never written to.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    // The next chunk; at the end of the file (or a read error, which the caller asks the file about)
    // a single 0 that the position stays on.
    void Refill() {
        if (eof_) {
            current_ = buffer_;
            return;
        }
        count_ += read_;
        read_ = std::fread(buffer_, 1, size_, file_);
        current_ = buffer_;
        if (read_ == 0) {
            eof_ = true;
            buffer_[0] = '\0';
            end_ = buffer_ + 1;
        } else {
            end_ = buffer_ + read_;
        }
    }

    std::FILE* file_;
    char* buffer_;
    std::size_t size_;
    const char* current_ = nullptr;
    const char* end_ = nullptr;
    std::size_t count_ = 0;  // characters of the chunks before this one
    std::size_t read_ = 0;   // characters in this chunk
    bool eof_ = false;
};

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Found by the parser (argument-dependent lookup) in place of its character-by-character loop; the
// same characters are skipped.
void SkipWhitespace(ChunkedFileStream& stream) {
    for (;;) {
        const char* p = stream.current_;
        const char* const end = stream.end_;
#if defined(__SSE2__)
        bool found = false;
        while (!found && end - p >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                                            _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                                               _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                                            _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'))));
            const unsigned other = static_cast<unsigned>(_mm_movemask_epi8(space)) ^ 0xFFFFu;
            if (other != 0) {
                p += __builtin_ctz(other);
                found = true;
            } else {
                p += 16;
            }
        }
#endif
        while (p != end && IsJsonSpace(*p)) {
            ++p;
        }
        stream.current_ = p;
        if (p != end || stream.eof_) {
            return;
        }
        stream.Refill();
    }
}

}  // namespace

namespace rapidjson {
template <>
struct StreamTraits<ChunkedFileStream> {
    enum { copyOptimization = 1 };
};
}  // namespace rapidjson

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
        // The reader's reasons are sentences with their own full stop: the place follows without it.
        std::string reason = rapidjson::GetParseError_En(parsed.Code());
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) {
            reason.pop_back();
        }
        result.error = "JSON parse error: " + reason + " at offset " + std::to_string(parsed.Offset());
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
    ChunkedFileStream stream(file, buffer.data(), buffer.size());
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
