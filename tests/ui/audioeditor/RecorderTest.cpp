// The recorder and its player over real inputs: a file fed in real time (the tests' ffmpeg tone),
// the recorded WAV read back by ffprobe and the decoder, names and modes of the files, texts and
// levels, failures of the device and of writing (the latter in a child process with a small file
// size limit), and that every report reaches the delegate on the GUI thread.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdlib>

#include "RecorderDoubles.h"
#include "audioout/AudioCaptureDecoder.h"
#include "support/ScopedEnv.h"
#include "support/SpawnCapture.h"
#include "support/SpinEventLoop.h"

namespace {

using rectest::RecordingDelegate;
using rectest::SineCapture;

double Rms(const DecodedAudio& audio, int c, double from, double to) {
    const long long a = static_cast<long long>(from * audio.sampleRate);
    const long long b = std::min(audio.frames(), static_cast<long long>(to * audio.sampleRate));
    double sum = 0;
    for (long long i = a; i < b; ++i) {
        const double v = audio.samples[static_cast<size_t>(i * audio.channels + c)];
        sum += v * v;
    }
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

// Records one take of `ms` and waits for its end report.
QString RecordFor(ARAudioRecorder& recorder, RecordingDelegate& delegate, int ms) {
    const size_t before = delegate.ends.size();
    RecorderError error;
    EXPECT_TRUE(recorder.startRecord(&error)) << error.failureReason.toStdString();
    bool stopped = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, &recorder, [&] {
        recorder.stopRecord();
        stopped = true;
    });
    EXPECT_TRUE(SpinUntil([&] { return stopped; }, ms + 5000));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(SpinUntil([&] { return delegate.ends.size() > before; }, 3000));
    return delegate.ends.size() > before ? delegate.ends.back() : QString();
}

TEST(RecorderTest, NamesAreCalendarDatedAndNewInAPrivateFolder) {
    QTemporaryDir folder;
    QDateTime now;
    auto recorder = std::make_unique<ARAudioRecorder>(std::make_unique<SineCapture>(rectest::OneDevice()),
                                                      folder.path(), [&now] { return now; });
    RecordingDelegate delegate;
    recorder->setDelegate(&delegate);
    ASSERT_TRUE(recorder->changeAudioDeviceWithDeviceId(QStringLiteral("test:mic")));
    struct Case {
        QDateTime when;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2021, 3, 3), QTime(9, 5, 7)), "REC-20210303-090507.wav"},
        // The week-based year of this day is 2025; the name keeps the calendar year.
        {QDateTime(QDate(2024, 12, 30), QTime(23, 59, 58)), "REC-20241230-235958.wav"},
        {QDateTime(QDate(2024, 12, 30), QTime(23, 59, 58)), "REC-20241230-235958-2.wav"},
        {QDateTime(QDate(2024, 12, 30), QTime(23, 59, 58)), "REC-20241230-235958-3.wav"},
    };
    for (const Case& c : cases) {
        now = c.when;
        const QString path = RecordFor(*recorder, delegate, 50);
        EXPECT_EQ(QFileInfo(path).fileName().toStdString(), c.name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    }
    // A link planted at the next name is left alone.
    now = QDateTime(QDate(2022, 1, 1), QTime(0, 0, 0));
    const QString victim = folder.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(fwtest::WriteText(victim.toStdString(), "keep"));
    ASSERT_EQ(::symlink(victim.toUtf8().constData(),
                        folder.filePath(QStringLiteral("REC-20220101-000000.wav")).toUtf8().constData()),
              0);
    EXPECT_EQ(QFileInfo(RecordFor(*recorder, delegate, 50)).fileName(),
              QStringLiteral("REC-20220101-000000-2.wav"));
    EXPECT_EQ(QFileInfo(victim).size(), 4);
    EXPECT_FALSE(delegate.offGuiThread);

    // The process's own folder is private (made under this test's temporary folder).
    fwtest::TempFolder temp;
    ScopedEnv tmp("TMPDIR", temp.Path().c_str());
    const QString own = ARAudioRecorder::PrivateFolder();
    EXPECT_TRUE(own.startsWith(QString::fromStdString(temp.Path()))) << own.toStdString();
    ASSERT_FALSE(own.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(own.toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(own, ARAudioRecorder::PrivateFolder()) << "one folder per process";
}

// A take is a file the user keeps: under umask 022 it is readable by all (0644) as exports are, under
// 077 by its owner only; the recorder runs over the file input that FW_AUDIO_INPUT names.
TEST(RecorderTest, TakesFollowTheUmaskLikeExports) {
    fwtest::TempFolder media;
    const std::string tone = media.File("tone.wav");
    ASSERT_TRUE(rectest::MakeStepTone(tone, 1.0, 0.0, 0.5));
    const std::string input = "file:" + tone;
    ScopedEnv env("FW_AUDIO_INPUT", input.c_str());
    QTemporaryDir folder;
    auto recorder = std::make_unique<ARAudioRecorder>(nullptr, folder.path());
    RecordingDelegate delegate;
    recorder->setDelegate(&delegate);
    ASSERT_TRUE(recorder->changeAudioDeviceWithDeviceId(QString::fromStdString(input)));
    const struct {
        mode_t umask;
        unsigned mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        const mode_t before = ::umask(c.umask);
        const QString path = RecordFor(*recorder, delegate, 100);
        ::umask(before);
        ASSERT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("REC-"))) << path.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(path.toUtf8().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode) << std::oct << c.umask;
        EXPECT_GT(info.st_size, 44) << "the take holds sound";
    }
}

