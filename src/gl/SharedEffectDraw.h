#pragma once
// Draws one frame of a video-effect item. The effect library builds each effect's program once for
// the whole share group, so the preview and an export drawing the same effect at once would set
// each other's uniforms between one's uniforms and its draw; the draw therefore holds the shared
// programs' lock (gl/SharedProgramLock.h) for the effect's whole pass.

#include <cstdint>
#include <vector>

class IItemVideoEffect;

void DrawSharedEffect(IItemVideoEffect& effect, uint32_t framebuffer, uint32_t vertexArray,
                      std::vector<uint32_t> textures, double progress, double durationSec, int width, int height);
