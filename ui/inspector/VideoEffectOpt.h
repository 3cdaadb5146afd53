#pragma once
// The parameters of a video effect or a transition: one row per parameter of the clip's effect
// instance, built from the effect wrapper's parameter items and chosen by type: a number (int or
// double) gets a slider, a stepper field and a reset button, a transition type three segments and
// a reset button, a bool a check box; vectors, colours and pictures get no row. Rows stack
// downwards from the top; every slider starts at the same x, right of the widest title.
//
// The controls of a row find each other by tag (index i: check box i, slider i + 10000, stepper
// i + 20000, reset i + 30000, segments i + 40000). Every user change is one undo step: a slider
// drag from press to release, a stepper step or typed value, a segment, a check box, a reset.
// Rows are rebuilt when the module gets another wrapper. GUI thread only.

#include <vector>

#include "controls/LStepperField.h"
#include "inspector/StackDiscloseViewController.h"

class EffectPropertyWrapper;
class EPropertyItem;
class MouseOverButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class StepSlider;

class VideoEffectOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kSliderTag = 10000;
    static constexpr int kStepperTag = 20000;
    static constexpr int kResetTag = 30000;
    static constexpr int kSegmentTag = 40000;
    static constexpr int kNumberRowHeight = 52;
    static constexpr int kTransitionRowHeight = 60;
    static constexpr int kBoolRowHeight = 52;

    explicit VideoEffectOpt(QWidget* parent = nullptr);

    EffectPropertyWrapper* effectProperty() const;
    void setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override;
    void reloadParams() override;
    void disclosureNameButtonSizeToFit() override;

    // Rebuilds the rows and sizes the module.
    void configureInterface();
    // The title column's width: the widest localised title in the 12-point font plus 10.
    double maxEffectTitleWidth() const;
    bool allValueIsDefault() const;

    // Actions (the sender is the control).
    void sliderAction(StepSlider* slider);
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void segmentControlAction(QButtonGroup* segments, int segment);
    void checkButtonClicked(QCheckBox* box);
    void resetButtonAction(MouseOverButton* button);

    // An image view with the bezel frame style at `frame` of `parent`: it shows a picture and takes
    // no input. The rows use none; it is there for rows that show a picture parameter.
    static QLabel* imageViewWithFrame(const QRect& frame, QWidget* parent = nullptr);

    QWidget* contentView() const { return contentView_; }
    // The rows in parameter order (parameters without a row have none).
    const std::vector<QWidget*>& rows() const { return rows_; }
    // The control with `tag` in any row; null when there is none.
    QWidget* viewWithTag(int tag) const;
    // The segment group of the transition-type row with tag i + 40000.
    QButtonGroup* segmentGroup(int tag) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EPropertyItem* itemAt(int index) const;
    QWidget* numberRow(int index, EPropertyItem& item, double titleWidth);
    QWidget* transitionRow(int index, EPropertyItem& item, double titleWidth);
    QWidget* boolRow(int index, EPropertyItem& item, double titleWidth);
    MouseOverButton* resetButton(QWidget* row, int tag);
    QLabel* titleLabel(QWidget* row, const QString& title);
    void layoutRows();
    void layoutRow(QWidget* row) const;
    // Shows the item's value in the row's number controls and the reset button's visibility.
    void showNumberValue(int index);
    void updateModifiedLabel();

    QWidget* contentView_ = nullptr;
    std::vector<QWidget*> rows_;
    double titleWidth_ = 0.0;
};

// Module code 14.
void RegisterVideoEffectOption();
