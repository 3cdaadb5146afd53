#pragma once
// One key frame of the motion editor as a row: its name, its time and hold as time fields, a smooth
// toggle with the smooth type, a summary of its crop rectangle and ratio, its rotation with step
// buttons and direct entry, a delete button and a button that opens the frame rectangle editor in a
// popover. The same cell is the list's row and the detail row under the strip.
//
// Every edit is one key-frame change of the clip's open sub-edit (the wrapper's performSubChange),
// so one step of its undo history; the whole popover visit is one change sent when it hides. The
// cell never writes to its tag: after a change that went through it emits subChangePerformed and
// the editor refreshes the tags from the model. Times: the tag's are clip times; the wrapper takes
// file times = clip time + the valid range's location.
//
// The row's events (CommandWrapper::Event): 2 remove {"time"}; 3 hold {"time", "from", "to"};
// 4 move {"from", "to"}; 5 frame change {"from", "to" frame states, "static" false, "time"} for a
// rotation step or entry and when the frame popover hides; 7 smooth {"time", "from", "to"};
// 8 smooth type {"time", "from", "to"}.

#include <QFrame>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <memory>

#include "controls/LStepperTimeField.h"
#include "timeline/CameraPosTag.h"
#include "util/TLWRange.h"

class CameraFrameViewController;
class ColorView;
class QAbstractButton;
class MouseOverButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TrackingButton;
class VideoPropertyMgrWrapper;

// The transient popover of a row: a frameless popup that closes on a click outside; it says when it
// is about to show and when it has hidden.
class KeyFramePopover : public QFrame {
    Q_OBJECT
public:
    explicit KeyFramePopover(QWidget* parent = nullptr);
    // The content, replacing (and deleting) the previous one.
    void setContentViewController(QWidget* content);
    QWidget* contentViewController() const { return content_; }
    // Shows below `anchor` (its bottom edge), sized to the content.
    void showRelativeTo(QWidget* anchor);

Q_SIGNALS:
    void aboutToShow();
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> content_;
};

class KeyFrameTableCell : public QWidget, public LStepperTimeFieldDelegate {
    Q_OBJECT
public:
    static constexpr double kMaxDegree = 360000.0;
    // The width of the cell's laid-out controls and its height as a list row.
    static constexpr int kRowHeight = 30;

    explicit KeyFrameTableCell(QWidget* parent = nullptr);
    ~KeyFrameTableCell() override;

    // Configuration (the list sets them in this order; setObjectValue refreshes every control).
    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr() const { return propertyMgr_.lock(); }
    void setPropertyMgr(const std::shared_ptr<VideoPropertyMgrWrapper>& wrapper) { propertyMgr_ = wrapper; }
    TLWRange clipValidRange() const { return clipValidRange_; }
    void setClipValidRange(TLWRange range) { clipValidRange_ = range; }
    double presentFPS() const { return presentFPS_; }
    void setPresentFPS(double fps) { presentFPS_ = fps; }
    std::shared_ptr<CameraPosTag> objectValue() const { return tag_; }
    void setObjectValue(const std::shared_ptr<CameraPosTag>& tag);

    // presentFPS when above 1, else 25.
    double videoFrameRate() const;
    // Every control from the tag and the wrapper.
    void updateControlsValue();
    // Text white and the colour mark green when selected; grey and dark green otherwise.
    void setCellSelected(bool selected);
    bool cellSelected() const { return cellSelected_; }
    // The row's key frame in file time (tag time + the valid range's location).
    double nodeFileTime() const;

    // LStepperTimeFieldDelegate.
    // A typed time or duration moves the key frame when the entry ends (held to its bounds then).
    void stepperTimerFieldValueDidChange(LStepperTimeField* field) override;
    void stepperTimerFieldEntryDidEnd(LStepperTimeField* field) override;
    void stepperTimerFieldSelectionDidChange(LStepperTimeField* field, int selectionField) override;

    // Actions.
    void editFrameSize(QWidget* sender);
    void onTransSmoothClicked();
    void onSmoothTypeChanged();
    // +1 for rotateClockwiseButton, -1 for any other sender.
    void onRotateAngleDegreeButtonClicked(QAbstractButton* sender);
    // The rotation field's entry ended with a text movement (Return, Tab).
    void onRotateDegreeEditingEnded();
    void deleteMarker();
    // The popover is about to show / has hidden (event 5 with the frame status from before).
    void popoverWillShow();
    void popoverDidClose();

