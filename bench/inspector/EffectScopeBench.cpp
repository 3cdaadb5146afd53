// One reload of the effect scope option for an effect linked to 300 picture clips on three tracks
// (the scope list read from the model, three scrolling sections and the canvas section built),
// against the baseline of 300 bare check-box rows built and released in the same run.
// Target: within 3 times the baseline.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/stage/bin/bench_inspector_scope [rounds]

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "bridge/TimelineWrapper.h"
#include "edit/VideoEffectConnectSwap.h"
#include "edit/VideoEffectConnectUtil.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/EffectScopeOpt.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/VideoEffectResource.h"
#include "support/BenchClips.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

// Fills three video or overlay tracks with picture clips, lays one effect block over all of them,
// links them and hands the effect's property wrapper to the scope option widget. The links
// reported by the wrapper set how many check boxes a baseline round creates, so both loops deal
// with the same number of clips. Both loops run in the same process on one timer, each round
// ending in an event pass. Teardown then goes from the wrapper back to the timeline, since each
// layer points into the one below.
constexpr int kClipsPerTrack = 100;
// Length of one clip and also the distance between starts: clip 0 covers 0 to 100 ms and clip 99
// covers 9900 to 10000 ms, so a track is filled without gaps or overlaps.
constexpr double kClipMs = 100.0;

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_inspector_scope [ROUNDS]\n"
                         "  ROUNDS  reloads timed (default 50)\n"
                         "Prints the time of one reload of the effect scope option beside 300 bare check-box rows.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    // Read before QApplication takes its own options out of argv, so the count has to be the first
    // argument. Text that is not a number gives 0 and is raised to 1, so the averages have at
    // least one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();
    InstallTimelineObjectFactory();
    fwtest::TempFolder folder;
    const std::string picture = folder.Path() + "/pic.png";
    if (!fwtest::MakePicture(picture)) {
        std::fprintf(stderr, "ffmpeg could not make the picture\n");
        return 1;
    }
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, picture.c_str(), nullptr));
    // Lives on the stack and is passed to the effect block by address, so it has to outlive the
    // timeline; main resets the timeline before leaving.
    VideoEffectResource effectResource("bench_effect", "Bench", "", "", "VideoEffectResource", 30.0);
    auto timeline = std::make_unique<MainTimeline>(nullptr);
    timeline->SetCompactTrackLayout(0);
    timeline->InitDefaultTracks();
    // Adds to the video and overlay tracks gathered below, of which at least three are needed.
    timeline->AddTrack("OverlayTrack");
    timeline->GetCommandManager().Clear();
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);

    std::vector<TrackBase*> pictureTracks;
    TrackBase* effectTrack = nullptr;
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i));
        // A child that is not a track gets type 0 and falls through both branches.
        const uint64_t type = track != nullptr ? track->GetTypeid() : 0;
        if (type == VideoTrack::kTypeId || type == OverlayTrack::kTypeId) {
            pictureTracks.push_back(track);
        } else if (type == VideoEffectTrack::kTypeId && effectTrack == nullptr) {
            effectTrack = track;
        }
    }
    // The filling loop indexes pictureTracks 0 to 2 and uses the resource without further tests,
    // so this check has to stay ahead of it.
    if (resource == nullptr || pictureTracks.size() < 3 || effectTrack == nullptr) {
        std::fprintf(stderr, "no picture or not enough tracks\n");
        return 1;
    }
    for (size_t t = 0; t < 3; ++t) {
        for (int i = 0; i < kClipsPerTrack; ++i) {
            auto* block = new ImageFileBlock(resource.get());
            block->InitAttribute();
            block->SetDuration(kClipMs);
            pictureTracks[t]->AddBlock(block, i * kClipMs);
        }
    }
    auto* effect = new VideoEffectBlock(&effectResource);
    // 100 clips of 100 ms make 10000 ms, so the effect starts with the first clip and ends with
    // the last on each track.
    effect->SetDuration(kClipsPerTrack * kClipMs);
    effectTrack->AddBlock(effect, 0.0);
    VideoEffectConnectSwap links;
    // Runs after the clips and the effect are on their tracks, because the links are worked out
    // from what the timeline holds. They are gathered in the swap first and take effect on the
    // timeline only with Apply.
    CollectNewVideoEffectConnects(timeline.get(), effect, links.Added());
    links.Apply(timeline.get());

    auto mirrors = std::make_unique<TimelineWrapper>(timeline.get(), nullptr);
    TimelineTrackMirror* effectMirror = nullptr;
    for (const auto& track : mirrors->tracks()) {
        // Mirrors are matched by the model track they point to, not by index.
        if (track->c_track() == effectTrack) {
            effectMirror = track.get();
        }
    }
    // The wrapper is created from this object's address, so the object stays in main's scope until
    // the wrapper is reset.
    fwbench::ClipMirror clip(effect, effectMirror);
    clip.kind = CLIP_KIND_VIDEO_EFFECT;
    auto wrapper = EffectPropertyWrapper::create(nullptr, &clip);
    if (wrapper == nullptr) {
        std::fprintf(stderr, "no effect wrapper\n");
        return 1;
    }
    int linked = 0;
    const std::vector<EffectScopeEntry> list = wrapper->scopeTracks();
    for (const EffectScopeEntry& entry : list) {
        // The canvas entry is left out because it is not a clip; three fully linked tracks give 3
        // x 100 = 300.
        linked += entry.canvas ? 0 : static_cast<int>(entry.items.size());
    }
    {
        EffectScopeOpt scope;
        scope.resize(360, 700);
        scope.show();
        scope.setPropertyWrapper(wrapper);
        // Handles the events of the first show and build now, so they do not fall into a timed
        // loop.
        QCoreApplication::processEvents();

        QWidget holder;
        holder.resize(360, 700);
        holder.show();
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r) {
            std::vector<QCheckBox*> boxes;
            for (int i = 0; i < linked; ++i) {
                auto* box = new QCheckBox(QStringLiteral("clip %1").arg(i), &holder);
                // Rows are stacked 22 pixels apart, so row 31 starts at 682 and is the last to
                // reach into the 700 pixel holder; later ones exist but lie below its edge.
                box->setGeometry(0, 22 * i, 360, 22);
                // A child added to a parent that is already visible stays hidden until it is
                // shown.
                box->show();
                boxes.push_back(box);
            }
            for (QCheckBox* box : boxes) {
                box->deleteLater();
            }
            QCoreApplication::processEvents();
        }
        const double baseline = fwbench::MsPerRound(timer, rounds);
        timer.restart();
        for (int r = 0; r < rounds; ++r) {
            scope.reloadParams();
            // Runs inside the timed part so that layout and paint work posted by the reload counts
            // towards it, as in the baseline loop.
            QCoreApplication::processEvents();
        }
        const double reload = fwbench::MsPerRound(timer, rounds);
        std::printf("%d reloads of the scope option, %d linked clips in %zu sections (offscreen)\n", rounds,
                    linked, scope.sections().size());
        std::printf("  baseline, %d bare check-box rows:  %8.3f ms per round\n", linked, baseline);
        std::printf("  scope option reload:               %8.3f ms per round\n", reload);
        // A reload of 6 ms against a baseline of 3 ms prints 2.00, which is within the target.
        std::printf("  ratio:                             %8.2f (target within 3)\n", reload / baseline);
    }
    // Reset by hand, because as locals these would be destroyed only after the dispatcher had been
    // removed. The wrapper and mirrors go first since they refer to the timeline.
    wrapper.reset();
    mirrors.reset();
    timeline.reset();
    RemoveMainThreadDispatcher();
    return 0;
}
