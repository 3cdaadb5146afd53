// Clip views and row cells over a real timeline with lavfi media: the resource view's binding to its
// clip data, the kinds' drawing, markers and menus, transitions, texts and the blank's menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "ClipViewSupport.h"
#include "TimelineFixture.h"
#include "base/CJsonConfigurations.h"
#include "bridge/AppConfWrapper.h"
#include "model/MainBlockArray.h"
#include "model/StrFileBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/VideoEffectBlock.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/VETextClip.h"
#include "timeline/VETransitionClip.h"

namespace timelinetest {
namespace {

using namespace clipviewtest;

class ClipViewModelTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        // 1 point per frame at 25 fps (40 ms per point); time 0 at x = 10.
        ruler = FramesRuler(1.0, 10.0);
        delegate.ruler = ruler.get();
    }
    void TearDown() override {
        cellViews.clear();
        SetDetachedClipSettings(nullptr);
        TimelineFixture::TearDown();
    }
    // A shown row cell of a track with views for its clips.
    LTimelineTableCellView* CellOf(int row, int height = 40) {
        auto cell = std::make_unique<LTimelineTableCellView>();
        cell->resize(1200, height);
        cell->setDelegate(&delegate);
        // A hatching colour the probes can tell apart.
        QPalette palette = cell->palette();
        palette.setColor(QPalette::PlaceholderText, QColor(0, 255, 0));
        cell->setPalette(palette);
        cell->setObjectValue(Track(row));
        cell->createClipsView();
        cell->show();
        cellViews.push_back(std::move(cell));
        return cellViews.back().get();
    }
    TimelineClipData* PlaceOn(int row, BlockResource* block, double startMs) {
        block->InitAttribute();
        EXPECT_TRUE(ModelTrack(row)->AddBlock(block, startMs));
        return ClipOf(row, block);
    }
    TextEffectResource* TextEffect(const std::string& luaText) {
        const std::string folder = MediaFolder() + "/views-text-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        auto* config = new TextEffectConfig();
        config->folder = folder;
        config->type = "text";
        config->init = folder + "/init.lua";
        config->thumb = MediaFile("still.png");
        config->initdurMs = 3000;
        std::ofstream(config->init) << "function init() return true end\n"
                                       "function execute(n)\n"
                                       "    local doc = document.get()\n"
                                       "    local d = dialog.new()\n"
                                       "    d:set_text(" << luaText << ")\n"
                                       "    d:set_start(0)\n"
                                       "    d:set_end(n)\n"
                                       "    doc:append(d)\n"
                                       "    return true\n"
                                       "end\n";
        auto* resource = Own(new TextEffectResource(nullptr, config));
        resource->SetImage(MediaFile("still.png"));
        return resource;
    }
    // Application settings of their own for the clips of this timeline (which has no application).
    AppConfWrapper& Settings() {
        if (!settings) {
            config = std::make_unique<CJsonConfigurations>();
            config->Load(MediaFolder() + "/views-settings-" + std::to_string(getpid()) + ".json");
            settings = std::make_unique<AppConfWrapper>(config.get(), QString::fromStdString(MediaFolder() + "/views-base"));
            SetDetachedClipSettings(settings.get());
        }
        return *settings;
    }

    std::unique_ptr<LTimelineRulerView> ruler;
    RecordingCellDelegate delegate;
    std::vector<std::unique_ptr<LTimelineTableCellView>> cellViews;
    std::unique_ptr<CJsonConfigurations> config;
    std::unique_ptr<AppConfWrapper> settings;
};

