// The colour editor's histogram on 1080p frames: what it adds per frame (read-back of the rendered
// RGBA frame from GL, the count, the three paths with their delivery to the editor, the view's
// paint), beside the colour player's own round trip for a paused frame (refreshFrame to the frame's
// report) and ffmpeg's histogram filter on the same frames, all in this run. Target: the histogram
// adds no more per frame than ffmpeg's filter takes.
// Run headless: EGL_PLATFORM=surfaceless QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null
//   build/release/bench/subeditors/bench_histogram [frames]

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <epoxy/gl.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "gl/CFrameRenderer.h"
#include "gl/CGLPlayCtrl.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TrackBase.h"
#include "resource/MediaFileResource.h"
#include "subeditors/colour/HistogramView.h"
#include "subeditors/colour/VColorViewController.h"
#include "PausedColourEditor.h"
#include "support/BenchClips.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The cast comes first so the whole product is computed in size_t. One frame is 1920 * 1080 * 4 =
// 8,294,400 bytes, the unit used for reading the raw file and for the read-back buffer.
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 4;

}  // namespace

// Returns 1 when the clip, its decoded frames or the colour player cannot be had, and 0 once the
// table is printed. The target is only printed beside the ratio; missing it does not change the
// exit code.
int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_histogram [FRAMES]\n"
                         "  FRAMES  frames (default 10, at least 2)\n"
                         "Prints what the histogram adds per frame beside the colour player's round trip and ffmpeg's\n"
                         "histogram filter.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    // At least two frames, because the ffmpeg figure below divides by frames - 1. Text that is not
    // a number gives 0 from atoi and so becomes 2.
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    // Building GL programs needs a current context, so the call sits between makeCurrent and
    // doneCurrent.
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/hd.mp4";
    const std::string raw = folder.Path() + "/hd.rgba";
    // The second run decodes the clip made by the first, so the || must keep this order. Its
    // rawvideo output has no headers or padding: frame i starts at byte i * kFrameBytes.
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=4", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", path}) ||
        !fwtest::RunFfmpeg({"-i", path, "-frames:v", std::to_string(frames), "-f", "rawvideo", "-pix_fmt", "rgba", raw})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    std::vector<std::vector<uint8_t>> pictures;
    {
        std::ifstream in(raw, std::ios::binary);
        for (int i = 0; i < frames; ++i) {
            std::vector<uint8_t> bytes(kFrameBytes);
            // A short read ends the loop, so only whole frames are kept. The clip holds 25 * 4 =
            // 100 frames, so asking for 150 leaves 100 pictures; the step averages therefore
            // divide by pictures.size().
            if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(kFrameBytes))) {
                break;
            }
            pictures.push_back(std::move(bytes));
        }
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "no frames decoded\n");
        return 1;
    }

    {
        // Lives in its own block so that the editor and player are gone before
        // RemoveMainThreadDispatcher runs and before the folder holding the clip is destroyed.
        fwbench::PausedColourEditor paused;
        if (!paused.open(path)) {
            return 1;
        }
        VColorViewController& editor = paused.editor();
        MediaPlayerWrapper* player = editor.colorPlayer();
        _HistogramView* view = editor.histResult();
        if (player == nullptr || view == nullptr) {
            std::fprintf(stderr, "no colour player\n");
            return 1;
        }
        // The player's round trip: a redraw of the paused frame until its histogram report arrives.
        auto roundTrip = [&] {
            // Taken before the refresh, so a report that arrives early still shows as a change.
            // The wait gives up after 5 s, and that time then counts in the mean.
            const int before = editor.histogramReports();
            player->refreshFrame();
            QElapsedTimer wait;
            wait.start();
            while (editor.histogramReports() == before && wait.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
        };
        // Five untimed rounds keep first-use costs out of the mean.
        for (int i = 0; i < 5; ++i) {
            roundTrip();
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i) {
            roundTrip();
        }
        const double playerMs = fwbench::MsPerRound(timer, frames);

        // The histogram's own steps on real 1080p frames: a GL texture read back as the player reads
        // its preview, the count, the paths and their delivery to the editor, the view's paint.
        ShaderCompiler::instance().makeCurrent();
        GLuint texture = 0;
        GLuint fbo = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null pointer allocates storage without filling it; each picture is uploaded into it
        // in the loop. Attached to the framebuffer, the texture becomes what glReadPixels reads.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> readBack(kFrameBytes);
        double readMs = 0, countMs = 0, pathMs = 0, paintMs = 0;
        QImage canvas(view->size(), QImage::Format_ARGB32_Premultiplied);
        for (const std::vector<uint8_t>& picture : pictures) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
            // Waits for the upload to complete, so that its cost does not fall into the read-back
            // time.
            glFinish();
            timer.restart();
            // Returns only when the pixels are in readBack, so no second glFinish is needed before
            // the time is taken. A row is 7680 bytes, a multiple of the default pack alignment of
            // 4, so the rows fill the buffer without padding.
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
            readMs += fwbench::MsPerRound(timer, 1);
            timer.restart();
            // The second argument counts pixels, not bytes: 2,073,600, a quarter of kFrameBytes.
            const HistogramRecord record = CGLPlayCtrl::histogramOf(readBack.data(), static_cast<size_t>(kWidth) * kHeight);
            countMs += fwbench::MsPerRound(timer, 1);
            timer.restart();
            const int before = editor.histogramReports();
            // Since the record is gone after this call, each picture needs a fresh one from
            // histogramOf. The time runs on until the editor's report count moves, so it covers
            // delivery through the event loop too.
            player->deviceHistPaintCB(nullptr, record);  // builds the paths, frees the record
            while (editor.histogramReports() == before) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            pathMs += fwbench::MsPerRound(timer, 1);
            timer.restart();
            QPainter painter(&canvas);
            // Draws straight into the image, so the figure holds the view's own painting without a
            // window repaint.
            view->draw(painter, QSizeF(view->size()));
            // Ended explicitly so that finishing the paint falls inside the timed part, not in the
            // destructor after it.
            painter.end();
            paintMs += fwbench::MsPerRound(timer, 1);
        }
        // Unbound and deleted while the context that owns these names is still current.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
        ShaderCompiler::instance().doneCurrent();
        const double n = static_cast<double>(pictures.size());
        const double histogramMs = (readMs + countMs + pathMs + paintMs) / n;

        // ffmpeg's histogram filter on the same frames, less its start-up (a one-frame run).
        auto ffmpegMs = [&](int count) {
            QElapsedTimer t;
            t.start();
            fwtest::RunFfmpeg({"-i", path, "-frames:v", std::to_string(count), "-vf", "format=rgba,histogram", "-f",
                               "null", "-"});
            return fwbench::MsPerRound(t, 1);
        };
        const double one = ffmpegMs(1);
        const double all = ffmpegMs(frames);
        // Subtracting the one-frame run cancels process start and file opening: with 120 ms for
        // one frame and 210 ms for ten, (210 - 120) / 9 = 10 ms per frame. Decoding and the RGBA
        // conversion of the further frames stay in the figure. If noise makes the long run the
        // quicker one, the result is held at 0 and the ratio prints as 0.00.
        const double ffmpegPerFrame = frames > 1 ? std::max(0.0, all - one) / (frames - 1) : all;

        std::printf("%zu frames of 1920x1080 (colour player, offscreen)\n", pictures.size());
        std::printf("  baseline, colour player round trip:     %8.3f ms per frame\n", playerMs);
        std::printf("  histogram read-back:                    %8.3f ms per frame\n", readMs / n);
        std::printf("  histogram count:                        %8.3f ms per frame\n", countMs / n);
        std::printf("  histogram paths and delivery:           %8.3f ms per frame\n", pathMs / n);
        std::printf("  histogram view paint:                   %8.3f ms per frame\n", paintMs / n);
        std::printf("  histogram in all:                       %8.3f ms per frame\n", histogramMs);
        std::printf("  ffmpeg histogram filter:                %8.3f ms per frame (target: in all <= this; %.2f x)\n",
                    ffmpegPerFrame, ffmpegPerFrame > 0 ? histogramMs / ffmpegPerFrame : 0.0);
        editor.endEdit(false);
    }
    RemoveMainThreadDispatcher();
    return 0;
}
