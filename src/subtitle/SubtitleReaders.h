#pragma once
// Readers of subtitle files into ASS documents: SubRip (".srt"), lyrics (".lrc") and ASS/SSA
// (".ass", ".ssa", through libass). Every document they return (unless null) has a style named
// "Default" in some letter case. All readers expect UTF-8; a leading byte-order mark is skipped.
// Files larger than kMaxSubtitleFileBytes (TextDecoding.h) are refused.

#include <cstdarg>
#include <cstddef>
#include <istream>
#include <string>

#include "subtitle/AssDocument.h"

struct ass_track;

namespace morvanta::ass {

// Most time tags read from one lyrics line; the rest of the line's tags are ignored.
inline constexpr int kMaxLrcTagsPerLine = 100;

// By the last three letters of the path (any case): "srt", "lrc", "ass" or "ssa"; else null.
AssDocument parse_file(const std::string& path);
AssDocument load_srt_file(const std::string& path);
AssDocument load_lrc_file(const std::string& path);
AssDocument load_ass_file(const std::string& path);
AssDocument load_ass_memory(const char* text, std::size_t length);
AssDocument read_srt(std::istream& lines);
AssDocument read_lrc(std::istream& lines);
AssDocument track_to_document(const ass_track* track);
// The play resolution of a script's PlayResX and PlayResY (0 or less: not given), as libass and
// therefore FFmpeg's burn-in complete it: neither given is 384 x 288; a missing one follows from
// the other at 4:3 (PlayResX 1280 alone gives 1024, PlayResY 1024 alone gives 1280).
AssSize script_play_resolution(int playResX, int playResY);
void libass_message(int level, const char* format, va_list args, void* data);

// Reads the file by its extension and writes it as ASS; true only when a document was read and
// the whole file written.
bool convert_subtitle_to_ass_file(const std::string& inputPath, const std::string& outputPath);
std::string convert_subtitle_to_ass_text(const std::string& inputPath);  // "" when nothing was read

}  // namespace morvanta::ass