TEST_F(ClipViewModelTest, ALockedTracksClipIsNeverSelectedSwallowsPressesAndIsHatched) {
    BlockBase* still = Place(kVideo, "still.png", 0);
    LTimelineTableCellView* cell = CellOf(kVideo);
    ASSERT_EQ(cell->clipCells().size(), 1U);
    auto* view = qobject_cast<VEImageClip*>(cell->clipCells()[0]);
    ASSERT_NE(view, nullptr);
    TimelineClipData* clip = ClipOf(kVideo, still);
    ASSERT_EQ(view->resClip(), clip);
    EXPECT_EQ(view->frame().x(), 10.0);
    EXPECT_NEAR(view->frame().width(), ruler->pixelsFromMsec(clip->duration()), 1.0);
    EXPECT_EQ(clip->displayFrame(), view->frame());

    // Selecting the view selects its clip data.
    cell->selectSlices({view}, false);
    EXPECT_TRUE(clip->selectedState());
    cell->deselectSlices({view});
    EXPECT_FALSE(clip->selectedState());

    const QImage before = Draw(*view);
    Track(kVideo)->setLocked(true);
    clip->setSelectedState(true);
    EXPECT_FALSE(view->selected());
    cell->selectSlices({view}, false);
    EXPECT_FALSE(view->selected());
    EXPECT_FALSE(cell->testAndDisplayBlank(5));
    // A press on the clip does nothing (no selection, no blank).
    clip->setSelectedState(false);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 35));
    EXPECT_FALSE(clip->selectedState());

    // Hatching: lines at cell x = 10 + 15k (view x = 15k), 45 degrees: at widget row 36 a line
    // crosses x_k - 36.5. Past the thumbnail box, below the name.
    const QImage locked = Draw(*view);
    const int width = static_cast<int>(view->frame().width());
    int lines = 0;
    for (int k = 0; 15 * k - 36 < width - 4; ++k) {
        const int x = 15 * k - 37;
        if (x < 46) {
            continue;
        }
        ++lines;
        EXPECT_TRUE(GreenAround(locked, x, 36, 1)) << x;
        EXPECT_FALSE(GreenAround(before, x, 36, 1)) << x;
        EXPECT_FALSE(GreenAround(locked, x + 7, 36, 1)) << x + 7;
    }
    EXPECT_GE(lines, 2);
    // The row itself is hatched on multiples of 15: at row 20 the line of x = 900 crosses 879.5.
    QImage row(cell->size(), QImage::Format_RGB32);
    row.fill(Qt::black);
    view->hide();
    cell->render(&row);
    EXPECT_TRUE(GreenAround(row, 879, 20, 1));
    EXPECT_FALSE(GreenAround(row, 887, 20, 1));
}

TEST_F(ClipViewModelTest, ResourceViewsFollowPlayStateAndAnswerTheMenuFromTheirClip) {
    BlockBase* low = Place(kOverlay, "still.png", 0);
    BlockBase* high = Place(kOverlay, "still.png", 5);
    LTimelineTableCellView* cell = CellOf(kOverlay, 50);
    ASSERT_EQ(cell->clipCells().size(), 2U);
    auto* lowView = qobject_cast<VEImageOverlayClip*>(cell->clipViewForClip(ClipOf(kOverlay, low)));
    auto* highView = qobject_cast<VEImageOverlayClip*>(cell->clipViewForClip(ClipOf(kOverlay, high)));
    ASSERT_TRUE(lowView != nullptr && highView != nullptr);
    // Starts 5 ms apart: tabs side by side.
    EXPECT_EQ(lowView->currentOffset(), 0.0);
    EXPECT_EQ(highView->currentOffset(), 17.0);
    // The clip data's frame is the body.
    EXPECT_EQ(lowView->displayFrame().height(), 40.0);

    TimelineClipData* clip = lowView->resClip();
    clip->setPlayState(1);
    EXPECT_FALSE(lowView->progressView()->isHidden());
    clip->setPlayProgress(0.5);
    EXPECT_NEAR(lowView->progressView()->geometry().x(), lowView->frame().width() / 2, 1.0);
    clip->setPlayState(2);
    EXPECT_FALSE(lowView->progressView()->isHidden());
    clip->setPlayState(0);
    EXPECT_TRUE(lowView->progressView()->isHidden());

    // "Bring to Front" follows the clip data's answer: the lower clip can rise, the top one not.
    ScriptedClipMenus menus;
    lowView->showContextMenu(QPointF(60, 30));
    highView->showContextMenu(QPointF(60, 30));
    ASSERT_EQ(menus.enabled.size(), 2U);
    EXPECT_EQ(menus.enabled[0].at(ClipMenuTag::kBringToFront), ClipOf(kOverlay, low)->canBringToFront());
    EXPECT_TRUE(menus.enabled[0].at(ClipMenuTag::kBringToFront));
    EXPECT_FALSE(menus.enabled[1].at(ClipMenuTag::kBringToFront));
    EXPECT_EQ(menus.shown[0], clipkinds::ImageOverlayMenuTags());

    // Choosing it changes the layer order through one undoable step.
    menus.choose = ClipMenuTag::kBringToFront;
    lowView->showContextMenu(QPointF(60, 30));
    EXPECT_FALSE(ClipOf(kOverlay, low)->canBringToFront());
    timeline.Undo();
    EXPECT_TRUE(ClipOf(kOverlay, low)->canBringToFront());
}