    // Controls.
    QLabel* nameField() const { return nameField_; }
    QLabel* timeLabel() const { return timeLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }
    QLabel* speedLabel() const { return speedLabel_; }
    QLabel* frameLabel() const { return frameLabel_; }
    QLabel* rotateLabel() const { return rotateLabel_; }
    LStepperTimeField* timeStepperField() const { return timeStepperField_; }
    LStepperTimeField* durationStepperField() const { return durationStepperField_; }
    TrackingButton* transSmoothBtn() const { return transSmoothBtn_; }
    QComboBox* inFramePopup() const { return inFramePopup_; }
    QLabel* frameSizeLabel() const { return frameSizeLabel_; }
    QLineEdit* rotateDegreeField() const { return rotateDegreeField_; }
    MouseOverButton* rotateUnclockwiseButton() const { return rotateUnclockwiseButton_; }
    MouseOverButton* rotateClockwiseButton() const { return rotateClockwiseButton_; }
    ColorView* tagColorView() const { return tagColorView_; }
    QPushButton* deleteBtn() const { return deleteBtn_; }
    QPushButton* frameEditButton() const { return frameEditButton_; }
    // Made on the first editFrameSize and kept.
    KeyFramePopover* popover() const { return popover_; }
    CameraFrameViewController* frameViewController() const;

Q_SIGNALS:
    // A key-frame change of this row went through (recorded as one undo step); not for a removal.
    void subChangePerformed(unsigned event);
    // The delete button removed the row's key frame (sent after the removal).
    void keyFrameNodeDeleted(std::shared_ptr<CameraPosTag> tag);
    // The user moved between the time and the hold field, or a field first changed.
    void timeDurationFieldSelectionDidChange(KeyFrameTableCell* cell);
    // Every control was refreshed from the tag.
    void controlsUpdated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void layoutControls();
    bool send(unsigned event, const QVariantMap& arguments);
    void sendRotation(double angle);
    QVariantMap frameStatusNow() const;

    std::weak_ptr<VideoPropertyMgrWrapper> propertyMgr_;
    TLWRange clipValidRange_;
    double presentFPS_ = 0.0;
    std::shared_ptr<CameraPosTag> tag_;
    bool cellSelected_ = false;
    bool filling_ = false;
    QVariantMap tagFrameInfo_;
    LStepperTimeField* lastHighlightedStepperField_ = nullptr;

    QLabel* nameField_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QLabel* rotateLabel_ = nullptr;
    LStepperTimeField* timeStepperField_ = nullptr;
    LStepperTimeField* durationStepperField_ = nullptr;
    TrackingButton* transSmoothBtn_ = nullptr;
    QComboBox* inFramePopup_ = nullptr;
    QLabel* frameSizeLabel_ = nullptr;
    QLineEdit* rotateDegreeField_ = nullptr;
    MouseOverButton* rotateUnclockwiseButton_ = nullptr;
    MouseOverButton* rotateClockwiseButton_ = nullptr;
    ColorView* tagColorView_ = nullptr;
    QPushButton* deleteBtn_ = nullptr;
    QPushButton* frameEditButton_ = nullptr;
    KeyFramePopover* popover_ = nullptr;
};

// A list row: holds one cell (its only column) and tells it when the list selects or deselects the
// row; a press on the row outside the cell's controls asks the list to select it.
class KeyFrameTableRow : public QWidget {
    Q_OBJECT
public:
    explicit KeyFrameTableRow(QWidget* parent = nullptr);
    // The cell of column 0, or null when the row holds none.
    KeyFrameTableCell* cell() const { return cell_; }
    // Takes the cell in as column 0.
    void setCell(KeyFrameTableCell* cell);
    bool isSelected() const { return selected_; }
    // Sets the state and, with a cell, its setCellSelected.
    void setSelected(bool selected);

Q_SIGNALS:
    void pressed(KeyFrameTableRow* row);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    KeyFrameTableCell* cell_ = nullptr;
    bool selected_ = false;
};
