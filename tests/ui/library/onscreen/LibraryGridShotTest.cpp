// The media grid in a real window on a private X server, after the real bridge imported three
// coloured clips and a picture: a screen grab at the tiles and the first header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <map>
#include <set>

#include "controls/UiHelpers.h"
#include "library/AppNodeFactory.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "support/MediaFixtures.h"
// Xlib's macros clash with names of Qt's: the window fixture comes last.
#include "ui/library/onscreen/LibraryGridWindow.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// Compares pixels of a whole-screen grab with the positions the grid itself reports for its tiles
// and headers. The media are solid colours, so a tile's centre identifies its file, and none of
// those colours passes Light, which needs all three channels above 150; light pixels can therefore
// be counted as label, title or selection frame. One grab serves the tile and header checks, and a
// new one is taken after the click.
bool Light(QRgb p) { return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150; }

TEST_F(LibraryGridWindow, LibraryGridShot) {
    StartProject();
    const std::string media = scratch / "media";
    fs::create_directories(media);
    // Each key is used three times: as the colour name given to the clip maker, as the file's
    // stem, and to look up the expected colour in checkTile.
    const std::map<std::string, QRgb> colours = {
        {"red", qRgb(255, 0, 0)}, {"lime", qRgb(0, 255, 0)}, {"blue", qRgb(0, 0, 255)}};
    for (const auto& [name, colour] : colours) {
        const std::string path = media + "/" + name + ".mp4";
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(path, name, 440, 3.0));
        Import(path);
    }
    const std::string png = media + "/violet.png";
    // The stem "violet" is not in the colour map, which sends this tile to the other branch of
    // checkTile.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x602080:size=320x240", "-frames:v", "1", png}));
    Import(png);

    VEResourceViewController grid(1, wrapper.get());
    grid.setGeometry(0, 0, 900, 640);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.updateSortType(0, QString(), true, true);
    MouseTrackingCollectionView* view = grid.collectionView();
    ASSERT_EQ(4, view->numberOfSections());
    EXPECT_EQ(QStringLiteral(" Video (3)"), grid.headerTitle(0));
    EXPECT_EQ(QStringLiteral(" Picture (1)"), grid.headerTitle(1));
    // Item 0 of each section is the add tile, so three clips make 4 items and one picture makes 2.
    ASSERT_EQ(4, view->numberOfItemsInSection(0));
    ASSERT_EQ(2, view->numberOfItemsInSection(1));

    QImage shot;
    QTest::qWait(200);
    // Waits for the first clip's tile, not just for the window: a pure clip colour sums to about
    // 255 over its channels, while a dark grey such as 0x404040 gives 192 and stays below the
    // limit.
    const bool painted = QTest::qWaitFor(
        [&] {
            QApplication::processEvents();
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QPoint origin = view->viewport()->mapToGlobal(QPoint(0, 0));
            const QRect first = view->viewportRectForItem({0, 1}).translated(origin);
            return !shot.isNull() && first.isValid() && qRed(shot.pixel(first.center())) + qGreen(shot.pixel(first.center())) +
                                                                  qBlue(shot.pixel(first.center())) > 200;
        },
        5000);
    ASSERT_TRUE(painted) << "the tiles never showed";
    shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/LibraryGridShot.png"));
    // Turns viewport rectangles into positions in the grab, which covers the whole screen.
    const QPoint origin = view->viewport()->mapToGlobal(QPoint(0, 0));

    // Each tile's centre has its clip's colour; the length label sits light in the top left.
    auto checkTile = [&](CVIndexPath path, bool labelled) {
        auto node = grid.baseNodeAtIndexPath(path);
        // A failed ASSERT inside the lambda ends the check of this tile alone; the calls for the
        // others still run.
        ASSERT_TRUE(node);
        const QRect tile = view->viewportRectForItem(path).translated(origin);
        const QImage thumb = AppNode(node)->thumb();
        ASSERT_FALSE(thumb.isNull()) << node->name().toStdString();
        // The thumbnail keeps its proportions inside the image area, so the label is looked for
        // from the corner of the drawn picture and not from the tile's.
        const QRectF drawn = AspectFitRect(QSizeF(thumb.size()), ResourceGridItem::imageRect(QRectF(tile)));
        const QRgb centre = shot.pixel(tile.center());
        const std::string stem = fs::path(node->name().toStdString()).stem().string();
        SCOPED_TRACE(stem);
        // The expected colour comes from the node's own name, so the check does not depend on the
        // order in which the grid sorts the clips. The margin of 40 allows for the colour shift of
        // video encoding.
        if (colours.contains(stem)) {
            const QRgb want = colours.at(stem);
            EXPECT_NEAR(qRed(want), qRed(centre), 40);
            EXPECT_NEAR(qGreen(want), qGreen(centre), 40);
            EXPECT_NEAR(qBlue(want), qBlue(centre), 40);
        } else {
            EXPECT_NEAR(0x60, qRed(centre), 30);
            EXPECT_NEAR(0x20, qGreen(centre), 30);
            EXPECT_NEAR(0x80, qBlue(centre), 30);
        }
        int light = 0;
        // For a picture drawn 100 by 75 this is an area 45 wide and 22.5 high before rounding,
        // starting 2 pixels in from the corner.
        const QRect label = QRectF(drawn.topLeft() + QPointF(2, 2), QSizeF(drawn.width() * 0.45, drawn.height() * 0.3))
                                .toRect();
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                light += Light(shot.pixel(x, y)) ? 1 : 0;
            }
        }
        if (labelled) {
            EXPECT_GT(light, 20) << "no \"0:03\" in the top left";
        } else {
            // A picture has no length to show, and its red of 0x60 (96) is well under Light's
            // limit, so a single light pixel here would be a label that does not belong.
            EXPECT_EQ(0, light);
        }
    };
    // Starts at 1 because item 0 has no media node.
    for (int item = 1; item <= 3; ++item) {
        checkTile({0, item}, true);
    }
    checkTile({1, 1}, false);
    EXPECT_EQ(QStringLiteral("0:03"), ThumbnailLengthText(AppNode(grid.baseNodeAtIndexPath({0, 1}))->duration()));

    // The headers: title text light on the dark band, and the add tiles in their sections.
    const auto header = view->frameForSupplementary(CVElementKind::Header, 0);
    ASSERT_TRUE(header);
    const QRect band = header->toRect().translated(origin);
    int text = 0;
    for (int y = band.top(); y < band.bottom(); ++y) {
        // Columns 12 to 99 of the band, where the title's first letters stand.
        for (int x = band.left() + 12; x < band.left() + 100; ++x) {
            text += Light(shot.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(text, 20) << "the header's title";
    EXPECT_TRUE(view->frameForSupplementary(CVElementKind::Header, 1));
    EXPECT_EQ(nullptr, grid.baseNodeAtIndexPath({1, 0}));

    // A real click on the second clip's tile selects it: the selection frame shows on screen.
    const QRect second = view->viewportRectForItem({0, 2});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    // The whole set is compared, so the click must select this tile and no other.
    EXPECT_EQ((std::set<CVIndexPath>{{0, 2}}), view->selectionIndexPaths());
    const QRectF secondImage = ResourceGridItem::imageRect(QRectF(second.translated(origin)));
    // The middle of the image area's left edge, already in screen coordinates because the tile was
    // moved by origin first. The clip's own colour is not light, so a light pixel here comes from
    // the frame.
    const QPoint edge(static_cast<int>(secondImage.left()), static_cast<int>(secondImage.center().y()));
    const bool framed = QTest::qWaitFor(
        [&] {
            // The frame is painted some time after the click, so each try handles events and grabs
            // the screen again.
            QApplication::processEvents();
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return Light(shot.pixel(edge));
        },
        5000);
    EXPECT_TRUE(framed) << "no selection frame at the clicked tile's edge";
}

}  // namespace
