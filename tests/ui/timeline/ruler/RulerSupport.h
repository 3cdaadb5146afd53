#pragma once
// Helpers of the ruler tests: a ruler of the main timeline's shape, images of what it paints,
// colour probes, and recorders of what the ruler tells its tag delegate and its client.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QScrollArea>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerTag.h"
#include "timeline/LTimelineRulerView.h"

namespace rulertest {

inline bool Near(const QColor& c, const QColor& want, int tolerance = 6) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

inline QColor Hex(unsigned rgb) { return QColor::fromRgb(rgb); }

// What `widget` paints, at 1:1.
inline QImage Paint(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// The brightest pixel (by red) of a rect of the image.
inline QColor Brightest(const QImage& image, const QRect& rect) {
    QColor best(0, 0, 0);
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > best.red()) {
                best = c;
            }
        }
    }
    return best;
}

// How many pixels of a rect are near `want`.
inline int Count(const QImage& image, const QRect& rect, const QColor& want, int tolerance = 30) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += Near(image.pixelColor(x, y), want, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// Every message of the tag delegate, as lines.
struct TagLog : LTimelineTagDelegate {
    bool timelineRulerViewNewTagAtPos(LTimelineRulerView*, double pos) override {
        lines.push_back("new " + std::to_string(static_cast<int>(pos)));
        return false;
    }
    void timelineRulerViewSelectTag(LTimelineRulerView*, LTimelineRulerTag* tag) override {
        lines.push_back(tag == nullptr ? "select none" : "select");
        selected = tag;
    }
    bool timelineRulerViewHighlightTag(LTimelineRulerView*, LTimelineRulerTag* tag) override {
        lines.push_back("highlight");
        tag->setHighlight(!tag->highlight());
        return answersHighlight;
    }
    void timelineRulerViewStartMoveTag(LTimelineRulerView*, LTimelineRulerTag*) override { lines.push_back("start"); }
    void timelineRulerViewMoveTag(LTimelineRulerView*, LTimelineRulerTag*, double) override { lines.push_back("move"); }
    void timelineRulerViewEndMoveTag(LTimelineRulerView*, LTimelineRulerTag*) override { lines.push_back("end"); }
    std::vector<std::string> lines;
    LTimelineRulerTag* selected = nullptr;
    bool answersHighlight = true;
};

// A document that follows the ruler's zoom (its width is `frames` units at the current factor),
// records the marker moves and feeds the marker back as the editor's binding does.
class RulerDocument : public QWidget, public LTimelineRulerClient {
public:
    explicit RulerDocument(double units = 2000) : units_(units) {}
    void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) override {
        moves.push_back({location, more});
        ruler->setMarkerLocation(location);
    }
    void rulerViewStartScale(LTimelineRulerView*) override { ++starts; }
    void rulerViewScaleToFactor(LTimelineRulerView*, double factor) override {
        factors.push_back(factor);
        resize(static_cast<int>(units_ * factor), height());
    }
    void rulerViewEndScale(LTimelineRulerView*) override { ++ends; }
    std::optional<std::vector<double>> rulerViewAutoSnapLocations(LTimelineRulerView*) override { return snaps; }

    struct Move {
        double location;
        bool more;
    };
    std::vector<Move> moves;
    std::vector<double> factors;
    std::vector<double> snaps;
    int starts = 0;
    int ends = 0;

private:
    double units_;
};

// A main-timeline ruler: "frames", marker band 33, rule band 16, the main cell.
inline std::unique_ptr<LTimelineRulerView> MainRuler(int width, double factor) {
    auto ruler = std::make_unique<LTimelineRulerView>();
    ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler.get()));
    ruler->setReservedThicknessForMarkers(33);
    ruler->setRuleThickness(16);
    ruler->setMeasurementUnits(QStringLiteral("frames"));
    ruler->resize(width, 50);
    ruler->updateRulerView(factor);
    return ruler;
}

inline LTimelineMainRulerCell* MainCell(LTimelineRulerView& ruler) {
    return static_cast<LTimelineMainRulerCell*>(ruler.rulerCell());
}

}  // namespace rulertest