TEST(RecorderTest, TextsAndLevels) {
    struct SizeCase {
        long long bytes;
        const char* text;
    } sizes[] = {{300, "300 B"}, {600, "0.6 KB"}, {512, "512 B"}, {600 * 1024, "0.6 MB"}, {0, "0 B"}};
    for (const SizeCase& c : sizes) {
        EXPECT_EQ(ARAudioRecorder::SizeText(c.bytes).toStdString(), c.text) << c.bytes;
    }
    struct DurationCase {
        double seconds;
        const char* text;
    } durations[] = {{3725.9, "01:02:05"}, {0.99, "00:00:00"}, {-4, "00:00:00"}, {59.5, "00:00:59"}};
    for (const DurationCase& c : durations) {
        EXPECT_EQ(ARAudioRecorder::DurationText(c.seconds).toStdString(), c.text) << c.seconds;
    }
    struct LevelCase {
        double db;
        double level;
    } levels[] = {{-60, 0}, {-30, 0.5}, {0, 1}, {-90, 0}};
    for (const LevelCase& c : levels) {
        EXPECT_DOUBLE_EQ(ARAudioRecorder::LevelOfDb(c.db), c.level) << c.db;
        EXPECT_DOUBLE_EQ(ARAudioPlayer::calculateDecibels(c.db), c.level) << c.db;
    }
}

TEST(RecorderTest, NoDelegateNoTicksAndTicksWhileRecording) {
    QTemporaryDir folder;
    ARAudioRecorder recorder(std::make_unique<SineCapture>(rectest::OneDevice()), folder.path());
    ASSERT_TRUE(recorder.changeAudioDeviceWithDeviceId(QStringLiteral("test:mic")));
    ASSERT_TRUE(recorder.startRecord());
    EXPECT_TRUE(recorder.recordingTimer().isActive());
    EXPECT_EQ(recorder.recordingTimer().interval(), 500);
    RecordingDelegate delegate;
    recorder.updateAudioRecordDurationFunc();  // no delegate: nothing, and nothing breaks
    recorder.setDelegate(&delegate);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(SpinUntil(
        [&] {
            return !delegate.durations.empty() && delegate.durations.back() == QStringLiteral("00:00:01");
        },
        5000));
    // One tick per 0.5 s (a busy machine may run late), duration and size together.
    EXPECT_EQ(delegate.durations.size(), delegate.sizes.size());
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LE(static_cast<double>(delegate.durations.size()), timer.elapsed() / 500.0 + 0.5);
    EXPECT_EQ(delegate.durations.front(), QStringLiteral("00:00:00"));
    EXPECT_NE(delegate.sizes.front(), delegate.sizes.back()) << "the size grows";
    recorder.stopRecord();
    EXPECT_FALSE(recorder.recordingTimer().isActive());
    // Live levels of the 0.5 amplitude sine: -9 dB → 0.85.
    ASSERT_FALSE(delegate.levels.empty());
    EXPECT_NEAR(delegate.levels.back(), (60 - 9.03) / 60, 0.01);
}

