#pragma once
// An upright slider over a double range: the Qt slider runs on a fine integer scale, while the
// value the panel sets is kept exactly (a slider set to 2.9 reads back 2.9). Moving it by hand
// stores the value of the new position and calls the action.

#include <QSlider>
#include <functional>

class AEParamSlider : public QSlider {
public:
    using Action = std::function<void(AEParamSlider*)>;

    explicit AEParamSlider(QWidget* parent = nullptr);

    void setDoubleRange(double minimum, double maximum);
    double minDoubleValue() const { return minimum_; }
    double maxDoubleValue() const { return maximum_; }
    // Sets the value without calling the action.
    void setDoubleValue(double value);
    double doubleValue() const { return value_; }
    void setAction(Action action) { action_ = std::move(action); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    static constexpr int kScale = 1000000;

private:
    void moved(int position);
    int positionOf(double value) const;

    double minimum_ = 0.0;
    double maximum_ = 0.0;
    double value_ = 0.0;
    int tag_ = 0;
    Action action_;
};
