// The media clip views over real clip data (a probed lavfi video with a tone on the main, overlay
// and audio tracks of a real timeline) inside a row cell whose ruler counts frames at 25 per
// second: display frames, snap points, marker hits, the menus with their enabling and commands,
// the emptied strip at the end of a live zoom, and what the views paint.

#include "timeline/MediaClipViewSupport.h"


#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>

#include "TimelineFixture.h"
#include "base/CJsonConfigurations.h"
#include "bridge/AppConfWrapper.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/VEAudioClipView.h"
#include "timeline/VEVideoClipView.h"
#include "timeline/VEVideoOverlayClipView.h"

using namespace timelinetest;
using namespace mediaclip;

namespace {

// The row cell's ruler comes from its delegate.
class RulerDelegate : public TimelineTableCellViewDelegate {
public:
    explicit RulerDelegate(LTimelineRulerView* ruler) : ruler_(ruler) {}
    LTimelineRulerView* timelineTableViewRuler(LTimelineTableCellView*) override { return ruler_; }

private:
    LTimelineRulerView* ruler_;
};

bool MediaClipViewNear(const QColor& c, const QColor& want, int tolerance = 6) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

std::vector<int> EnabledTags(QMenu& menu) {
    std::vector<int> out;
    for (QAction* a : menu.actions()) {
        if (!a->isSeparator() && a->isEnabled()) {
            out.push_back(ClipMenu::TagOf(a));
        }
    }
    return out;
}

bool Has(const std::vector<int>& tags, int tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

class MediaClipViewTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        ruler.setRulerCell(std::make_unique<LTimelineMainRulerCell>(&ruler));
        ruler.setMeasurementUnits(QStringLiteral("frames"));
        ruler.resize(800, 50);
        ruler.updateRulerView(4.0);  // 4 points a frame: 10 ms a point
        cell.setDelegate(&delegate);
        cell.resize(800, 118);
        cell.setVisibleDocumentRect(0, 800);
    }
    void TearDown() override {
        cell.setDelegate(nullptr);
        SetDetachedClipSettings(nullptr);
        TimelineFixture::TearDown();
    }
    // Application settings of the test's own for the clips of this timeline (it has no application).
    AppConfWrapper& Settings() {
        if (!settings) {
            config = std::make_unique<CJsonConfigurations>();
            config->Load(MediaFolder() + "/strips-settings-" + std::to_string(getpid()) + ".json");
            settings = std::make_unique<AppConfWrapper>(config.get(), QString::fromStdString(MediaFolder() + "/strips-base"));
            SetDetachedClipSettings(settings.get());
        }
        return *settings;
    }
    std::unique_ptr<CJsonConfigurations> config;
    std::unique_ptr<AppConfWrapper> settings;
    // A view of the clip placed in the row cell at its time.
    template <class View>
    View* Show(TimelineClipData* clip, double height) {
        auto* view = new View(clip);
        cell.addSubview(view);
        view->setFrame(QRectF(ruler.pixelsFromMsec(clip->start()), 0, ruler.pixelsFromMsec(clip->duration()), height));
        cell.realiseClipViews();
        return view;
    }
    void PlayheadAt(double ms) { ruler.setMarkerLocation(ruler.posFromMsec(ms)); }

    RecordingThumbnailQueue thumbs;  // no decoding in these tests
    LTimelineRulerView ruler;
    RulerDelegate delegate{&ruler};
    LTimelineTableCellView cell;
};

TEST_F(MediaClipViewTest, VideoViewFramesSnapPointsAndMarkers) {
    BlockBase* block = Place(kVideo, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, block));
    ASSERT_NE(clip, nullptr);
    VEVideoClip* view = Show<VEVideoClip>(clip, 118);
    const double w = view->frame().width();
    ASSERT_NEAR(w, 200, 1);
    // The clip data's display frame is the strip: the view less the name bar and the audio band.
    EXPECT_EQ(clip->displayFrame(), QRectF(0, 15, w, 118 - 49));

    ASSERT_TRUE(clip->canAddTagAtTime(520, false));
    clip->addTagAtTime(520, false);  // 13 frames: 52 points
    ASSERT_TRUE(SpinUntil([&] { return clip->tags().size() == 1; }, 3000));
    const auto points = view->refPoints();
    ASSERT_EQ(points.size(), 3U);
    EXPECT_DOUBLE_EQ(points[0].position, 0);
    EXPECT_DOUBLE_EQ(points[1].position, w);
    EXPECT_DOUBLE_EQ(points[1].time, clip->end());
    EXPECT_DOUBLE_EQ(points[2].position, 52);
    EXPECT_DOUBLE_EQ(points[2].time, 520);
    EXPECT_EQ(view->tagAtPoint(QPointF(48, 60)), clip->tags()[0].get());
    EXPECT_EQ(view->tagAtPoint(QPointF(150, 60)), nullptr);

    // A right click on the marker: the four marker commands, carrying the marker.
    auto menu = view->menuForEvent(QPointF(52, 60));
    EXPECT_EQ(ClipMenu::Tags(*menu), (std::vector<int>{1010, 1008, 0, 1012, 1013}));
    EXPECT_EQ(ClipMenu::ObjectOf(ClipMenu::Find(*menu, 1012)), clip->tags()[0].get());
    EXPECT_EQ(ClipMenu::Find(*menu, 1010)->text(), QStringLiteral("Move to Timeline"));
    // "Delete Marker" removes it.
    view->contextMenuClicked(ClipMenu::Find(*menu, 1012));
    EXPECT_TRUE(SpinUntil([&] { return clip->tags().empty(); }, 3000));
}

