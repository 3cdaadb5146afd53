/*
 * Turns an export's settings, typed names and progress into numbers, texts and paths, keeping no
 * state between calls. EstimatedAudioBitrateOf feeds both size functions: EstimateExportSize cuts
 * down to a likely size, while ExportSizeBound adds margins and rounds up. OutputPathIn builds on
 * CheckOutputName and AbsoluteFolder, and BarStripFor places its edges with BarFraction.
 */
#include "library/ExportArithmetic.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "base/JsonMember.h"
#include "encoder/ExportSettings.h"
#include "base/TimeText.h"
#include "base/JsonReader.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace fs = std::filesystem;

QString FormatByteSize(int64_t bytes) {
    const double value = static_cast<double>(bytes);
    if (bytes <= 1000000) {
        return QString::asprintf("%.2f KB", value / 1000.0);
    }
    if (bytes <= 1000000000) {
        return QString::asprintf("%.2f MB", value / 1000000.0);
    }
    return QString::asprintf("%.2f GB", value / 1000000000.0);
}

int64_t EstimatedAudioBitrate(bool listsBitrates, int value) {
    if (listsBitrates) {
        return static_cast<int64_t>(value) * 1000;
    }
    // Value 10 gives 50 / 50 × 160 = 160 kbit/s; value 1 gives 131.2, cut to 131, so the result is
    // 131000 bit/s. The cut comes before the × 1000, which keeps the rate a whole number of
    // kbit/s.
    const float kbit = (static_cast<float>(value) + 40.0f) / 50.0f * 160.0f;
    return static_cast<int64_t>(std::trunc(kbit)) * 1000;
}

namespace {

// The nominal rate of a Vorbis quality 0 to 10 at 44.1 kHz stereo, kbit/s.
constexpr int kVorbisKbits[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};

// A negative sample rate counts as 0. Widening to 64 bits comes before the multiplication, so the
// product cannot overflow an int; 44100 Hz stereo gives 1411200 bit/s.
int64_t PcmBitrate(const ExportSizeInputs& in) {
    return static_cast<int64_t>(std::max(in.sampleRate, 0)) * std::clamp(in.channels, 1, 2) * 16;
}

}  // namespace

int64_t EstimatedAudioBitrateOf(const ExportSizeInputs& in) {
    if (!in.audioInUse) {
        return 0;
    }
    switch (in.audioCodec) {
        case AUDIO_CODEC_WAV:
            return PcmBitrate(in);
        case AUDIO_CODEC_FLAC:
            return PcmBitrate(in) / 2;
        case AUDIO_CODEC_VORBIS:
            // The clamp keeps the index inside the table. Its rates are for stereo, hence channels
            // / 2: quality 5 gives 160000 bit/s in stereo and 80000 in mono.
            return static_cast<int64_t>(kVorbisKbits[std::clamp(in.audioValue, 0, 10)]) * 1000 *
                   std::clamp(in.channels, 1, 2) / 2;
        default:
            return EstimatedAudioBitrate(in.audioListsBitrates, in.audioValue);
    }
}

int64_t EstimateExportSize(const ExportSizeInputs& in) {
    const double factor = in.videoRateHeld ? 1.0 : static_cast<double>(in.quality) / 5.0 * 0.4 + 0.8;
    // The measurement is already a byte count, so it is added after the video's bits have become
    // bytes; a negative one counts as 0. For another codec it is ignored.
    if (in.audioInUse && in.audioCodec == AUDIO_CODEC_FLAC && in.measuredLosslessBytes) {
        const double video = static_cast<double>(in.videoBitrate) * factor;
        return static_cast<int64_t>(std::trunc(video * in.durationSeconds * 0.125)) +
               std::max<int64_t>(*in.measuredLosslessBytes, 0);
    }
    const double rate = static_cast<double>(in.videoBitrate) * factor + static_cast<double>(EstimatedAudioBitrateOf(in));
    return static_cast<int64_t>(std::trunc(rate * in.durationSeconds * 0.125));
}