TEST_F(ClipViewModelTest, DeletingAClipFromItsMenuRemovesItsViewAndRippleDeleteClosesTheGap) {
    BlockBase* a = Place(kOverlay, "still.png", 0);
    BlockBase* b = Place(kOverlay, "still.png", 20000);
    LTimelineTableCellView* cell = CellOf(kOverlay, 50);
    ASSERT_EQ(cell->clipCells().size(), 2U);
    QPointer<LTimelineClipView> first = cell->clipViewForClip(ClipOf(kOverlay, a));
    ASSERT_TRUE(first);
    cell->selectSlices({first.data()}, false);

    ScriptedClipMenus menus;
    menus.choose = ClipMenuTag::kDelete;
    first->showContextMenu(QPointF(40, 30));
    // The model removed the block; the row dropped the view (deleted once the menu is gone).
    ASSERT_EQ(cell->clipCells().size(), 1U);
    EXPECT_EQ(ClipOf(kOverlay, a), nullptr);
    EXPECT_TRUE(first->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // Ripple delete from the first clip's menu: the later clip moves left into the gap.
    timeline.Undo();
    ASSERT_TRUE(SpinUntil([&] { return cell->clipCells().size() == 2U; }));
    LTimelineClipView* second = cell->clipViewForClip(ClipOf(kOverlay, b));
    ASSERT_NE(second, nullptr);
    const double before = ClipOf(kOverlay, b)->start();
    menus.choose = ClipMenuTag::kRippleDelete;
    cell->clipViewForClip(ClipOf(kOverlay, a))->showContextMenu(QPointF(40, 30));
    EXPECT_EQ(ClipOf(kOverlay, a), nullptr);
    EXPECT_LT(ClipOf(kOverlay, b)->start(), before);
    // The row follows the model: a ripple edit animates the remaining view to where its clip
    // now starts.
    const double target = ruler->posFromMsec(ClipOf(kOverlay, b)->start());
    EXPECT_NE(cell->frameAnimation(second), nullptr);
    EXPECT_TRUE(SpinUntil([&] { return std::abs(second->frame().x() - target) < 1.0; }));
}

TEST_F(ClipViewModelTest, BackgroundsByKind) {
    auto* effect = new VideoEffectBlock(Effect("blur"));
    effect->SetDuration(2000.0);
    TimelineClipData* effectClip = PlaceOn(kEffect, effect, 0);
    ASSERT_NE(effectClip, nullptr);
    VEResClipView plainEffect(effectClip);
    EXPECT_EQ(plainEffect.backgroundColor(), QColor(46, 46, 46));
    // The tabbed effect view draws the tabbed kinds' grey.
    VEVEffectClip effectView(effectClip);
    effectView.setFrame(QRectF(0, 0, 120, 50));
    EXPECT_TRUE(Near(Draw(effectView).pixelColor(110, 45), QColor(64, 64, 64), 2));

    TimelineClipData* overlay = ClipOf(kOverlay, Place(kOverlay, "clip4.mp4", 0));
    EXPECT_EQ(VEResClipView(overlay).backgroundColor(), QColor(26, 26, 26));
    auto* title = new TitleBlock(Effect("opener"));
    auto opener = TimelineClipData::clipDataWithCPointer(title, Track(kSubtitle));
    EXPECT_EQ(VEResClipView(opener.get()).backgroundColor(), QColor(26, 26, 26));
    opener->clearWatcher();
    delete title;

    // The picture clip follows "VideoTrackSnapShot" at every redraw.
    TimelineClipData* picture = ClipOf(kVideo, Place(kVideo, "still.png", 0));
    VEImageClip view(picture);
    view.setFrame(QRectF(0, 0, 300, 40));
    Settings().setConfigureValue(true, QStringLiteral("VideoTrackSnapShot"));
    EXPECT_TRUE(Near(Draw(view).pixelColor(250, 36), QColor(30, 37, 54), 2));
    Settings().setConfigureValue(false, QStringLiteral("VideoTrackSnapShot"));
    EXPECT_TRUE(Near(Draw(view).pixelColor(250, 36), QColor(64, 64, 64), 2));
}

TEST_F(ClipViewModelTest, MarkersAwayFromTheEndsAreDrawnHitAndHaveTheirOwnMenu) {
    ListMarkers markers;
    TimelineClipData* clip = ClipOf(kVideo, Place(kVideo, "clip4.mp4", 0));
    QObject edge;
    edge.setObjectName("edge");
    QObject first;
    first.setObjectName("first");
    QObject middle;
    middle.setObjectName("middle");
    markers.lists[clip] = {{0.0005, &edge}, {0.001, &first}, {2000.0, &middle}};
    auto* view = new VEImageClip(clip);
    LTimelineTableCellView* cell = CellOf(kAudio);  // any row: the view is placed by hand
    cell->mutableClipCells().push_back(view);
    cell->addSubview(view);
    view->setFrame(QRectF(10, 0, 100, 40));  // 4000 ms at 40 ms per point

    // 0.0005 ms is skipped: the point at 0 finds the 0.001 marker.
    EXPECT_EQ(view->tagAtPoint(QPointF(1, 20))->object, &first);
    markers.lists[clip] = {{0.0005, &edge}, {4000 - 0.0005, &edge}};
    EXPECT_FALSE(view->tagAtPoint(QPointF(1, 20)).has_value());
    EXPECT_FALSE(view->tagAtPoint(QPointF(99, 20)).has_value());

    // A marker at 2000 ms is a flag at x 50: white line, nothing at x 56 low down.
    markers.lists[clip] = {{2000.0, &middle}};
    const QImage drawn = Draw(*view);
    EXPECT_GT(MaxRed(drawn, QRect(49, 35, 2, 1)), 120);   // the line
    EXPECT_GT(MaxRed(drawn, QRect(46, 1, 8, 2)), 200);    // the flag at the top
    EXPECT_LT(MaxRed(drawn, QRect(60, 35, 1, 1)), 80);

    // A right click within 6 points of the line, at any height, opens the four-item marker menu.
    ScriptedClipMenus menus;
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(45, 38));
    ASSERT_EQ(menus.shown.size(), 1U);
    EXPECT_EQ(menus.shown[0], clipkinds::MarkerMenuTags());
    // Away from it: the clip menu.
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(80, 5));
    EXPECT_EQ(menus.shown[1], clipkinds::ImageClipMenuTags());

    // "Delete Markers in Clip" removes all of them, whichever was clicked.
    markers.lists[clip] = {{1000.0, &first}, {2000.0, &middle}};
    menus.choose = ClipMenuTag::kDeleteMarkersInClip;
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(52, 20));
    EXPECT_TRUE(markers.lists[clip].empty());
    EXPECT_EQ(markers.log, std::vector<std::string>{"deleteAll"});
}

