// Exports set up through the export window's controls, encoded by the real engine and read back
// with ffprobe: the rate the window's choices ask for is the rate of the file, and the size the
// window estimates is the size of the file.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ExportWindowFixture.h"
#include "bridge/MediaEncoderNames.h"
#include "library/ExportWndController.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;

namespace {

using Window = NewExportWndController;

class ExportRateTest : public ExportWindowFixture {
protected:
    void TearDown() override {
        window.reset();
        ExportWindowFixture::TearDown();
    }
    Window& Open(QSizeF size) {
        conf()->setConfigureValue(0, QStringLiteral("EnableVideoEncodeAcceleration"));
        window = std::make_unique<Window>(timeline());
        window->setupWithExportSize(size);
        window->setPlayerFPS({25, 1});
        window->setExpType(Window::kOrdinary);
        window->loadWindow();
        return *window;
    }
    const Window::Outlets& ui() const { return window->outlets(); }
    void Choose(QComboBox* list, const QString& title) {
        const int at = list->findText(title);
        ASSERT_GE(at, 0) << title.toStdString();
        list->setCurrentIndex(at);
        QMetaObject::invokeMethod(list, "activated", Q_ARG(int, at));
    }
    void ChooseFormat(int format) {
        const int at = ui().outputFormatList->findData(format);
        ASSERT_GE(at, 0) << format;
        ui().outputFormatList->setCurrentIndex(at);
        window->onFormatChangeAction();
    }
    void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }
    // Starts the export with the start button and waits for the window to close itself.
    void Export(int ms = 240000) {
        QTimer::singleShot(0, window.get(), [this] { ui().startButton->click(); });
        QPointer<Window> guard(window.get());
        QTimer::singleShot(ms, window.get(), [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the export did not end";
                guard->done(0);
            }
        });
        window->showWindow();
        EXPECT_TRUE(services.messages.empty()) << services.informatives.back().toStdString();
    }
    // A generated clip of `seconds` with moving pictures (under `filter` when given) and a tone, on
    // the main track at 0.
    void PutClip(double seconds, const std::string& size = "320x240", const std::string& filter = "") {
        const std::string path = scratch / ("clip" + std::to_string(++clips) + ".mp4");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds) +
                                           filter,
                                       "-f",
                                       "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds),
                                       "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                       "-c:a", "aac", "-shortest", path}));
        ImportAndDrop(path);
    }
    // Waits until the window has measured the FLAC sound (at once for any other codec).
    void WaitForEstimate() {
        ASSERT_TRUE(SpinUntil([this] { return !window->sizeEstimatePending(); }, 60000));
        EXPECT_EQ(ui().outFilesizeLabel->text(), FormatByteSize(window->exportFileSize()));
    }
    static double Probe(const std::string& path, const std::string& entry, const std::string& stream = "") {
        std::vector<std::string> args{"ffprobe", "-v", "error"};
        if (!stream.empty()) {
            args.insert(args.end(), {"-select_streams", stream});
        }
        args.insert(args.end(), {"-show_entries", entry, "-of", "default=nw=1:nk=1", path});
        const std::optional<std::string> text = fwtest::RunCapture(args);
        return text ? std::atof(text->c_str()) : -1.0;
    }

    std::unique_ptr<Window> window;
};

// HEVC or H.264 at a constant rate, at the quality preset "Best" and 25 f/s, 48 kHz sound: the file
// holds the rate typed into the window over a minute, and the estimate is the file's size.
TEST_F(ExportRateTest, AConstantRateChosenInTheWindowIsTheRateOfTheFile) {
    struct Case {
        int codec;
        int kbits;
    };
    const Case cases[] = {{VIDEO_CODEC_HEVC, 1500}, {VIDEO_CODEC_H264, 1500}};
    StartProject();
    PutClip(60.0, "160x120");
    for (const Case& c : cases) {
        const QString codec = GetVideoCodecName(c.codec);
        SCOPED_TRACE(codec.toStdString());
        services.messages.clear();
        Open(QSizeF(160, 120));
        ChooseFormat(0);
        Choose(ui().videoCodecList, codec);
        ui().qualityBestButton->click();
        Choose(ui().videoFPSList, QStringLiteral("25"));
        ui().bitrateFButton->click();
        Type(ui().bitrateInputField, QString::number(c.kbits));
        Choose(ui().audioSamplerateList, QStringLiteral("48000"));
        ui().outputFilenameField->setText(QStringLiteral("rate-%1").arg(c.codec));
        const int64_t estimate = window->exportFileSize();
        Export();
        const std::string file = out + "/rate-" + std::to_string(c.codec) + ".mp4";
        ASSERT_TRUE(fs::exists(file));
        const double duration = Probe(file, "format=duration");
        EXPECT_NEAR(duration, 60.0, 0.2);
        const double rate = Probe(file, "stream=bit_rate", "v:0");
        EXPECT_NEAR(rate, c.kbits * 1000.0, c.kbits * 100.0) << "video bit/s";
        const double size = static_cast<double>(fs::file_size(file));
        std::printf("%s: %.0f bit/s over %.3f s, %.0f bytes, estimated %lld\n", codec.toUtf8().constData(), rate,
                    duration, size, static_cast<long long>(estimate));
        EXPECT_NEAR(static_cast<double>(estimate), size, size * 0.15) << "estimate against the file";
        window.reset();
    }
}