int64_t ExportSizeBound(const ExportSizeInputs& in) {
    const double seconds = std::max(in.durationSeconds, 0.0);
    const double v = static_cast<double>(in.videoBitrate);
    // A held rate may run a buffer (a second or two) over; the quality-driven encoder stays below
    // twice its rate over a buffer of one second at that ceiling.
    const double video = in.videoRateHeld ? v * 1.05 * seconds + 2.0 * v : 2.0 * v * seconds + 2.0 * v;
    double audio = 0.0;
    if (in.audioInUse) {
        switch (in.audioCodec) {
            case AUDIO_CODEC_WAV:
            case AUDIO_CODEC_FLAC:
                audio = static_cast<double>(PcmBitrate(in)) * 1.02 * seconds;
                break;
            case AUDIO_CODEC_VORBIS:
                audio = static_cast<double>(EstimatedAudioBitrateOf(in)) * 1.5 * seconds;
                break;
            default:
                audio = static_cast<double>(EstimatedAudioBitrateOf(in)) * 1.05 * seconds;
                break;
        }
    }
    // Headers, indexes and the container's framing: a fixed part and a share.
    const double bits = (video + audio) * 1.02 + 8.0 * 65536.0;
    // A held 8000000 bit/s for 10 seconds without audio: 84000000 + 16000000 bits, × 1.02, plus
    // 524288, comes to about 12.8 MB, where EstimateExportSize gives 10 MB.
    return static_cast<int64_t>(std::ceil(bits * 0.125));
}

std::optional<int64_t> FreeSpaceOf(const QString& folder) {
    std::error_code ec;
    fs::path path = fs::path(folder.toStdString());
    if (folder.isEmpty() || !fs::exists(path, ec)) {
        path = fs::path(QDir::homePath().toStdString());
    }
    const fs::space_info info = fs::space(path, ec);
    // A value that could not be determined has all bits set and would otherwise read as an
    // enormous free space.
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(std::min<std::uintmax_t>(info.available, std::numeric_limits<int64_t>::max()));
}

QString ProposeOutputName(const QString& project, const QString& folder, const QString& extension,
                          const std::function<bool(const fs::path&)>& exists) {
    const QString base = project.trimmed();
    const fs::path dir = fs::path(folder.toStdString());
    auto taken = [&](const QString& name) {
        return exists(dir / (name + QLatin1Char('.') + extension).toStdString());
    };
    if (!taken(base)) {
        return base;
    }
    QString candidate;
    for (long counter = 1; counter <= 99999; ++counter) {
        candidate = base + QString::asprintf(" %ld", counter);
        if (!taken(candidate)) {
            break;
        }
    }
    return candidate;
}

OutputNameCheck CheckOutputName(const QString& name, const QString& extension, int maxChars) {
    if (name.isEmpty()) {
        return OutputNameCheck::Empty;
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')) || name == QStringLiteral(".") ||
        name == QStringLiteral("..")) {
        return OutputNameCheck::Invalid;
    }
    const QByteArray bytes = (name + QLatin1Char('.') + extension).toUtf8();
    // The two limits count different units: 84 characters of three UTF-8 bytes each plus ".mp4"
    // make 256 bytes, too long even if maxChars allows them.
    if (name.size() > maxChars || bytes.size() > 255) {
        return OutputNameCheck::TooLong;
    }
    return OutputNameCheck::Ok;
}

fs::path AbsoluteFolder(const QString& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder.toStdString()), ec);
    if (ec) {
        path = fs::path(folder.toStdString());
    }
    // This works on the text alone and does not follow links on disk: "/a/b/../c/" becomes
    // "/a/c/", and the step below makes that "/a/c". OutputPathIn relies on the dropped separator
    // when it compares the folder with parent_path().
    path = path.lexically_normal();
    // "a/b/" normalises to "a/b/" with an empty last element: drop it.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path;
}

std::optional<fs::path> OutputPathIn(const QString& folder, const QString& name, const QString& extension) {
    if (CheckOutputName(name, extension, std::numeric_limits<int>::max()) != OutputNameCheck::Ok) {
        return std::nullopt;
    }
    const fs::path dir = AbsoluteFolder(folder);
    const fs::path file = (dir / (name + QLatin1Char('.') + extension).toStdString()).lexically_normal();
    // CheckOutputName looks for "/" in the name alone, so this also catches an extension holding
    // one: name "a" with extension "mp4/x" has the parent "a.mp4" inside the folder, not the
    // folder itself.
    if (file.parent_path() != dir || file.filename() != fs::path((name + QLatin1Char('.') + extension).toStdString())) {
        return std::nullopt;
    }
    return file;
}

