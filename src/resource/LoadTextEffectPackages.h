#pragma once
// Loads the text-effect packages of one "subtitle_effects" folder into the text-effects catalogue:
// every valid package becomes a title or text-effect resource filed under its group folder.

#include <functional>
#include <string>

class CApplication;
class ResourceLists;

// Called once per folder entry before it is read: (entries visited so far, -1, entry name).
using TextEffectProgress = std::function<void(int current, int total, const char* name)>;

// The entries LoadTextEffectPackages visits in `folder` (every entry but ".", ".." and ".DS_Store";
// 0 when the folder cannot be opened), counted without reading them.
int CountTextEffectEntries(const std::string& folder);

// Answers the number of folder entries visited (0 when the folder cannot be opened). `language`
// is the program's language code (the configuration's "lang", "en" by default).
int LoadTextEffectPackages(CApplication* application, ResourceLists* target, const std::string& folder,
                           const TextEffectProgress& progress, const std::string& language);
