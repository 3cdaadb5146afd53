// Scrolling a grid of 2,000 tiles with generated thumbnails, one step per frame, in an
// OverlayScrollView (content under a floating, fading scroller) and in a plain QScrollArea with the
// same grid, in alternating blocks of the same run. Each frame moves the scroll position and
// lets the event loop paint and flush what that left to paint. Prints frames/s (from the mean frame time), median
// and 95th percentile for both; the overlay's frames/s against the plain one's is the figure.
// Target: the overlay form at most 10 % slower than the plain scroll area.
// Run headless: QT_QPA_PLATFORM=offscreen build/<dir>/bench/controls_scroll/bench_controls_scroll [tiles] [frames]

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "controls/OverlayScrollView.h"
#include "controls/OverlayScroller.h"
#include "support/FrameTimes.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

constexpr int kTileW = 160;
constexpr int kTileH = 90;
constexpr int kGap = 10;

// A painted grid of tiles: only the tiles meeting the repainted rectangle are drawn.
class TileGrid : public QWidget {
public:
    TileGrid(const std::vector<QPixmap>* thumbs, int columns) : thumbs_(thumbs), columns_(columns) {
        const int rows = (static_cast<int>(thumbs->size()) + columns - 1) / columns;
        setFixedSize(columns * (kTileW + kGap) + kGap, rows * (kTileH + kGap) + kGap);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect area = event->rect();
        painter.fillRect(area, QColor(0x1e, 0x1e, 0x1e));
        const int firstRow = std::max(0, area.top() / (kTileH + kGap));
        const int lastRow = area.bottom() / (kTileH + kGap);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < columns_; ++column) {
                const size_t index = static_cast<size_t>(row * columns_ + column);
                if (index >= thumbs_->size()) {
                    return;
                }
                painter.drawPixmap(kGap + column * (kTileW + kGap), kGap + row * (kTileH + kGap), (*thumbs_)[index]);
            }
        }
    }

private:
    const std::vector<QPixmap>* thumbs_;
    int columns_;
};

std::vector<QPixmap> Thumbnails(int count) {
    std::vector<QPixmap> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QPixmap p(kTileW, kTileH);
        QPainter painter(&p);
        QLinearGradient g(0, 0, kTileW, kTileH);
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 220));
        g.setColorAt(1, QColor::fromHsv((i * 91) % 360, 180, 90));
        painter.fillRect(p.rect(), g);
        painter.setPen(Qt::white);
        painter.drawText(p.rect(), Qt::AlignCenter, QString::number(i));
        out.push_back(p);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_controls_scroll [TILES] [FRAMES]\n"
                         "  TILES   tiles of the grid (default 2000)\n"
                         "  FRAMES  scroll steps timed (default 300, at least 10)\n"
                         "Prints frames per second, median and 95th percentile of the overlay scroll view beside a plain\n"
                         "QScrollArea.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    QApplication app(argc, argv);
    const std::vector<QPixmap> thumbs = Thumbnails(count);
    const QSize size(1280, 800);
    const int columns = (size.width() - kGap) / (kTileW + kGap);

    QScrollArea plain;
    plain.setFrameShape(QFrame::NoFrame);
    plain.setWidget(new TileGrid(&thumbs, columns));
    OverlayScrollView overlay;
    overlay.setWidget(new TileGrid(&thumbs, columns));
    for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(&plain), static_cast<QAbstractScrollArea*>(&overlay)}) {
        area->resize(size);
        area->show();
    }
    QApplication::processEvents();

    // 37 pt per frame: a quick wheel; the grid wraps to the top at the end.
    auto position = [](QScrollBar* bar, int frame) { return (frame * 37) % (bar->maximum() + 1); };
    auto frameOf = [&](QAbstractScrollArea& area, int frame) {
        QScrollBar* bar = area.verticalScrollBar();
        QElapsedTimer timer;
        timer.start();
        bar->setValue(position(bar, frame));
        // What the scroll left to paint (the strip scrolled in, the scrollers) is painted and
        // flushed as the event loop does it.
        QApplication::processEvents();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    };
    // Blocks of frames in the order plain, overlay, overlay, plain, so that neither form always
    // runs first; a first pass of each warms up.
    std::vector<double> plainMs;
    std::vector<double> overlayMs;
    auto block = [&](QAbstractScrollArea& area, std::vector<double>* into) {
        for (int f = 0; f < frames / 2; ++f) {
            const double ms = frameOf(area, f);
            if (into != nullptr) {
                into->push_back(ms);
            }
        }
    };
    block(plain, nullptr);
    block(overlay, nullptr);
    block(plain, &plainMs);
    block(overlay, &overlayMs);
    block(overlay, &overlayMs);
    block(plain, &plainMs);
    auto fps = [](const std::vector<double>& ms) {
        const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
        return mean > 0 ? 1000.0 / mean : 0.0;
    };
    const fwbench::FrameStats p = fwbench::Summarise(plainMs);
    const fwbench::FrameStats o = fwbench::Summarise(overlayMs);
    const double plainFps = fps(plainMs);
    const double overlayFps = fps(overlayMs);
    std::printf("tile grid of %d thumbnails at %dx%d, %d frames of 37 pt\n", count, size.width(), size.height(), frames);
    std::printf("  baseline, plain QScrollArea: %8.1f frames/s  median %7.3f ms  95th %7.3f ms\n", plainFps, p.median,
                p.p95);
    std::printf("  overlay scrollers:           %8.1f frames/s  median %7.3f ms  95th %7.3f ms\n", overlayFps, o.median,
                o.p95);
    const double change = plainFps > 0 ? std::abs(1.0 - overlayFps / plainFps) * 100.0 : 0.0;
    std::printf("  overlay against baseline: %.1f %% %s (target: at most 10 %% slower)\n", change,
                overlayFps >= plainFps ? "faster" : "slower");
    return 0;
}