TEST_F(ClipViewModelTest, MoveForwardAndBackSwapNeighboursInOneStepForEveryMainTrackKind) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 0);
    BlockBase* c = Place(kVideo, "clip10.mp4", 0);
    ScriptedClipMenus menus;
    VEImageClip first(ClipOf(kVideo, a));
    VEOpenerClip middle(ClipOf(kVideo, b));
    VEFreezeVideoClip last(ClipOf(kVideo, c));
    for (LTimelineClipView* view : std::vector<LTimelineClipView*>{&first, &middle, &last}) {
        view->setFrame(QRectF(0, 0, 100, 40));
        view->showContextMenu(QPointF(50, 20));
    }
    ASSERT_EQ(menus.enabled.size(), 3U);
    EXPECT_FALSE(menus.enabled[0].at(ClipMenuTag::kMoveForward));
    EXPECT_TRUE(menus.enabled[0].at(ClipMenuTag::kMoveBack));
    EXPECT_TRUE(menus.enabled[1].at(ClipMenuTag::kMoveForward));
    EXPECT_TRUE(menus.enabled[1].at(ClipMenuTag::kMoveBack));
    EXPECT_TRUE(menus.enabled[2].at(ClipMenuTag::kMoveForward));
    EXPECT_FALSE(menus.enabled[2].at(ClipMenuTag::kMoveBack));
    // The opener clip leaves its clipboard items enabled as made.
    for (int tag : {ClipMenuTag::kCopy, ClipMenuTag::kCut, ClipMenuTag::kPaste, ClipMenuTag::kDelete}) {
        EXPECT_TRUE(menus.enabled[1].at(tag)) << tag;
    }
    EXPECT_EQ(menus.shown[1], clipkinds::OpenerMenuTags());
    EXPECT_EQ(menus.shown[2], clipkinds::FreezeMenuTags());

    // "Move Back" on the first clip puts it after its neighbour, in one undo step.
    ClipOf(kVideo, a)->setSelectedState(true);
    menus.choose = ClipMenuTag::kMoveBack;
    first.showContextMenu(QPointF(50, 20));
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, b)->start(), 0.0);
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, a)->start(), 6000.0);
    timeline.Undo();
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, a)->start(), 0.0);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    // "Move Forward" on the freeze kind puts the last clip before its neighbour.
    ClipOf(kVideo, a)->setSelectedState(false);
    ClipOf(kVideo, c)->setSelectedState(true);
    menus.choose = ClipMenuTag::kMoveForward;
    last.showContextMenu(QPointF(50, 20));
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, c)->start(), 4000.0);
    timeline.Undo();
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
}

