#pragma once
// The media-resource factory: picks the reader for a path by its extension, probes the file and
// keeps the resource only when it is usable. Reached through MediaFileResourceFactory.

#include <set>
#include <string>

class CApplication;
class MediaFileResource;

// Anything shorter that is not a picture is refused.
inline constexpr double kMinimumMediaDurationSec = 0.04;

// A probed resource owned by the caller, or null (no extension, an excluded extension, an
// unreadable file, or a non-picture shorter than 0.04 s). ".heic" files are read by the HEIC loader;
// subtitle files go to the subtitle reader first once it is installed (SubtitleMediaInfo.h).
MediaFileResource* CreateMediaFileResource(CApplication* application, const char* path, const char* uuid);

// Why the last CreateMediaFileResource on this thread gave null, in words for the user ("it lasts
// 0.02 s", "nothing in it can be decoded: video vp9"); "" when it made a resource. Taking it clears it.
std::string TakeMediaRefusalReason();

// Lower-case extensions, dot included, that are never opened as media.
const std::set<std::string>& ExcludedMediaExtensions();
