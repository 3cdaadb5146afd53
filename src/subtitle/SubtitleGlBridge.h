#pragma once
// The adapter through which the renderer and the preview controls (gl/ISubtitleEntryPoints.h) reach
// the library's entry points without linking the library.

// Installs the adapter as the process-wide subtitle entry points of the renderer and the controls.
void InstallSubtitleGlEntryPoints();
