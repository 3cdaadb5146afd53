#include "library/ExportServices.h"

#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audioout/RtAudioWriter.h"
#include "controls/CNAlert.h"
#include "controls/SystemSession.h"
#include "controls/WebLinks.h"

namespace {

// A short glassy chime: two partials with a fast decay, made once and played through the default
// output (the silent sink where there is none).
class FinishChime {
public:
    static FinishChime& shared() {
        static auto* chime = new FinishChime();  // process lifetime: the stream may still run at exit
        return *chime;
    }

    void play() {
        if (playing_) {
            position_.store(0);
            return;
        }
        if (samples_.empty()) {
            const size_t frames = kRate * 6 / 10;
            samples_.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                const double t = static_cast<double>(i) / kRate;
                const double envelope = std::exp(-7.0 * t) * std::min(1.0, t * 400.0);
                samples_[i] = static_cast<float>(0.25 * envelope *
                                                 (std::sin(2.0 * std::numbers::pi * 1568.0 * t) +
                                                  0.5 * std::sin(2.0 * std::numbers::pi * 2637.0 * t)));
            }
        }
        position_.store(0);
        writer_ = std::make_unique<RtAudioWriter>();
        writer_->open(2, kRate, -1, &FinishChime::Fill, nullptr, this);
        if (!writer_->start()) {
            writer_.reset();
            return;
        }
        playing_ = true;
        QTimer::singleShot(900, [this] {
            if (writer_) {
                writer_->stop();
                writer_->close();
                writer_.reset();
            }
            playing_ = false;
        });
    }

private:
    static constexpr unsigned kRate = 44100;

    static int Fill(void* out, void*, unsigned int frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<FinishChime*>(user);
        auto* samples = static_cast<float*>(out);
        size_t at = self->position_.load();
        for (unsigned int i = 0; i < frames; ++i, ++at) {
            const float s = at < self->samples_.size() ? self->samples_[at] : 0.0f;
            samples[2 * i] = s;
            samples[2 * i + 1] = s;
        }
        self->position_.store(at);
        self->played_.fetch_add(frames);
        return 0;
    }

    std::vector<float> samples_;
    std::atomic<size_t> position_{0};

public:
    std::atomic<unsigned long long> played_{0};

private:
    std::unique_ptr<RtAudioWriter> writer_;
    bool playing_ = false;
};

ExportServices* g_services = nullptr;

}  // namespace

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
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    dialog->open();
}

void ExportServices::playFinishSound() { FinishChime::shared().play(); }

void ExportServices::revealFiles(const QStringList& paths) { CurrentUrlOpener().revealFiles(paths); }

int ExportServices::shutDown() { return ShutDownComputer(); }

void ExportServices::openGuideLink(const QString& link) { CurrentUrlOpener().openUrl(QUrl(link)); }

ExportServices& CurrentExportServices() {
    static ExportServices desktop;
    return g_services != nullptr ? *g_services : desktop;
}

void SetExportServices(ExportServices* services) { g_services = services; }
