#pragma once
// The rules of the duration option, without widgets: what its three rows (start, end, duration, in
// timeline milliseconds) show, how an offset slider or a typed time prepares new values, and the
// Apply step that hands them to the clip's property wrapper as one undoable timeline edit.
//
// The Apply tag records what prepared the values: 0 nothing (an outside reload), 100 a slider, 101
// a typed time. A reload puts the sliders back to 0 and the fields to the clip's values unless the
// values were typed, or a slider Apply happened at most 0.05 s before. Typed times are clamped to
// absolute bounds: the start at most end − minimum duration, the end at least start + minimum
// duration, each within its row's range. GUI thread only.

#include <array>
#include <functional>

#include "util/TLWRange.h"

class PropertyMgrBaseWrapper;

class DurationPreparation {
public:
    enum Row : int { kStart = 0, kEnd = 1, kDuration = 2 };
    enum Tag : int { kTagIdle = 0, kTagSlider = 100, kTagTyped = 101 };
    // Milliseconds after a slider Apply within which a reload keeps the sliders.
    static constexpr double kKeepSlidersMs = 50.0;

    // `nowMs` is a steady clock in milliseconds (empty: the system's).
    explicit DurationPreparation(std::function<double()> nowMs = {});

    PropertyMgrBaseWrapper* wrapper() const { return wrapper_; }
    void setWrapper(PropertyMgrBaseWrapper* wrapper) { wrapper_ = wrapper; }
    // The clip's shortest allowed length (ms) that typed bounds keep; set by the caller per clip.
    void setMinimumDuration(double ms) { minDuration_ = ms; }

    // Loads the rows from the wrapper.
    void reload();
    // The outside reload: idle tag, then reload.
    void reloadOutside();
    // A slider of `row` moved to `offset` (ms from the clip's current value).
    void sliderMoved(int row, double offset);
    // A time typed into the field of `row`.
    void typed(int row, double value);
    // Applies the prepared start and duration.
    void apply();
    // The row's reset.
    void resetRow(int row);

    // What the module shows.
    int tag() const { return tag_; }
    double fieldValue(int row) const { return fields_[static_cast<size_t>(row)]; }
    bool fieldGreen(int row) const { return green_[static_cast<size_t>(row)]; }
    double sliderValue(int row) const { return sliders_[static_cast<size_t>(row)]; }
    double triangle(int row) const { return triangles_[static_cast<size_t>(row)]; }
    bool rowEnabled(int row) const { return enabled_[static_cast<size_t>(row)]; }
    bool resetVisible(int row) const { return resets_[static_cast<size_t>(row)]; }
    bool modified() const { return modified_; }
    bool applyEnabled() const { return applyEnabled_; }
    // The clip's values at the last reload.
    double clipStart() const { return clip_[0]; }
    double clipEnd() const { return clip_[1]; }
    double clipDuration() const { return clip_[2]; }

    // max(location, min(value, location + length)).
    static double validateValue(double value, TLWRange range);

private:
    void setFields(double s, double e, double d);

    std::function<double()> now_;
    PropertyMgrBaseWrapper* wrapper_ = nullptr;  // not owned
    double minDuration_ = 0.0;
    int tag_ = kTagIdle;
    double applyTime_ = -1.0e12;
    bool applyEnabled_ = false;
    bool modified_ = false;
    std::array<double, 3> clip_{};
    std::array<double, 3> fields_{};
    std::array<double, 3> sliders_{};
    std::array<double, 3> triangles_{};
    std::array<bool, 3> green_{};
    std::array<bool, 3> enabled_{};
    std::array<bool, 3> resets_{};
};
