#pragma once
// Helpers of the clip view and row cell tests: a main-timeline ruler in frames at 25 fps, a table
// and a delegate that record what a row cell asks of them, a marker access over a plain list, and
// pixel probes.

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/MenuRunner.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineClipData.h"

namespace clipviewtest {

inline bool Near(const QColor& c, const QColor& want, int tolerance = 8) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

// How many pixels of a rect are near `want`.
inline int Count(const QImage& image, const QRect& rect, const QColor& want, int tolerance = 8) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += Near(image.pixelColor(x, y), want, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// The largest red value in a rect (white text and lines are bright in every channel).
inline int MaxRed(const QImage& image, const QRect& rect) {
    int best = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            best = std::max(best, image.pixelColor(x, y).red());
        }
    }
    return best;
}

// The first column of a rect holding a pixel near `want`; -1 when none.
inline int LeftmostColumn(const QImage& image, const QRect& rect, const QColor& want, int tolerance) {
    const QRect r = rect.intersected(image.rect());
    for (int x = r.left(); x <= r.right(); ++x) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (Near(image.pixelColor(x, y), want, tolerance)) {
                return x;
            }
        }
    }
    return -1;
}

// A pixel dominated by green (the hatching colour the tests give the palette).
inline bool Greenish(const QColor& c) {
    return c.green() > c.red() + 50 && c.green() > c.blue() + 50;
}

// Whether any pixel of a row's span is greenish.
inline bool GreenAround(const QImage& image, int x, int y, int span = 2) {
    for (int dx = -span; dx <= span; ++dx) {
        if (image.rect().contains(x + dx, y) && Greenish(image.pixelColor(x + dx, y))) {
            return true;
        }
    }
    return false;
}

// Draws only a view's content into a wide image (to see what is drawn beyond narrow bounds).
inline QImage DrawContentWide(LTimelineClipView& view, int width) {
    QImage image(width, static_cast<int>(view.bounds().height()), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    view.drawContent(painter, view.bounds(), false);
    return image;
}

// A view's drawing over an opaque backdrop.
inline QImage Draw(LTimelineClipView& view, const QColor& backdrop = Qt::magenta) {
    const QRectF b = view.bounds();
    QImage image(static_cast<int>(std::ceil(b.width())), static_cast<int>(std::ceil(b.height())), QImage::Format_RGB32);
    image.fill(backdrop);
    QPainter painter(&image);
    view.drawRect(painter, b);
    return image;
}

// The main timeline's ruler: frames at 25 fps, `factor` points per frame, origin at `origin`.
inline std::unique_ptr<LTimelineRulerView> FramesRuler(double factor, double origin = 0.0, int width = 800) {
    auto ruler = std::make_unique<LTimelineRulerView>();
    ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler.get()));
    ruler->setMeasurementUnits(QStringLiteral("frames"));
    ruler->resize(width, 50);
    ruler->updateRulerView(factor);
    ruler->setOriginOffset(origin);
    return ruler;
}

// A table that records what the row cells ask of it.
struct RecordingTable : TimelineCellTable {
    LTimelineRulerView* tableRulerView() const override { return ruler; }
    LTimelinePointer* pointerView() const override { return pointer; }
    double enclosingContentWidth() const override { return contentWidth; }
    void selectClips(const std::vector<LTimelineClipView*>& clips, bool extending) override {
        log.push_back(std::string("select ") + std::to_string(clips.size()) + (extending ? " extending" : ""));
        selection = clips;
    }
    std::vector<LTimelineClipView*> selectedClips() const override { return selection; }
    void deselectClipsExcept(const std::vector<LTimelineClipView*>* keep) override {
        log.push_back("deselectExcept " + std::to_string(keep != nullptr ? keep->size() : 0));
    }
    void resetTimelineScrollRect() override { ++scrollResets; }
    void timelineTableViewPlay(double position) override { log.push_back("play " + std::to_string(static_cast<int>(position))); }
    void timelineTableViewPlayFile(double position) override {
        log.push_back("playFile " + std::to_string(static_cast<int>(position)));
    }
    LTimelineRulerView* ruler = nullptr;
    LTimelinePointer* pointer = nullptr;
    double contentWidth = 0.0;
    std::vector<LTimelineClipView*> selection;
    std::vector<std::string> log;
    int scrollResets = 0;
};

