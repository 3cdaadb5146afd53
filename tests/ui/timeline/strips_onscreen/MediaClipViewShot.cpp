// A video clip view on a shown main-track row under a private X server, with the real thumbnail
// tasks: a 3 s clip of a lavfi video that is red, then green, then blue for a second each, with a
// 440 Hz tone, at 40 ms a point. The screen shows the strip's slots in the colours of their media
// times and a waveform whose drawn height halves at volume 0.5; a clip whose media file was deleted
// gets no pictures and still draws its body and name.

#include "timeline/MediaClipViewSupport.h"


#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "attr/audioproperty/IAudioAttribute.h"
#include "model/BlockResource.h"
#include "attr/MediaAttribute.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/VEVideoClipView.h"
#include "ui/timeline/TimelineFixture.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

using namespace timelinetest;

namespace {

// Answers the row's request for its ruler with the fixture's ruler. It keeps a plain pointer, so
// the ruler has to outlive it.
class RulerDelegate : public TimelineTableCellViewDelegate {
public:
    explicit RulerDelegate(LTimelineRulerView* ruler) : ruler_(ruler) {}
    LTimelineRulerView* timelineTableViewRuler(LTimelineTableCellView*) override { return ruler_; }

private:
    LTimelineRulerView* ruler_;
};

// 3 s at 40x90: red, green, blue for a second each, with a loud 440 Hz tone.
bool MakeChangingColourClip(const std::string& path) {
    // The three one-second colours are joined into one picture stream. The source colour is lime
    // because ffmpeg's plain green is only half bright (0, 128, 0) and would fail the 150
    // threshold in HueOf. The yuv420p format needs an even width and height, which 40x90 keeps.
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                              "color=c=red:s=40x90:r=25:d=1[a];color=c=lime:s=40x90:r=25:d=1[b];"
                              "color=c=blue:s=40x90:r=25:d=1[c];[a][b][c]concat=n=3:v=1:a=0[out0]",
                              "-f", "lavfi", "-i", "aevalsrc=0.9*sin(440*2*PI*t):s=44100:d=3", "-ac", "2", "-c:v",
                              "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k",
                              "-shortest", path});
}

enum class Hue { Red, Green, Blue, Other };
// The thresholds leave room for the colour shift of lossy video. A blend such as (128, 128, 0) is
// Other, so a slot that mixes two seconds matches no expected colour.
Hue HueOf(const std::array<int, 3>& c) {
    if (c[0] > 150 && c[1] < 90 && c[2] < 90) {
        return Hue::Red;
    }
    if (c[1] > 150 && c[0] < 90 && c[2] < 90) {
        return Hue::Green;
    }
    if (c[2] > 150 && c[0] < 90 && c[1] < 90) {
        return Hue::Blue;
    }
    return Hue::Other;
}

bool MediaClipViewShotNear(const std::array<int, 3>& c, int r, int g, int b, int tolerance = 12) {
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
}

