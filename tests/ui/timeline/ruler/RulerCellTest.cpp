// The ruler cells: the base cell's flags, hit zone and label rule, and the main cell's frame rate,
// spacing, geometry and drawing (painted into images and probed at the rectangles the arithmetic
// gives).

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RulerSupport.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerCell.h"

using namespace rulertest;

namespace {

std::shared_ptr<LTimelineRulerTag> TagAt(double ms) {
    auto tag = std::make_shared<LTimelineRulerTag>();
    tag->setTime(ms);
    return tag;
}

TEST(RulerCell, LabelsOnlyNearWholeUnits) {
    const std::pair<float, bool> cases[] = {{3.0F, true}, {2.92F, true}, {3.09F, true}, {2.85F, false},
                                            {3.15F, false}, {0.5F, false}, {-1.05F, true}};
    for (const auto& [v, labelled] : cases) {
        EXPECT_EQ(ShouldLabelLocation(v), labelled) << v;
    }
}

TEST(RulerCell, BaseFlagsHitZoneIsSixPointsWiderAndRemovalClearsTheSelection) {
    LTimelineRulerView ruler;  // the base cell, frames at 25 f/s
    ruler.setMeasurementUnits(QStringLiteral("frames"));
    ruler.resize(400, 50);
    ruler.updateRulerView(1.0);
    TagLog delegate;
    ruler.setTagDelegate(&delegate);
    LTimelineRulerCell* cell = ruler.rulerCell();
    const auto first = TagAt(1000);  // drawn from x 25, 13 wide
    const auto second = TagAt(4000);
    cell->addNewFlagMarker(first);
    cell->addNewFlagMarker(second);

    const std::pair<double, bool> hits[] = {{25.0, false}, {25.5, true}, {38.0, true}, {43.0, true}, {44.0, false}};
    for (const auto& [x, hit] : hits) {
        EXPECT_EQ(cell->tagAtPoistion(QPointF(x, 5)) == first, hit) << x;
    }
    const auto positions = cell->allFlagMarkerPosition();
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[1].position, 100.0);
    EXPECT_EQ(positions[1].time, 4000.0);

    LTimelineRulerTag stranger;
    EXPECT_FALSE(cell->removeFlagMarker(&stranger));
    EXPECT_TRUE(delegate.lines.empty());
    EXPECT_TRUE(cell->removeFlagMarker(first.get()));
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"select none"}));
    EXPECT_EQ(cell->flagMarkers().size(), 1u);
    cell->clearFlagMarker();
    EXPECT_TRUE(cell->flagMarkers().empty());
    EXPECT_EQ(delegate.lines.size(), 1u);  // clearing tells nobody
}

TEST(RulerCell, BaseCellInSecondsLabelsWholeSecondsOnly) {
    LTimelineRulerView ruler;
    ruler.setMeasurementUnits(QStringLiteral("seconds"));
    ruler.setReservedThicknessForMarkers(33);
    ruler.setRuleThickness(16);
    ruler.resize(400, 50);
    ruler.updateRulerView(100.0);  // marks every 0.1 s (10 pt), label positions every 0.5 s
    ruler.setMarkerLocation(390);
    const QImage image = Paint(ruler);
    const QColor background = Hex(0x2a2a2a);
    const int tickY = 48;                       // the bottom row of the bands
    EXPECT_TRUE(Near(image.pixelColor(10, tickY - 3), Hex(0x707070)));  // a short tick, 7 up
    EXPECT_TRUE(Near(image.pixelColor(10, tickY - 10), background));
    EXPECT_TRUE(Near(image.pixelColor(50, tickY - 15), Hex(0x707070)));  // a long tick, 18 up
    // Text above the long ticks at 1 s and 2 s; none at 0.5 s and 1.5 s.
    const auto textAt = [&](int x) {
        int differing = 0;
        for (int y = 0; y < tickY - 20; ++y) {
            for (int dx = -12; dx <= 12; ++dx) {
                differing += Near(image.pixelColor(x + dx, y), background, 10) ? 0 : 1;
            }
        }
        return differing;
    };
    EXPECT_GT(textAt(100), 0);
    EXPECT_GT(textAt(200), 0);
    EXPECT_EQ(textAt(50), 0);
    EXPECT_EQ(textAt(150), 0);
}

