#pragma once
// How playback reaches the HEIC picture loader without linking the application core: the core
// installs a loader at start-up, the timeline decoder calls it for a HEIC source. The loader
// returns a new frame the caller frees, or null when the picture cannot be loaded (it logs why;
// no exception leaves it).

#include <functional>
#include <string>

struct AVFrame;

using HeifDecLoader = std::function<AVFrame*(const std::string& utf8Path)>;

// Replaces the process-wide loader; an empty function removes it.
void SetHeifDecLoader(HeifDecLoader loader);
// Runs the installed loader; null without one.
AVFrame* LoadHeifFrame(const std::string& utf8Path);