TEST_F(ClipViewModelTest, OpenersAreTrimmedByTheirEdgesAndTheDragPreviewStaysWithinTwoVisibleWidths) {
    auto* title = new TitleBlock(Effect("opener"));
    auto opener = TimelineClipData::clipDataWithCPointer(title, Track(kSubtitle));
    VEOpenerClip main(opener.get());
    VEOpenerOverlayClip overlay(opener.get());
    for (LTimelineClipView* view : std::vector<LTimelineClipView*>{&main, &overlay}) {
        view->setFrame(QRectF(0, 0, 100, 50));
        view->changeSelectedState(true);
        // Selected: a cursor and a handle at each edge, as on any trimmable clip.
        EXPECT_EQ(view->cursorRects().size(), 2U);
        EXPECT_EQ(view->clickPointCanResize(QPointF(1, 45)), 1);
        EXPECT_EQ(view->clickPointCanResize(QPointF(99, 45)), 2);
        EXPECT_EQ(view->clickPointCanResize(QPointF(50, 45)), 0);
        view->changeSelectedState(false);
    }
    opener->clearWatcher();
    delete title;

    // A 10-minute clip dragged over a 500-point table: at most 1000 points of the ruler.
    auto* group = new MainBlockArray();
    ASSERT_TRUE(group->AddChild(Media("still.png")));
    ASSERT_TRUE(ModelTrack(kOverlay)->AddChild(group));
    group->SetDuration(600000.0);
    auto* temp = dynamic_cast<TimelineTempClip*>(ClipOf(kOverlay, group));
    ASSERT_NE(temp, nullptr);
    VEPreviewClip* preview = VEPreviewClip::slicePreview(temp, 500);
    // Each row gets a preview of its own: the row a drag leaves deletes its view.
    VEPreviewClip* other = VEPreviewClip::slicePreview(temp, 500);
    EXPECT_NE(other, preview);
    delete other;
    preview->setRulerView(ruler.get());
    EXPECT_LE(preview->endTime() - preview->startTime(), ruler->msecFromPixels(1000) + 1e-6);
    EXPECT_DOUBLE_EQ(preview->duration(), ruler->msecFromPixels(1000));
    EXPECT_EQ(preview->representedMedias(), std::vector<TimelineClipData*>{temp});
    preview->setFrame(QRectF(0, 0, 200, 40));
    const QImage drawn = Draw(*preview, Qt::black);
    EXPECT_GT(drawn.pixelColor(100, 20).red(), 20);  // the translucent fill
    delete preview;
    delete ModelTrack(kOverlay)->RemoveChild(group);
}

