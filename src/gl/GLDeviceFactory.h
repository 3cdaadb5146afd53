#pragma once
// The one factory of GL devices, and the GPU check of the view devices.

#include "gl/CGLDevice.h"

// A new device owned by the caller. With forCompile it is the context-only compile device (the other
// two arguments are ignored); otherwise a device sharing shareContext, on or off screen.
CGLDevice* genGLDevice(void* shareContext, bool offscreen, bool forCompile);

// 0 until a view device made its first context, 1 for an NVIDIA renderer, 2 for another.
int getNvidiaFlag();
// The check itself: whether "nvidia" occurs, in any letter case, in "renderer,vendor".
bool isNvidiaRenderer(const char* renderer, const char* vendor);
// Records the result of the check for the context current on the calling thread.
void checkIsNvidia();