TEST_F(MediaClipViewTest, VideoMenuEnablingFollowsTheClipAndMuteToggles) {
    BlockBase* block = Place(kVideo, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, block));
    ASSERT_NE(clip, nullptr);
    VEVideoClip* view = Show<VEVideoClip>(clip, 118);

    auto menu = view->menuForEvent(QPointF(150, 60));
    EXPECT_EQ(ClipMenu::Tags(*menu), (std::vector<int>{1001, 1000, 0, 2003, 2004, 0, 1007, 1011, 1014, 0, 2002, 2000,
                                                      2001, 0, 1002, 1003, 1004, 1006}));
    EXPECT_EQ(ClipMenu::Find(*menu, 2000)->text(), QStringLiteral("Detach Audio"));
    EXPECT_EQ(ClipMenu::Find(*menu, 2002)->text(), QStringLiteral("Mute"));

    // The play-head inside the clip: split and the clip marker are allowed; a lone clip cannot move.
    PlayheadAt(1000);
    view->menuWillOpen(menu.get());
    std::vector<int> enabled = EnabledTags(*menu);
    EXPECT_TRUE(Has(enabled, 1007));
    EXPECT_TRUE(Has(enabled, 1011));
    EXPECT_FALSE(Has(enabled, 2003));
    EXPECT_FALSE(Has(enabled, 2004));
    EXPECT_EQ(Has(enabled, 2000), clip->canDetachAudio());
    EXPECT_EQ(Has(enabled, 2001), clip->canResetAudio());
    EXPECT_TRUE(Has(enabled, 2002)) << "the clip has audio";
    EXPECT_TRUE(Has(enabled, 1000) && Has(enabled, 1001) && Has(enabled, 1006));
    QAction* mute = ClipMenu::Find(*menu, 2002);
    EXPECT_TRUE(mute->isCheckable());
    EXPECT_FALSE(mute->isChecked());

    // Choosing "Mute" mutes; the next menu shows the check and choosing it again unmutes.
    view->contextMenuClicked(mute);
    ASSERT_TRUE(SpinUntil([&] { return clip->mute(); }, 3000));
    auto again = view->menuForEvent(QPointF(150, 60));
    view->menuWillOpen(again.get());
    EXPECT_TRUE(ClipMenu::Find(*again, 2002)->isChecked());
    view->contextMenuClicked(ClipMenu::Find(*again, 2002));
    EXPECT_TRUE(SpinUntil([&] { return !clip->mute(); }, 3000));

    // The play-head at the clip's start: no split there.
    PlayheadAt(0);
    auto atStart = view->menuForEvent(QPointF(150, 60));
    view->menuWillOpen(atStart.get());
    EXPECT_FALSE(Has(EnabledTags(*atStart), 1007));

    // "Split" splits (the selected clip) at the play-head, not at the click.
    view->changeSelectedState(true);
    PlayheadAt(800);
    auto split = view->menuForEvent(QPointF(150, 60));
    view->menuWillOpen(split.get());
    view->contextMenuClicked(ClipMenu::Find(*split, 1007));
    ASSERT_TRUE(SpinUntil([&] { return Track(kVideo)->resClips().size() == 2; }, 3000));
    double firstEnd = 1e9;
    for (const auto& c : Track(kVideo)->resClips()) {
        firstEnd = std::min(firstEnd, c->end());
    }
    EXPECT_NEAR(firstEnd, 800, 41);
}

