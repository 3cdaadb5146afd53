#pragma once
// The text form of the project documents (project file, autosave copy, ".userdata",
// "recent.json"): pretty-printed UTF-8, four spaces per level.

#include <string>

#include <rapidjson/document.h>

// The text of the value; empty when writing fails.
std::string WriteJsonText(const rapidjson::Value& value);

// Project folder and project file extensions, without the dot.
const char* GetProjectBundleExtension();  // "mfw"
const char* GetProjectFileExtension();    // "fwd"
