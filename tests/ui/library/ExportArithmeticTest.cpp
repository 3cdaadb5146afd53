// The export windows' arithmetic without widgets: byte texts, the size estimate, free space,
// proposed names, name and path checks, progress texts, the bar's fraction and redraw strip, the
// user configuration and how a finish is judged.

#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>

#include <filesystem>
#include <set>
#include <string>

#include "base/TimeText.h"
#include "encoder/ExportSettings.h"
#include "library/ExportArithmetic.h"

namespace fs = std::filesystem;

namespace {

TEST(ExportArithmetic, ByteSizesAndTheSizeEstimate) {
    EXPECT_EQ(FormatByteSize(1500), "1.50 KB");
    EXPECT_EQ(FormatByteSize(40000000), "40.00 MB");
    EXPECT_EQ(FormatByteSize(2500000000LL), "2.50 GB");
    EXPECT_EQ(FormatByteSize(1000000), "1000.00 KB");
    EXPECT_EQ(FormatByteSize(1000001), "1.00 MB");

    // 60 s at 5 Mbit/s that the quality drives, weighed 1.04 at quality 3, with 128 kbit/s audio:
    // (5000000 × 1.04 + 128000) × 60 / 8.
    ExportSizeInputs in;
    in.videoBitrate = 5000000;
    in.audioInUse = true;
    in.audioListsBitrates = true;
    in.audioValue = 128;
    in.quality = 3;
    in.durationSeconds = 60.0;
    EXPECT_EQ(EstimateExportSize(in), 39960000);
    EXPECT_EQ(FormatByteSize(EstimateExportSize(in)), "39.96 MB");
    // Without audio in use its part is 0; quality 5 weighs 1.2.
    in.audioInUse = false;
    in.quality = 5;
    EXPECT_EQ(EstimateExportSize(in), 45000000);

    // A rate the encoder holds is taken as it is; PCM by its sample rate and channels; the bound
    // of the free-space check lies above the estimate, and for a quality-driven rate above twice it.
    struct Case {
        bool held;
        int codec;
        int sampleRate;
        int channels;
        int64_t estimate;
        std::optional<int64_t> measured = std::nullopt;
    };
    // A measured FLAC sound counts with its bytes (a quality-driven video weighed as ever), and
    // the free-space check still takes the PCM size; a measurement is FLAC's alone.
    const Case cases[] = {
        {true, AUDIO_CODEC_AAC, 44100, 2, (5000000 + 128000) * 60 / 8},
        {false, AUDIO_CODEC_AAC, 44100, 2, 39960000},
        {true, AUDIO_CODEC_WAV, 48000, 1, (5000000 + 48000 * 16) * 60 / 8},
        {true, AUDIO_CODEC_FLAC, 44100, 2, (5000000 + 44100 * 16) * 60 / 8},
        {true, AUDIO_CODEC_FLAC, 44100, 2, 5000000 * 60 / 8 + 1234567, 1234567},
        {false, AUDIO_CODEC_FLAC, 48000, 1, 39000000 + 9000, 9000},
        {true, AUDIO_CODEC_WAV, 48000, 1, (5000000 + 48000 * 16) * 60 / 8, 9000},
    };
    for (const Case& c : cases) {
        in.audioInUse = true;
        in.quality = 3;
        in.videoRateHeld = c.held;
        in.audioCodec = c.codec;
        in.sampleRate = c.sampleRate;
        in.channels = c.channels;
        in.measuredLosslessBytes = std::nullopt;
        const int64_t unmeasuredBound = ExportSizeBound(in);
        in.measuredLosslessBytes = c.measured;
        EXPECT_EQ(EstimateExportSize(in), c.estimate) << c.codec;
        EXPECT_EQ(ExportSizeBound(in), unmeasuredBound) << c.codec;
        EXPECT_GT(ExportSizeBound(in), EstimateExportSize(in)) << c.codec;
        if (!c.held) {
            EXPECT_GT(ExportSizeBound(in), 2 * 5000000 * 60 / 8);
        }
    }
    in.measuredLosslessBytes = std::nullopt;

    // A level or quality is weighed trunc((n + 40) / 50 × 160) kbit/s: FLAC level 5 is 144.
    EXPECT_EQ(EstimatedAudioBitrate(false, 5), 144000);
    EXPECT_EQ(EstimatedAudioBitrate(false, 0), 128000);
    EXPECT_EQ(EstimatedAudioBitrate(false, 8), 153000);
    EXPECT_EQ(EstimatedAudioBitrate(true, 320), 320000);
}

TEST(ExportArithmetic, FreeSpaceIsReadAndJudged) {
    EXPECT_FALSE(FreeSpaceIsLow(500000000));
    EXPECT_TRUE(FreeSpaceIsLow(499999999));
    const std::optional<int64_t> here = FreeSpaceOf(QString::fromStdString(fs::temp_directory_path().string()));
    ASSERT_TRUE(here.has_value());
    EXPECT_GT(*here, 0);
    // A folder that does not exist reads the home folder's volume.
    EXPECT_TRUE(FreeSpaceOf(QStringLiteral("/no/such/folder/at/all")).has_value());
}

TEST(ExportArithmetic, ProposedNamesSkipExistingFiles) {
    std::set<std::string> files;
    auto exists = [&](const fs::path& p) { return files.count(p.string()) != 0; };
    EXPECT_EQ(ProposeOutputName(QStringLiteral("Proj "), QStringLiteral("/out"), QStringLiteral("mp4"), exists),
              "Proj");
    files.insert("/out/Proj.mp4");
    EXPECT_EQ(ProposeOutputName(QStringLiteral("Proj "), QStringLiteral("/out"), QStringLiteral("mp4"), exists),
              "Proj 1");
    files.insert("/out/Proj 1.mp4");
    EXPECT_EQ(ProposeOutputName(QStringLiteral("Proj "), QStringLiteral("/out"), QStringLiteral("mp4"), exists),
              "Proj 2");
    // Another extension is free.
    EXPECT_EQ(ProposeOutputName(QStringLiteral("Proj"), QStringLiteral("/out"), QStringLiteral("mp3"), exists),
              "Proj");
    // When every candidate exists the last one is taken.
    EXPECT_EQ(ProposeOutputName(QStringLiteral("P"), QStringLiteral("/o"), QStringLiteral("mp3"),
                                [](const fs::path&) { return true; }),
              "P 99999");
}

TEST(ExportArithmetic, NameChecksCountCharactersBytesAndRefuseSeparators) {
    struct Case {
        QString name;
        int maxChars;
        OutputNameCheck expected;
    };
    const QString cjk128(128, QChar(0x6F22));
    const Case cases[] = {
        {QString(), 128, OutputNameCheck::Empty},
        {QString(128, QLatin1Char('a')), 128, OutputNameCheck::Ok},
        {QString(129, QLatin1Char('a')), 128, OutputNameCheck::TooLong},
        {cjk128, 128, OutputNameCheck::TooLong},  // 384 bytes
        {QString(84, QChar(0x6F22)), 128, OutputNameCheck::Ok},  // 252 bytes + ".mp4" = 256
        {QString(100, QLatin1Char('a')), 100, OutputNameCheck::Ok},
        {QString(101, QLatin1Char('a')), 100, OutputNameCheck::TooLong},
        {QStringLiteral("a/b"), 128, OutputNameCheck::Invalid},
        {QStringLiteral("../up"), 128, OutputNameCheck::Invalid},
        {QStringLiteral("."), 128, OutputNameCheck::Invalid},
        {QStringLiteral(".."), 128, OutputNameCheck::Invalid},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), 128, OutputNameCheck::Invalid},
        {QStringLiteral("..name"), 128, OutputNameCheck::Ok},
    };
    for (const Case& c : cases) {
        // 84 CJK characters with ".mp4" are 256 bytes: one byte too many.
        const OutputNameCheck expected = c.name == QString(84, QChar(0x6F22)) ? OutputNameCheck::TooLong : c.expected;
        EXPECT_EQ(CheckOutputName(c.name, QStringLiteral("mp4"), c.maxChars), expected) << c.name.toStdString();
    }
    EXPECT_EQ(CheckOutputName(QString(83, QChar(0x6F22)), QStringLiteral("mp4"), 128), OutputNameCheck::Ok);
}

