#pragma once
// The one way to parse JSON that comes from outside (projects, settings, packages, presets, language
// tables): rapidjson's iterative parser, so nesting never grows the C++ stack, and a fixed limit on
// how deep arrays and objects may nest. A refused text leaves the document null and says why.

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

// Deepest nesting of arrays and objects a document may have; real files stay far below it.
inline constexpr int kJsonMaxDepth = 256;

struct JsonReadResult {
    bool ok = false;
    std::string error;  // empty when ok; otherwise a sentence naming the cause and the byte offset
};

// Parses text into doc (replacing what it held). Trailing white space is allowed, anything else
// after the value is an error, as is an empty text.
JsonReadResult ParseJson(std::string_view text, rapidjson::Document& doc, int maxDepth = kJsonMaxDepth);

// Reads the file at path and parses it. A missing or unreadable file is an error too.
JsonReadResult ReadJsonFile(const std::string& path, rapidjson::Document& doc, int maxDepth = kJsonMaxDepth);
