// Painting the timeline of a generated 400-clip project at 1920x1080: five tracks (main video with
// transitions between its clips, overlay, video effects, audio, titles), markers on video clips,
// thumbnail strips and waveforms already cached. Three runs, each frame a synchronous repaint:
//   scroll    a tenth of the view per frame across the whole timeline,
//   zoom      50 Ctrl-wheel steps (in, then out),
//   play-head 40 Hz moves of the ruler's marker and the pointer line (ruler and pointer only).
// The baseline in the same run: the same 400 labelled rectangles in a QGraphicsView stepped the
// same way. Prints median, 95th percentile and maximum per frame in milliseconds.
// Target: 95th percentile under 16 ms for scrolling and zooming, under 4 ms for ruler and pointer.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/timeline/bench_timeline_paint

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/FrameTimes.h"
#include "app/CreateMediaFileResource.h"
#include "bridge/TimelineWrapper.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "support/MediaFixtures.h"
#include "support/ModelDoubles.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"
#include "util/MainThread.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRulerHeight = 50;

using Stats = fwbench::FrameStats;
using fwbench::Summarise;

void Print(const char* what, const Stats& timeline, const Stats& baseline, double target) {
    std::printf("%-10s timeline median %6.2f  p95 %6.2f  max %6.2f | QGraphicsView median %6.2f  p95 %6.2f  max %6.2f"
                " | target p95 < %.0f ms: %s\n",
                what, timeline.median, timeline.p95, timeline.max, baseline.median, baseline.p95, baseline.max, target,
                timeline.p95 < target ? "met" : "MISSED");
}

// No decoding: the strips and waveforms are handed to the clips below.
class NoThumbnails : public TimelineThumbnailQueue {
public:
    void addTask(TimelineClipData*, double) override {}
    void removeTask(TimelineClipData*) override {}
};

// The table around the row cells: the ruler and the play-head overlay.
class BenchTable : public TimelineCellTable {
public:
    LTimelineRulerView* ruler = nullptr;
    LTimelinePointer* pointer = nullptr;
    LTimelineRulerView* tableRulerView() const override { return ruler; }
    LTimelinePointer* pointerView() const override { return pointer; }
    double enclosingContentWidth() const override { return kWidth; }
};

// The document under the ruler's scroll area: as wide as the timeline at the current zoom.
class Document : public QWidget {
public:
    using QWidget::QWidget;
};

std::string Folder() {
    return (std::filesystem::temp_directory_path() / ("fw-bench-timeline-" + std::to_string(getpid()))).string();
}

TextEffectResource* TitleResource(const std::string& folder, std::vector<std::unique_ptr<Resource>>& owned) {
    auto* config = new TextEffectConfig();
    config->folder = folder;
    config->type = "text";
    config->init = folder + "/init.lua";
    config->initdurMs = 3000;
    std::ofstream(config->init) << "function init() return true end\n"
                                   "function execute(n)\n"
                                   "    local doc = document.get()\n"
                                   "    local d = dialog.new()\n"
                                   "    d:set_text(\"Title\")\n"
                                   "    d:set_start(0)\n"
                                   "    d:set_end(n)\n"
                                   "    doc:append(d)\n"
                                   "    return true\n"
                                   "end\n";
    auto* resource = new TextEffectResource(nullptr, config);
    owned.emplace_back(resource);
    return resource;
}

ClipScreenShot Picture(double time, int index) {
    ClipScreenShot shot;
    shot.time = time;
    shot.duration = 1000;
    shot.videoImage = QImage(160, 90, QImage::Format_RGB32);
    shot.videoImage.fill(QColor::fromHsv((index * 37) % 360, 160, 200));
    return shot;
}

