#pragma once
// The ASS document's JSON form in project files: "dialogues", "styles", "width", "height" and
// "version". Reading checks every member's type; any fault gives result -1 and a null document.

#include <string>

#include <rapidjson/document.h>

#include "subtitle/AssDocument.h"

namespace morvanta::ass {

rapidjson::Value DocumentToJson(const AssDocument& document, rapidjson::Document::AllocatorType& allocator);
AssDocument DocumentFromJson(const rapidjson::Value& value, int* result);

// A JSON file whose only member "root" holds the document; true when the whole file was written.
bool SaveDocumentJson(const AssDocument& document, const std::string& path);
AssDocument LoadDocumentJson(const std::string& path);  // null (with a log line) on any fault

}  // namespace morvanta::ass