TEST(RecorderTest, RecordsTheFedFileAsSixteenBitStereo48k) {
    fwtest::TempFolder media;
    const std::string tone = media.File("tone.wav");
    ASSERT_TRUE(rectest::MakeStepTone(tone, 1.0, 1.0));
    QTemporaryDir folder;
    ARAudioRecorder recorder(MakeFileAudioCapture(tone), folder.path());
    const QList<QVariantMap> devices = recorder.audioDeviceList();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].value(QStringLiteral("Localized")).toString(),
              QStringLiteral("File input (tone.wav)"));
    EXPECT_TRUE(devices[0].value(QStringLiteral("DefaultOutDev")).toBool());
    RecordingDelegate delegate;
    recorder.setDelegate(&delegate);
    ASSERT_TRUE(
        recorder.changeAudioDeviceWithDeviceId(devices[0].value(QStringLiteral("Unique")).toString()));
    // Let the input run first: the take still starts at the file's start.
    SpinUntil([] { return false; }, 300);
    const QString path = RecordFor(recorder, delegate, 2000);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(delegate.errors.back().has_value());
    const auto probe = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries",
                                           "stream=codec_name,channels,sample_rate:format=duration", "-of",
                                           "default=noprint_wrappers=1", path.toStdString()});
    ASSERT_TRUE(probe.has_value());
    EXPECT_NE(probe->find("codec_name=pcm_s16le"), std::string::npos) << *probe;
    EXPECT_NE(probe->find("channels=2"), std::string::npos) << *probe;
    EXPECT_NE(probe->find("sample_rate=48000"), std::string::npos) << *probe;
    const double seconds = std::stod(probe->substr(probe->find("duration=") + 9));
    EXPECT_NEAR(seconds, 2.0, 0.1);
    DecodedAudio written;
    std::string reason;
    ASSERT_TRUE(DecodeAudioFile(path.toStdString(), 0, 0, &written, &reason)) << reason;
    // The envelope follows the fed file: loud for the first second, a tenth of it after.
    const double loud = Rms(written, 0, 0.15, 0.85);
    const double quiet = Rms(written, 0, 1.15, 1.85);
    EXPECT_NEAR(loud, 0.9 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(quiet / loud, 0.1, 0.02);
    EXPECT_FALSE(delegate.offGuiThread);
}

TEST(RecorderTest, DeviceFailuresEndTheTakeWithTheirReason) {
    QTemporaryDir folder;
    auto owned = std::make_unique<SineCapture>(rectest::OneDevice());
    SineCapture* capture = owned.get();
    ARAudioRecorder recorder(std::move(owned), folder.path());
    RecordingDelegate delegate;
    recorder.setDelegate(&delegate);
    // A device that cannot be opened: recording is refused with the reason.
    capture->refuseReason = "Device or resource busy";
    EXPECT_FALSE(recorder.changeAudioDeviceWithDeviceId(QStringLiteral("test:mic")));
    RecorderError error;
    EXPECT_FALSE(recorder.startRecord(&error));
    EXPECT_EQ(error.failureReason, QStringLiteral("Device or resource busy"));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "no file for a take that never started";

    // A device lost during a take.
    capture->refuseReason.clear();
    ASSERT_TRUE(recorder.changeAudioDeviceWithDeviceId(QStringLiteral("test:mic")));
    ASSERT_TRUE(recorder.startRecord(&error));
    SpinUntil([] { return false; }, 200);
    capture->fail("the device was unplugged");
    ASSERT_TRUE(SpinUntil([&] { return !delegate.ends.empty(); }, 3000));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.recordingTimer().isActive());
    ASSERT_TRUE(delegate.errors.back().has_value());
    EXPECT_EQ(delegate.errors.back()->failureReason, QStringLiteral("the device was unplugged"));
    // Exactly one end report.
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(delegate.ends.size(), 1u);
    // A lost device outside a take is only logged.
    capture->fail("gone again");
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(delegate.ends.size(), 1u);
    // Choosing a device during a take ends the take, which then reports as a stopped one.
    ASSERT_TRUE(recorder.startRecord(&error));
    SpinUntil([] { return false; }, 100);
    EXPECT_TRUE(recorder.changeAudioDeviceWithDeviceId(QStringLiteral("test:mic")));
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_TRUE(SpinUntil([&] { return delegate.ends.size() == 2; }, 3000));
    EXPECT_FALSE(delegate.errors.back().has_value());
    EXPECT_FALSE(delegate.offGuiThread);
}

