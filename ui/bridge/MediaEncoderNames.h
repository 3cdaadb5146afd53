#pragma once
// Titles of the export windows' pop-up lists and the output file's extension, by the numbers the
// export profile gives. Output format indexes: 0 to 4 the video containers, 5 and above the audio
// formats (the profile numbers those from 100: index i above 4 is profile format i + 95).

#include <QString>

// "MP4", "MKV", ... ; the empty string for an index outside the table.
QString GetOutputFormatName(int index);
// The extension of the output format ("mp4", "mp3", ...); empty for a format without one.
QString GetOutputFileExtension(int index);
// "AVC (H.264)", ... by the profile's video codec number; empty outside the table.
QString GetVideoCodecName(int index);
// "None", "MP3", ... by the profile's audio codec number; empty outside the table.
QString GetAudioCodecName(int index);
