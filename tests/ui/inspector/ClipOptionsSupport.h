#pragma once
// What the clip option tests share: recording of posted notifications, typing into the kit's
// stepper field, clicking a switch, dragging a slider to a value.

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QVariantMap>

#include <vector>

#include "controls/CellSlider.h"
#include "controls/LStepperField.h"
#include "controls/LiOSLikeSwitch.h"
#include "util/NotificationCenter.h"

namespace inspectortest {

// Keeps every post of one name while it lives.
class PostRecorder {
public:
    explicit PostRecorder(const QString& name) {
        connection_ = NotificationCenter::defaultCenter().observe(
            name, &context_, [this](QObject* sender, const QVariantMap& info) { posts.push_back({sender, info}); });
    }
    struct Post {
        QObject* sender;
        QVariantMap info;
    };
    std::vector<Post> posts;

private:
    QObject context_;
    QMetaObject::Connection connection_;
};

// Types `text` into the field and confirms it with Return.
inline void TypeInto(LStepperField* field, const QString& text) {
    QLineEdit* edit = field->stepperValueField();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void ClickSwitch(LiOSLikeSwitch* control) {
    LiOSLikeSwitch::setAnimationDuration(0);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// The x of `value` on the slider's track (the knob's travel is the width less its ends).
inline int SliderX(const CellSlider* slider, double value) {
    const double fraction = (value - slider->minValue()) / (slider->maxValue() - slider->minValue());
    const double inset = 8.0;
    return static_cast<int>(inset + fraction * (slider->width() - 2 * inset) + 0.5);
}

// Presses on the knob, drags to `value`'s place and releases there.
inline void DragSliderTo(CellSlider* slider, double value) {
    const int y = slider->height() / 2;
    const QPoint from(SliderX(slider, slider->doubleValue()), y);
    const QPoint to(SliderX(slider, value), y);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QTest::mouseMove(slider, (from + to) / 2);
    QTest::mouseMove(slider, to);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

}  // namespace inspectortest
