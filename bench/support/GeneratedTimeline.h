/*
 * Fills an engine timeline with blocks and lets the interface's mirrors follow it, then gives the
 * mirrored clips ready-made pictures. The constructor installs the global hooks, and build() does
 * the rest: it makes the media, creates the timeline and its wrapper, adds the blocks to the
 * engine tracks and runs the event loop until the clips appear. Until build() has succeeded there
 * is no project, so the accessors and makeRowCells() must wait for it. Blocks hold plain pointers
 * to resources that the project object owns for its whole life.
 */
#pragma once
// The generated 400-clip project of the timeline benchmarks: five tracks (main video with
// transitions between its clips, overlay, video effects, audio, titles) over two lavfi files, markers
// on every fourth clip, thumbnail strips and waveforms already cached (no decoding while measuring),
// and the row cells that show its tracks. The timeline library's mirror factory and a thumbnail
// queue that does nothing are installed for the project's life. GUI thread; a QApplication runs.

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"

namespace fwbench {

// The table around the generated project's row cells: the ruler and the play-head overlay, as
// wide as `width`.
class GeneratedTimelineTable : public TimelineCellTable {
public:
    explicit GeneratedTimelineTable(double width) : width_(width) {}
    // Both stay null until the benchmark sets them; the table hands them out as they are and does
    // not own them.
    LTimelineRulerView* ruler = nullptr;
    LTimelinePointer* pointer = nullptr;
    LTimelineRulerView* tableRulerView() const override { return ruler; }
    LTimelinePointer* pointerView() const override { return pointer; }
    double enclosingContentWidth() const override { return width_; }

private:
    double width_;
};


// The global hooks hold the addresses of two members, so the object must stay where it is. The
// destructor sets the hooks to null whoever set them last, so two projects should not be alive at
// once.
class GeneratedTimeline {
public:
    GeneratedTimeline() {
        // Both hooks are in place before build() makes the wrapper, so they already serve the
        // first mirrors.
        SetTimelineThumbnailQueue(&noThumbnails_);
        SetTimelineMirrorFactory(&factory_);
    }
    ~GeneratedTimeline() {
        // The wrapper was built on a plain pointer to the timeline, so it goes first. The hooks
        // are cleared only once both are gone, and before the members they point to are destroyed.
        wrapper_.reset();
        timeline_.reset();
        SetTimelineMirrorFactory(nullptr);
        SetTimelineThumbnailQueue(nullptr);
    }
    GeneratedTimeline(const GeneratedTimeline&) = delete;
    GeneratedTimeline& operator=(const GeneratedTimeline&) = delete;

