// The preview's dissolve frame on the software rasteriser: two 1920x1080 YUV 4:2:0 clips joined by
// the effect library's dissolve, drawn into a 1920x1080 and a 640x360 view, every frame uploading
// both pictures, compositing and reading the view's picture back.
//
// Ours: the renderer's one pass (both pictures converted and mixed straight into the view).
// Baseline in the same run: the same renderer with every mix through the full chain (each clip
// through its chain into a picture of its own, the transition's program over both, the result drawn
// into the view), as the preview drew dissolves before. The two take turns frame by frame, so a busy
// machine slows them alike; the report gives the median frame of each, in wall-clock time and in CPU
// time of the whole process, and the frames each renderer drew by each of its ways (the baseline's
// are all full chain).
// Run headless:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 build/release/stage/bin/bench_gl_dissolve [frames]

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "catalogue/Transitions.h"
#include "effectapi/IItemVideoEffect.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CGLDevice.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/CVideoProperty.h"
#include "support/PatternPicture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "support/BenchUsage.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The clips' chain with the one-pass mix and the processor's whole frames turned off: every
// dissolve through the full chain.
class FullChain : public AttributeRenderChain {
public:
    MixedClips mixedClips(FrameNode* /*tree*/) const override { return {}; }
    std::optional<layered::Layers> layeredClips(const FrameNode* /*tree*/, int /*canvasWidth*/,
                                                int /*canvasHeight*/) const override {
        return std::nullopt;
    }
    ProcessorFrame processorFrame(const FrameNode* /*tree*/, int /*canvasWidth*/, int /*canvasHeight*/,
                                  const std::array<uint8_t, 4>& /*clear*/) const override {
        return {};
    }
};