// Opens its own X connection so that the tests read what the screen shows rather than what Qt
// believes it painted. A test places a clip, passes its data to Show, and reads pixels with Grab
// and then At.
class MediaClipViewShot : public TimelineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        TimelineFixture::SetUp();
        Ensure("colours.mp4", MakeChangingColourClip);
        ruler.setRulerCell(std::make_unique<LTimelineMainRulerCell>(&ruler));
        ruler.setMeasurementUnits(QStringLiteral("frames"));
        ruler.resize(1000, 50);
        ruler.updateRulerView(1.0);  // 1 point a frame: 40 ms a point
        window.setGeometry(0, 0, 1000, 200);
        cell = new LTimelineTableCellView(&window);  // owned by the window
        // The top of 20 and the height of 118 are repeated as numbers in At and WaveHeight, so the
        // three change together.
        cell->setGeometry(0, 20, 1000, 118);
        cell->setDelegate(&delegate);
        cell->setVisibleDocumentRect(0, 1000);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the row or the X connection
        // may not exist yet.
        if (cell != nullptr) {
            cell->setDelegate(nullptr);
        }
        // The thumbnail tasks were given a pointer to this fixture's ruler. It is taken back while
        // the wrapper, which the base TearDown follows, can still be asked for them.
        if (TimelineScreenShot* tasks = TimelineScreenShot::existing(wrapper.get())) {
            tasks->setRuler(nullptr);
        }
        TimelineFixture::TearDown();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
    }
    VEVideoClip* Show(TimelineClipData* clip) {
        auto* view = new VEVideoClip(clip);
        cell->addSliceCells({view}, false);
        cell->realiseClipViews();
        return view;
    }
    // The window's pixels after it painted.
    std::unique_ptr<WindowPixels> Grab() {
        // repaint draws at once, and the wait then gives the X server time to put the result on
        // the screen before it is read.
        window.repaint();
        QTest::qWait(50);
        QApplication::processEvents();
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        auto shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), origin.x() + 1000, origin.y() + 200);
        // At adds this origin to its coordinates, so a Grab has to come before the first At.
        offset = origin;
        return shot;
    }
    // Takes a point in the row's coordinates, with fractions cut off. The point (15, 50) is read
    // 15 right of and 70 below the window's origin.
    std::array<int, 3> At(const WindowPixels& shot, double vx, double vy) const {
        return shot.rgb(offset.x() + static_cast<int>(vx), offset.y() + 20 + static_cast<int>(vy));
    }
    // Rows of the audio band holding pixels of the selected wave colour, from x0 to x1.
    int WaveHeight(const WindowPixels& shot, int x0, int x1) const {
        // Only the lowest 34 rows, 84 to 117, are searched. The result spans the first to the last
        // matching row, gaps included: matches from 90 to 111 give 22, and no match gives 0.
        int first = -1;
        int last = -1;
        for (int y = 118 - 34; y < 118; ++y) {
            for (int px = x0; px < x1; ++px) {
                if (MediaClipViewShotNear(At(shot, px, y), 0x73, 0xb9, 0xff, 30)) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        return first < 0 ? 0 : last - first + 1;
    }

    ::Display* x = nullptr;
    // Declared before the delegate that points to it. Members die in reverse order, so the window
    // and its row go first, then the delegate, then the ruler.
    LTimelineRulerView ruler;
    RulerDelegate delegate{&ruler};
    QWidget window;
    LTimelineTableCellView* cell = nullptr;
    QPoint offset;
};

TEST_F(MediaClipViewShot, StripSlotsShowTheirColoursAndTheWaveHalvesAtHalfVolume) {
    BlockBase* block = Place(kVideo, "colours.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, block));
    ASSERT_NE(clip, nullptr);
    TimelineScreenShot::of(wrapper.get())->setRuler(&ruler);
    VEVideoClip* view = Show(clip);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 3000 ms at 40 ms a point is 75 points.
    ASSERT_NEAR(view->frame().width(), 75, 1);

    clip->requestThumbnails(-1.0);
    // Slots can exist before their pictures do, hence two waits. The second would pass at once on
    // an empty list, so this one first makes sure that there are slots.
    ASSERT_TRUE(SpinUntil([&] { return clip->screenshots().size() >= 3 && clip->waveForm().has_value(); }, 30000))
        << clip->screenshots().size() << " pictures";
    ASSERT_TRUE(SpinUntil([&] {
        for (const auto& shot : clip->screenshots()) {
            if (shot.videoImage.isNull()) {
                return false;
            }
        }
        return true;
    }, 30000));

    auto shot = Grab();
    ASSERT_TRUE(shot->valid());
    int checked = 0;
    for (const ClipScreenShot& slot : clip->screenshots()) {
        // The middle of the slot's visible part (the slots are 30 points wide).
        const double sx = ruler.pixelsFromMsec(slot.time) + std::min(15.0, (74 - ruler.pixelsFromMsec(slot.time)) / 2);
        // A slot at 60 points is sampled at 60 + min(15, 7) = 67. One starting at 72 or later
        // shows too little before the clip's end and is skipped.
        if (sx >= 73) {
            continue;
        }
        // The expected colour follows the slot's own media time in seconds; exactly 1.0 counts as
        // green and 2.0 as blue.
        const Hue want = slot.fileTime < 1.0 ? Hue::Red : slot.fileTime < 2.0 ? Hue::Green : Hue::Blue;
        const auto c = At(*shot, sx, 50);
        EXPECT_EQ(HueOf(c), want) << "slot at " << slot.time << " ms, media " << slot.fileTime << " s: " << c[0] << ","
                                  << c[1] << "," << c[2];
        ++checked;
    }
    // Keeps the loop from passing merely because it skipped slots.
    EXPECT_GE(checked, 3);

    // Selected, the wave is drawn in its full colour.
    view->changeSelectedState(true);
    shot = Grab();
    // WaveHeight knows only the selected wave colour, so the clip must be selected before this.
    // Columns 4 to 69 stay clear of both ends of the 75-point clip.
    const int full = WaveHeight(*shot, 4, 70);
    EXPECT_GE(full, 16) << "a loud tone fills most of the band";

    auto* media = dynamic_cast<MediaAttribute*>(dynamic_cast<BlockResource*>(block)->GetAttribute());
    ASSERT_NE(media, nullptr);
    auto* audio = dynamic_cast<IAudioAttribute*>(media->getAudioAttribute());
    ASSERT_NE(audio, nullptr);
    // The volume is set on the model, and the next check confirms that the clip reads it from
    // there. No new waveform is requested, only a repaint.
    audio->setVolume(0.5F);
    ASSERT_DOUBLE_EQ(clip->volume(), 0.5);
    view->update();
    auto half = Grab();
    // A full height of 30 rows accepts 12.5 to 17.5.
    EXPECT_NEAR(WaveHeight(*half, 4, 70), full / 2.0, 2.5);
}

TEST_F(MediaClipViewShot, ClipOfADeletedFileDrawsItsBodyAndNameWithoutPictures) {
    // A private copy is deleted, so the shared colours.mp4 stays for other tests. The process id
    // keeps parallel runs apart.
    const std::string copy = MediaFolder() + "/gone-" + std::to_string(getpid()) + ".mp4";
    std::filesystem::copy_file(MediaFile("colours.mp4"), copy, std::filesystem::copy_options::overwrite_existing);
    MediaFileResource* resource = CreateMediaFileResource(nullptr, copy.c_str(), nullptr);
    ASSERT_NE(resource, nullptr);
    resources.emplace_back(resource);
    auto* block = new MediaFileBlock(resource);
    ASSERT_TRUE(block->InitAttribute());
    ASSERT_TRUE(ModelTrack(kVideo)->AddBlock(block, 0));
    // Removed only after the block is initialised and on its track, so the file is already gone
    // when the pictures are requested.
    std::filesystem::remove(copy);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, block));
    ASSERT_NE(clip, nullptr);
    TimelineScreenShot::of(wrapper.get())->setRuler(&ruler);
    // Four points a frame make the 75 frames 300 points wide.
    ruler.updateRulerView(4.0);  // wide enough for the name
    VEVideoClip* view = Show(clip);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clip->requestThumbnails(-1.0);
    // Pictures that should never come give no condition to wait for, so the tasks get a fixed
    // time. The check below holds both for no slots and for slots with null pictures.
    timelinetest::Drain(1500);
    for (const auto& slot : clip->screenshots()) {
        EXPECT_TRUE(slot.videoImage.isNull());
    }
    auto shot = Grab();
    ASSERT_TRUE(shot->valid());
    const double w = view->frame().width();
    ASSERT_GT(w, 150);
    // Sampled near the right end, away from the name's letters at the left.
    EXPECT_TRUE(MediaClipViewShotNear(At(*shot, w - 20, 4), 30, 37, 54)) << "the name bar";
    EXPECT_TRUE(MediaClipViewShotNear(At(*shot, 40, 50), 0, 0, 0)) << "the strip, empty";
    int name = 0;
    for (int y = 0; y < 15; ++y) {
        for (int px = 2; px < 120; ++px) {
            // Counts pixels close to the name's colour; the wide tolerance takes in part of the
            // letters' smoothed edges. This shows that text is there, not what it says.
            name += MediaClipViewShotNear(At(*shot, px, y), 0x4b, 0x58, 0x73, 25) ? 1 : 0;
        }
    }
    EXPECT_GT(name, 5) << "the name in its colour";
}

}  // namespace

