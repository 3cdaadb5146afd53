// Composited frames per second of the export path (read-back on) at 1920x1080 for one, two and
// four opaque layers: every frame uploads each layer's picture, runs each layer through the clip
// chain, blends it over the layers below and reads the previous frame back.
//
// The built-in filters' programs are compiled first, as the application does at start, so that every
// layer also goes through its placement onto the canvas as it does in an export.
//
// The baseline, measured in the same run on the same layers: FFmpeg's overlay filter (libavfilter,
// one thread) stacking the same YUV420P layers and converting the result to RGBA. The two take turns
// frame by frame, so a busy machine slows them alike; the report gives the median frame of each, in
// wall-clock time and in CPU time of the whole process (the software rasteriser draws on threads of
// its own, which a loaded machine starves first: CPU time compares the work done).
// Run headless:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 build/bench/stage/bin/bench_gl_frame_renderer [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CGLDevice.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/CVideoProperty.h"
#include "support/PatternPicture.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

#include "support/BenchUsage.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// buffer sources 0..n-1 stacked with overlay, then format=rgba into a sink.
struct OverlayGraph {
    AVFilterGraph* graph = nullptr;
    std::vector<AVFilterContext*> sources;
    AVFilterContext* sink = nullptr;

    bool build(int layers) {
        graph = avfilter_graph_alloc();
        std::string description;
        for (int i = 0; i < layers; ++i) {
            description += "buffer=video_size=1920x1080:pix_fmt=yuv420p:time_base=1/25:pixel_aspect=1/1 [in" +
                           std::to_string(i) + "];";
        }
        std::string last = "[in0]";
        for (int i = 1; i < layers; ++i) {
            const std::string out = "[o" + std::to_string(i) + "]";
            description += last + "[in" + std::to_string(i) + "] overlay=eof_action=pass:repeatlast=0 " + out + ";";
            last = out;
        }
        description += last + " format=rgba, buffersink";
        AVFilterInOut* inputs = nullptr;
        AVFilterInOut* outputs = nullptr;
        if (avfilter_graph_parse2(graph, description.c_str(), &inputs, &outputs) < 0) {
            return false;
        }
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (avfilter_graph_config(graph, nullptr) < 0) {
            return false;
        }
        for (unsigned i = 0; i < graph->nb_filters; ++i) {
            AVFilterContext* f = graph->filters[i];
            const std::string name = f->filter->name;
            if (name == "buffer") {
                sources.push_back(f);
            } else if (name == "buffersink") {
                sink = f;
            }
        }
        return static_cast<int>(sources.size()) == layers && sink != nullptr;
    }
    // Pushes one frame into every source and pulls the composite.
    bool frame(const std::vector<AVFrame*>& layers, int64_t pts) {
        for (size_t i = 0; i < sources.size(); ++i) {
            AVFrame* copy = av_frame_clone(layers[i]);
            copy->pts = pts;
            if (av_buffersrc_add_frame_flags(sources[i], copy, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
                av_frame_free(&copy);
                return false;
            }
            av_frame_free(&copy);
        }
        AVFrame* out = av_frame_alloc();
        const int got = av_buffersink_get_frame(sink, out);
        av_frame_free(&out);
        return got >= 0;
    }
    ~OverlayGraph() { avfilter_graph_free(&graph); }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_gl_frame_renderer [FRAMES]\n"
                         "  FRAMES  frames per layer count (default 30, at least 3)\n"
                         "Prints the median composited frame for one, two and four layers beside FFmpeg's overlay filter.\n");
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    std::vector<AVFrame*> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(fwbench::PatternPicture(kWidth, kHeight, i));
        if (pictures.back() == nullptr) {
            std::fprintf(stderr, "no frame memory\n");
            return 1;
        }
    }
    compiler.makeCurrent();
    {
        CVideoAttribute programs(nullptr, -1);
        for (CVideoProperty* filter : programs.getFilters()) {
            filter->createProgram();
        }
    }
    std::printf("layers  renderer ms  renderer fps  renderer cpu ms  ffmpeg overlay ms  ffmpeg fps  ffmpeg cpu ms\n");
    for (int layers : {1, 2, 4}) {
        OverlayGraph graph;
        if (!graph.build(layers)) {
            std::fprintf(stderr, "overlay graph for %d layers failed\n", layers);
            return 1;
        }
        CFrameRenderer renderer(true, AttributeRenderChain::make());
        renderer.setCanvasSize(kWidth, kHeight);
        FrameNode root;
        root.isGroup = true;
        std::vector<std::unique_ptr<VideoTexture>> textures;
        for (int i = 0; i < layers; ++i) {
            auto* node = new FrameNode();
            node->frame = av_frame_clone(pictures[static_cast<size_t>(i)]);
            textures.push_back(std::make_unique<VideoTexture>(false));
            node->setTexture(textures.back().get());
            root.children.push_back(node);
        }
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> oursCpu;
        std::vector<double> theirsCpu;
        for (int f = 0; f < frames + 1; ++f) {
            const double cpuA = fwbench::ProcessCpuMillis();
            const Clock::time_point a = Clock::now();
            for (FrameNode* node : root.children) {
                node->getTexture()->upload(node);
                node->uploaded = false;
            }
            renderer.render(&root, kWidth, kHeight, {}, 1.0);
            renderer.getOutputTexture()->readPixels(pixels.data(), pixels.size());
            const Clock::time_point b = Clock::now();
            const double cpuB = fwbench::ProcessCpuMillis();
            graph.frame(pictures, f);
            const Clock::time_point c = Clock::now();
            const double cpuC = fwbench::ProcessCpuMillis();
            if (f > 0) {  // the first frame builds programs and textures
                ours.push_back(millis(b - a));
                theirs.push_back(millis(c - b));
                oursCpu.push_back(cpuB - cpuA);
                theirsCpu.push_back(cpuC - cpuB);
            }
        }
        const double m = median(ours);
        const double t = median(theirs);
        std::printf("%6d  %11.2f  %12.1f  %15.2f  %17.2f  %10.1f  %13.2f\n", layers, m, 1000.0 / m,
                    median(oursCpu), t, 1000.0 / t, median(theirsCpu));
        for (auto& texture : textures) {
            texture->releaseGL();
        }
    }
    for (AVFrame*& frame : pictures) {
        av_frame_free(&frame);
    }
    return 0;
}
