#pragma once
// The lock for GL programs that every context of the share group draws with. A program's uniforms
// belong to the program, so a pass that sets them and then draws must hold this lock from the first
// uniform to the draw: the preview and an export drawing at once on their threads would otherwise
// draw with each other's values. Programs made for one context alone need no lock.

#include <mutex>

std::unique_lock<std::mutex> LockSharedPrograms();