// A delegate that answers the ruler and records the gap removals.
struct RecordingCellDelegate : TimelineTableCellViewDelegate {
    LTimelineRulerView* timelineTableViewRuler(LTimelineTableCellView*) override { return ruler; }
    void timelineCellViewAttributeChanged(LTimelineTableCellView*) override { ++attributeChanges; }
    void timelineCellViewRemoveSpace(LTimelineTableCellView*, TLWRange range) override { removed.push_back(range); }
    LTimelineRulerView* ruler = nullptr;
    std::vector<TLWRange> removed;
    int attributeChanges = 0;
};

// Markers kept per clip in plain lists; the commands are recorded and act on the lists.
struct ListMarkers : ClipMarkerAccess {
    ListMarkers() { SetClipMarkerAccess(this); }
    ~ListMarkers() override { SetClipMarkerAccess(nullptr); }
    std::vector<ClipMarker> markers(const TimelineClipData* clip) const override {
        auto it = lists.find(clip);
        return it == lists.end() ? std::vector<ClipMarker>{} : it->second;
    }
    bool canSplitAtPos(const TimelineClipData*, double) const override { return splitAllowed; }
    void splitAtPos(TimelineClipData*, double t) override { log.push_back("split " + std::to_string(static_cast<int>(t))); }
    bool canAddTagAtTime(const TimelineClipData*, double, bool inTimeline) const override { return inTimeline ? timelineTagAllowed : clipTagAllowed; }
    void addTagAtTime(TimelineClipData*, double t, bool inTimeline) override {
        log.push_back(std::string(inTimeline ? "timelineTag " : "clipTag ") + std::to_string(static_cast<int>(t)));
    }
    bool canSplitFromTag(const TimelineClipData*, QObject* marker) const override { return marker != nullptr; }
    void splitFromTag(TimelineClipData*, QObject* marker) override { log.push_back("splitFrom " + marker->objectName().toStdString()); }
    void transformToTimeline(TimelineClipData*, QObject* marker) override { log.push_back("toTimeline " + marker->objectName().toStdString()); }
    void deleteTag(TimelineClipData* clip, QObject* marker) override {
        auto& list = lists[clip];
        if (marker == nullptr) {
            list.clear();
            log.push_back("deleteAll");
            return;
        }
        list.erase(std::remove_if(list.begin(), list.end(), [marker](const ClipMarker& m) { return m.object == marker; }), list.end());
        log.push_back("delete " + marker->objectName().toStdString());
    }
    std::map<const TimelineClipData*, std::vector<ClipMarker>> lists;
    std::vector<std::string> log;
    bool splitAllowed = true;
    bool clipTagAllowed = true;
    bool timelineTagAllowed = false;
};

// Menus: each popped menu is kept as its tags with their enabled states; `answer` acts on it.
struct ScriptedClipMenus : MenuRunner {
    ScriptedClipMenus() { previous = InstallMenuRunner(this); }
    ~ScriptedClipMenus() override { InstallMenuRunner(previous); }
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        shown.push_back(ClipMenu::Tags(menu));
        std::map<int, bool> states;
        for (QAction* item : menu.actions()) {
            if (!item->isSeparator()) {
                states[item->data().toInt()] = item->isEnabled();
            }
        }
        enabled.push_back(states);
        if (choose != 0) {
            if (QAction* item = ClipMenu::Find(menu, choose)) {
                item->trigger();
            }
        }
    }
    MenuRunner* previous = nullptr;
    std::vector<std::vector<int>> shown;
    std::vector<std::map<int, bool>> enabled;
    int choose = 0;
};

}  // namespace clipviewtest