TEST(MainRulerCell, FrameRateIsNormalisedAndAChangeKeepsTheTimeInView) {
    const std::pair<long, long> rates[] = {{24, 25}, {29, 30}, {30, 30}, {59, 60}, {60, 60}, {3, 25}, {0, 25}, {-7, 25}};
    for (const auto& [given, used] : rates) {
        EXPECT_EQ(NormalizedRulerFramerate(given), used) << given;
    }
    auto ruler = MainRuler(1000, 2.0);  // 1000 pt at 2 pt a frame: 20 s at 25 f/s
    LTimelineMainRulerCell* cell = MainCell(*ruler);
    EXPECT_EQ(cell->framerate(), 25);
    cell->changeRulerFramerate(24);  // the same rate: no refit
    EXPECT_EQ(ruler->unitConversionFactor(), 2.0);
    QSignalSpy ended(ruler.get(), &LTimelineRulerView::didEndLiveScroll);
    cell->changeRulerFramerate(29);
    EXPECT_EQ(cell->framerate(), 30);
    EXPECT_NEAR(ruler->unitConversionFactor(), 1000.0 / 20.0 / 30.0, 1e-9);
    EXPECT_NEAR(ruler->msecFromPixels(1000), 20000, 34);
    EXPECT_TRUE(ended.wait(2000));
}

TEST(MainRulerCell, SpacingSnapsLabelsToSecondsAndFiveSeconds) {
    struct Case {
        double factor;
        float markDistance;
        int marksToLabel;
        double labelFrames;
    };
    const Case cases[] = {
        {0.17, 17.0F, 10, 1000},  // a mark every 100 frames, a label every 1000
        {10.0, 50.0F, 5, 25},     // a mark every 5 frames, a label every second
        {38.5, 38.5F, 5, 5},      // a mark every frame, a label every 5: not snapped
    };
    for (const Case& c : cases) {
        auto ruler = MainRuler(600, c.factor);
        LTimelineMainRulerCell* cell = MainCell(*ruler);
        cell->verifyCachedValuesWithUnit(ruler->unit());
        EXPECT_NEAR(cell->markDistance(), c.markDistance, 1e-3) << c.factor;
        EXPECT_EQ(cell->marksToLabel(), c.marksToLabel) << c.factor;
        EXPECT_NEAR(cell->markDistance() * cell->marksToLabel() / c.factor, c.labelFrames, 1e-3) << c.factor;
    }
    EXPECT_EQ(SnappedLabelStep(20, 25), 25.0);
    EXPECT_EQ(SnappedLabelStep(150, 25), 250.0);
    EXPECT_EQ(SnappedLabelStep(12, 25), 25.0);  // from half a second up
    EXPECT_EQ(SnappedLabelStep(40, 30), 60.0);
    // Below half a second the step divides the second, so that the frame counts within each second
    // rise from one label to the next (a 25-frame step at 60 frames a second read 25f 50f 15f 40f).
    const struct {
        double n;
        long framerate;
        double step;
    } small[] = {{5, 25, 5}, {10, 25, 25}, {1, 25, 1}, {25, 60, 30}, {11, 60, 12}, {7, 30, 10}, {4, 30, 5}};
    for (const auto& c : small) {
        const std::optional<double> step = SnappedLabelStep(c.n, c.framerate);
        ASSERT_TRUE(step.has_value()) << c.n << " at " << c.framerate;
        EXPECT_EQ(*step, c.step) << c.n << " at " << c.framerate;
        EXPECT_EQ(c.framerate % static_cast<long>(*step), 0);
    }
}

TEST(MainRulerCell, GeometryOfMarkerButtonsAndFlags) {
    auto ruler = MainRuler(600, 2.0);
    ruler->setMarkerLocation(100);
    LTimelineMainRulerCell* cell = MainCell(*ruler);
    EXPECT_EQ(cell->markerFrame(), QRectF(85, 14, 30, 16));
    EXPECT_EQ(cell->previousButtonFrame(), QRectF(69, 18, 16, 15));
    EXPECT_EQ(cell->nextButtonFrame(), QRectF(115, 18, 16, 15));
    ruler->setOriginOffset(7);
    EXPECT_EQ(cell->markerFrame().x(), 92);
    ruler->setOriginOffset(0);

    // Two flags at one time: the later one is on top and is the one hit.
    const auto under = TagAt(2000);  // 50 frames: x 100
    const auto over = TagAt(2000);
    cell->addNewFlagMarker(under);
    cell->addNewFlagMarker(over);
    EXPECT_EQ(cell->tagAtPoistion(QPointF(100, 40)), over);
    EXPECT_EQ(cell->tagAtPoistion(QPointF(90, 35)), over);    // left and top edges are inside
    EXPECT_EQ(cell->tagAtPoistion(QPointF(110, 40)), nullptr);  // the right edge is not
    EXPECT_EQ(cell->tagAtPoistion(QPointF(100, 49)), nullptr);  // nor the bottom one
    EXPECT_EQ(cell->tagAtPoistion(QPointF(100, 20)), nullptr);

    EXPECT_EQ(LTimelineMainRulerCell::ClampedTextX(300, 60, 600), 270);
    EXPECT_EQ(LTimelineMainRulerCell::ClampedTextX(5, 60, 600), 0);
    EXPECT_EQ(LTimelineMainRulerCell::ClampedTextX(595, 60, 600), 540);
}