ExportProgressShown ExportProgressDisplay(double progress, double elapsedSeconds) {
    ExportProgressShown shown;
    double p = progress * 100.0;
    // The negated test is also true for NaN, which a plain p > 99.9999 would let through. NaN then
    // shows as the start, positive infinity as the end.
    if (!(p <= 99.9999)) {
        p = std::isnan(p) ? 0.0001 : 99.9999;
    }
    p = std::max(p, 0.0001);
    shown.percent = p;
    shown.remainingKnown = progress >= kRemainingEstimateFrom;
    if (shown.remainingKnown) {
        // Progress 0.25 after 10 seconds gives 10 / 25 × 75 × 1000 = 30000 ms left.
        const double remaining = std::round(elapsedSeconds / p * (100.0 - p) * 1000.0);
        shown.remainingMs = remaining > 0.0 ? static_cast<int64_t>(remaining) : 0;
    }
    return shown;
}

QString ExportRemainingText(const ExportProgressShown& shown) {
    if (!shown.remainingKnown) {
        return QStringLiteral("--:--:--");
    }
    return QString::fromStdString(MsToTimeString(shown.remainingMs));
}

int AudioExportBarValue(double progress) {
    const double rounded = std::round(progress * 100.0);
    // NaN fails this test too, so it gives 0 and does not reach the int cast.
    if (!(rounded >= 0.0)) {
        return 0;
    }
    return static_cast<int>(std::min(rounded, 99.0));
}

double BarFraction(double value, double minValue, double maxValue) {
    if (!(maxValue > minValue)) {
        return 0.0;
    }
    const double f = (value - minValue) / (maxValue - minValue);
    // NaN is replaced before the clamp, whose comparisons would not catch it.
    return std::clamp(std::isnan(f) ? 0.0 : f, 0.0, 1.0);
}

BarStrip BarStripFor(double from, double to, double minValue, double maxValue, int width) {
    BarStrip strip;
    strip.value = from;
    // A skipped change hands back the old value, so ExpProgressBar goes on comparing with the last
    // value it accepted, and tiny steps add up until one is drawn.
    if (std::fabs(to - from) < 0.00002) {
        return strip;
    }
    double v = std::max(to, minValue);
    v = std::min(v, maxValue);
    const int oldEdge = static_cast<int>(std::lround(width * BarFraction(from, minValue, maxValue)));
    const int newEdge = static_cast<int>(std::lround(width * BarFraction(v, minValue, maxValue)));
    strip.redraw = true;
    strip.x = std::min(oldEdge, newEdge) - 1;
    // On a bar 200 wide with the range 0 to 100, going from 25 to 50 moves the edge from 50 to
    // 100, so x is 49 and the width 52.
    strip.width = std::abs(newEdge - oldEdge) + 2;
    strip.value = v;
    return strip;
}

std::optional<int> ReadExportUserConfig(const QByteArray& data) {
    if (data.isEmpty()) {
        return std::nullopt;
    }
    rapidjson::Document doc;
    if (!ParseJson(std::string_view(data.constData(), static_cast<size_t>(data.size())), doc).ok) {
        return std::nullopt;
    }
    const rapidjson::Value* format = FindJsonMember(doc, "outputFmt");
    // IsInt has to hold before GetInt may be called; it also refuses a number written as 3.0.
    if (format == nullptr || !format->IsInt()) {
        return std::nullopt;
    }
    const int n = format->GetInt();
    if (n < 0 || n > 10) {
        return std::nullopt;
    }
    return n;
}

// The number is written as given, so one outside 0 to 10 is not read back.
QByteArray WriteExportUserConfig(int format) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("outputFmt");
    writer.Int(format);
    writer.EndObject();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

ExportOutcome JudgeExportFinish(bool stopRequested, bool videoOk, const QString& videoMessage, bool audioOk,
                                const QString& audioMessage) {
    if (stopRequested) {
        return ExportOutcome::Stopped;
    }
    if (!videoOk || !audioOk || !videoMessage.isEmpty() || !audioMessage.isEmpty()) {
        return ExportOutcome::Failure;
    }
    return ExportOutcome::Success;
}
