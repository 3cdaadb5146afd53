// Painting 200 timeline clip views (100 video clips with their picture strips and waveforms on
// five main-track rows, 100 audio clips with their waveforms on five audio rows) in a 1920x1080
// window while the timeline scrolls a tenth of the view per frame: the time of each frame's
// synchronous repaint, against the baseline of a bare QPainter pass that draws the same pictures
// and strokes the same paths at the same places into an image of the same size, in the same run.
// The clips are real clip data of a real timeline over a probed lavfi file; their strips and
// waveforms are already delivered. Prints median and 95th percentile in milliseconds.
// Target: 95th percentile under 8 ms and within 1.5x of the bare pass.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/.../bench_timeline_strips [frames]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/BuildPlace.h"
#include "support/FrameTimes.h"
#include "app/CreateMediaFileResource.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/MediaClipGeometry.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/VEAudioClipView.h"
#include "timeline/VEVideoClipView.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

constexpr int kRows = 5;           // of each kind
constexpr int kClipsPerRow = 20;   // 10 rows x 20 = 200 views
constexpr double kClipMs = 4000;   // 400 points at 10 ms a point
constexpr double kMsPerPoint = 10;

class RulerDelegate : public TimelineTableCellViewDelegate {
public:
    explicit RulerDelegate(LTimelineRulerView* ruler) : ruler_(ruler) {}
    LTimelineRulerView* timelineTableViewRuler(LTimelineTableCellView*) override { return ruler_; }

private:
    LTimelineRulerView* ruler_;
};

// Takes thumbnail requests and decodes nothing: the strips and waveforms are given up front, so
// no decoding competes with the painting.
class NoThumbnails : public TimelineThumbnailQueue {
public:
    void addTask(TimelineClipData*, double) override {}
    void removeTask(TimelineClipData*) override {}
};

using Stats = fwbench::FrameStats;
using fwbench::Summarise;

// A delivered waveform: one bar per column between two levels around the middle of `height`.
QPainterPath WavePath(int columns, double height) {
    QPainterPath path;
    const double mid = height / 2;
    path.moveTo(0, mid);
    for (int x = 0; x < columns; ++x) {
        const double level = (0.2 + 0.8 * std::abs(std::sin(x * 0.07))) * (mid - 1);
        path.moveTo(x, mid - level);
        path.lineTo(x, mid + level);
    }
    return path;
}

