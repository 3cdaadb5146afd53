#pragma once
// The export windows' arithmetic without widgets: the size estimate and byte texts, the free space
// of the output volume, the proposed output name, the checks of a typed name and the output path,
// the progress texts, the progress bar's fraction and the strip a bar change redraws, the user
// configuration and how a finished export is judged.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

// "1.50 KB" (bytes / 1000) up to 1000000 bytes, "40.00 MB" up to 1000000000, "2.50 GB" above.
QString FormatByteSize(int64_t bytes);

// What the size estimate reads from the export settings.
struct ExportSizeInputs {
    int64_t videoBitrate = 0;  // bit/s, 0 when the video stream is off
    // The encoder holds the video rate (constant or average rate); otherwise the rate is the
    // profile's estimate for the quality, which the quality-driven encoder treats as half its
    // ceiling.
    bool videoRateHeld = false;
    bool audioInUse = false;
    // The audio list's kind: true for bit rates (kbit/s values), false for a quality or a
    // compression level.
    bool audioListsBitrates = true;
    int audioValue = 0;  // the selected item's number
    int audioCodec = 0;  // the profile's audio codec number; 0 when unknown
    int sampleRate = 44100;
    int channels = 2;
    int quality = 3;     // 1 to 5
    double durationSeconds = 0.0;
    // FLAC's sound as measured from the project's own mix (its frames and the FLAC container's
    // bytes); none until a measurement at these settings has come.
    std::optional<int64_t> measuredLosslessBytes;
};
// The audio part of the estimate in bit/s: n kbit/s for a bit rate, else trunc((n + 40) / 50 × 160)
// kbit/s (single precision, as a level or quality is weighed).
int64_t EstimatedAudioBitrate(bool listsBitrates, int value);
// The audio part in bit/s by codec: the chosen rate for the rate-driven codecs, the sample rate
// × channels × 16 for PCM, half of that for FLAC until its measurement comes (its size follows
// the sound: almost nothing for silence, a tenth of the PCM for a steady tone, nearly all of it
// for noise), the nominal rate of a Vorbis quality.
int64_t EstimatedAudioBitrateOf(const ExportSizeInputs& inputs);
// The size shown: (v + a) × d / 8 bytes, where a video rate the encoder does not hold is weighed
// by the quality, × (q / 5 × 0.4 + 0.8); a measured FLAC sound counts with its measured bytes.
int64_t EstimateExportSize(const ExportSizeInputs& inputs);
// What the free-space check takes: a size the file does not exceed. A held rate with a margin for
// its buffer, twice the quality-driven rate (the encoder's ceiling) and one buffer of it, FLAC at
// its PCM size, and the container's own bytes.
int64_t ExportSizeBound(const ExportSizeInputs& inputs);

// The free bytes of the volume holding `folder` (the home folder when `folder` does not exist);
// none when it cannot be read.
std::optional<int64_t> FreeSpaceOf(const QString& folder);
// Free space below 500000000 bytes is shown as a warning.
inline bool FreeSpaceIsLow(int64_t bytes) { return bytes <= 499999999; }

// The name offered for an export of `project` into `folder`: the project name trimmed; while
// "<folder>/<name>.<ext>" exists, "<name> 1", "<name> 2", ... up to "<name> 99999" (taken as it is).
QString ProposeOutputName(const QString& project, const QString& folder, const QString& extension,
                          const std::function<bool(const std::filesystem::path&)>& exists);

// A typed output name, already trimmed.
enum class OutputNameCheck { Ok, Empty, TooLong, Invalid };
// Empty; longer than `maxChars` UTF-16 units or, with the extension, than 255 UTF-8 bytes (too
// long); containing "/" or NUL, or being "." or ".." (invalid).
OutputNameCheck CheckOutputName(const QString& name, const QString& extension, int maxChars);
// The absolute output file "<folder>/<name>.<ext>"; none unless it lies directly in the folder.
std::optional<std::filesystem::path> OutputPathIn(const QString& folder, const QString& name,
                                                  const QString& extension);
// The folder as an absolute, normal path (what the engine is told to write into).
std::filesystem::path AbsoluteFolder(const QString& folder);

// The progress display of a fraction 0 to 1 after `elapsedSeconds`: the bar's percent, kept in
// [0.0001, 99.9999] while running, and the remaining milliseconds. The remaining time is an
// estimate from the part done so far; below 1 % done (an export that has only just started, or
// whose engine has not reported yet) it would be a guess of hours from a few milliseconds, so it
// is not known yet.
struct ExportProgressShown {
    double percent = 0.0001;
    bool remainingKnown = false;
    int64_t remainingMs = 0;
};
ExportProgressShown ExportProgressDisplay(double progress, double elapsedSeconds);
// The progress fraction from which the remaining time is estimated.
inline constexpr double kRemainingEstimateFrom = 0.01;
// The remaining-time text: "HH:MM:SS.mmm", or "--:--:--" while it is not known.
QString ExportRemainingText(const ExportProgressShown& shown);
// The audio window's bar: round(progress × 100), at most 99.
int AudioExportBarValue(double progress);

// The progress bar: the filled fraction (value − min) / (max − min) within [0, 1]; 0 when max ≤ min.
double BarFraction(double value, double minValue, double maxValue);
// The strip to redraw when the bar's value goes from `from` to `to` on a bar `width` wide: from
// one point left of the smaller edge to one right of the larger; nothing when the change is below
// 0.00002.
struct BarStrip {
    bool redraw = false;
    int x = 0;
    int width = 0;
    double value = 0.0;  // the value to store (limited to the range)
};
BarStrip BarStripFor(double from, double to, double minValue, double maxValue, int width);

// The export window's user configuration, the JSON object {"outputFmt": n}. Reading takes only an
// integer 0 to 10; anything else gives none.
std::optional<int> ReadExportUserConfig(const QByteArray& data);
QByteArray WriteExportUserConfig(int format);

// How an export that reported its end went.
enum class ExportOutcome { Success, Failure, Stopped };
// A stop asked before the end is a stop whatever the engine said; otherwise a stream reported
// failed or any message is a failure.
ExportOutcome JudgeExportFinish(bool stopRequested, bool videoOk, const QString& videoMessage, bool audioOk,
                                const QString& audioMessage);
