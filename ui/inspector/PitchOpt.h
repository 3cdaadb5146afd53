#pragma once
// The pitch of a clip's audio: six voice presets in a small grid (unchanged, man, woman, child,
// robot, cartoon) and a free factor set with a slider and a stepper field, with a reset. 1 leaves
// the voice unchanged. A preset, a typed factor, a slider drag and the reset are one undo step
// each; a factor set by hand makes the pitch custom (no preset checked). The factor never goes
// below 0.25 from here, so the pitch shifter never sees a factor of 0 or less. A clip without audio
// shows everything locked at 0.

#include <QColor>
#include <QString>
#include <QStringList>

#include "controls/LStepperField.h"
#include "controls/MouseTrackingCollectionView.h"
#include "inspector/StackDiscloseViewController.h"

class AudioPropertyMgrWrapper;
class QLabel;
class QPushButton;
class StepSlider;

// One preset of the grid: its name over a background that follows hover and selection.
class PitchPresetItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    explicit PitchPresetItem(const QString& name, QObject* parent = nullptr);
    QString name() const { return name_; }
    QString shownText() const override { return name_; }
    void setSelected(bool selected) override;
    // White when selected, else #B2B2B2.
    QColor nameColor() const { return nameColor_; }
    QColor backgroundColor() const;
    void paint(QPainter& painter, const QRectF& frame) override;

private:
    QString name_;
    QColor nameColor_;
};

class PitchOpt : public StackDiscloseViewController,
                 public LStepperFieldDelegate,
                 public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr double kMinimumFactor = 0.25;
    static constexpr double kMaximumFactor = 2.5;

    explicit PitchOpt(QWidget* parent = nullptr);

    std::shared_ptr<AudioPropertyMgrWrapper> audioPropertyWrapper() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;

    // The six names in grid order, localised anew on each call.
    static QStringList presetNames();
    static QString presetNameAtIndex(int index);
    void deselectAllForCollectionView();
    void updatePitchValue();
    void resetPitch();

    // The grid's data source and delegate.
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;

    MouseTrackingCollectionView* presetCollectionView() const { return grid_; }
    // -1 when no preset is checked.
    int selectedPreset() const;
    StepSlider* pitchValueSlider() const { return slider_; }
    LStepperField* pitchValueStepperField() const { return field_; }
    QPushButton* pitchValueResetButton() const { return reset_; }
    QLabel* pitchPresetValueLabel() const { return valueLabel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* titleLabel_ = nullptr;
    QLabel* presetLabel_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    MouseTrackingCollectionView* grid_ = nullptr;
    StepSlider* slider_ = nullptr;
    LStepperField* field_ = nullptr;
    QPushButton* reset_ = nullptr;
};
