#pragma once
// The code → module table of the inspector: each option module registers a maker under its module
// code; a panel builds the codes of its order list that it accepts and that have a maker, and skips
// the rest, so later modules join the panels by registering. GUI thread only.

#include <functional>

class StackDiscloseViewController;

// The module codes that the panels know.
enum InspectorModuleCode : int {
    MODULE_APPEARANCE = 0,
    MODULE_DURATION = 1,
    MODULE_TRANSFORM = 2,
    MODULE_FISH_EYE = 3,
    MODULE_AUDIO = 4,
    MODULE_REVERSE = 5,
    MODULE_PITCH = 6,
    MODULE_PLAY_SPEED = 7,
    MODULE_DENOISE = 8,
    MODULE_COLORS = 9,
    MODULE_COMPOSITING = 10,
    MODULE_GREEN_SCREEN = 11,
    MODULE_OVERLAY_IN_OUT = 12,
    MODULE_AUDIO_EDITOR = 13,
    MODULE_VIDEO_EFFECT = 14,
    MODULE_EFFECT_SCOPE = 15,
    MODULE_TRANSITION = 16,
    MODULE_TEXT_EDITOR = 17,
    MODULE_SUBTITLE_TEXT = 18,
    MODULE_TITLE_FILTER = 19,
    MODULE_TITLE_BORDER = 20,
    MODULE_TITLE_SHADOW = 21,
    MODULE_TITLE_CHAR = 22,
    MODULE_TITLE_TEXT = 23,
    MODULE_TRANSPARENCY = 24,
    MODULE_OTHER_OPTIONS = 25,
};

// What a maker is told: the index of the panel (edit type 0 to 10) that asks, so that one code can
// give different classes (the other-options module of the video and the picture panels).
using InspectorModuleMaker = std::function<StackDiscloseViewController*(int panelIndex)>;

// Registers (or, with an empty maker, removes) the maker of `code`.
void RegisterInspectorModule(int code, InspectorModuleMaker maker);
bool HasInspectorModule(int code);
// A new module of `code` for the panel of `panelIndex` (owned by the caller), or null when no module
// of that code has been registered.
StackDiscloseViewController* MakeInspectorModule(int code, int panelIndex);
// Registers the modules this library provides (duration, transform, audio), replacing what is
// registered under their codes.
void RegisterBuiltinInspectorModules();
// The same, once per process: later calls change nothing (the panels call it).
void EnsureBuiltinInspectorModules();
