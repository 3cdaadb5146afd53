#pragma once
// The audio editor's effect window: a grid of the plug-ins' audio effects, the chosen effect's own
// settings panel in a box below it, a preview of the effect over the editor's selected range (two
// turning images and a progress slider), and Apply, which hands the effect and the range to the
// manager and closes the window. Closing with an effect chosen but not applied asks Save / Cancel /
// Don't Save.
//
// One window per audio editor, made on the first request and kept; the editor hands it the
// effects, the range and the clip's picture before every show, which starts with no effect chosen.
// The chosen effect's instance (and its panel) is made once per choice: the grid drawing an item
// again never replaces it. The preview uses that instance and keeps it alive until the preview
// ends. The manager's preview reports come on engine threads and reach the window through a guard
// that is empty once the window has gone; the window stops listening when it closes. GUI thread.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "audioeditor/LWaveManager.h"
#include "bridge/LibraryNode.h"
#include "controls/MouseTrackingCollectionView.h"

class AlertService;
class AppAudioEffectNode;
class AudioEffect;
class MainProgressSilder;
class MouseOverSwitchButton;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// An image drawn turned about its centre (the preview's disc and the clip's picture), clipped to a
// circle when `round`.
class AERotatingImageView : public QWidget {
    Q_OBJECT
public:
    explicit AERotatingImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    QImage image() const { return image_; }
    void setRound(bool round) { round_ = round; }
    // Radians about the centre, counter-clockwise positive as the screen is seen (negative turns
    // clockwise).
    double rotation() const { return rotation_; }
    void setRotation(double radians);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double rotation_ = 0.0;
    bool round_ = false;
};

class AEAudioEffectWindowController : public QDialog, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    // The layout is always the window's own, whatever `layoutName` says.
    AEAudioEffectWindowController(const QString& layoutName, std::shared_ptr<LWaveManager> manager, LRange range,
                                  QWidget* parent = nullptr);
    ~AEAudioEffectWindowController() override;

    // Alerts go through `alerts` (not owned; null: the program's alert panel).
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }
    bool alertBeforeApply() const { return alertBeforeApply_; }
    void setAlertBeforeApply(bool ask) { alertBeforeApply_ = ask; }
    // The effects offered (library nodes that are not audio effects are left out).
    void updateEQPresetResources(const LibraryNodeList& nodes);
    void updateSelectionRange(LRange range);
    LRange effectRange() const { return effectRange_; }
    void updateThumbnail(const QImage& image);
    // Starts with no effect chosen and runs the window modally; returns once it has closed.
    void showWindow();
    void resetInterface();

    // ---- actions ----
    // The preview button: reads its state (already switched by the click).
    void previewEffect();
    void applyEQ();
    // The progress slider at `percent` of the range; `mouseUp` ends the drag.
    void seekToPlay(double percent, bool mouseUp);
    void addNewEQ() {}

    // ---- the grid ----
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    void doubleClickedItem(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item) override;

    // ---- closing ----
    // Whether the window may close now (asks about an effect chosen and not applied).
    bool windowShouldClose();
    void windowWillClose();

    // ---- the manager's preview reports (GUI thread) ----
    void updatePreviewProgress(double seconds);
    void updatePreviewState(int state);

    // ---- the preview animation ----
    void startPreviewAnimation(bool on);
    // One tick: both images turn to -counter * 0.1 / pi radians, then the counter steps.
    void animationFunction();
    void invalidateRotateTimerIfNeeded();
    void resetRotateAngle();
    int64_t rotateAngle() const { return rotateAngle_; }
    // The running animation timer (100 ms), null while still.
    QTimer* rotateTimer() const { return rotateTimer_; }

    // ---- state and parts (tests) ----
    std::shared_ptr<AppAudioEffectNode> currentNode() const { return currentNode_; }
    const std::vector<std::shared_ptr<AppAudioEffectNode>>& eqResources() const { return eqResources_; }
    bool closeWindowApplyed() const { return closeWindowApplyed_; }
    MouseTrackingCollectionView* presetEQCollection() const { return presetEQCollection_; }
    MouseOverSwitchButton* previewButton() const { return previewButton_; }
    QPushButton* applyEQButton() const { return applyEQButton_; }
    QPushButton* addEQButton() const { return addEQButton_; }
    MainProgressSilder* previewProgressSlider() const { return previewProgressSlider_; }
    QLabel* eqNameLabel() const { return eqNameLabel_; }
    QLabel* eqTipLabel() const { return eqTipLabel_; }
    QFrame* eqDetailViewContainer() const { return eqDetailViewContainer_; }
    AERotatingImageView* previewBaseImageView() const { return previewBaseImageView_; }
    AERotatingImageView* previewThumbImageView() const { return previewThumbImageView_; }
    AERotatingImageView* previewBarImageView() const { return previewBarImageView_; }
    // The settings panel in the detail box, null when none.
    QWidget* detailPanel() const { return detailPanel_; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void windowDidLoad();
    void listenToPreview(bool on);
    // The chosen node's panel into the detail box (none: the box stays empty) and its name shown.
    void showDetailOf(const std::shared_ptr<AppAudioEffectNode>& node, QWidget* panel);
    void emptyDetailBox();
    // Ends a running preview (the engine lets go of the instance first).
    void endPreview();
    bool displayAlert();
    void showAlert();
    int ask(const QString& message, const QString& informative, const std::vector<QString>& buttons);

    std::shared_ptr<LWaveManager> defaultManager_;
    LRange effectRange_{};
    AlertService* alerts_ = nullptr;
    std::vector<std::shared_ptr<AppAudioEffectNode>> eqResources_;
    std::shared_ptr<AppAudioEffectNode> currentNode_;
    // The instance the engine previews, held while the preview runs.
    std::shared_ptr<AudioEffect> previewingEffect_;
    // The instance last handed to an effect job, held until the next one.
    std::shared_ptr<AudioEffect> appliedEffect_;
    bool closeWindowApplyed_ = false;
    bool alertBeforeApply_ = false;
    bool closed_ = true;
    QTimer* rotateTimer_ = nullptr;
    int64_t rotateAngle_ = 0;

    MouseTrackingCollectionView* presetEQCollection_ = nullptr;
    AERotatingImageView* previewBaseImageView_ = nullptr;
    AERotatingImageView* previewBarImageView_ = nullptr;
    AERotatingImageView* previewThumbImageView_ = nullptr;
    MouseOverSwitchButton* previewButton_ = nullptr;
    QPushButton* applyEQButton_ = nullptr;
    QPushButton* addEQButton_ = nullptr;
    QFrame* eqDetailViewContainer_ = nullptr;
    MainProgressSilder* previewProgressSlider_ = nullptr;
    QLabel* eqNameLabel_ = nullptr;
    QLabel* eqTipLabel_ = nullptr;
    QPointer<QWidget> detailPanel_;
};