TEST(ExportArithmetic, OutputPathsLieDirectlyInTheFolder) {
    const std::optional<fs::path> file = OutputPathIn(QStringLiteral("/tmp/a/../out/"), QStringLiteral("Demo"),
                                                      QStringLiteral("mp4"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->string(), "/tmp/out/Demo.mp4");
    EXPECT_FALSE(OutputPathIn(QStringLiteral("/tmp/out"), QStringLiteral("../x"), QStringLiteral("mp4")));
    EXPECT_FALSE(OutputPathIn(QStringLiteral("/tmp/out"), QStringLiteral(".."), QStringLiteral("mp4")));
    // A relative folder becomes absolute.
    const std::optional<fs::path> relative = OutputPathIn(QStringLiteral("rel"), QStringLiteral("n"), QStringLiteral("mp3"));
    ASSERT_TRUE(relative.has_value());
    EXPECT_TRUE(relative->is_absolute());
    EXPECT_EQ(relative->parent_path(), fs::current_path() / "rel");
    EXPECT_EQ(AbsoluteFolder(QStringLiteral("/tmp/out/")).string(), "/tmp/out");
}

TEST(ExportArithmetic, ProgressTextsStayInsideTheBar) {
    ExportProgressShown shown = ExportProgressDisplay(0.0, 3.0);
    EXPECT_DOUBLE_EQ(shown.percent, 0.0001);
    EXPECT_EQ(QString::asprintf("%0.2f", shown.percent), "0.00");
    shown = ExportProgressDisplay(1.0, 3.0);
    EXPECT_DOUBLE_EQ(shown.percent, 99.9999);
    EXPECT_EQ(QString::asprintf("%0.2f", shown.percent), "100.00");
    shown = ExportProgressDisplay(0.25, 10.0);
    EXPECT_EQ(MsToTimeString(shown.remainingMs), "00:00:30.000");
    EXPECT_EQ(ExportProgressDisplay(0.5, -4.0).remainingMs, 0);
}

TEST(ExportArithmetic, RemainingTimeIsUnknownUntilAPercentIsDone) {
    // Estimating from nothing done gave hours for a clip of seconds (0.3 s at the bar's floor of
    // 0.0001 % read 83 hours): below 1 % the remaining time is not known.
    struct Case {
        double progress;
        double elapsed;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 0.3, "--:--:--"},
        {0.0, 120.0, "--:--:--"},
        {0.00001, 0.3, "--:--:--"},
        {0.0029, 0.33, "--:--:--"},
        {0.0099, 5.0, "--:--:--"},
        {std::nan(""), 1.0, "--:--:--"},
        {-0.5, 1.0, "--:--:--"},
        {0.01, 1.0, "00:01:39.000"},
        {0.25, 10.0, "00:00:30.000"},
        {0.5, 0.0, "00:00:00.000"},
        {1.0, 8.0, "00:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " after " << c.elapsed << " s");
        const ExportProgressShown shown = ExportProgressDisplay(c.progress, c.elapsed);
        EXPECT_EQ(ExportRemainingText(shown), c.text);
        EXPECT_EQ(shown.remainingKnown, std::string(c.text) != "--:--:--");
    }

    EXPECT_EQ(AudioExportBarValue(0.999), 99);
    EXPECT_EQ(AudioExportBarValue(1.0), 99);
    EXPECT_EQ(AudioExportBarValue(0.424), 42);
    EXPECT_EQ(AudioExportBarValue(0.0), 0);
}

TEST(ExportArithmetic, BarFractionAndRedrawStrip) {
    EXPECT_DOUBLE_EQ(BarFraction(50, 0, 100), 0.5);
    EXPECT_DOUBLE_EQ(BarFraction(30, 20, 40), 0.5);
    EXPECT_DOUBLE_EQ(BarFraction(140, 0, 100), 1.0);
    EXPECT_DOUBLE_EQ(BarFraction(-5, 0, 100), 0.0);
    EXPECT_DOUBLE_EQ(BarFraction(5, 7, 7), 0.0);

    // 200 px wide: 10 → 20 moves the edge from 20 to 40; the strip runs 19 .. 41.
    BarStrip strip = BarStripFor(10.0, 20.0, 0.0, 100.0, 200);
    ASSERT_TRUE(strip.redraw);
    EXPECT_EQ(strip.x, 19);
    EXPECT_EQ(strip.width, 22);
    EXPECT_DOUBLE_EQ(strip.value, 20.0);
    // Going back covers the same strip.
    strip = BarStripFor(20.0, 10.0, 0.0, 100.0, 200);
    EXPECT_EQ(strip.x, 19);
    EXPECT_EQ(strip.width, 22);
    // Tiny changes redraw nothing.
    EXPECT_FALSE(BarStripFor(10.0, 10.00001, 0.0, 100.0, 200).redraw);
    EXPECT_FALSE(BarStripFor(10.0, 10.0, 0.0, 100.0, 200).redraw);
    // Beyond the range the value is limited; a range off zero uses the value above its minimum.
    strip = BarStripFor(0.0, 150.0, 0.0, 100.0, 200);
    EXPECT_DOUBLE_EQ(strip.value, 100.0);
    EXPECT_EQ(strip.x + strip.width, 201);
    strip = BarStripFor(50.0, 60.0, 50.0, 150.0, 100);
    EXPECT_EQ(strip.x, -1);
    EXPECT_EQ(strip.width, 12);
}

TEST(ExportArithmetic, UserConfigurationIsReadStrictly) {
    EXPECT_EQ(ReadExportUserConfig(WriteExportUserConfig(8)), 8);
    EXPECT_EQ(WriteExportUserConfig(8), QByteArray("{\"outputFmt\":8}"));
    const QByteArray refused[] = {
        QByteArray(),
        QByteArray("{\"outputFmt\": 99}"),
        QByteArray("{\"outputFmt\": -1}"),
        QByteArray("{\"outputFmt\": \"x\"}"),
        QByteArray("{\"outputFmt\": 8.0}"),
        QByteArray("{\"outputFmt\": [8]}"),
        QByteArray("{\"other\": 8}"),
        QByteArray("[8]"),
        QByteArray("x"),
        QByteArray("\x89\x01\xff\xfe\x00{", 6),
        QByteArray("{\"outputFmt\": 8} trailing"),
    };
    for (const QByteArray& data : refused) {
        EXPECT_FALSE(ReadExportUserConfig(data).has_value()) << data.toStdString();
    }
    EXPECT_EQ(ReadExportUserConfig("{\"outputFmt\": 0, \"more\": true}"), 0);
}

TEST(ExportArithmetic, AFinishIsJudgedByStopFlagsAndMessages) {
    EXPECT_EQ(JudgeExportFinish(false, true, "", true, ""), ExportOutcome::Success);
    EXPECT_EQ(JudgeExportFinish(false, false, "", true, ""), ExportOutcome::Failure);
    EXPECT_EQ(JudgeExportFinish(false, true, "", false, ""), ExportOutcome::Failure);
    EXPECT_EQ(JudgeExportFinish(false, true, "Bad video", true, ""), ExportOutcome::Failure);
    EXPECT_EQ(JudgeExportFinish(true, false, "Encoding stopped", false, "x"), ExportOutcome::Stopped);
    EXPECT_EQ(JudgeExportFinish(true, true, "", true, ""), ExportOutcome::Stopped);
}

}  // namespace