ClipScreenShot Wave(double start, double end, double height) {
    ClipScreenShot wave;
    wave.time = start;
    wave.duration = end - start;
    QPainterPath path;
    for (int x = 0; x < 400; ++x) {
        const double level = (0.2 + 0.7 * ((x * 7919) % 100) / 100.0) * height / 2;
        path.moveTo(x, height / 2 - level);
        path.lineTo(x, height / 2 + level);
    }
    wave.waveBezierPath = path;
    return wave;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();

    // ---- media ----
    const std::string folder = Folder();
    std::filesystem::create_directories(folder);
    const std::string video = folder + "/clip4.mp4";
    const std::string voice = folder + "/voice.mp4";
    if (!fwtest::MakeVideoOnly(video, 4) || !fwtest::MakeVideoWithAudio(voice, 2.0)) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }

    // ---- the project ----
    NoThumbnails noThumbnails;
    SetTimelineThumbnailQueue(&noThumbnails);
    TimelineObjectFactory factory;
    SetTimelineMirrorFactory(&factory);
    std::vector<std::unique_ptr<MediaFileResource>> media;
    std::vector<std::unique_ptr<FakeEffectResource>> effects;
    std::vector<std::unique_ptr<Resource>> owned;
    auto resource = [&media](const std::string& path) {
        media.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        return media.back().get();
    };
    auto effect = [&effects](const char* uuid) {
        effects.push_back(std::make_unique<FakeEffectResource>(uuid));
        return effects.back().get();
    };
    {
        MainTimeline timeline{nullptr};
        timeline.SetCompactTrackLayout(0);
        timeline.InitDefaultTracks();
        timeline.UpdateVisibleRange(false, 0.0, 600000.0);
        TimelineWrapper wrapper(&timeline, nullptr);
        const auto modelTrack = [&wrapper](size_t row) {
            return static_cast<TimelineTrackWrapper*>(wrapper.tracks().at(row).get())->c_track();
        };
        auto* main = dynamic_cast<VideoTrack*>(modelTrack(0));
        std::vector<BlockBase*> mainBlocks;
        int clips = 0;
        for (int i = 0; i < 120; ++i, ++clips) {
            auto* block = new MediaFileBlock(resource(video));
            block->InitAttribute();
            modelTrack(0)->AddBlock(block, i * 4000.0);
            mainBlocks.push_back(block);
        }
        main->PackBlocks();
        for (size_t i = 0; i + 1 < mainBlocks.size(); i += 2) {
            auto* transition = new TransitionBlock(effect("wipe"));
            transition->SetDuration(1000.0);
            transition->SetStart(mainBlocks[i + 1]->GetStart() - 500.0);
            dynamic_cast<AbleVideoTrackBlock*>(mainBlocks[i])->SetOutTransition(transition);
            dynamic_cast<AbleVideoTrackBlock*>(mainBlocks[i + 1])->SetInTransition(transition);
            main->AddTransition(transition);
        }
        for (int i = 0; i < 80; ++i, ++clips) {
            auto* block = new MediaFileBlock(resource(video));
            block->InitAttribute();
            modelTrack(1)->AddBlock(block, i * 6000.0);
        }
        for (int i = 0; i < 60; ++i, ++clips) {
            auto* block = new VideoEffectBlock(effect("blur"));
            block->InitAttribute();
            modelTrack(2)->AddBlock(block, i * 8000.0);
        }
        for (int i = 0; i < 80; ++i, ++clips) {
            auto* block = new MediaFileBlock(resource(voice));
            block->InitAttribute();
            modelTrack(3)->AddBlock(block, i * 6000.0);
        }
        TextEffectResource* title = TitleResource(folder, owned);
        for (int i = 0; i < 60; ++i, ++clips) {
            auto* block = new TextEffectBlock(title);
            block->InitAttribute();
            modelTrack(4)->AddBlock(block, i * 8000.0);
        }
        // Let the track wrappers take in the blocks (their clips arrive on the GUI thread).
        const auto clipCount = [&wrapper] {
            size_t n = 0;
            for (const auto& track : wrapper.tracks()) {
                n += static_cast<TimelineTrackWrapper*>(track.get())->resClips().size();
            }
            return n;
        };
        QElapsedTimer waiting;
        waiting.start();
        while (clipCount() < static_cast<size_t>(clips) && waiting.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }

        // Markers, strips and waveforms, as the thumbnail tasks would have left them.
        int index = 0;
        for (const auto& track : wrapper.tracks()) {
            auto* wrapperTrack = static_cast<TimelineTrackWrapper*>(track.get());
            for (const auto& clip : wrapperTrack->resClips()) {
                ++index;
                if (auto* videoClip = qobject_cast<TimelineVideoClip*>(clip.get())) {
                    std::vector<ClipScreenShot> strip;
                    for (double t = clip->start(); t < clip->end(); t += 1000) {
                        strip.push_back(Picture(t, index));
                    }
                    videoClip->addScreenshot(strip, false);
                    if (index % 4 == 0) {
                        videoClip->addTagAtTime(1000, false);
                    }
                } else if (auto* audioClip = qobject_cast<TimelineAudioClip*>(clip.get())) {
                    audioClip->setWaveForm(Wave(clip->start(), clip->end(), 40));
                    if (index % 4 == 0) {
                        audioClip->addTagAtTime(500, false);
                    }
                }
            }
        }

        // ---- the views ----
        QWidget window;
        window.resize(kWidth, kHeight);
        BenchTable table;
        auto* ruler = new LTimelineRulerView(&window);
        ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler));
        ruler->setReservedThicknessForMarkers(33);
        ruler->setRuleThickness(16);
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        ruler->setGeometry(0, 0, kWidth, kRulerHeight);
        auto* area = new QScrollArea(&window);
        area->setGeometry(0, kRulerHeight, kWidth, kHeight - kRulerHeight);
        area->setFrameShape(QFrame::NoFrame);
        auto* document = new Document;
        area->setWidget(document);
        ruler->setScrollView(area);
        table.ruler = ruler;
        std::vector<LTimelineTableCellView*> cells;
        int y = kRulerHeight;
        std::vector<double> rowHeights;
        for (const auto& track : wrapper.tracks()) {
            auto* trackWrapper = static_cast<TimelineTrackWrapper*>(track.get());
            LTimelineTableCellView* cell = MakeTrackRowCell(trackWrapper->type(), &window);
            if (cell == nullptr) {
                continue;
            }
            const int height = static_cast<int>(trackWrapper->height());
            cell->setGeometry(0, y, kWidth, height);
            y += height;
            rowHeights.push_back(height);
            cell->setTableView(&table);
            cell->setObjectValue(trackWrapper);
            cells.push_back(cell);
        }
        auto* pointer = new LTimelinePointer(&window);
        pointer->setGeometry(0, kRulerHeight, kWidth, kHeight - kRulerHeight);
        pointer->setAttribute(Qt::WA_TransparentForMouseEvents);
        table.pointer = pointer;
        window.show();
        double factor = 2.0;  // 2 points a frame
        ruler->updateRulerView(factor);
        for (LTimelineTableCellView* cell : cells) {
            cell->setVisibleDocumentRect(0, kWidth);
            cell->createClipsView();
        }
        QCoreApplication::processEvents();

        const auto documentWidth = [&] {
            return ruler->posFromMsec(timeline.GetLength()) + kWidth;
        };
        const auto timed = [](const std::function<void()>& step) {
            QElapsedTimer timer;
            timer.start();
            step();
            return static_cast<double>(timer.nsecsElapsed()) / 1e6;
        };
        const auto scrollTo = [&](double x) {
            document->resize(static_cast<int>(documentWidth()), 10);
            ruler->scrollDocumentTo(x);
            for (LTimelineTableCellView* cell : cells) {
                cell->setVisibleDocumentRect(x, kWidth);
                cell->realiseClipViews();
            }
        };

        std::vector<double> scrollMs;
        for (double x = 0; x < documentWidth() - kWidth; x += kWidth / 10.0) {
            scrollMs.push_back(timed([&] {
                scrollTo(x);
                window.repaint();
            }));
        }
        scrollTo(0);
        std::vector<double> zoomMs;
        for (int step = 0; step < 50; ++step) {
            factor = step < 25 ? factor * 1.1 : factor / 1.1;
            zoomMs.push_back(timed([&] {
                ruler->updateRulerView(factor);
                for (LTimelineTableCellView* cell : cells) {
                    cell->layoutSubViews(false, false);
                }
                window.repaint();
            }));
        }
        std::vector<double> playMs;
        for (int frame = 0; frame < 200; ++frame) {
            const double x = ruler->posFromMsec(frame * 25.0);  // 40 moves a second of playback
            playMs.push_back(timed([&] {
                ruler->setMarkerLocation(x);
                pointer->setPointerLocation(x);
                ruler->repaint();
                pointer->repaint();
            }));
        }

        // ---- the baseline: the same rectangles in a QGraphicsView ----
        QGraphicsScene scene;
        int rectangles = 0;
        double rowY = 0;
        for (size_t row = 0; row < cells.size(); ++row) {
            for (const LTimelineClipView* view : cells[row]->clipCells()) {
                auto* rect = scene.addRect(view->frame().translated(0, rowY), QPen(Qt::white), QBrush(QColor(30, 37, 54)));
                auto* label = new QGraphicsSimpleTextItem(QStringLiteral("clip %1").arg(++rectangles), rect);
                label->setBrush(Qt::white);
                label->setPos(view->frame().x() + 4, rowY + 4);
            }
            rowY += rowHeights[row];
        }
        auto* playhead = scene.addLine(0, 0, 0, rowY, QPen(Qt::red));
        QGraphicsView view(&scene);
        view.resize(kWidth, kHeight);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.show();
        QCoreApplication::processEvents();
        std::vector<double> baseScroll;
        for (double x = 0; x < scene.sceneRect().width() - kWidth; x += kWidth / 10.0) {
            baseScroll.push_back(timed([&] {
                view.horizontalScrollBar()->setValue(static_cast<int>(x));
                view.viewport()->repaint();
            }));
        }
        std::vector<double> baseZoom;
        for (int step = 0; step < 50; ++step) {
            const double s = step < 25 ? 1.1 : 1 / 1.1;
            baseZoom.push_back(timed([&] {
                view.scale(s, 1.0);
                view.viewport()->repaint();
            }));
        }
        std::vector<double> basePlay;
        for (int frame = 0; frame < 200; ++frame) {
            basePlay.push_back(timed([&] {
                playhead->setX(frame * 25.0 * 0.05);
                view.viewport()->repaint();
            }));
        }

        std::printf("timeline: %d clips on %zu rows, %d rectangles in the baseline, %dx%d\n", clips, cells.size(),
                    rectangles, kWidth, kHeight);
        Print("scroll", Summarise(scrollMs), Summarise(baseScroll), 16);
        Print("zoom", Summarise(zoomMs), Summarise(baseZoom), 16);
        Print("play-head", Summarise(playMs), Summarise(basePlay), 4);
        for (LTimelineTableCellView* cell : cells) {
            delete cell;
        }
    }
    SetTimelineMirrorFactory(nullptr);
    SetTimelineThumbnailQueue(nullptr);
    std::filesystem::remove_all(folder);
    return 0;
}