// What the bare pass draws for one clip: its frame in the window and its pictures and wave.
struct BareClip {
    QRectF frame;  // document x, window y
    std::vector<std::pair<double, QImage>> pictures;  // x in the clip
    QPainterPath wave;
    double bandTop = 0;
};

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_timeline_strips [FRAMES]\n"
                         "  FRAMES  scroll steps timed (default 200, at least 10)\n"
                         "Prints median and 95th percentile of a frame's repaint in milliseconds beside a bare QPainter pass.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();

    const std::string folder = std::string(FW_TEST_TMP_DIR) + "/timeline-strips";
    std::filesystem::create_directories(folder);
    const std::string media = folder + "/tone.mp4";
    if (!std::filesystem::exists(media) && !fwtest::MakeColourClipWithTone(media, "teal", 440, 4.0, "160x90")) {
        std::fprintf(stderr, "could not make the media file with ffmpeg\n");
        return 1;
    }

    NoThumbnails noThumbnails;
    SetTimelineThumbnailQueue(&noThumbnails);
    std::vector<std::unique_ptr<MediaFileResource>> resources;  // outlive the timeline
    TimelineObjectFactory factory;
    SetTimelineMirrorFactory(&factory);
    MainTimeline timeline(nullptr);
    timeline.SetCompactTrackLayout(0);
    timeline.InitDefaultTracks();
    for (int i = 1; i < kRows; ++i) {
        timeline.AddTrack("AudioTrack");
    }
    timeline.UpdateVisibleRange(false, 0.0, 1e9);
    auto wrapper = std::make_unique<TimelineWrapper>(&timeline, nullptr);

    LTimelineRulerView ruler;
    ruler.setRulerCell(std::make_unique<LTimelineMainRulerCell>(&ruler));
    ruler.setMeasurementUnits(QStringLiteral("frames"));
    ruler.resize(1920, 50);
    ruler.updateRulerView(4.0);  // 4 points a frame at 25 f/s: 10 ms a point
    RulerDelegate delegate(&ruler);

    QWidget window;
    window.setGeometry(0, 0, 1920, 1080);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    std::vector<LTimelineTableCellView*> rows;
    std::vector<BareClip> bare;
    const QPainterPath videoWave = WavePath(400, 34);
    const QPainterPath audioWave = WavePath(400, 51);
    QImage picture(120, 69, QImage::Format_RGB32);

    // The tracks: the main video track and the audio tracks of the model, by type.
    std::vector<TimelineTrackWrapper*> videoTracks;
    std::vector<TimelineTrackWrapper*> audioTracks;
    for (const auto& t : wrapper->tracks()) {
        auto* track = static_cast<TimelineTrackWrapper*>(t.get());
        if (track->type() == 1) {
            videoTracks.push_back(track);
        } else if (track->type() == 2) {
            audioTracks.push_back(track);
        }
    }
    if (videoTracks.empty() || audioTracks.size() < static_cast<size_t>(kRows)) {
        std::fprintf(stderr, "the timeline lacks tracks\n");
        return 1;
    }

    double y = 0;
    std::vector<LTimelineClipView*> views;
    for (int r = 0; r < 2 * kRows; ++r) {
        const bool video = r < kRows;
        // Video rows share the main track's clips (one set of 20 views per row); audio rows hold their own.
        TimelineTrackWrapper* track = video ? videoTracks[0] : audioTracks[static_cast<size_t>(r - kRows)];
        if (!video || r == 0) {
            for (int c = 0; c < kClipsPerRow; ++c) {
                resources.emplace_back(CreateMediaFileResource(nullptr, media.c_str(), nullptr));
                auto* block = new MediaFileBlock(resources.back().get());
                block->InitAttribute();
                track->c_track()->AddBlock(block, c * kClipMs);
            }
            if (auto* main = dynamic_cast<VideoTrack*>(track->c_track())) {
                main->PackBlocks();
            }
            QCoreApplication::processEvents();
        }
        const double height = video ? 118 : 61;
        auto* cell = new LTimelineTableCellView(&window);
        cell->setFixedHeight(static_cast<int>(height));
        cell->setDelegate(&delegate);
        layout->addWidget(cell);
        rows.push_back(cell);
        for (const auto& clipData : track->resClips()) {
            auto* clip = qobject_cast<TimelineAVClip*>(clipData.get());
            if (clip == nullptr) {
                continue;
            }
            const QRectF frame(clip->start() / kMsPerPoint, 0, clip->duration() / kMsPerPoint, height);
            BareClip b;
            b.frame = frame.translated(0, y);
            LTimelineClipView* view = nullptr;
            ClipScreenShot wave;
            wave.duration = clip->duration();
            if (auto* v = qobject_cast<TimelineVideoClip*>(clip); v != nullptr && video) {
                view = new VEVideoClip(clip);
                // The video rows show the same clips: their strip is delivered once.
                if (v->screenshots().empty()) {
                    std::vector<ClipScreenShot> shots;
                    for (double t = 0; t < clip->duration(); t += 1200) {
                        ClipScreenShot shot;
                        shot.time = t;
                        shot.duration = 1200;
                        picture.fill(QColor::fromHsv(static_cast<int>(t / 20) % 360, 160, 200));
                        shot.videoImage = picture.copy();
                        shots.push_back(shot);
                    }
                    v->addScreenshot(shots, false);
                }
                for (const ClipScreenShot& shot : v->screenshots()) {
                    b.pictures.emplace_back(shot.time / kMsPerPoint, shot.videoImage);
                }
                wave.waveBezierPath = videoWave;
                b.bandTop = height - 34;
            } else {
                view = new VEAudioClip(clip);
                wave.waveBezierPath = audioWave;
                b.bandTop = 10;
            }
            clip->setWaveForm(wave);
            b.wave = wave.waveBezierPath;
            views.push_back(view);
            bare.push_back(std::move(b));
        }
        cell->addSliceCells(views, false);
        views.clear();
        y += height;
    }
    window.show();
    QApplication::processEvents();

    const double documentWidth = kClipsPerRow * kClipMs / kMsPerPoint;
    const double step = 1920.0 / 10;
    auto scrollTo = [&](int frame) { return std::fmod(frame * step, documentWidth - 1920); };
    std::vector<double> viewMs;
    std::vector<double> bareMs;
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    size_t viewCount = 0;
    for (int round = 0; round < 2; ++round) {  // the first round warms up
        viewMs.clear();
        bareMs.clear();
        for (int f = 0; f < frames; ++f) {
            const double x = scrollTo(f);
            for (LTimelineTableCellView* cell : rows) {
                cell->setVisibleDocumentRect(x, 1920);
                cell->realiseClipViews();
            }
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            window.repaint();
            viewMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

            timer.restart();
            QPainter painter(&target);
            painter.fillRect(target.rect(), QColor(0x1e, 0x1e, 0x1e));
            const QRectF visible(x, 0, 1920, 1080);
            for (const BareClip& b : bare) {
                if (!b.frame.intersects(visible)) {
                    continue;
                }
                const QRectF at = b.frame.translated(-x, 0);
                painter.save();
                painter.setClipRect(at);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.fillRect(at, QColor(30, 37, 54));
                for (const auto& [px, image] : b.pictures) {
                    painter.drawImage(QPointF(at.x() + px, at.y() + 15), image);
                }
                QPen pen(QColor(0x73, 0xb9, 0xff), 1.0);
                pen.setCosmetic(true);
                painter.setPen(pen);
                painter.translate(at.x(), at.y() + b.bandTop);
                painter.drawPath(b.wave);
                painter.restore();
            }
            painter.end();
            bareMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    for (LTimelineTableCellView* cell : rows) {
        viewCount += cell->clipCells().size();
    }
    const Stats v = Summarise(viewMs);
    const Stats b = Summarise(bareMs);
    std::printf("%zu clip views (video and audio, strips and waveforms cached) at 1920x1080, %d frames scrolled a tenth "
                "of the view each\n", viewCount, frames);
    std::printf("  baseline, bare QPainter pass: median %7.3f ms, 95th %7.3f ms\n", b.median, b.p95);
    std::printf("  clip views repaint:           median %7.3f ms, 95th %7.3f ms (%.2fx the baseline at the 95th)\n",
                v.median, v.p95, b.p95 > 0 ? v.p95 / b.p95 : 0.0);
    const bool underEight = v.p95 < 8.0;
    const bool withinBaseline = b.p95 > 0 && v.p95 <= 1.5 * b.p95;
    std::printf("  target: 95th under 8 ms (%s: %.1f ms) and within 1.5x of the baseline (%s: %.2fx)\n",
                underEight ? "met" : "missed", v.p95, withinBaseline ? "met" : "missed",
                b.p95 > 0 ? v.p95 / b.p95 : 0.0);

    for (LTimelineTableCellView* cell : rows) {
        cell->setDelegate(nullptr);
    }
    wrapper.reset();
    QCoreApplication::processEvents();
    SetTimelineMirrorFactory(nullptr);
    SetTimelineThumbnailQueue(nullptr);
    return 0;
}
