/*
 * Carries out what an export needs from the desktop: alerts, the folder dialog, the finish sound,
 * showing files, shutting down and opening links. CurrentExportServices returns the object given
 * to SetExportServices or, with none set, a built-in one. The finish sound has one player for the
 * process: FinishSoundWav supplies the bytes, ReadPcmWav turns them into samples, and an audio
 * callback reads these until a timer closes the stream.
 */
#include "library/ExportServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "audioout/RtAudioWriter.h"
#include "controls/CNAlert.h"
#include "controls/SystemSession.h"
#include "controls/WebLinks.h"
#include "util/Localize.h"

namespace {

// The bundled finish sound, read once and played through the default output (the silent sink
// where there is none).
class FinishChime {
public:
    static FinishChime& shared() {
        static auto* chime = new FinishChime();  // process lifetime: the stream may still run at exit
        return *chime;
    }

    void play() {
        // A call while the stream is open rewinds it instead of opening a second one.
        if (playing_) {
            position_.store(0);
            return;
        }
        if (!loaded_) {
            // Set before the read, so a sound that cannot be read is not tried again; the samples
            // stay empty and later calls return without playing.
            loaded_ = true;
            if (std::optional<PcmSound> sound = ReadPcmWav(FinishSoundWav())) {
                sound_ = std::move(*sound);
            }
        }
        if (sound_.samples.empty()) {
            return;
        }
        position_.store(0);
        writer_ = std::make_unique<RtAudioWriter>();
        // Two output channels match Fill, which writes a left and a right value for each frame
        // even when the sound is mono.
        writer_->open(2, sound_.sampleRate, -1, &FinishChime::Fill, nullptr, this);
        if (!writer_->start()) {
            writer_.reset();
            return;
        }
        playing_ = true;
        // 96000 samples in 2 channels at 48000 Hz are 48000 frames or 1 second, so the stream is
        // closed after 1300 ms. The timer needs a running event loop in the calling thread.
        const double seconds = static_cast<double>(sound_.samples.size() / sound_.channels) / sound_.sampleRate;
        QTimer::singleShot(static_cast<int>(seconds * 1000.0) + 300, [this] {
            if (writer_) {
                writer_->stop();
                writer_->close();
                writer_.reset();
            }
            playing_ = false;
        });
    }

private:
    // Runs on the output's thread; the sound does not change while the stream runs.
    static int Fill(void* out, void*, unsigned int frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<FinishChime*>(user);
        auto* samples = static_cast<float*>(out);
        const PcmSound& sound = self->sound_;
        const size_t count = sound.samples.size() / sound.channels;
        // The position counts frames, not samples, and is atomic because play() rewinds it from
        // another thread.
        size_t at = self->position_.load();
        for (unsigned int i = 0; i < frames; ++i, ++at) {
            float left = 0.0f;
            float right = 0.0f;
            if (at < count) {
                left = sound.samples[at * sound.channels];
                right = sound.channels > 1 ? sound.samples[at * sound.channels + 1] : left;
            }
            samples[2 * i] = left;
            samples[2 * i + 1] = right;
        }
        self->position_.store(at);
        // Counts the frames handed to the output, including the silence after the sound's end.
        self->played_.fetch_add(frames);
        return 0;
    }

    PcmSound sound_;
    bool loaded_ = false;
    std::atomic<size_t> position_{0};

public:
    std::atomic<unsigned long long> played_{0};

private:
    std::unique_ptr<RtAudioWriter> writer_;
    bool playing_ = false;
};

ExportServices* g_services = nullptr;

}  // namespace

// Walks the chunks in order, skipping unknown ones, and needs "fmt " before "data". Numbers are
// put together low byte first, so the result does not depend on the machine's byte order or
// alignment.
std::optional<PcmSound> ReadPcmWav(const QByteArray& bytes) {
    auto u32 = [&bytes](qsizetype at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    };
    auto u16 = [&bytes](qsizetype at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    };
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    PcmSound sound;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const uint64_t size = u32(at + 4);
        const qsizetype body = at + 8;
        // Comparing with the bytes left, in 64 bits, cannot overflow. The reads below rely on it,
        // together with the test for at least 16 bytes in "fmt ".
        if (size > static_cast<uint64_t>(bytes.size() - body)) {
            return std::nullopt;  // a chunk running past the end
        }
        if (id == "fmt ") {
            if (size < 16 || u16(body) != 1 || u16(body + 14) != 16) {
                return std::nullopt;  // only 16-bit PCM
            }
            sound.channels = u16(body + 2);
            sound.sampleRate = u32(body + 4);
            if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate < 8000 || sound.sampleRate > 192000) {
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return std::nullopt;
            }
            // Rounds down to whole frames: 10 bytes of stereo hold 5 values, of which 4 are kept.
            const size_t count = static_cast<size_t>(size / 2 / sound.channels * sound.channels);
            sound.samples.resize(count);
            for (size_t i = 0; i < count; ++i) {
                sound.samples[i] = static_cast<float>(static_cast<int16_t>(u16(body + static_cast<qsizetype>(i * 2)))) / 32768.0f;
            }
            return count > 0 ? std::optional<PcmSound>(std::move(sound)) : std::nullopt;
        }
        // RIFF chunks are padded to an even length, so a size of 5 moves on by 6.
        at = body + static_cast<qsizetype>(size + (size & 1));
    }
    return std::nullopt;
}

QByteArray FinishSoundWav() {
    // This registers the resource even when it is linked from a static library, and the macro has
    // to be used outside any namespace. If the file cannot be opened, the result is empty and
    // ReadPcmWav refuses it.
    Q_INIT_RESOURCE(ExportSounds);
    QFile file(QStringLiteral(":/export/sounds/ExportFinished.wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned long long FinishSoundFramesPlayed() { return FinishChime::shared().played_.load(); }

int ExportServices::runModal(CNAlert& alert) { return alert.runModal(); }

void ExportServices::beginSheet(CNAlert* alert, QWidget* window) {
    alert->beginSheetModalForWindow(window, std::function<void(int)>());
}

void ExportServices::chooseFolder(QWidget* window, const QString& start, std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(window);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setDirectory(start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The signal comes with a choice, so a cancelled dialog does not call chosen. open() returns
    // at once, hence the callback is moved into the connection and the dialog deletes itself on
    // closing.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    dialog->open();
}

void ExportServices::playFinishSound() { FinishChime::shared().play(); }

void ExportServices::revealFiles(const QStringList& paths) {
    // Where no file manager answers, the user is told where the file went.
    CurrentUrlOpener().revealFiles(paths, [paths] {
        // The alert lives in this scope, so it is run modally here, through CurrentExportServices
        // so that a replacement object receives it too.
        CNAlert alert(QApplication::activeWindow());
        alert.setMessageText(LocalizedString(QStringLiteral("The exported file is ready.")));
        alert.setInformativeText(LocalizedString(QStringLiteral("No file manager could show it. It is saved as:")) +
                                 QStringLiteral("\n") + QDir::toNativeSeparators(paths.join(QLatin1Char('\n'))));
        alert.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
        CurrentExportServices().runModal(alert);
    });
}

int ExportServices::shutDown() { return ShutDownComputer(); }

void ExportServices::openGuideLink(const QString& link) { CurrentUrlOpener().openUrl(QUrl(link)); }

ExportServices& CurrentExportServices() {
    static ExportServices desktop;
    return g_services != nullptr ? *g_services : desktop;
}

// The caller keeps ownership, and the object has to stay alive until another pointer or null is
// set.
void SetExportServices(ExportServices* services) { g_services = services; }
