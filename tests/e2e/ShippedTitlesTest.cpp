// The program's own titles in the main preview, as a newcomer reaches them: each title of the Titles
// pane dropped onto the timeline draws its white text inside its own text box, and the animated ones
// change the picture as they come in.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

#include "ProgramRoad.h"
#include "support/RgbWithin.h"
#include "base/BuildPlace.h"

namespace {

// A package's text box in fractions of the picture, top-left origin (the package measures y from the
// lower edge).
QRectF TextBoxOf(const std::string& package) {
    QFile file(QString::fromStdString(std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects/" + package +
                                      "/template.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QJsonObject fragment = QJsonDocument::fromJson(file.readAll()).object().value("fragments").toObject();
    const double h = fragment.value("h").toDouble();
    return QRectF(fragment.value("x").toDouble(), 1.0 - fragment.value("y").toDouble() - h,
                  fragment.value("w").toDouble(), h);
}

class ShippedTitlesTest : public ProgramRoadTest {
protected:
    // The white pixels of the picture (the grey clip's rectangle in the preview) inside and outside
    // `box` (fractions of the picture), and the horizontal bounds of those inside.
    struct Ink {
        int inside = 0;
        int outside = 0;
        double left = 1.0;
        double right = 0.0;
    };
    Ink InkOf(const QRectF& box) const {
        const QImage screen = ScreenImage();
        const QRect preview = PreviewOnScreen().intersected(screen.rect());
        // The picture: what of the preview is not black (the clip is dark grey).
        QRect picture;
        for (int y = preview.top(); y <= preview.bottom(); y += 2) {
            for (int x = preview.left(); x <= preview.right(); x += 2) {
                const QRgb p = screen.pixel(x, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) >= 40) {
                    picture |= QRect(x, y, 1, 1);
                }
            }
        }
        Ink ink;
        if (picture.width() < 100) {
            return ink;
        }
        // The preview draws a selected title's box as a white dashed frame: a band of a few pixels
        // along the box's edge counts neither way.
        const QRectF onScreen(picture.left() + box.left() * picture.width(), picture.top() + box.top() * picture.height(),
                              box.width() * picture.width(), box.height() * picture.height());
        const QRectF within = onScreen.adjusted(6, 6, -6, -6);
        const QRectF band = onScreen.adjusted(-8, -8, 8, 8);
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x) {
                if (!NearWhite(screen.pixel(x, y)) || (band.contains(x, y) && !within.contains(x, y))) {
                    continue;
                }
                if (within.contains(x, y)) {
                    ++ink.inside;
                    const double at = static_cast<double>(x - picture.left()) / picture.width();
                    ink.left = std::min(ink.left, at);
                    ink.right = std::max(ink.right, at);
                } else {
                    ++ink.outside;
                }
            }
        }
        return ink;
    }
};

TEST_F(ShippedTitlesTest, EachTitleOfTheTitlesPaneDrawsInItsBoxInThePreviewAndTheAnimatedOnesComeIn) {
    const std::string clip = *scratch / "grey.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x404040:size=320x180:rate=25:duration=32", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Every Title"), clip, 32000));

    // The Titles pane, its segment clicked through the window.
    LSegmentControl* segments = View()->resourceSegment();
    ASSERT_GE(segments->buttons().size(), 3u);
    QWidget* titlesButton = segments->buttons()[2];
    QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, {},
                      titlesButton->mapTo(Window(), titlesButton->rect().center()));
    ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 2; }, 5000));
    VEResourceViewController* titles = View()->libraryPane()->teResourceVC();

    enum class Motion { kStill, kFade, kReveal };
    struct Case {
        const char* name;
        const char* package;
        Motion motion;
    };
    const std::vector<Case> cases{{"Plain Title", "title_plain", Motion::kStill},
                                  {"Lower Third", "title_lower_third", Motion::kStill},
                                  {"Title and Subtitle", "title_two_lines", Motion::kStill},
                                  {"Fade Title", "title_fade", Motion::kFade},
                                  {"Typewriter", "title_typewriter", Motion::kReveal}};
    int overlayRow = -1;
    for (size_t i = 0; i < Timeline()->tracks().size(); ++i) {
        if (Timeline()->tracks()[i]->type() == TRACK_KIND_OVERLAY) {
            overlayRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(overlayRow, 0) << "a new project has an overlay track";
    // Each title (5 s long) onto the overlay row, 6 s after the one before.
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString name = QString::fromUtf8(cases[i].name);
        std::unique_ptr<QMimeData> tile;
        ASSERT_TRUE(SpinUntil(
            [&] {
                tile = fwtest::TileDragData(titles, [&](const ILibraryNode& node) { return node.name() == name; });
                return tile != nullptr;
            },
            10000))
            << cases[i].name << " is in the Titles pane";
        const QRectF row = Table()->rectOfRow(overlayRow);
        const QPoint at =
            Table()
                ->viewportPointFromTable(QPointF(Table()->rulerView()->posFromMsec(6000.0 * static_cast<double>(i)) + 21.0,
                                                 row.center().y()))
                .toPoint();
        ASSERT_TRUE(DropOnTable(*tile, at)) << cases[i].name;
    }
    // Where each landed, in the order dropped.
    std::vector<double> starts;
    for (const auto& track : Timeline()->tracks()) {
        if (track->type() != TRACK_KIND_OVERLAY) {
            continue;
        }
        for (int k = 0; k < track->c_track()->GetChildCount(); ++k) {
            if (const auto* block = dynamic_cast<const BlockBase*>(track->c_track()->GetChild(k))) {
                starts.push_back(block->GetStart());
            }
        }
    }
    std::sort(starts.begin(), starts.end());
    ASSERT_EQ(starts.size(), cases.size()) << "every title became a clip";
    Shot("every-title-dropped");

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QRectF box = TextBoxOf(c.package);
        ASSERT_FALSE(box.isEmpty()) << "the package's text box";
        // Shown once every animation has come in.
        Ink shown;
        EXPECT_TRUE(SpinUntil(
            [&] {
                SeekPreview(starts[i] + 2500.0);
                shown = InkOf(box);
                return shown.inside > 150;
            },
            15000))
            << "white text in the box: " << shown.inside;
        EXPECT_LT(shown.outside * 20, shown.inside + 20) << "white outside the box: " << shown.outside;
        Shot(std::string("title-") + c.package);
        if (c.motion == Motion::kStill) {
            continue;
        }
        // Early in the animation: the fade (1 s) a fifth of the way in, the reveal (2 s) half-way.
        SeekPreview(starts[i] + (c.motion == Motion::kFade ? 200.0 : 1000.0));
        Ink early;
        SpinUntil(
            [&] {
                early = InkOf(box);
                return early.inside * 3 < shown.inside * 2;
            },
            5000);
        EXPECT_LT(early.inside * 3, shown.inside * 2) << "the animation changes the picture: " << early.inside
                                                       << " against " << shown.inside;
        if (c.motion == Motion::kReveal) {
            EXPECT_GT(early.inside, 30) << "nothing revealed half-way";
            EXPECT_LT(early.right, shown.left + (shown.right - shown.left) * 0.75) << "the reveal runs from the left";
        }
        Shot(std::string("title-early-") + c.package);
    }
}

}  // namespace
