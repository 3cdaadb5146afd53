#pragma once
// The settings panel of every audio effect of the bundles: one column per parameter with a name
// label, an upright slider and a value label, spread over a 729 x 184 area. Moving a slider writes
// the value into the panel's copy of the parameter list and hands the whole list to the effect.
// Built on the GUI thread of the host's QApplication; the effect must outlive the panel.

#include <QLabel>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "AEParamSlider.h"

class AudioEffect;
class AudioEffectProperties;

// What differs between the bundles' panels.
struct AEPanelStyle {
    double labelWidthFewParams = 195;  // fewer than 3 parameters
    double labelWidthManyParams = 130;
    double fontSize = 11;
};

class AEBaseUIViewController : public QWidget {
public:
    static constexpr int kWidth = 729;
    static constexpr int kHeight = 184;
    static constexpr int kSliderTag = 10000;
    static constexpr int kValueLabelTag = 20000;

    explicit AEBaseUIViewController(AudioEffect* effect, AEPanelStyle style = {}, QWidget* parent = nullptr);
    ~AEBaseUIViewController() override;

    // Takes the effect's parameters and builds the controls.
    void viewDidLoad();
    // (Re)builds every control from the current snapshot.
    void configureViewControllerParamControls();
    void calculateParamCenterPoint();
    const std::vector<QPointF>& paramCenterPoints() const { return paramCenterPoints_; }

    QRectF paramNameLabelRectAtCenterPoint(QPointF centre) const;
    QRectF paramSliderRectAtCenterPoint(QPointF centre) const;
    QRectF paramValueLabelRectAtCenterPoint(QPointF centre) const;
    double paramLabelWidth() const;

    // Takes ownership of `properties` (the previous snapshot is freed).
    void setAudioEffectProperties(AudioEffectProperties* properties);
    AudioEffectProperties* audioEffectProperties() const { return aeProperties_.get(); }

    QString paramNameAtIndex(int index) const;
    double paramValueAtIndex(int index) const;
    double paramStepValueAtIndex(int index) const;
    // `minimum` true: the minimum, else the maximum; 0 for a parameter that is neither int nor float.
    double paramMinOrMaxValue(bool minimum, int index) const;
    QString paramStringValueAtIndex(int index) const;
    // The panel has no units: always a null string.
    QString paramUnitAtIndex(int index) const;
    QString paramDisplayStringAtIndex(int index) const;
    // Writes the value (int: truncated) and hands the snapshot to the effect; answers the setter.
    bool updateParamValue(double value, int index);

    QLabel* labelWithFrame(QRectF frame);
    AEParamSlider* sliderWithFrame(QRectF frame);
    // The value label of the parameter, or null.
    QLabel* subviewFieldWithIndex(int index) const;
    void updateAudioEffectParamsWithSlider(AEParamSlider* slider);
    // The bundle's text for `key`, the key when it has none.
    QString translate(const QString& key) const;
    AudioEffect* audioEffect() const { return audioEffect_; }

private:
    using IntGetter = int (AudioEffectProperties::*)(unsigned) const;
    using FloatGetter = float (AudioEffectProperties::*)(unsigned) const;
    // The getter's answer for an int or a float parameter; 0 for any other kind or index.
    double numberAt(int index, IntGetter intGetter, FloatGetter floatGetter) const;

    AudioEffect* audioEffect_;
    AEPanelStyle style_;
    std::unique_ptr<AudioEffectProperties> aeProperties_;
    std::vector<QPointF> paramCenterPoints_;
};