TEST(MainRulerCell, PaintsBandsTicksLabelsFlagsAndTheHandle) {
    auto ruler = MainRuler(600, 10.0);  // marks every 5 frames (50 pt), labels every second (250 pt)
    LTimelineMainRulerCell* cell = MainCell(*ruler);
    ruler->setMarkerLocation(400);
    const auto flag = TagAt(1000);  // x 250
    flag->setColor(Hex(0x00c0ff));
    cell->addNewFlagMarker(flag);
    cell->addNewRange({500, 60}, Hex(0xffff00), &flag);
    QImage image = Paint(*ruler);
    if (const char* keep = std::getenv("FW_KEEP_RULER_SHOT")) {
        image.scaled(image.size() * 2).save(QString::fromLocal8Bit(keep));
    }

    const int y0 = 32;
    EXPECT_TRUE(Near(image.pixelColor(20, y0), Hex(0x373737)));
    EXPECT_TRUE(Near(image.pixelColor(20, y0 + 1), Hex(0x1e1e1e)));
    EXPECT_TRUE(Near(image.pixelColor(20, y0 + 10), Hex(0x232323)));
    // Ticks hang from the separator: ordinary ones 6 long, labelled ones 19 long from 3 above it.
    EXPECT_TRUE(Near(image.pixelColor(50, y0 + 4), Hex(0x707070)));
    EXPECT_TRUE(Near(image.pixelColor(50, y0 + 10), Hex(0x232323)));
    EXPECT_TRUE(Near(image.pixelColor(500, y0 + 14), Hex(0x707070)));
    EXPECT_TRUE(Near(image.pixelColor(500, y0 - 2), Hex(0x707070)));
    // The coloured range on the separator row.
    EXPECT_TRUE(Near(image.pixelColor(530, y0), Hex(0xffff00)));
    EXPECT_TRUE(Near(image.pixelColor(570, y0), Hex(0x373737)));
    // The flag: a triangle centred on its time, standing on the ruler's bottom edge.
    EXPECT_TRUE(Near(image.pixelColor(250, 49 - 11), Hex(0x00c0ff), 12));
    // The handle over the separator and the red line through the band.
    EXPECT_TRUE(Near(image.pixelColor(392, y0 - 8), Hex(0xec2d29), 20));
    EXPECT_GT(Count(image, QRect(400, 36, 1, 10), LTimelineRulerTag::systemRedColor()), 8);
    // The step buttons beside the handle, gone while the marker is locked (the handle stays).
    const QRect previous(400 - 15 - 16, 18, 16, 15);
    EXPECT_GT(Count(image, previous, Hex(0xec2729), 40), 5);
    ruler->setStillMarker(true);
    image = Paint(*ruler);
    EXPECT_EQ(Count(image, previous, Hex(0xec2729), 40), 0);
    EXPECT_TRUE(Near(image.pixelColor(392, y0 - 8), Hex(0xec2d29), 20));

    // Labels: "0′:02" in the label colour; with a label every 5 frames, "10f" in the frame colour.
    const auto labelBox = [&](int x) { return QRect(x - 14, 8, 28, y0 - 10 - 8); };
    EXPECT_GE(Brightest(image, labelBox(500)).red(), 0x80);
    auto fine = MainRuler(600, 38.5);
    fine->setMarkerLocation(590);
    const QImage fineImage = Paint(*fine);
    const QColor frameText = Brightest(fineImage, labelBox(385));
    EXPECT_GE(frameText.red(), 0x44);
    EXPECT_LE(frameText.red(), 0x58);
}

