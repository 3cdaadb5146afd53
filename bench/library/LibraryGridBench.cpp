// Painting the media grid at 1920x1080 while it scrolls one viewport per frame, over 2,000 files
// whose thumbnails are already made: the time of each frame's synchronous repaint, against the
// baseline of a bare QPainter pass that draws the same pictures at the same places into an image
// of the same size, in the same run. Prints median and 95th percentile in milliseconds, and whether
// each target was met.
// Target: 95th percentile under 16 ms and within 2x of the bare pass.
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/.../bench_library_grid [items] [frames]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/FrameTimes.h"
#include "controls/UiHelpers.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "resource/MediaFileResource.h"
#include "support/SolidThumbnail.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {


class BenchFile : public MediaFileResource {
public:
    BenchFile(int index)
        : MediaFileResource(nullptr, ("bench-" + std::to_string(index)).c_str()),
          thumbnail_(160, 90, qRgb((index * 37) % 256, (index * 91) % 256, (index * 53) % 256)) {
        SetTitle("/media/clip " + std::to_string(index) + ".mp4");
        SetDuration(5 + index % 300);
    }
    Thumbnail* GetThumbnail() override { return &thumbnail_; }

private:
    SolidThumbnail thumbnail_;
};

using Stats = fwbench::FrameStats;
using fwbench::Summarise;

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_library_grid [ITEMS] [FRAMES]\n"
                         "  ITEMS   files in the grid (default 2000)\n"
                         "  FRAMES  scroll steps timed (default 200, at least 10)\n"
                         "Prints median and 95th percentile of a frame's repaint in milliseconds beside a bare QPainter pass.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
    QApplication app(argc, argv);

    std::vector<std::unique_ptr<BenchFile>> files;
    LibraryNodeList nodes;
    for (int i = 0; i < count; ++i) {
        files.push_back(std::make_unique<BenchFile>(i));
        nodes.push_back(MakeLibraryLeaf(LibraryNodeClass::Media, files.back().get())->asLibraryNode());
    }
    auto video = std::make_shared<AppMediaGroup>(nullptr, QStringLiteral("Video"), nodes);
    video->setTag(1);
    LibraryNodeList groups{video};
    for (const char* name : {"Picture", "Music", "Subtitle"}) {
        auto group = std::make_shared<AppMediaGroup>(nullptr, QString::fromLatin1(name), LibraryNodeList());
        group->setTag(static_cast<int>(groups.size()) + 1);
        groups.push_back(group);
    }
    // Cached thumbnails: every node has drawn its picture once.
    for (const auto& node : nodes) {
        AppNode(node)->thumb();
    }

    VEResourceViewController grid(1, nullptr);
    grid.setMediaSource([&groups] { return groups; });
    grid.setGeometry(0, 0, 1920, 1080);
    grid.show();
    grid.updateSortType(0, QString(), true, true);
    QApplication::processEvents();
    MouseTrackingCollectionView* view = grid.collectionView();
    QScrollBar* bar = view->verticalScrollBar();
    const int page = view->viewport()->height();
    const QSize size = view->viewport()->size();

    // The tiles of each frame, for the bare pass: the same rectangles the grid paints.
    std::vector<std::pair<QRectF, QImage>> tiles;
    for (int i = 0; i <= count; ++i) {
        if (auto frame = view->frameForItem({0, i})) {
            auto node = grid.baseNodeAtIndexPath({0, i});
            tiles.emplace_back(*frame, node ? AppNode(node)->thumb() : QImage());
        }
    }

    auto scrollTo = [&](int frame) {
        const int range = bar->maximum() + page;
        return range > 0 ? (frame * page) % range : 0;
    };
    std::vector<double> gridMs;
    std::vector<double> bareMs;
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < 2; ++round) {  // the first round warms up
        gridMs.clear();
        bareMs.clear();
        for (int f = 0; f < frames; ++f) {
            const int y = scrollTo(f);
            bar->setValue(std::min(y, bar->maximum()));
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            view->viewport()->repaint();
            gridMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

            const QRectF visible(0, bar->value(), size.width(), size.height());
            timer.restart();
            QPainter painter(&target);
            painter.fillRect(target.rect(), QColor(0x1e, 0x1e, 0x1e));
            for (const auto& [frame, thumb] : tiles) {
                if (!frame.intersects(visible)) {
                    continue;
                }
                const QRectF at = frame.translated(0, -visible.top());
                painter.fillRect(at, QColor(0x26, 0x26, 0x26));
                if (!thumb.isNull()) {
                    painter.drawImage(AspectFitRect(QSizeF(thumb.size()), ResourceGridItem::imageRect(at)), thumb);
                }
            }
            painter.end();
            bareMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    const Stats g = Summarise(gridMs);
    const Stats b = Summarise(bareMs);
    const double ratio = b.p95 > 0 ? g.p95 / b.p95 : 0.0;
    std::printf("media grid of %d items at %dx%d, %d frames scrolled one viewport each\n", count, size.width(),
                size.height(), frames);
    std::printf("  baseline, bare QPainter pass: median %7.3f ms, 95th %7.3f ms\n", b.median, b.p95);
    std::printf("  library grid repaint:         median %7.3f ms, 95th %7.3f ms (%.2fx the baseline at the 95th)\n",
                g.median, g.p95, ratio);
    std::printf("  items with an item object at the end: %zu\n", view->liveItemCount());
    std::printf("  target: 95th under 16 ms: %s; within 2x the baseline at the 95th: %s (%.2fx)\n",
                g.p95 < 16.0 ? "met" : "missed", b.p95 > 0 && ratio <= 2.0 ? "met" : "missed", ratio);
    return 0;
}