TEST_F(ClipViewModelTest, TransitionsShowIconsAndHandlesOnTheirNeighboursSides) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 0);
    TransitionBlock* both = Join(a, b, 3500.0);
    MediaFileBlock stray(Media("clip4.mp4"));
    TransitionBlock* half = Join(b, &stray, 9500.0);
    {
        VETransitionClip leftOnly(ClipOf(kVideo, half));
        VETransitionClip joined(ClipOf(kVideo, both));
        ASSERT_TRUE(leftOnly.hasLeft() && !leftOnly.hasRight());
        ASSERT_TRUE(joined.hasLeft() && joined.hasRight());

        leftOnly.setFrame(QRectF(0, 0, 60, 40));
        leftOnly.changeSelectedState(true);
        const QImage selected = Draw(leftOnly);
        // One handle, on the left; none on the right.
        EXPECT_TRUE(Near(selected.pixelColor(3, 5), Qt::white, 30));
        EXPECT_FALSE(Near(selected.pixelColor(56, 5), Qt::white, 30));
        // One icon against the right edge, none in the middle.
        const QColor ink(230, 230, 230);
        EXPECT_GT(Count(selected, QRect(46, 14, 12, 12), ink, 40), 10);
        EXPECT_EQ(Count(selected, QRect(20, 16, 12, 9), ink, 40), 0);
        // Selected, it stands one point further from the edge.
        leftOnly.changeSelectedState(false);
        const QImage plain = Draw(leftOnly);
        const int selectedLeft = LeftmostColumn(selected, QRect(40, 14, 20, 12), ink, 40);
        ASSERT_GE(selectedLeft, 0);
        EXPECT_EQ(LeftmostColumn(plain, QRect(40, 14, 20, 12), ink, 40), selectedLeft + 1);

        // Labels only above 30 points; handles only above 12.5.
        joined.resClip()->setName(QStringLiteral("Wipe"));
        joined.setFrame(QRectF(0, 0, 30, 40));
        EXPECT_LT(MaxRed(Draw(joined), QRect(0, 0, 30, 13)), 200);
        joined.setFrame(QRectF(0, 0, 31, 40));
        EXPECT_GT(MaxRed(Draw(joined), QRect(0, 0, 31, 13)), 200);
        joined.changeSelectedState(true);
        joined.setFrame(QRectF(0, 0, 12.5, 40));
        EXPECT_FALSE(Near(Draw(joined).pixelColor(3, 5), Qt::white, 30));
        joined.setFrame(QRectF(0, 0, 13, 40));
        EXPECT_TRUE(Near(Draw(joined).pixelColor(3, 5), Qt::white, 30));
    }
    dynamic_cast<AbleVideoTrackBlock*>(&stray)->DetachInTransition();
}

