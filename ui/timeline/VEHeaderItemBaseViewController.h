#pragma once
// One track header: the panel at the left end of a timeline row with the track's icon and name,
// lock, hide (mute on audio tracks), mute (main video track only), delete and insert buttons, a drag
// handle for reordering, and for audio, subtitle and overlay tracks a percentage control (volume or
// opacity) made of a button, a stepper and a pop-up slider.
//
// The header holds no track state: the main editor view writes the track's values into the
// controls and connects the actions (HeaderItemActions.h). The header column creates, highlights,
// enables dragging on, hit-tests and removes headers.
//
// Header types are the track types: 1 main video, 2 audio, 3 subtitle and title, 4 overlay,
// 5 video effect; 8 is the audio editor's channel header (VEHeaderItemAudioEditorViewController).
//
// The controller owns its view (deleted with it unless a parent deleted it first).

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "timeline/HeaderItemActions.h"

class CellSlider;
class ColorView;
class MouseOverButton;
class MouseOverSwitchButton;
class QLabel;
class QMenu;
class QWidget;
class Stepper;
class TitledColorBGButton;

class VEHeaderItemBaseViewController : public QObject {
    Q_OBJECT
public:
    // A header of the type with its controls configured; dragging disabled, not highlighted.
    explicit VEHeaderItemBaseViewController(int32_t headerType, QObject* parent = nullptr);
    ~VEHeaderItemBaseViewController() override;

    QWidget* view() const { return view_; }

    int32_t headerType() const { return headerType_; }
    // Configures the controls again for the new type.
    void setHeaderType(int32_t type);
    bool dragEnabled() const { return dragEnabled_; }
    void setDragEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Whether the header offers its delete button when highlighted (on by default; off for the last
    // track of a kind).
    bool deleteOffered() const { return deleteOffered_; }
    void setDeleteOffered(bool offered);

    // Connections (an empty function disconnects the action).
    void connectInsertAction(HeaderItemActions::Action action) { actions_.insert = std::move(action); }
    void connectDeleteAction(HeaderItemActions::Action action) { actions_.deleteTrack = std::move(action); }
    void connectDragAction(HeaderItemActions::Action action) { actions_.drag = std::move(action); }
    void connectLockAction(HeaderItemActions::Action action) { actions_.lock = std::move(action); }
    void connectMuteOrLinkAction(HeaderItemActions::Action action) { actions_.muteOrLink = std::move(action); }
    void connectHiddenAction(HeaderItemActions::Action action) { actions_.hidden = std::move(action); }
    void connectTransparencyAction(HeaderItemActions::TransparencyAction action) {
        actions_.transparency = std::move(action);
    }
    void connectActions(HeaderItemActions actions) { actions_ = std::move(actions); }
    const HeaderItemActions& actions() const { return actions_; }

    // The control actions (what the controls call; public so that the editor and tests can drive
    // them as a click would).
    void insert();
    void deleteTrack();
    void drag();
    void lock();
    void muteOrLink();
    void hidden();
    // The stepper changed: the percentage title follows, then {"current", "confirm": true}.
    void updateTransparency();
    // Opens the pop-up slider under the percentage button (non-blocking).
    void updateTransparencyByButton();
    // The pop-up slider moved: the stepper and title follow, then {"begin", "current", "confirm": false}.
    void updateTransparencyBySlider();

    // "Volume: %ld%%" on audio headers, "Opacity: %ld%%" on the others (localised).
    QString opacityStringFormat() const;
    // The percentage button's title for a value.
    QString percentageTitle(int64_t value) const;

    // Hit tests; the point is in the coordinates of the header view's parent.
    bool mouseDownInRect(const QPointF& point) const;
    // On the drag handle; always false while dragging is disabled.
    bool mouseDownInDragRect(const QPointF& point) const;
    // The header as drawn now (the header column's drag image).
    QPixmap draggedThumbnail() const;
    // Hides the view and takes it out of its parent (the controller keeps owning it).
    void removeViewFromSuperView();

    // The controls.
    QLabel* trackTypeIconView() const { return trackTypeIconView_; }
    ColorView* trackIconBGView() const { return trackIconBGView_; }
    ColorView* trackBGView() const { return trackBGView_; }
    QLabel* trackTitleLabel() const { return trackTitleLabel_; }
    MouseOverSwitchButton* trackLockButton() const { return trackLockButton_; }
    MouseOverSwitchButton* trackMuteOrLinkButton() const { return trackMuteOrLinkButton_; }
    MouseOverSwitchButton* trackVisibleButton() const { return trackVisibleButton_; }
    MouseOverButton* trackDeleteButton() const { return trackDeleteButton_; }
    MouseOverButton* trackInsertButton() const { return trackInsertButton_; }
    QLabel* trackDragImage() const { return trackDragImage_; }
    TitledColorBGButton* trackTransparencyButton() const { return trackTransparencyButton_; }
    Stepper* trackTransparencyStepper() const { return trackTransparencyStepper_; }

    // The pop-up slider's menu and slider while the pop-up exists (null before the first opening).
    QMenu* transparencyMenu() const { return menu_; }
    CellSlider* transparencySlider() const { return slider_; }
    // The slider's value when the pop-up opened.
    int64_t sliderStartValue() const { return sliderStartValue_; }

protected:
    // For kinds of header that set up their own interface: the view and the controls are built,
    // configureDefaultInterface is not run.
    struct WithoutDefaultInterface {};
    VEHeaderItemBaseViewController(int32_t headerType, WithoutDefaultInterface, QObject* parent);

    // Images, tool tips, positions and visibility by type.
    virtual void configureDefaultInterface();
    // After the controls were laid out (on every resize of the view).
    virtual void viewDidLayout() {}

private:
    void buildView();
    void layoutControls();
    void applyHighlightLook();
    void menuWillOpen();
    void menuDidClose();
    void sendTransparency(const HeaderTransparencyChange& change);
    int64_t stepperValue() const;

    int32_t headerType_ = 0;
    bool highlighted_ = false;
    bool dragEnabled_ = false;
    bool deleteOffered_ = true;
    int64_t sliderStartValue_ = 0;
    HeaderItemActions actions_;

    // Owned by this controller (see the class comment); its children are the controls below.
    QPointer<QWidget> view_;
    QLabel* trackTypeIconView_ = nullptr;
    ColorView* trackIconBGView_ = nullptr;
    ColorView* trackBGView_ = nullptr;
    QLabel* trackTitleLabel_ = nullptr;
    MouseOverSwitchButton* trackLockButton_ = nullptr;
    MouseOverSwitchButton* trackMuteOrLinkButton_ = nullptr;
    MouseOverSwitchButton* trackVisibleButton_ = nullptr;
    MouseOverButton* trackDeleteButton_ = nullptr;
    MouseOverButton* trackInsertButton_ = nullptr;
    QLabel* trackDragImage_ = nullptr;
    TitledColorBGButton* trackTransparencyButton_ = nullptr;
    Stepper* trackTransparencyStepper_ = nullptr;
    // The pop-up; owned by the view.
    QMenu* menu_ = nullptr;
    CellSlider* slider_ = nullptr;
};