TEST_F(MediaClipViewTest, VideoViewPaintsItsStripAndEmptiesItAtTheEndOfALiveZoom) {
    BlockBase* block = Place(kVideo, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, block));
    ASSERT_NE(clip, nullptr);
    VEVideoClip* view = Show<VEVideoClip>(clip, 118);
    view->changeSelectedState(true);

    ClipScreenShot shot;
    shot.time = 0;
    shot.duration = 1000;
    shot.videoImage = QImage(90, 69, QImage::Format_RGB32);
    shot.videoImage.fill(Qt::red);
    clip->addScreenshot({shot}, false);
    ClipScreenShot wave;
    wave.duration = 2000;
    wave.waveBezierPath.moveTo(0, 17);
    for (int x = 0; x < 200; x += 2) {
        wave.waveBezierPath.lineTo(x, 4);
        wave.waveBezierPath.lineTo(x + 1, 30);
    }
    clip->setWaveForm(wave);

    const QImage image = view->renderBounds(view->bounds());
    EXPECT_TRUE(MediaClipViewNear(image.pixelColor(40, 50), Qt::red));
    EXPECT_TRUE(MediaClipViewNear(image.pixelColor(150, 50), Qt::black));
    int stroke = 0;
    for (int y = 118 - 34; y < 118; ++y) {
        for (int x = 2; x < 190; ++x) {
            stroke += MediaClipViewNear(image.pixelColor(x, y), VideoWaveColor(), 3) ? 1 : 0;
        }
    }
    EXPECT_GT(stroke, 100);

    // A clip 2 points wide draws nothing at all.
    const QRectF wide = view->frame();
    view->setFrame(QRectF(wide.x(), 0, 2, 118));
    const QImage narrow = view->renderBounds(view->bounds());
    bool uniform = true;
    for (int y = 0; y < narrow.height(); ++y) {
        for (int x = 0; x < narrow.width(); ++x) {
            uniform = uniform && narrow.pixel(x, y) == narrow.pixel(0, 0);
        }
    }
    EXPECT_TRUE(uniform);
    EXPECT_NE(narrow.pixelColor(1, 50), VideoBackgroundColor(true));
    view->setFrame(wide);

    // Dragged: only its outline, no strip.
    view->setMoving(true);
    const QImage dragged = view->renderBounds(view->bounds());
    EXPECT_FALSE(MediaClipViewNear(dragged.pixelColor(40, 50), Qt::red));
    // Its drag image still shows the clip as it was, pictures and all.
    EXPECT_TRUE(MediaClipViewNear(view->draggedThumbnail().image.pixelColor(40, 50), Qt::red));
    EXPECT_TRUE(view->moving());
    view->setMoving(false);

    // The end of a live zoom empties the strip, so it is asked for again at the new scale.
    ASSERT_FALSE(clip->screenshots().empty());
    view->viewWillStartLiveZoom();
    view->viewWillEndLiveZoom();
    EXPECT_TRUE(clip->screenshots().empty());
    // Ended through the clip view base (as the row cell does): the next drawing empties it.
    clip->addScreenshot({shot}, false);
    LTimelineClipView* base = view;
    base->viewWillStartLiveZoom();
    view->renderBounds(view->bounds());  // drawn while zooming
    EXPECT_FALSE(clip->screenshots().empty());
    base->viewWillEndLiveZoom();
    view->renderBounds(view->bounds());
    EXPECT_TRUE(clip->screenshots().empty());
    // Drawn again without a zoom: kept.
    clip->addScreenshot({shot}, false);
    view->renderBounds(view->bounds());
    EXPECT_FALSE(clip->screenshots().empty());
}