// Among many flags, each keeps its own colour where colours alternate, and flags off the view's
// ends are passed over without disturbing those in it.
TEST(MainRulerCell, ManyFlagsEachInItsOwnColour) {
    auto ruler = MainRuler(600, 10.0);
    LTimelineMainRulerCell* cell = MainCell(*ruler);
    const QColor colours[] = {Hex(0x00c0ff), Hex(0xff40c0)};
    std::vector<std::shared_ptr<LTimelineRulerTag>> flags;  // the cell shares them
    for (int i = 0; i < 2000; ++i) {
        // 4 pt apart from 250 pt on: the view shows the first 88, the rest lie past its end.
        const auto flag = TagAt(1000 + 16.0 * i);
        flag->setColor(colours[(i / 10) % 2]);
        cell->addNewFlagMarker(flag);
        flags.push_back(flag);
    }
    const QImage image = Paint(*ruler);
    // Flags 0-9 first colour (250-286 pt), 10-19 second (290-326 pt), 20-29 first (330-366 pt).
    EXPECT_TRUE(Near(image.pixelColor(268, 49 - 11), colours[0], 12));
    EXPECT_TRUE(Near(image.pixelColor(308, 49 - 11), colours[1], 12));
    EXPECT_TRUE(Near(image.pixelColor(348, 49 - 11), colours[0], 12));
    EXPECT_TRUE(Near(image.pixelColor(228, 49 - 11), Hex(0x232323), 12)) << "nothing before the first flag";
}

// A step of a range sequence: 'a' add, 'u' move, 'c' move and recolour, 'r' remove, 'x' clear all,
// 'n' add under a null key; `key` indexes the keys, `location` and `color` are what it sets.
struct RangeStep {
    char op;
    int key;
    double location;
    unsigned color;
};

// The ranges the cell should hold: in the order first added, an add of a known key changes it in
// place, a removal takes it out.
std::vector<LTimelineMainRulerCell::ColorRange> Reference(const std::vector<RangeStep>& steps, const int* keys) {
    std::vector<LTimelineMainRulerCell::ColorRange> ranges;
    for (const RangeStep& step : steps) {
        const void* key = &keys[step.key];
        auto found = std::find_if(ranges.begin(), ranges.end(), [&](const auto& e) { return e.key == key; });
        const LRange range{step.location, 10.0};
        switch (step.op) {
        case 'a':
            if (found != ranges.end()) {
                *found = {key, Hex(step.color), range};
            } else {
                ranges.push_back({key, Hex(step.color), range});
            }
            break;
        case 'u':
        case 'c':
            if (found != ranges.end()) {
                found->range = range;
                if (step.op == 'c') {
                    found->color = Hex(step.color);
                }
            }
            break;
        case 'r':
            if (found != ranges.end()) {
                ranges.erase(found);
            }
            break;
        case 'x':
            ranges.clear();
            break;
        default:
            break;
        }
    }
    return ranges;
}

void Apply(LTimelineMainRulerCell& cell, const std::vector<RangeStep>& steps, const int* keys) {
    for (const RangeStep& step : steps) {
        const void* key = &keys[step.key];
        const LRange range{step.location, 10.0};
        switch (step.op) {
        case 'a': cell.addNewRange(range, Hex(step.color), key); break;
        case 'u': cell.updateRange(range, key); break;
        case 'c': cell.updateRange(range, Hex(step.color), key); break;
        case 'r': cell.removeColorForObject(key); break;
        case 'x': cell.clearAllColor(); break;
        case 'n': cell.addNewRange(range, Hex(step.color), nullptr); break;
        default: break;
        }
    }
}

std::vector<RangeStep> AddEach(int count) {
    std::vector<RangeStep> steps;
    for (int k = 0; k < count; ++k) {
        steps.push_back({'a', k, 20.0 * k, 0x101010U * static_cast<unsigned>(k + 1)});
    }
    return steps;
}

