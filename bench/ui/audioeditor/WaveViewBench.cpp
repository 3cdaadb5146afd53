// The audio editor's waveform on a 10-minute stereo file through the engine: milliseconds per
// reload (the visible columns fetched from the engine and turned into paths) plus a paint of the
// 1920-point-wide view, at ten zooms and over 50 Ctrl-wheel steps (median and 95th percentile);
// beside, in the same run, a bare QPainter::drawPolyline of the same points (the baseline) and
// ffmpeg's showwavespic=s=1920x544:split_channels=1 on the same file. The engine's columns of the
// same spans are also timed alone, from its in-memory summary and, as before it, from the cache
// files, on this file and on a 10-minute slow swell (every column's extremes at its ends, so the
// partial blocks at both ends are read).
// Target: the 95th percentile of a reload plus paint under 16 ms.
// Run headless: QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null build/<dir>/bench/.../bench_ui_audioeditor_wave

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEditorWaveView.h"
#include "audioeditor/LWaveManager.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavThumb.h"
#include "app/CreateMediaFileResource.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

// The whole file as a clip block.
class BenchClip : public AudioEditorClip {
public:
    explicit BenchClip(const std::string& path) : path_(path) {
        resource.reset(MediaFileResourceFactory(nullptr, path.c_str(), nullptr));
        if (resource != nullptr) {
            block = std::make_unique<MediaFileBlock>(resource.get());
            block->InitAttribute();
        }
    }
    BlockBase* c_pointer() const override { return block.get(); }
    std::vector<Tag> tags() const override { return {}; }
    QString projectBundlePath() const override { return {}; }
    int64_t allowedMinDuration() const override { return 33; }
    QString mediaFilePath() const override { return QString::fromStdString(path_); }
    std::unique_ptr<MediaFileResource> resource;
    std::unique_ptr<MediaFileBlock> block;

private:
    std::string path_;
};

struct Agent : LWaveManagerAgent {
    void loadFileFinished(bool ok) override { result = ok ? 1 : 0; }
    double waveViewRowHeight() const override { return 272.0; }
    int result = -1;
};

struct Stats {
    double median = 0.0;
    double p95 = 0.0;
};

Stats Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        return {};
    }
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95)};
}

double Elapsed(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1.0e6;
}

// Loads a file into a manager; null when it does not load.
std::shared_ptr<LWaveManager> Load(const std::shared_ptr<BenchClip>& clip, Agent& agent) {
    std::shared_ptr<LWaveManager> manager = LWaveManager::create(clip, 0.0, 0);
    manager->setAgentWindowController(&agent);
    if (!SpinUntil([&] { return agent.result >= 0; }, 300000) || agent.result != 1) {
        return nullptr;
    }
    return manager;
}