// Runs in a child (this test binary again, with FW_RECORDER_WRITE_CHILD set) under a small file size
// limit; the parent checks the child's verdict.
TEST(RecorderTest, WriteFailureEndsTheTakeWithItsReason) {
    if (const char* marker = std::getenv("FW_RECORDER_WRITE_CHILD")) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{96 * 1024, 96 * 1024};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QTemporaryDir folder;
        ARAudioRecorder recorder(std::make_unique<SineCapture>(rectest::OneDevice()), folder.path());
        RecordingDelegate delegate;
        recorder.setDelegate(&delegate);
        ASSERT_TRUE(recorder.changeAudioDeviceWithDeviceId(QStringLiteral("test:mic")));
        ASSERT_TRUE(recorder.startRecord());
        // 96 KB hold about half a second.
        ASSERT_TRUE(SpinUntil([&] { return !delegate.ends.empty(); }, 5000));
        EXPECT_FALSE(recorder.isRecording());
        ASSERT_TRUE(delegate.errors.back().has_value());
        EXPECT_NE(delegate.errors.back()->failureReason.indexOf(QStringLiteral("File too large")), -1)
            << delegate.errors.back()->failureReason.toStdString();
        recorder.stopRecord();
        SpinUntil([] { return false; }, 200);
        EXPECT_EQ(delegate.ends.size(), 1u);
        // Tells the parent the checks above ran.
        fwtest::WriteText(marker, "ran");
        return;
    }
    fwtest::TempFolder scratch;
    const std::string marker = scratch.File("child-ran");
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    std::string filter = "--gtest_filter=RecorderTest.WriteFailureEndsTheTakeWithItsReason";
    std::vector<char*> argv = {self, filter.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    env.emplace_back("FW_RECORDER_WRITE_CHILD=" + marker);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed";
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the child ran the checks";
}

TEST(RecorderTest, PlayerPlaysToTheEndWithItsLevel) {
    fwtest::TempFolder media;
    const std::string tone = media.File("tone.wav");
    // -30 dB RMS for 0.6 s, then a tenth of it.
    ASSERT_TRUE(rectest::MakeStepTone(tone, 0.6, 0.4, std::pow(10.0, -1.5) * std::sqrt(2.0)));
    ARAudioPlayer player(QString::fromStdString(tone));
    ASSERT_TRUE(player.isLoaded());
    RecordingDelegate delegate;
    player.setDelegate(&delegate);
    QElapsedTimer timer;
    timer.start();
    player.startPlay();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.progressTimer().interval(), 100);
    ASSERT_TRUE(SpinUntil([&] { return !delegate.finished.empty(); }, 4000));
    EXPECT_TRUE(delegate.finished.front());
    EXPECT_GE(timer.elapsed(), 950) << "played in real time";
    EXPECT_LE(timer.elapsed(), 2000) << "played in real time";
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.progressTimer().isActive());
    ASSERT_GE(delegate.playerLevels.size(), 5u);
    // While the loud part plays the meter reads -30 dB, never more; the quiet end reads 20 dB less.
    const auto loudest = std::max_element(delegate.playerLevels.begin(), delegate.playerLevels.end());
    EXPECT_NEAR(*loudest, 0.5, 0.03);
    EXPECT_NEAR(delegate.playerLevels.back(), (60.0 - 50.0) / 60.0, 0.03);
    // Pause keeps the place, start goes on from it; after the end it plays again from the start.
    player.startPlay();
    SpinUntil([] { return false; }, 300);
    player.pausePlay();
    const double at = player.currentTime();
    EXPECT_GT(at, 0.1);
    SpinUntil([] { return false; }, 200);
    EXPECT_DOUBLE_EQ(player.currentTime(), at);
    EXPECT_FALSE(delegate.offGuiThread);

    // A file that cannot be decoded plays nothing and reports level 0.
    ARAudioPlayer broken(QString::fromStdString(media.File("missing.wav")));
    EXPECT_FALSE(broken.isLoaded());
    broken.setDelegate(&delegate);
    broken.startPlay();
    broken.refreshTimeCallback();
    EXPECT_DOUBLE_EQ(delegate.playerLevels.back(), 0.0);
    broken.pausePlay();
}

}  // namespace
