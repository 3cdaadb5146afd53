#pragma once
// The settings of one text-effect package, read from its "configure.json". Paths are already
// joined with the package folder. The subtitle resource made from it owns it.

#include <cstdint>
#include <string>
#include <vector>

class TextEffectConfig {
public:
    static constexpr const char* kDefaultProperties =
        "time,fade,pos,alpha,border,shadow,font,color,bold,italic,underline,add,rm";
    static constexpr int32_t kDefaultInitDurationMs = 5000;

    bool IsOpener() const { return type == "opener"; }
    bool IsText() const { return type == "text"; }
    bool IsEditor() const { return type == "editor"; }

    std::string folder;  // the package folder
    std::string title;   // display name in the program's language
    std::string id;      // package id, the resource's uuid
    std::string group;   // display name of the package's group
    std::string thumb;   // thumbnail image path
    std::string init;    // initial document path
    std::string script;  // animation script path; empty when the package has none
    std::string type;    // "opener", "text", "editor" or another word
    int32_t initdurMs = kDefaultInitDurationMs;
    bool resize = false;
    int32_t forceWidth = 0;
    int32_t forceHeight = 0;
    std::string def = kDefaultProperties;  // comma-separated property names
    std::vector<std::string> files;        // media files played with the effect
};