// The engine's columns of every channel over each span: from memory, and read from the files.
void TimeColumns(LWaveManager& manager, const std::vector<std::pair<double, double>>& spans, int pixels,
                 std::vector<double>& memory, std::vector<double>& files) {
    AudioEditor* editor = manager.editor();
    const int rate = editor->getSampleRate();
    WavThumb plain;
    plain.useSummaries = false;
    for (const auto& [start, end] : spans) {
        QElapsedTimer t;
        t.start();
        for (int c = 0; c < manager.channels(); ++c) {
            (void)editor->getWaveThumb(c, start, end, pixels);
        }
        memory.push_back(Elapsed(t));
        t.restart();
        for (int c = 0; c < manager.channels(); ++c) {
            const auto samples = static_cast<int64_t>((end - start) * rate + 0.5);
            const AudioThumbParam param{static_cast<int64_t>(rate * start + 0.5), samples, pixels};
            const WavTrack& track = *editor->getSequence()->getTrack(static_cast<size_t>(c));
            std::vector<AudioThumbRecord> columns;
            if (samples / pixels <= 1024) {
                getWavThumbFromWav(columns, plain, track, param);
            } else {
                getWavThumb(columns, plain, track, param);
            }
        }
        files.push_back(Elapsed(t));
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_ui_audioeditor_wave\n"
                         "Prints milliseconds per waveform reload plus paint at ten zooms and over 50 wheel steps beside a\n"
                         "bare drawPolyline and ffmpeg's showwavespic, and the engine's columns alone.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    QApplication app(argc, argv);
    fwtest::TempFolder folder;
    const std::string file = folder.File("ten-minutes.wav");
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=600", "-f", "lavfi",
                            "-i", "sine=frequency=660:sample_rate=44100:duration=600", "-filter_complex",
                            "[0:a][1:a]join=inputs=2:channel_layout=stereo", file})) {
        std::fprintf(stderr, "cannot make the 10-minute file\n");
        return 1;
    }
    auto clip = std::make_shared<BenchClip>(file);
    Agent agent;
    std::shared_ptr<LWaveManager> manager = Load(clip, agent);
    if (manager == nullptr) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }

    AudioEditorWaveView view;
    view.setWaveManager(manager);
    view.resize(1920 + view.verticalScrollBar()->sizeHint().width(), 49 + 2 * 272 + 20);
    view.show();
    QCoreApplication::processEvents();
    const double durationMs = manager->duration() * 1000.0;
    view.rulerView()->fitSizeToDuration(durationMs);
    view.calculateFrame();

    // Reload plus paint at ten zooms.
    std::vector<double> zooms;
    std::vector<double> fetches;
    std::vector<std::pair<double, double>> spans;
    for (int i = 0; i < 10; ++i) {
        view.rulerView()->setScalePercent(5.0 + i * 9.0, false);
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 3);
        QElapsedTimer t;
        t.start();
        view.reloadWaveForm(true);
        const std::vector<WaveChannelPath>& data = view.waveGraphicData();  // the engine's columns and the paths
        fetches.push_back(Elapsed(t));
        if (!data.empty()) {
            spans.emplace_back(data.front().start, data.front().start + data.front().duration);
        }
        const QImage shot = view.viewport()->grab().toImage();
        zooms.push_back(Elapsed(t));
        (void)shot;
    }
    // 50 Ctrl-wheel steps, each with its paint.
    std::vector<double> wheel;
    view.rulerView()->setScalePercent(30.0, false);
    const QPointF at(400, 200);
    for (int i = 0; i < 50; ++i) {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, i < 25 ? 120 : -120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(view.viewport(), &event);
        const QImage shot = view.viewport()->grab().toImage();
        wheel.push_back(Elapsed(t));
        (void)shot;
    }
    // The baseline: the same points as two bare polylines into an image of the view's size.
    std::vector<double> bare;
    const std::vector<WaveChannelPath> paths = manager->updateDataStart(0.0, manager->duration(), 1920);
    std::vector<std::vector<QPointF>> points;
    for (const WaveChannelPath& p : paths) {
        std::vector<QPointF> line;
        for (int e = 0; e < p.bezier.elementCount(); ++e) {
            line.emplace_back(p.bezier.elementAt(e).x, p.bezier.elementAt(e).y);
        }
        points.push_back(std::move(line));
    }
    for (int i = 0; i < 60; ++i) {
        QImage image(1920, 544, QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer t;
        t.start();
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0x1a, 0x1a, 0x1a));
        painter.setPen(QColor(0x47, 0x81, 0xbc));
        for (size_t c = 0; c < points.size(); ++c) {
            painter.save();
            painter.translate(0, 272.0 * static_cast<double>(c));
            painter.drawPolyline(points[c].data(), static_cast<int>(points[c].size()));
            painter.restore();
        }
        painter.end();
        bare.push_back(Elapsed(t));
    }
    // ffmpeg's own picture of the whole file.
    QElapsedTimer tool;
    tool.start();
    const bool drawn = fwtest::RunFfmpeg({"-i", file, "-filter_complex", "showwavespic=s=1920x544:split_channels=1",
                                          "-frames:v", "1", folder.File("wave.png")});
    const double toolMs = Elapsed(tool);

    // The engine's columns alone over the same spans, from memory and from the files, on this file
    // and on a slow swell.
    const int pixels = view.viewport()->width();
    std::vector<double> memory, files, swellMemory, swellFiles;
    for (int round = 0; round < 5; ++round) {
        TimeColumns(*manager, spans, pixels, memory, files);
    }
    const std::string swell = folder.File("swell.wav");
    Agent swellAgent;
    std::shared_ptr<LWaveManager> swellManager;
    if (fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.9*sin(2*PI*0.05*t)|0.9*cos(2*PI*0.05*t):s=44100:d=600",
                           swell})) {
        swellManager = Load(std::make_shared<BenchClip>(swell), swellAgent);
    }
    if (swellManager != nullptr) {
        for (int round = 0; round < 5; ++round) {
            TimeColumns(*swellManager, spans, pixels, swellMemory, swellFiles);
        }
        swellManager->setAgentWindowController(nullptr);
    }

    const Stats z = Of(zooms);
    const Stats w = Of(wheel);
    const Stats b = Of(bare);
    const Stats f = Of(fetches);
    std::printf("waveform of a 10-minute stereo file, 1920 points x 2 channels\n");
    std::printf("  reload + paint at ten zooms:     median %.2f ms, p95 %.2f ms\n", z.median, z.p95);
    std::printf("    of which the reload:             median %.2f ms, p95 %.2f ms\n", f.median, f.p95);
    std::printf("  reload + paint per Ctrl-wheel:   median %.2f ms, p95 %.2f ms (50 steps)\n", w.median, w.p95);
    std::printf("  baseline bare drawPolyline:      median %.2f ms, p95 %.2f ms\n", b.median, b.p95);
    std::printf("  ffmpeg showwavespic 1920x544:    %.1f ms%s\n", toolMs, drawn ? "" : " (failed)");
    const Stats m = Of(memory);
    const Stats mf = Of(files);
    std::printf("  engine columns, %zu spans x 5:     from memory median %.2f ms, p95 %.2f ms; "
                "from the files median %.2f ms, p95 %.2f ms\n",
                spans.size(), m.median, m.p95, mf.median, mf.p95);
    if (swellManager != nullptr) {
        const Stats sm = Of(swellMemory);
        const Stats sf = Of(swellFiles);
        std::printf("  the same on a slow swell:          from memory median %.2f ms, p95 %.2f ms; "
                    "from the files median %.2f ms, p95 %.2f ms\n",
                    sm.median, sm.p95, sf.median, sf.p95);
    } else {
        std::printf("  the slow swell did not load\n");
    }
    std::printf("  target: p95 under 16 ms: %s\n", std::max(z.p95, w.p95) < 16.0 ? "met" : "missed");
    manager->setAgentWindowController(nullptr);
    return 0;
}
