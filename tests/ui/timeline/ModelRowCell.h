#pragma once
// A test row cell whose clips stand for real clip data of the model.

#include <map>

#include "TableTestRig.h"
#include "timeline/TimelineClipData.h"

namespace tabletest {

// A row cell whose clips stand for real clip data: times, trim ranges and trims go to the model.
class ModelRowCell : public TestRowCell {
public:
    using TestRowCell::TestRowCell;
    TestClip* addModelClip(TimelineClipData* data) {
        TestClip* clip = addClip(data->name().toStdString(), data->start(), data->end());
        data_[clip] = data;
        return clip;
    }
    double clipStartTime(const QWidget* clip) const override { return data(clip)->start(); }
    double clipEndTime(const QWidget* clip) const override { return data(clip)->end(); }
    QRectF clipFrame(const QWidget* clip) const override {
        if (data_.count(const_cast<QWidget*>(clip)) > 0) {  // not yet while addClip lays it out
            Clip(clip)->start = data(clip)->start();
            Clip(clip)->end = data(clip)->end();
        }
        return TestRowCell::clipFrame(clip);
    }
    std::vector<TimelineClipData*> clipRepresentedMedias(const QWidget* clip) const override { return {data(clip)}; }
    TLWRange clipResizeRange(const QWidget* clip, int edge, bool changeSpeed) const override {
        return data(clip)->resizeRange(edge, changeSpeed);
    }
    void clipResize(QWidget* clip, int edge, double deltaMs, bool changeSpeed) override {
        ++trims;
        data(clip)->resize(edge, deltaMs, changeSpeed);
        layoutSubViews(false, false);  // the model's change comes back as a layout of the row
    }
    int trims = 0;

private:
    TimelineClipData* data(const QWidget* clip) const { return data_.at(const_cast<QWidget*>(clip)); }
    std::map<QWidget*, TimelineClipData*> data_;
};

}  // namespace tabletest