TEST_F(MediaClipViewTest, SettingOffShowsTheCompactTileAtTheNextRedraw) {
    BlockBase* video = Place(kVideo, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, video));
    ASSERT_NE(clip, nullptr);
    VEVideoClip* view = Show<VEVideoClip>(clip, 118);
    BlockBase* sound = Place(kAudio, "voice.mp4", 0);
    auto* audio = qobject_cast<TimelineAVClip*>(ClipOf(kAudio, sound));
    ASSERT_NE(audio, nullptr);
    VEAudioClip* audioView = Show<VEAudioClip>(audio, 61);
    ClipScreenShot wave;
    wave.duration = 2000;
    wave.waveBezierPath.moveTo(0, 25.5);
    for (int x = 0; x < 200; x += 2) {
        wave.waveBezierPath.lineTo(x, 5);
        wave.waveBezierPath.lineTo(x + 1, 46);
    }
    audio->setWaveForm(wave);
    audioView->changeSelectedState(true);
    auto strokes = [](const QImage& image) {
        int n = 0;
        for (int y = 10; y < image.height(); ++y) {
            for (int x = 2; x < 190; ++x) {
                n += MediaClipViewNear(image.pixelColor(x, y), AudioWaveColor(), 3) ? 1 : 0;
            }
        }
        return n;
    };

    Settings().setConfigureValue(true, QStringLiteral("VideoTrackSnapShot"));
    EXPECT_TRUE(MediaClipViewNear(view->renderBounds(view->bounds()).pixelColor(190, 4), QColor(30, 37, 54)));
    EXPECT_EQ(view->backgroundColor(), QColor(30, 37, 54));
    EXPECT_GT(strokes(audioView->renderBounds(audioView->bounds())), 100);

    Settings().setConfigureValue(false, QStringLiteral("VideoTrackSnapShot"));
    const QImage tile = view->renderBounds(view->bounds());
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(190, 4), QColor(64, 64, 64)));
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(190, 118 - 5), QColor(64, 64, 64))) << "no audio band";
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(4, 60), Qt::black)) << "the picture box";
    // The audio clip shows its thumbnail box instead of the waveform.
    const QImage box = audioView->renderBounds(audioView->bounds());
    EXPECT_EQ(strokes(box), 0);
    // The box (2, 11, 51, 49) is black above its fitted 16:9 picture.
    EXPECT_TRUE(MediaClipViewNear(box.pixelColor(27, 14), Qt::black));
}

TEST_F(MediaClipViewTest, OverlayViewMenuAndTabBand) {
    BlockBase* block = Place(kOverlay, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kOverlay, block));
    ASSERT_NE(clip, nullptr);
    VEVideoOverlayClip* view = Show<VEVideoOverlayClip>(clip, 79);
    clip->addTagAtTime(520, false);
    ASSERT_TRUE(SpinUntil([&] { return clip->tags().size() == 1; }, 3000));
    EXPECT_EQ(view->tagAtPoint(QPointF(52, 5)), nullptr) << "the tab band";
    EXPECT_EQ(view->tagAtPoint(QPointF(52, 40)), clip->tags()[0].get());
    EXPECT_EQ(view->refPoints().size(), 3U);

    auto menu = view->menuForEvent(QPointF(150, 40));
    const std::vector<int> tags = ClipMenu::Tags(*menu);
    EXPECT_EQ(tags, (std::vector<int>{1001, 1000, 0, 1015, 1017, 1018, 1016, 0, 1007, 1011, 1014, 0, 1002, 1003, 1004,
                                      1006, 1005}));
    for (int absent : {2000, 2001, 2002, 2003, 2004}) {
        EXPECT_FALSE(Has(tags, absent));
    }
    EXPECT_EQ(ClipMenu::Find(*menu, 1005)->text(), QStringLiteral("Ripple Delete"));
    EXPECT_FALSE(view->lapIcon().isNull());
}

TEST_F(MediaClipViewTest, OverlaySettingOffShowsTheCompactTileBelowTheTabBand) {
    BlockBase* block = Place(kOverlay, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kOverlay, block));
    ASSERT_NE(clip, nullptr);
    VEVideoOverlayClip* view = Show<VEVideoOverlayClip>(clip, 79);
    // A 16:9 red thumbnail: fitted into the box (2, 11, 69, 67) it fills its width.
    QImage red(160, 90, QImage::Format_RGB32);
    red.fill(QColor(220, 0, 0));
    clip->setResThumb(red);

    Settings().setConfigureValue(false, QStringLiteral("VideoTrackSnapShot"));
    const QImage tile = view->renderBounds(view->bounds());
    ASSERT_GT(tile.width(), 120);
    // The picture in the middle of the box, black above and below its fitted height.
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(36, 44), QColor(220, 0, 0), 8)) << "the thumbnail";
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(36, 13), Qt::black, 8)) << "the box above the fitted picture";
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(36, 76), Qt::black, 8)) << "the box below it";
    // Right of the box and the name: the tabbed body's own grey, also down to the bottom.
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(tile.width() - 8, 40), QColor(64, 64, 64), 3));
    EXPECT_TRUE(MediaClipViewNear(tile.pixelColor(tile.width() - 8, 76), QColor(64, 64, 64), 3));
    // With the setting on again the next redraw shows the strip's black body instead of the box;
    // the tab band beside the tab is the same either way (the tile never reaches into it).
    Settings().setConfigureValue(true, QStringLiteral("VideoTrackSnapShot"));
    const QImage strip = view->renderBounds(view->bounds());
    for (int x = 30; x < 70; x += 7) {
        EXPECT_EQ(tile.pixelColor(x, 4), strip.pixelColor(x, 4)) << x;
        EXPECT_FALSE(MediaClipViewNear(tile.pixelColor(x, 4), QColor(220, 0, 0), 40)) << x;
    }
    EXPECT_TRUE(MediaClipViewNear(strip.pixelColor(tile.width() - 8, 40), Qt::black, 3));
    EXPECT_FALSE(MediaClipViewNear(strip.pixelColor(36, 44), QColor(220, 0, 0), 40));
}