    // Makes the media in `folder` (which exists) and the project; false when FFmpeg could not make
    // the media.
    bool build(const std::string& folder) {
        const std::string video = folder + "/clip4.mp4";
        const std::string voice = folder + "/voice.mp4";
        if (!fwtest::MakeVideoOnly(video, 4) || !fwtest::MakeVideoWithAudio(voice, 2.0)) {
            // The timeline and wrapper are still null on this path.
            return false;
        }
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->SetCompactTrackLayout(0);
        timeline_->InitDefaultTracks();
        timeline_->UpdateVisibleRange(false, 0.0, 600000.0);
        wrapper_ = std::make_unique<TimelineWrapper>(timeline_.get(), nullptr);
        // Rows are numbered in the wrapper's track order, and at() throws if a row is missing. The
        // static cast relies on the installed factory making each track mirror a
        // TimelineTrackWrapper.
        const auto modelTrack = [this](size_t row) {
            return static_cast<TimelineTrackWrapper*>(wrapper_->tracks().at(row).get())->c_track();
        };
        auto* main = dynamic_cast<VideoTrack*>(modelTrack(0));
        std::vector<BlockBase*> mainBlocks;
        // `clips_` runs on through all five loops, 120 + 80 + 60 + 80 + 60 = 400, and is the
        // number the wait below compares with. The spacings give each row the same span: 120 x
        // 4000, 80 x 6000 and 60 x 8000 ms all come to 480000 ms.
        for (int i = 0; i < 120; ++i, ++clips_) {
            auto* block = new MediaFileBlock(resource(video));
            block->InitAttribute();
            modelTrack(0)->AddBlock(block, i * 4000.0);
            mainBlocks.push_back(block);
        }
        // Runs before the transitions are made, because their places are worked out from the
        // clips' starts as they stand after this call.
        main->PackBlocks();
        // Steps by two, so the pairs are 0|1, 2|3 up to 118|119: 60 transitions, with no clip in
        // more than one. The cuts between pairs stay plain.
        for (size_t i = 0; i + 1 < mainBlocks.size(); i += 2) {
            auto* transition = new TransitionBlock(effect("wipe"));
            transition->SetDuration(1000.0);
            // Centres the 1000 ms transition on the cut: for a second clip starting at 4000 it
            // runs from 3500 to 4500. The left clip, the right clip and the track then all get the
            // same object.
            transition->SetStart(mainBlocks[i + 1]->GetStart() - 500.0);
            dynamic_cast<AbleVideoTrackBlock*>(mainBlocks[i])->SetOutTransition(transition);
            dynamic_cast<AbleVideoTrackBlock*>(mainBlocks[i + 1])->SetInTransition(transition);
            main->AddTransition(transition);
        }
        for (int i = 0; i < 80; ++i, ++clips_) {
            auto* block = new MediaFileBlock(resource(video));
            block->InitAttribute();
            modelTrack(1)->AddBlock(block, i * 6000.0);
        }
        for (int i = 0; i < 60; ++i, ++clips_) {
            auto* block = new VideoEffectBlock(effect("blur"));
            block->InitAttribute();
            modelTrack(2)->AddBlock(block, i * 8000.0);
        }
        for (int i = 0; i < 80; ++i, ++clips_) {
            auto* block = new MediaFileBlock(resource(voice));
            block->InitAttribute();
            modelTrack(3)->AddBlock(block, i * 6000.0);
        }
        // All 60 title blocks share this one resource, while each media, effect and transition
        // block gets its own.
        TextEffectResource* title = titleResource(folder);
        for (int i = 0; i < 60; ++i, ++clips_) {
            auto* block = new TextEffectBlock(title);
            block->InitAttribute();
            modelTrack(4)->AddBlock(block, i * 8000.0);
        }
        // The track wrappers take in the blocks (their clips arrive on the GUI thread).
        QElapsedTimer waiting;
        waiting.start();
        // The events have to be run here, as merely sleeping on this thread would keep the clips
        // from arriving. After ten seconds the loop ends with whatever has come, and build()
        // carries on.
        while (clipCount() < static_cast<size_t>(clips_) && waiting.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // Markers, strips and waveforms, as the thumbnail tasks would have left them.
        int index = 0;
        // `index` counts clips across all rows, starting at 1, so the markers fall on clips 4, 8,
        // 12 and so on. Clips of neither class below still advance it, but get no picture or
        // marker.
        for (const auto& track : wrapper_->tracks()) {
            auto* wrapperTrack = static_cast<TimelineTrackWrapper*>(track.get());
            for (const auto& clip : wrapperTrack->resClips()) {
                ++index;
                if (auto* videoClip = qobject_cast<TimelineVideoClip*>(clip.get())) {
                    std::vector<ClipScreenShot> strip;
                    // One picture per second of the clip, at timeline times and with the end left
                    // out: a clip from 4000 to 8000 gets 4000, 5000, 6000 and 7000.
                    for (double t = clip->start(); t < clip->end(); t += 1000) {
                        strip.push_back(picture(t, index));
                    }
                    videoClip->addScreenshot(strip, false);
                    if (index % 4 == 0) {
                        videoClip->addTagAtTime(1000, false);
                    }
                } else if (auto* audioClip = qobject_cast<TimelineAudioClip*>(clip.get())) {
                    audioClip->setWaveForm(wave(clip->start(), clip->end(), 40));
                    if (index % 4 == 0) {
                        audioClip->addTagAtTime(500, false);
                    }
                }
            }
        }
        return true;
    }

    MainTimeline& timeline() { return *timeline_; }
    TimelineWrapper& wrapper() { return *wrapper_; }
    int clips() const { return clips_; }
    // Counts the clips the mirrors hold now, whereas clips() gives the number of blocks added to
    // the engine.
    size_t clipCount() const {
        size_t n = 0;
        for (const auto& track : wrapper_->tracks()) {
            n += static_cast<TimelineTrackWrapper*>(track.get())->resClips().size();
        }
        return n;
    }

    // The row cells of the tracks in `parent`, `width` wide, stacked from `top`, each with `table`
    // and its track (the caller deletes them before this project goes); their heights in `heights`.
    std::vector<LTimelineTableCellView*> makeRowCells(QWidget* parent, TimelineCellTable* table, int width, int top,
                                                      std::vector<double>& heights) {
        std::vector<LTimelineTableCellView*> cells;
        int y = top;
        for (const auto& track : wrapper_->tracks()) {
            auto* trackWrapper = static_cast<TimelineTrackWrapper*>(track.get());
            LTimelineTableCellView* cell = MakeTrackRowCell(trackWrapper->type(), parent);
            // A track type without a row cell is skipped and takes up no space, so `heights`
            // matches the returned cells by index, not the tracks.
            if (cell == nullptr) {
                continue;
            }
            // The height is cut to whole pixels before it is used for the cell, the next row's top
            // and `heights`, so the three agree and rows leave no gaps. Values are appended to
            // `heights`, which is not cleared first.
            const int height = static_cast<int>(trackWrapper->height());
            cell->setGeometry(0, y, width, height);
            y += height;
            heights.push_back(height);
            cell->setTableView(table);
            cell->setObjectValue(trackWrapper);
            cells.push_back(cell);
        }
        return cells;
    }

private:
    // No decoding: the strips and waveforms are handed to the clips.
    class NoThumbnails : public TimelineThumbnailQueue {
    public:
        void addTask(TimelineClipData*, double) override {}
        void removeTask(TimelineClipData*) override {}
    };

    MediaFileResource* resource(const std::string& path) {
        // Makes a new resource on every call, even for a path already used. The vector may
        // reallocate as it grows, but the resources themselves stay put, so the blocks' pointers
        // remain valid.
        media_.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        return media_.back().get();
    }
    FakeEffectResource* effect(const char* uuid) {
        effects_.push_back(std::make_unique<FakeEffectResource>(uuid));
        return effects_.back().get();
    }
    TextEffectResource* titleResource(const std::string& folder) {
        auto* config = new TextEffectConfig();
        config->folder = folder;
        config->type = "text";
        config->init = folder + "/init.lua";
        config->initdurMs = 3000;
        // The stream is a temporary that closes at the end of this statement, so the script is
        // written out before the resource is made from it. The script builds a single dialogue
        // line lasting the whole duration it is given.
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
        owned_.emplace_back(resource);
        return resource;
    }
    static ClipScreenShot picture(double time, int index) {
        ClipScreenShot shot;
        shot.time = time;
        shot.duration = 1000;
        shot.videoImage = QImage(160, 90, QImage::Format_RGB32);
        // A new QImage of this kind has undefined pixels, so it must be filled. All pictures of a
        // clip share one hue, and the next clip's is 37 degrees further on: clip 10 gets 370 % 360
        // = 10.
        shot.videoImage.fill(QColor::fromHsv((index * 37) % 360, 160, 200));
        return shot;
    }
    static ClipScreenShot wave(double start, double end, double height) {
        ClipScreenShot wave;
        wave.time = start;
        wave.duration = end - start;
        QPainterPath path;
        for (int x = 0; x < 400; ++x) {
            // Looks irregular but is the same on every run. For x = 1 the remainder is 19, so the
            // level is (0.2 + 0.133) x 20 = 6.66 at height 40, and the stroke runs from 13.34 to
            // 26.66. Every waveform has 400 strokes, however long its clip is.
            const double level = (0.2 + 0.7 * ((x * 7919) % 100) / 100.0) * height / 2;
            path.moveTo(x, height / 2 - level);
            path.lineTo(x, height / 2 + level);
        }
        wave.waveBezierPath = path;
        return wave;
    }

    // Members are destroyed in reverse order, so the hooks and the resources, declared ahead of
    // the timeline and wrapper, outlive both. Keep that order when adding members that blocks or
    // mirrors point to.
    NoThumbnails noThumbnails_;
    TimelineObjectFactory factory_;
    std::vector<std::unique_ptr<MediaFileResource>> media_;
    std::vector<std::unique_ptr<FakeEffectResource>> effects_;
    std::vector<std::unique_ptr<Resource>> owned_;
    std::unique_ptr<MainTimeline> timeline_;
    std::unique_ptr<TimelineWrapper> wrapper_;
    int clips_ = 0;
};

}  // namespace fwbench
