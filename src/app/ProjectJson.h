#pragma once
// The text form of the project documents (project file, autosave copy, ".userdata",
// "recent.json"): pretty-printed UTF-8, four spaces per level.

#include <string>

#include <rapidjson/document.h>

class AtomicFile;

// The text of the value; empty when writing fails.
std::string WriteJsonText(const rapidjson::Value& value);

// Writes the same text as WriteJsonText into `file` (begun, not committed) in pieces of a small
// buffer, so that a large document's text is never held whole in memory. False when a write failed
// (the file's error says why).
bool WriteJsonText(const rapidjson::Value& value, AtomicFile& file);

// Project folder and project file extensions, without the dot.
const char* GetProjectBundleExtension();  // "mfw"
const char* GetProjectFileExtension();    // "fwd"