// Every offered format, at the window's settings for it (a constant video rate where the format
// has one): the estimate the window shows lies within 15 % of the file written, and the size the
// free-space check takes is never below it.
TEST_F(ExportRateTest, TheEstimateIsTheSizeOfTheFileForEveryFormat) {
    StartProject();
    PutClip(12.0, "160x120");
    Open(QSizeF(160, 120));
    std::vector<int> formats;
    for (int i = 0; i < ui().outputFormatList->count(); ++i) {
        formats.push_back(ui().outputFormatList->itemData(i).toInt());
    }
    window.reset();
    for (int format : formats) {
        SCOPED_TRACE(format);
        services.messages.clear();
        Open(QSizeF(160, 120));
        ChooseFormat(format);
        if (ui().bitrateFButton->isEnabled()) {
            ui().bitrateFButton->click();
            Type(ui().bitrateInputField, QStringLiteral("800"));
        }
        ui().outputFilenameField->setText(QStringLiteral("size-%1").arg(format));
        WaitForEstimate();
        const int64_t estimate = window->exportFileSize();
        const int64_t bound = window->exportSizeBound();
        const std::string codecs = ui().outAudioCodecLabel->text().toStdString();
        Export();
        std::string file;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().stem() == "size-" + std::to_string(format)) {
                file = entry.path().string();
            }
        }
        ASSERT_FALSE(file.empty());
        const double size = static_cast<double>(fs::file_size(file));
        std::printf("%d %s %s: %.0f bytes, estimated %lld (%.2f)\n", format, codecs.c_str(),
                    fs::path(file).extension().c_str(), size, static_cast<long long>(estimate), estimate / size);
        EXPECT_NEAR(static_cast<double>(estimate), size, size * 0.15) << codecs;
        EXPECT_GE(static_cast<double>(bound), size) << codecs;
        window.reset();
    }
}

// FLAC's size follows the sound, from almost nothing for silence to nearly the PCM for noise. For
// each sound (a project of 30 s of it) the window, once it has measured the sound, shows a figure
// within 15 % of the FLAC file the export writes, in stereo at the window's level and in mono at
// level 8; until then it shows half of the PCM, and the free-space check always takes the PCM size.
struct FlacSound {
    const char* name;
    const char* source;  // a lavfi graph
};

void PrintTo(const FlacSound& sound, std::ostream* out) { *out << sound.name; }

class ExportFlacEstimateTest : public ExportRateTest, public ::testing::WithParamInterface<FlacSound> {};

TEST_P(ExportFlacEstimateTest, TheFigureIsTheSizeOfTheFile) {
    constexpr int kFlacSoundSeconds = 30;
    constexpr int kFlacFormat = 8;
    StartProject();
    const std::string clip = scratch / (std::string(GetParam().name) + ".wav");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", GetParam().source, "-t", std::to_string(kFlacSoundSeconds),
                                   "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", clip}));
    ImportAndDrop(clip);
    struct Case {
        int layout;
        const char* level;  // empty: the window's own
    };
    for (const Case& c : {Case{kExportLayoutStereo, ""}, Case{kExportLayoutMono, "8"}}) {
        SCOPED_TRACE(c.layout == kExportLayoutMono ? "mono" : "stereo");
        services.messages.clear();
        Open(QSizeF(160, 120));
        ChooseFormat(kFlacFormat);
        ASSERT_EQ(ui().outAudioCodecLabel->text(), QStringLiteral("FLAC"));
        const int at = ui().audioChannelList->findData(c.layout);
        ASSERT_GE(at, 0);
        ui().audioChannelList->setCurrentIndex(at);
        window->onAudioChannelChangeAction();
        if (*c.level != '\0') {
            Choose(ui().audioBitrateList, QString::fromLatin1(c.level));
        }
        const int channels = c.layout == kExportLayoutMono ? 1 : 2;
        const double pcm = 44100.0 * channels * 2.0 * kFlacSoundSeconds;
        // Until the sound is measured (its result comes through the event loop) the figure is
        // half of the PCM.
        ASSERT_TRUE(window->sizeEstimatePending());
        EXPECT_NEAR(static_cast<double>(window->exportFileSize()), pcm / 2.0, pcm * 0.001);
        WaitForEstimate();
        const int64_t estimate = window->exportFileSize();
        const int64_t bound = window->exportSizeBound();
        EXPECT_GE(static_cast<double>(bound), pcm);
        const QString name = QStringLiteral("flac-%1-%2").arg(QString::fromLatin1(GetParam().name)).arg(channels);
        ui().outputFilenameField->setText(name);
        Export();
        const std::string file = out + "/" + name.toStdString() + ".flac";
        ASSERT_TRUE(fs::exists(file));
        // Every sample of the sound, the end's part-block too, after the window has measured it.
        EXPECT_EQ(Probe(file, "stream=duration_ts", "a:0"), kFlacSoundSeconds * Probe(file, "stream=sample_rate", "a:0"));
        EXPECT_EQ(Probe(file, "stream=channels", "a:0"), channels);
        const double size = static_cast<double>(fs::file_size(file));
        std::printf("%s: file %.0f bytes, estimated %lld (%.3f), half PCM %.0f\n", name.toUtf8().constData(), size,
                    static_cast<long long>(estimate), estimate / size, pcm / 2.0);
        EXPECT_NEAR(static_cast<double>(estimate), size, size * 0.15);
        EXPECT_GE(static_cast<double>(bound), size);
        window.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, ExportFlacEstimateTest,
    ::testing::Values(FlacSound{"silence", "anullsrc=r=44100:cl=stereo"},
                      FlacSound{"tone", "sine=frequency=440:sample_rate=44100"},
                      FlacSound{"noise", "anoisesrc=color=white:amplitude=0.5:sample_rate=44100:seed=3"},
                      FlacSound{"mix", "aevalsrc='0.3*sin(2*PI*220*t)+0.2*sin(2*PI*330*t)*lt(t,20)"
                                       "+0.6*lt(mod(t,0.5),0.003)*gt(t,10)+0.05*gt(t,10)*lt(t,20)*(random(0)-0.5)"
                                       "|0.3*sin(2*PI*277*t)*lt(t,20)+0.5*lt(mod(t+0.25,0.5),0.003)':s=44100"}),
    [](const ::testing::TestParamInfo<FlacSound>& info) { return std::string(info.param.name); });

