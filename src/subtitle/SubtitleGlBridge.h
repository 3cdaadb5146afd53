#pragma once
// What the renderer's subtitle entry points (gl/ISubtitleEntryPoints.h) need from the library, in
// plain types: the renderer declares a frame record of its own, so its adapter cannot see the
// library's headers.

#include <cstdint>

class ObjectAttribute;
class RendererPriv;

// Installs the adapter as the renderer's process-wide subtitle entry points.
void InstallSubtitleGlEntryPoints();

// SubtitleRendering with the size record spelled out.
int SubtitleRenderingSized(RendererPriv** assSlot, RendererPriv** titleSlot, ObjectAttribute* attribute,
                           int framebuffer, std::uint64_t timeMs, int width, int height, int canvasWidth,
                           int canvasHeight);
// The title's frame: x, y, width, height, angle; all 0 for anything else.
void SubtitleFrameValues(ObjectAttribute* attribute, float values[5]);
// As declared in subtitle_effect.h.
bool SubtitleIsEditable(ObjectAttribute* attribute);
