#pragma once
// The adapters through which the renderer and the preview controls (gl/ISubtitleEntryPoints.h) and
// the playback engine (player/PlayerEffects.h) reach the library's entry points without linking the
// library.

// Installs the adapter as the process-wide subtitle entry points of the renderer and the controls.
void InstallSubtitleGlEntryPoints();

// Installs the library's answers about titles and subtitles for the players and the export: a
// title's frame and the release of a subtitle attribute; effect items keep the video-effect
// library's own answers.
void InstallSubtitlePlayerEffects();