// A full-scale stereo source with a different tone on each side, exported in mono with every
// audio codec the window offers: the decoded file holds the mean of the two sides (RMS 0.5, where
// 0.71·(L+R) would be 0.71) and never passes full scale. The tones fade in and out: a jump from
// silence to full scale would ring past it in any lossy codec.
TEST_F(ExportRateTest, MonoIsTheMeanOfBothSidesAndStaysWithinFullScale) {
    StartProject();
    const std::string clip = scratch / "sides.mkv";
    const std::string sides =
        "aevalsrc=sin(2*PI*440*t)|sin(2*PI*660*t):s=44100:d=3,afade=t=in:d=0.1,afade=t=out:st=2.9:d=0.1";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3", "-f", "lavfi",
                                   "-i", sides, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                   "-c:a", "pcm_s16le", clip}));
    ImportAndDrop(clip);
    struct Case {
        int format;
        QString codec;
    };
    const Case cases[] = {{0, "AAC"}, {0, "MP3"}, {1, "FLAC"}, {5, "MP3"}, {6, "AAC"}, {8, "FLAC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.codec.toStdString());
        services.messages.clear();
        Open(QSizeF(160, 120));
        ChooseFormat(c.format);
        Choose(ui().audioCodecList, c.codec);
        Choose(ui().audioChannelList, QStringLiteral("MONO"));
        const QString name = QStringLiteral("mono-%1-%2").arg(c.format).arg(c.codec);
        ui().outputFilenameField->setText(name);
        Export();
        std::string file;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().stem() == name.toStdString()) {
                file = entry.path().string();
            }
        }
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(Probe(file, "stream=channels", "a:0"), 1.0);
        const std::optional<std::string> raw =
            fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "f32le", "-"});
        ASSERT_TRUE(raw.has_value());
        const size_t count = raw->size() / sizeof(float);
        ASSERT_GT(count, 44100u);
        const auto* samples = reinterpret_cast<const float*>(raw->data());
        float peak = 0.0f;
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        const double rms = std::sqrt(sum / static_cast<double>(count));
        std::printf("%s: peak %.3f, RMS %.3f\n", name.toUtf8().constData(), peak, rms);
        EXPECT_LE(peak, 1.0f);
        EXPECT_NEAR(rms, 0.5, 0.05);
        window.reset();
    }
}

// At a quality (VBR) the encoder decides the rate, below a ceiling of twice the rate the window
// shows: a noisy picture at the best quality, which x264 and x265 would give several times that
// rate, stays within the size the free-space check takes.
TEST_F(ExportRateTest, AQualityDrivenExportStaysWithinTheSizeTheSpaceCheckTakes) {
    StartProject();
    PutClip(6.0, "160x120", ",noise=alls=100:allf=t+u");
    for (const int codec : {VIDEO_CODEC_H264, VIDEO_CODEC_HEVC}) {
        const QString title = GetVideoCodecName(codec);
        SCOPED_TRACE(title.toStdString());
        services.messages.clear();
        Open(QSizeF(160, 120));
        ChooseFormat(0);
        Choose(ui().videoCodecList, title);
        Choose(ui().qualityPresetList, QStringLiteral("5"));
        ASSERT_TRUE(ui().bitrateVButton->isChecked());
        ui().outputFilenameField->setText(QStringLiteral("quality-%1").arg(codec));
        const int64_t bound = window->exportSizeBound();
        Export();
        const std::string file = out + "/quality-" + std::to_string(codec) + ".mp4";
        ASSERT_TRUE(fs::exists(file));
        EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), bound);
        window.reset();
    }
}

}  // namespace
