// The colour editor's slider on a 1080p clip, timed to the screen: from an exposure value set by the
// row's handler (the value into the clip's colour filter, the paced redraw request) to the colour
// player's report that the frame with it was composited into the view, over the given number of
// moves; beside the same time for a bare refreshFrame of the same paused frame and ffmpeg's eq filter
// per frame of the same clip, all in this run. Moves come one display frame apart (as a drag's
// events reach a paced editor). Target: within 1.25 x the bare refresh. Then a drag of 200 moves per
// second: how many redraws were waiting at most (target: never more than one frame queued).
// Run headless: EGL_PLATFORM=surfaceless QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null
//   build/release/bench/subeditors/bench_color_slider [moves]

#include <QApplication>
#include <QElapsedTimer>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/CellSlider.h"
#include "gl/CFrameRenderer.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TrackBase.h"
#include "resource/MediaFileResource.h"
#include "subeditors/colour/VColorViewController.h"
#include "PausedColourEditor.h"
#include "support/BenchClips.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

// ffmpeg's eq filter (brightness +0.2) on a 1920x1080 YUV 4:2:0 frame read from `rawPath`, run
// `rounds` times through one filter graph; ms per frame, -1 when the graph cannot be made.
double EqFilterMs(const std::string& rawPath, int rounds) {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    std::ifstream in(rawPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != static_cast<size_t>(kWidth) * kHeight * 3 / 2) {
        return -1.0;
    }
    AVFrame* frame = av_frame_alloc();
    frame->width = kWidth;
    frame->height = kHeight;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return -1.0;
    }
    const char* plane = bytes.data();
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? kWidth : kWidth / 2;
        const int h = p == 0 ? kHeight : kHeight / 2;
        for (int y = 0; y < h; ++y) {
            std::memcpy(frame->data[p] + static_cast<size_t>(y) * frame->linesize[p], plane, static_cast<size_t>(w));
            plane += w;
        }
    }
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    const std::string args = "video_size=1920x1080:pix_fmt=" + std::to_string(AV_PIX_FMT_YUV420P) +
                             ":time_base=1/25:pixel_aspect=1/1";
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool ok = graph != nullptr && outputs != nullptr && inputs != nullptr &&
              avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr,
                                           graph) >= 0 &&
              avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                           graph) >= 0;
    if (ok) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        ok = avfilter_graph_parse_ptr(graph, "eq=brightness=0.2", &inputs, &outputs, nullptr) >= 0 &&
             avfilter_graph_config(graph, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    double ms = -1.0;
    if (ok) {
        AVFrame* out = av_frame_alloc();
        QElapsedTimer timer;
        timer.start();
        int filtered = 0;
        for (int i = 0; i < rounds; ++i) {
            frame->pts = i;
            if (av_buffersrc_add_frame_flags(source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
                break;
            }
            while (av_buffersink_get_frame(sink, out) >= 0) {
                ++filtered;
                av_frame_unref(out);
            }
        }
        ms = filtered > 0 ? static_cast<double>(timer.nsecsElapsed()) / 1.0e6 / filtered : -1.0;
        av_frame_free(&out);
    }
    avfilter_graph_free(&graph);
    av_frame_free(&frame);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_color_slider [MOVES]\n"
                         "  MOVES  slider moves (default 200)\n"
                         "Prints the time from a slider value to its frame on screen beside a bare refreshFrame and ffmpeg's\n"
                         "eq filter, then the most redraws waiting during a fast drag.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/hd.mp4";
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=4", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", path})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    {
        fwbench::PausedColourEditor paused;
        if (!paused.open(path)) {
            return 1;
        }
        VColorViewController& editor = paused.editor();
        MediaPlayerWrapper* player = editor.colorPlayer();
        if (player == nullptr || editor.propertyMgr() == nullptr) {
            std::fprintf(stderr, "no colour player\n");
            return 1;
        }
        const VColorViewController::Row& exposure = *editor.lightRowOfEntry(2);
        const double frameMs = editor.redrawPacer().frameMs();
        // Spins the event loop until the player reports a frame after `count`; false after 5 s.
        const auto waitShown = [&](uint64_t count) {
            QElapsedTimer limit;
            limit.start();
            while (player->framesShown() <= count) {
                if (limit.elapsed() > 5000) {
                    return false;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            return true;
        };
        const auto spinUntilMs = [&](const QElapsedTimer& since, double ms) {
            while (static_cast<double>(since.nsecsElapsed()) / 1.0e6 < ms) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
        };
        // The time from `act` to the frame it causes, `rounds` times, each round a display frame
        // (or the frame time, when longer) after the previous one began; the median and the mean (ms).
        const auto timeToShown = [&](int rounds, const std::function<void(int)>& act, double& mean) {
            std::vector<double> times;
            QElapsedTimer round;
            for (int i = 0; i < rounds; ++i) {
                round.start();
                const uint64_t before = player->framesShown();
                act(i);
                if (!waitShown(before)) {
                    std::fprintf(stderr, "no frame shown\n");
                    std::exit(1);
                }
                times.push_back(static_cast<double>(round.nsecsElapsed()) / 1.0e6);
                spinUntilMs(round, frameMs + 1.0);
            }
            mean = 0.0;
            for (double t : times) {
                mean += t / rounds;
            }
            std::sort(times.begin(), times.end());
            return times[times.size() / 2];
        };
        const auto setExposure = [&](int i) {
            exposure.slider->setDoubleValue(static_cast<double>(i % 200 - 100));
            editor.onColorSlider(exposure);
        };
        // Warm-up of both paths.
        double ignored = 0.0;
        timeToShown(10, [&](int) { player->refreshFrame(); }, ignored);
        timeToShown(10, setExposure, ignored);
        double bareMean = 0.0;
        double stepMean = 0.0;
        const double bare = timeToShown(moves, [&](int) { player->refreshFrame(); }, bareMean);
        const double step = timeToShown(moves, setExposure, stepMean);

        // A drag of 200 moves per second: redraws asked of the player but not yet shown, at most.
        const uint64_t shownAtStart = player->framesShown();
        const int pacedAtStart = editor.redrawPacer().redraws();
        int waitingMost = 0;
        QElapsedTimer drag;
        drag.start();
        for (int i = 0; i < 200; ++i) {
            setExposure(i * 7);
            const int asked = editor.redrawPacer().redraws() - pacedAtStart;
            const auto shown = static_cast<int>(player->framesShown() - shownAtStart);
            waitingMost = std::max(waitingMost, asked - shown);
            spinUntilMs(drag, 5.0 * (i + 1));
            const int askedAfter = editor.redrawPacer().redraws() - pacedAtStart;
            waitingMost = std::max(waitingMost, askedAfter - static_cast<int>(player->framesShown() - shownAtStart));
        }
        const double dragMs = static_cast<double>(drag.nsecsElapsed()) / 1.0e6;
        spinUntilMs(drag, dragMs + 200.0);
        const int dragRedraws = editor.redrawPacer().redraws() - pacedAtStart;

        // ffmpeg's eq filter on the same frame (libavfilter in this process), per frame.
        const std::string raw = folder.Path() + "/frame.yuv";
        const double eqMs = fwtest::RunFfmpeg({"-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw})
                                ? EqFilterMs(raw, moves)
                                : -1.0;
        std::printf("%d exposure moves on a 1920x1080 clip (colour player, offscreen), one display frame (%.1f ms) apart\n",
                    moves, frameMs);
        std::printf("  baseline, bare refreshFrame to frame shown: %8.3f ms median (%.3f mean)\n", bare, bareMean);
        std::printf("  slider value to frame shown:                %8.3f ms median (%.3f mean); %.2f x baseline (target <= 1.25)\n",
                    step, stepMean, bare > 0 ? step / bare : 0.0);
        std::printf("  ffmpeg eq filter on that frame:             %8.3f ms per frame%s\n", eqMs,
                    eqMs < 0 ? " (ffmpeg failed)" : "");
        std::printf("  drag of 200 moves at 200 per second (%.0f ms): %d redraws, at most %d waiting (target <= 1)\n",
                    dragMs, dragRedraws, waitingMost);
        editor.endEdit(false);
    }
    RemoveMainThreadDispatcher();
    return 0;
}