std::vector<RangeStep> operator+(std::vector<RangeStep> a, const std::vector<RangeStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MainRulerCell, RangesFollowAddsMovesAndRemovalsInTheirDrawingOrder) {
    const int keys[8] = {};
    const std::pair<std::string, std::vector<RangeStep>> cases[] = {
        {"the middle one removed", AddEach(3) + std::vector<RangeStep>{{'r', 1, 0, 0}}},
        {"a key added again after its removal goes last",
         AddEach(5) + std::vector<RangeStep>{{'r', 0, 0, 0}, {'r', 1, 0, 0}, {'r', 2, 0, 0}, {'a', 0, 300, 0xff0000}}},
        {"moves and recolours among removed ones reach their own entry",
         AddEach(6) + std::vector<RangeStep>{{'r', 1, 0, 0},
                                             {'r', 3, 0, 0},
                                             {'u', 4, 400, 0},
                                             {'c', 5, 500, 0x00ff00},
                                             {'r', 0, 0, 0},
                                             {'u', 3, 333, 0},
                                             {'a', 2, 222, 0x0000ff}}},
        {"unknown and twice-removed keys change nothing",
         AddEach(2) + std::vector<RangeStep>{{'r', 6, 0, 0}, {'r', 0, 0, 0}, {'r', 0, 0, 0}, {'c', 0, 9, 0xffffff}}},
        {"cleared with gaps, then added", AddEach(4) + std::vector<RangeStep>{{'r', 0, 0, 0}, {'x', 0, 0, 0}, {'a', 7, 70, 0xabcdef}}},
        {"a null key is not kept", std::vector<RangeStep>{{'n', 0, 5, 0x123456}} + AddEach(1)},
        {"every one removed from the last, one added",
         AddEach(4) + std::vector<RangeStep>{{'r', 3, 0, 0}, {'r', 2, 0, 0}, {'r', 1, 0, 0}, {'r', 0, 0, 0}, {'a', 1, 11, 0x808080}}},
        {"every other one removed from the first",
         AddEach(8) + std::vector<RangeStep>{{'r', 0, 0, 0}, {'r', 2, 0, 0}, {'r', 4, 0, 0}, {'r', 6, 0, 0}, {'u', 7, 777, 0}}},
    };
    for (const auto& [name, steps] : cases) {
        auto ruler = MainRuler(600, 10.0);
        LTimelineMainRulerCell* cell = MainCell(*ruler);
        Apply(*cell, steps, keys);
        const auto want = Reference(steps, keys);
        const auto& got = cell->colorRanges();
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].key, want[i].key) << name << " #" << i;
            EXPECT_EQ(got[i].color, want[i].color) << name << " #" << i;
            EXPECT_EQ(got[i].range.location, want[i].range.location) << name << " #" << i;
        }
        // After the list was read (its gaps closed), every key still finds its own entry: each is
        // moved and recoloured, one removed.
        std::vector<RangeStep> more;
        for (int k = 0; k < 8; ++k) {
            more.push_back({'c', k, 500.0 + k, 0x0a0b0cU * static_cast<unsigned>(k + 1)});
        }
        more.push_back({'r', 3, 0, 0});
        Apply(*cell, more, keys);
        const auto after = Reference(steps + more, keys);
        ASSERT_EQ(cell->colorRanges().size(), after.size()) << name;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(cell->colorRanges()[i].key, after[i].key) << name << " #" << i;
            EXPECT_EQ(cell->colorRanges()[i].color, after[i].color) << name << " #" << i;
            EXPECT_EQ(cell->colorRanges()[i].range.location, after[i].range.location) << name << " #" << i;
        }
    }
}

TEST(MainRulerCell, RemovedRangesAreNotPaintedBeforeTheListIsRead) {
    auto ruler = MainRuler(600, 10.0);
    LTimelineMainRulerCell* cell = MainCell(*ruler);
    const int keys[4] = {};
    for (int k = 0; k < 4; ++k) {
        cell->addNewRange({100.0 + 100.0 * k, 60}, Hex(0xffff00), &keys[k]);
    }
    cell->removeColorForObject(&keys[1]);  // one gap among three: left in place
    const size_t moves = cell->compactionMoves();
    const QImage image = Paint(*ruler);
    const int y0 = 32;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Near(image.pixelColor(130 + 100 * k, y0), Hex(0xffff00)), k != 1) << k;
    }
    EXPECT_EQ(cell->compactionMoves(), moves) << "painting closes no gaps";
}

TEST(MainRulerCell, RemovingEveryRangeMovesEntriesLinearInTheirNumber) {
    constexpr int kCount = 4000;
    std::vector<int> keys(kCount);
    // The row's teardown removes in its views' order (the order they were added), the costliest for
    // a list closed up at each removal; the others for good measure.
    const std::pair<std::string, std::function<int(int)>> orders[] = {
        {"first to last", [](int i) { return i; }},
        {"last to first", [](int i) { return kCount - 1 - i; }},
        {"evens then odds", [](int i) { return i < kCount / 2 ? 2 * i : 2 * (i - kCount / 2) + 1; }},
    };
    for (const auto& [name, order] : orders) {
        auto ruler = MainRuler(600, 10.0);
        LTimelineMainRulerCell* cell = MainCell(*ruler);
        for (int k = 0; k < kCount; ++k) {
            cell->addNewRange({static_cast<double>(k), 1}, Hex(0xffff00), &keys[static_cast<size_t>(k)]);
        }
        for (int i = 0; i < kCount; ++i) {
            cell->removeColorForObject(&keys[static_cast<size_t>(order(i))]);
        }
        EXPECT_TRUE(cell->colorRanges().empty()) << name;
        EXPECT_LE(cell->compactionMoves(), static_cast<size_t>(kCount)) << name;
    }
}

}  // namespace