TEST_F(MediaClipViewTest, AudioViewMarkersMenuAndAudioEditor) {
    BlockBase* block = Place(kAudio, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineAVClip*>(ClipOf(kAudio, block));
    ASSERT_NE(clip, nullptr);
    VEAudioClip* view = Show<VEAudioClip>(clip, 61);
    for (double t : {300.0, 900.0, 1500.0}) {
        clip->addTagAtTime(t, false);
    }
    ASSERT_TRUE(SpinUntil([&] { return clip->tags().size() == 3; }, 3000));
    const auto points = view->refPoints();
    ASSERT_EQ(points.size(), 5U);
    EXPECT_DOUBLE_EQ(points[2].time, 300);
    EXPECT_DOUBLE_EQ(points[4].time, 1500);
    EXPECT_EQ(view->tagAtPoint(QPointF(90, 5)), nullptr) << "the tab strip never hits";
    EXPECT_EQ(view->tagAtPoint(QPointF(90, 30)), clip->tags()[1].get());

    auto menu = view->menuForEvent(QPointF(180, 30));
    EXPECT_EQ(ClipMenu::Tags(*menu),
              (std::vector<int>{1001, 1000, 0, 1007, 1011, 1014, 0, 2000, 0, 1002, 1003, 1004, 1006, 1005, 0, 2001}));
    EXPECT_EQ(ClipMenu::Find(*menu, 2001)->text(), QStringLiteral("Audio Editor"));

    // "Add Marker in Clip" adds at the play-head, not at the click.
    PlayheadAt(1200);
    view->menuWillOpen(menu.get());
    EXPECT_TRUE(ClipMenu::Find(*menu, 2001)->isEnabled());
    view->contextMenuClicked(ClipMenu::Find(*menu, 1011));
    ASSERT_TRUE(SpinUntil([&] { return clip->tags().size() == 4; }, 3000));
    bool atPlayhead = false;
    for (const auto& tag : clip->tags()) {
        atPlayhead = atPlayhead || std::abs(tag->time() - 1200) < 1;
    }
    EXPECT_TRUE(atPlayhead);

    // "Audio Editor" asks the editor view to open the audio editor for this clip.
    Posted posted(QString::fromLatin1(mediaclipview::kOpenAudioEditorNotification), "none");
    view->contextMenuClicked(ClipMenu::Find(*menu, 2001));
    ASSERT_EQ(posted.entries.size(), 1U);
    EXPECT_EQ(posted.entries[0].first, clip);
}

TEST_F(MediaClipViewTest, AudioViewDimsUnselectedAndDrawsItsWave) {
    BlockBase* block = Place(kAudio, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineAVClip*>(ClipOf(kAudio, block));
    ASSERT_NE(clip, nullptr);
    VEAudioClip* view = Show<VEAudioClip>(clip, 61);
    ClipScreenShot wave;
    wave.duration = 2000;
    wave.waveBezierPath.moveTo(0, 25.5);
    for (int x = 0; x < 200; x += 2) {
        wave.waveBezierPath.lineTo(x, 5);
        wave.waveBezierPath.lineTo(x + 1, 46);
    }
    clip->setWaveForm(wave);
    view->changeSelectedState(true);
    const QImage selected = view->renderBounds(view->bounds());
    view->changeSelectedState(false);
    const QImage unselected = view->renderBounds(view->bounds());
    // Away from the wave and the border, the unselected body is darker by 22 %.
    const QColor a = selected.pixelColor(150, 58);
    const QColor b = unselected.pixelColor(150, 58);
    EXPECT_NEAR(b.red(), a.red() * 0.78, 3);
    EXPECT_NEAR(b.blue(), a.blue() * 0.78, 3);
    int stroke = 0;
    for (int y = 10; y < 61; ++y) {
        for (int x = 2; x < 190; ++x) {
            stroke += MediaClipViewNear(selected.pixelColor(x, y), AudioWaveColor(), 3) ? 1 : 0;
        }
    }
    EXPECT_GT(stroke, 100);
}

}  // namespace

