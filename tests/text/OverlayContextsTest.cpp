// The preview (on the main thread) and an export (on a thread of its own) each draw painter shapes
// and subtitle overlays into their own GL context at the same time, as they do while a user keeps
// playing the timeline during an export: each must draw exactly what it draws alone.

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "text/GLMesh.h"
#include "text/SsaRenderer.h"

namespace {

constexpr int kOverlayContextsW = 64;
constexpr int kOverlayContextsH = 36;
constexpr int kRounds = 200;

// One side's picture: painter shapes in its colours, then subtitle bitmaps (a tinted coverage
// bitmap and a four-byte one) at its own places, each set of uniforms and pixels its own.
struct Side {
    float r, g, b;
    double x, y;
    int imageX, imageY;
    std::uint32_t tint;  // 0xRRGGBBAA, AA = transparency
    std::uint8_t pixel[4];
};

struct Drawing {
    std::unique_ptr<CGLDevice> device;
    std::unique_ptr<CGLPainter> painter;
    RendererPriv* slot = nullptr;
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(10 * 6, 255);
    std::vector<std::uint8_t> picture;

    bool open() {
        device.reset(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
        if (device == nullptr || !device->isReady()) {
            return false;
        }
        device->makeCurrent();
        painter = std::make_unique<CGLPainter>();
        return true;
    }
    std::vector<std::uint8_t> draw(const Side& s) {
        picture.assign(8 * 8 * 4, 0);
        for (size_t i = 0; i < picture.size(); i += 4) {
            std::copy(std::begin(s.pixel), std::end(s.pixel), picture.begin() + static_cast<long>(i));
        }
        return drawOverlay(*painter, kOverlayContextsW, kOverlayContextsH, 1.0, {0, 0, 0, 255}, [&] {
            painter->fillColor(s.r * 0.25f, s.g * 0.25f, s.b * 0.25f, 1.0f);
            painter->drawDot(s.x, s.y, 5.0, s.r, s.g, s.b);
            painter->drawLine(true, s.x, 0.1, 1.0 - s.x, 0.9, s.g, s.b, s.r, 1.0f, 3.0f);
            painter->drawCross(s.x, 1.0 - s.y, 4.0, s.r, s.b, s.g, 1.0f, 2.0f);
            const std::vector<SsaImage> images = {
                {s.imageX, s.imageY, 10, 6, 1, s.tint, coverage.data()},
                {s.imageX + 12, s.imageY + 10, 8, 8, 4, 0, picture.data()},
            };
            // The subtitle canvas is twice the target: the overlay is scaled on the way.
            SsaRenderer::instance().rendering(&slot, images, {2 * kOverlayContextsW, 2 * kOverlayContextsH}, {kOverlayContextsW, kOverlayContextsH}, {2 * kOverlayContextsW, 2 * kOverlayContextsH});
        });
    }
    void close() {
        delete slot;  // with its context current
        slot = nullptr;
        painter.reset();
        glte::GLDeleteQueue::instance().flush();
        device->doneCurrent();
        device.reset();
    }
};

}  // namespace

TEST(OverlayContexts, PreviewAndExportDrawingAtOnceEachGetTheirOwnPicture) {
    FW_GL_CONTEXT_OR_SKIP();
    const Side preview{1.0f, 0.0f, 0.0f, 0.25, 0.4, 4, 6, 0x00FF0000u, {255, 255, 0, 255}};
    const Side exporting{0.0f, 0.5f, 1.0f, 0.7, 0.65, 70, 30, 0xFF00FF40u, {0, 128, 255, 255}};

    // The export draws its reference first, alone, then waits for the preview's.
    std::barrier meet(2);
    std::vector<std::uint8_t> exportReference;
    std::atomic<int> exportMismatches{0};
    std::atomic<bool> exportReady{false};
    std::thread exportThread([&] {
        Drawing drawing;
        const bool ready = drawing.open();
        if (ready) {
            exportReference = drawing.draw(exporting);
        }
        meet.arrive_and_wait();  // reference done
        meet.arrive_and_wait();  // the preview's reference done: both draw from here on
        if (!ready) {
            return;
        }
        exportReady = !exportReference.empty();
        for (int round = 0; round < kRounds; ++round) {
            if (drawing.draw(exporting) != exportReference) {
                ++exportMismatches;
            }
        }
        drawing.close();
    });

    meet.arrive_and_wait();
    Drawing drawing;
    const bool ready = drawing.open();
    std::vector<std::uint8_t> previewReference;
    if (ready) {
        previewReference = drawing.draw(preview);
    }
    meet.arrive_and_wait();
    int previewMismatches = 0;
    for (int round = 0; ready && round < kRounds; ++round) {
        if (drawing.draw(preview) != previewReference) {
            ++previewMismatches;
        }
    }
    exportThread.join();
    ASSERT_TRUE(ready) << "the preview has no context";
    ASSERT_TRUE(exportReady.load()) << "the export has no context";
    drawing.close();

    // The two pictures differ, and the subtitles are in each: the tint at the preview's bitmap (the
    // canvas is halved onto the target), the four-byte bitmap's colour at the export's.
    EXPECT_NE(previewReference, exportReference);
    const Rgba tinted = pixelAt(previewReference, kOverlayContextsW, 4, kOverlayContextsH - 1 - 4);
    EXPECT_EQ(tinted.g, 255) << "the preview's tinted subtitle";
    const Rgba picture = pixelAt(exportReference, kOverlayContextsW, 43, kOverlayContextsH - 1 - 22);
    EXPECT_EQ(picture.b, 255) << "the export's subtitle picture";
    EXPECT_EQ(previewMismatches, 0) << "preview pictures that differ from the one drawn alone";
    EXPECT_EQ(exportMismatches.load(), 0) << "export pictures that differ from the one drawn alone";
}