TEST_F(ClipViewModelTest, TextClipsAreLabelledByTheSettingAndSubtitleFilesAreNotTrimmed) {
    TimelineClipData* title = PlaceOn(kSubtitle, new TextEffectBlock(TextEffect("\"Hello\"")), 0);
    ASSERT_NE(title, nullptr);
    title->setName(QStringLiteral("Title"));
    VETextClip view(title);
    view.setFrame(QRectF(0, 0, 200, 50));
    Settings().setConfigureValue(true, QStringLiteral("VideoTrackSnapShot"));
    EXPECT_EQ(view.label().text, QStringLiteral("Title:Hello"));
    EXPECT_EQ(view.label().dimmedFrom, 6);
    // The content part is drawn dimmer than the name.
    const QImage drawn = DrawContentWide(view, 300);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const int nameEnd = 47 + static_cast<int>(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Title:")));
    EXPECT_GT(MaxRed(drawn, QRect(47, 5, nameEnd - 47, 40)), 235);
    const int content = MaxRed(drawn, QRect(nameEnd + 1, 5, 60, 40));
    EXPECT_GT(content, 120);
    EXPECT_LT(content, 200);
    Settings().setConfigureValue(false, QStringLiteral("VideoTrackSnapShot"));
    EXPECT_EQ(view.label().text, QStringLiteral("Title"));
    EXPECT_EQ(view.label().dimmedFrom, -1);

    // No label at 26 points or narrower (the inset bounds must exceed 20), nor where its room after
    // the thumbnail is narrower than "…"; a label longer than its room ends inside the clip's
    // border (4 points in from its right edge).
    view.setFrame(QRectF(0, 0, 26, 50));
    EXPECT_LT(MaxRed(DrawContentWide(view, 300), QRect(47, 0, 250, 50)), 50);
    view.setFrame(QRectF(0, 0, 27, 50));
    EXPECT_LT(MaxRed(DrawContentWide(view, 300), QRect(47, 0, 250, 50)), 50) << "no room after the thumbnail";
    view.setFrame(QRectF(0, 0, 66, 50));
    EXPECT_GT(MaxRed(DrawContentWide(view, 300), QRect(47, 5, 15, 40)), 120) << "the label's beginning";
    EXPECT_LT(MaxRed(DrawContentWide(view, 300), QRect(62, 0, 230, 50)), 50) << "nothing past its room";
    // A title is trimmable: handles, cursors, edges.
    view.setFrame(QRectF(0, 0, 100, 50));
    view.changeSelectedState(true);
    EXPECT_EQ(view.cursorRects().size(), 2U);
    EXPECT_EQ(view.clickPointCanResize(QPointF(1, 45)), 1);
    EXPECT_TRUE(Near(Draw(view).pixelColor(97, 45), Qt::white, 30));

    auto* subtitles = Own(new SubtitleFileResource(nullptr, nullptr, "subtitles"));
    auto* file = new StrFileBlock(subtitles);
    auto fileClip = TimelineClipData::clipDataWithCPointer(file, Track(kSubtitle));
    {
        VETextClip fileView(fileClip.get());
        fileView.setFrame(QRectF(0, 0, 100, 50));
        fileView.changeSelectedState(true);
        EXPECT_TRUE(fileView.isLocalFile());
        EXPECT_TRUE(fileView.cursorRects().empty());
        EXPECT_EQ(fileView.clickPointCanResize(QPointF(1, 45)), 0);
        Settings().setConfigureValue(true, QStringLiteral("VideoTrackSnapShot"));
        EXPECT_EQ(fileView.label().text, fileClip->name());
        EXPECT_FALSE(Near(Draw(fileView).pixelColor(97, 45), Qt::white, 30));  // no handle
    }
    fileClip->clearWatcher();
    delete file;
}

TEST_F(ClipViewModelTest, TheBlanksMenuPastesOnlyWhenTheTimelineCanAndRippleDeletesTheGap) {
    BlockBase* a = Place(kOverlay, "still.png", 1000);
    BlockBase* b = Place(kOverlay, "still.png", 20000);
    LTimelineTableCellView* cell = CellOf(kOverlay, 50);
    const double aEnd = ClipOf(kOverlay, a)->end();
    ASSERT_TRUE(cell->testAndDisplayBlank(ruler->posFromMsec(aEnd + 1000)));
    EXPECT_EQ(cell->blankLeftRefCell(), cell->clipViewForClip(ClipOf(kOverlay, a)));

    ScriptedClipMenus menus;
    cell->showBlankMenu(QPointF(10, 10));
    ASSERT_EQ(menus.enabled.size(), 1U);
    EXPECT_FALSE(wrapper->canPaste(Track(kOverlay), aEnd + 1000));
    EXPECT_FALSE(menus.enabled[0].at(ClipMenuTag::kPaste));

    menus.choose = ClipMenuTag::kRippleDelete;
    cell->showBlankMenu(QPointF(10, 10));
    ASSERT_EQ(delegate.removed.size(), 1U);
    EXPECT_DOUBLE_EQ(delegate.removed[0].location, aEnd);
    EXPECT_DOUBLE_EQ(delegate.removed[0].length, ClipOf(kOverlay, b)->start() - aEnd);
    EXPECT_FALSE(cell->blankShown());

    // A hidden track's row is dimmed.
    Track(kOverlay)->setVisibled(false);
    cell->statusDidChange(Track(kOverlay));
    EXPECT_DOUBLE_EQ(cell->alphaValue(), 0.1);
    EXPECT_GE(delegate.attributeChanges, 1);
}

}  // namespace
}  // namespace timelinetest
