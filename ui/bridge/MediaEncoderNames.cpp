/*
 * Turns export profile numbers into window text: titles come from fixed tables where an entry's
 * position is its number, so reordering a table changes meanings, while extensions are asked of
 * the engine.
 */
#include "bridge/MediaEncoderNames.h"

#include <array>
#include <string>

#include "bridge/MediaEncoderProfile.h"
#include "encoder/ExportSettings.h"

namespace {

// Each table ends in empty entries, as the windows' lists expect.
constexpr std::array<const char*, 13> kFormatNames = {"MP4", "MKV", "AVI", "WEBM", "GIF", "MP3", "M4A",
                                                      "WAV", "FLAC", "AC3", "OGG", "",    ""};
constexpr std::array<const char*, 9> kVideoCodecNames = {"AVC (H.264)", "HEVC (H.265)", "AV1", "XVID", "VP8",
                                                         "VP9",         "GIF",          "None", ""};
constexpr std::array<const char*, 8> kAudioCodecNames = {"None", "MP3", "AAC", "WAV", "FLAC", "AC3", "VORBIS", ""};

// Index 13 of the 13-entry format table fails the bounds test and gives a null QString; index 11
// gives the empty entry. isEmpty() is true for both.
template <size_t N>
QString Entry(const std::array<const char*, N>& table, int index) {
    if (index < 0 || static_cast<size_t>(index) >= N) {
        return {};
    }
    return QString::fromLatin1(table[static_cast<size_t>(index)]);
}

}  // namespace

QString GetOutputFormatName(int index) { return Entry(kFormatNames, index); }

// Index 5, titled MP3, reaches the engine as format 100.
QString GetOutputFileExtension(int index) {
    return QString::fromStdString(GetFormatExtension(MediaEncoderProfile::ToEngineFormat(index)));
}

QString GetVideoCodecName(int index) { return Entry(kVideoCodecNames, index); }

QString GetAudioCodecName(int index) { return Entry(kAudioCodecNames, index); }