// "30 one mix of two" ...: the frames the renderer drew by each of its ways.
std::string FramesByPath(const CFrameRenderer& renderer) {
    static constexpr const char* kNames[CFrameRenderer::kFramePathCount] = {
        "without a frame", "one untouched clip", "one mix of two", "colour filters only",
        "under a kept text", "in layers on the processor", "whole on the processor", "full chain"};
    std::string text;
    for (int path = 0; path < CFrameRenderer::kFramePathCount; ++path) {
        const int64_t count = renderer.framesBy(static_cast<CFrameRenderer::FramePath>(path));
        if (count > 0) {
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kNames[path];
        }
    }
    return text.empty() ? "none" : text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One side of the comparison: a renderer, its dissolve tree and the pictures it uploads each frame.
struct Side {
    Side(std::unique_ptr<IClipRenderChain> chain, IItemVideoEffect* dissolve, AVFrame* from, AVFrame* to)
        : renderer(false, std::move(chain)) {
        renderer.setCanvasSize(kWidth, kHeight);
        outgoing = new FrameNode();
        outgoing->frame = av_frame_clone(from);
        outgoing->setTexture(texture());
        incoming = new FrameNode();
        incoming->frame = av_frame_clone(to);
        incoming->setTexture(texture());
        auto* group = new FrameNode();
        group->isGroup = true;
        group->children.push_back(incoming);
        group->setTexture(texture());
        EffectLayer layer;
        layer.effect = dissolve;
        layer.duration = 1.0;
        layer.nodes.push_back(group);
        outgoing->groupEffects.push_back(std::move(layer));
    }
    ~Side() {
        for (auto& t : textures) {
            t->releaseGL();
        }
        delete outgoing;
    }
    VideoTexture* texture() {
        textures.push_back(std::make_unique<VideoTexture>(false));
        return textures.back().get();
    }
    // Uploads both pictures, composites at `progress` into the view and reads the view back.
    void frame(double progress, int viewWidth, int viewHeight, std::vector<uint8_t>& pixels) {
        for (FrameNode* node : {outgoing, incoming}) {
            node->getTexture()->upload(node);
            node->uploaded = false;
        }
        outgoing->groupEffects.front().progress = progress;
        renderer.render(outgoing, viewWidth, viewHeight, {}, 1.0);
        // As the preview reads its picture back: through the output's framebuffer.
        FrameBufferObject* fbo = nullptr;
        VideoTexture* output = renderer.getOutputTexture(&fbo);
        if (fbo != nullptr && fbo->bind(output, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
            uint8_t* data = nullptr;
            size_t length = 0;
            if (output->readPixelsAlloc(&data, &length)) {
                std::copy_n(data, std::min(length, pixels.size()), pixels.begin());
            }
            std::free(data);
            fbo->unbind(true);
        }
    }

    CFrameRenderer renderer;
    FrameNode* outgoing = nullptr;
    FrameNode* incoming = nullptr;
    std::vector<std::unique_ptr<VideoTexture>> textures;
};

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_gl_dissolve [FRAMES]\n"
                         "  FRAMES  dissolve frames per view (default 30, at least 3)\n"
                         "Prints the median frame, wall clock and processor time, of the one-pass dissolve beside every mix\n"
                         "through the full chain.\n");
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    AVFrame* from = fwbench::PatternPicture(kWidth, kHeight, 0);
    AVFrame* to = fwbench::PatternPicture(kWidth, kHeight, 1);
    if (from == nullptr || to == nullptr) {
        std::fprintf(stderr, "no frame memory\n");
        return 1;
    }
    compiler.makeCurrent();
    {
        CVideoAttribute programs(nullptr, -1);
        for (CVideoProperty* filter : programs.getFilters()) {
            filter->createProgram();
        }
    }
    Fade fade;
    fade.init("basic", "");
    IItemVideoEffect* dissolve = fade.createItemVideoEffect();
    std::printf("view        one pass ms  one pass fps  one pass cpu ms  full chain ms  full chain fps  full chain cpu ms\n");
    for (const auto& [viewWidth, viewHeight] : {std::pair{1920, 1080}, std::pair{640, 360}}) {
        Side ours(AttributeRenderChain::make(), dissolve, from, to);
        Side peer(std::make_unique<FullChain>(), dissolve, from, to);
        std::vector<uint8_t> pixels(static_cast<size_t>(viewWidth) * viewHeight * 4);
        std::vector<double> oursMs;
        std::vector<double> peerMs;
        std::vector<double> oursCpu;
        std::vector<double> peerCpu;
        for (int f = 0; f < frames + 1; ++f) {
            const double progress = static_cast<double>(f) / frames;
            const double cpuA = fwbench::ProcessCpuMillis();
            const Clock::time_point a = Clock::now();
            ours.frame(progress, viewWidth, viewHeight, pixels);
            const Clock::time_point b = Clock::now();
            const double cpuB = fwbench::ProcessCpuMillis();
            peer.frame(progress, viewWidth, viewHeight, pixels);
            const Clock::time_point c = Clock::now();
            const double cpuC = fwbench::ProcessCpuMillis();
            if (f > 0) {  // the first frame builds programs and textures
                oursMs.push_back(millis(b - a));
                peerMs.push_back(millis(c - b));
                oursCpu.push_back(cpuB - cpuA);
                peerCpu.push_back(cpuC - cpuB);
            }
        }
        // The last frames of both, drawn again, compared: the one pass must show what the chain shows.
        std::vector<uint8_t> check(pixels.size());
        ours.frame(0.5, viewWidth, viewHeight, pixels);
        peer.frame(0.5, viewWidth, viewHeight, check);
        double difference = 0.0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            difference += std::abs(static_cast<int>(pixels[i]) - static_cast<int>(check[i]));
        }
        difference /= static_cast<double>(pixels.size());
        const double m = median(oursMs);
        const double p = median(peerMs);
        std::printf("%4dx%-4d  %12.2f  %12.1f  %15.2f  %13.2f  %14.1f  %17.2f   (pictures differ by %.2f levels on "
                    "average)\n",
                    viewWidth, viewHeight, m, 1000.0 / m, median(oursCpu), p, 1000.0 / p, median(peerCpu), difference);
        std::printf("           frames by path: one pass %s; full chain %s\n", FramesByPath(ours.renderer).c_str(),
                    FramesByPath(peer.renderer).c_str());
    }
    fade.deleteItemVideoEffect(dissolve);
    av_frame_free(&from);
    av_frame_free(&to);
    return 0;
}
