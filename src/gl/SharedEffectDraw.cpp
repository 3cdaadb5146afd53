/*
 * Runs one effect's pass under the shared programs' lock. The mutex is not recursive, so nothing
 * within handleEffect may take it again on this thread.
 */
#include "gl/SharedEffectDraw.h"

#include <utility>

#include "effectapi/IItemVideoEffect.h"
#include "gl/SharedProgramLock.h"

void DrawSharedEffect(IItemVideoEffect& effect, uint32_t framebuffer, uint32_t vertexArray,
                      std::vector<uint32_t> textures, double progress, double durationSec, int width, int height) {
    const auto lock = LockSharedPrograms();
    effect.handleEffect(framebuffer, vertexArray, std::move(textures), progress, durationSec, width, height);
}
