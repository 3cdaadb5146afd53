#pragma once
// The colour editor: grades one video or picture clip. Its window shows, side by side in a split
// view, the LUT browser (four groups of LUTs, the import, the live histogram; the browser's half is
// in VColorViewControllerLut.cpp), the clip in the editor's own colour player with
// the transport, a before/after button and a loop switch, and the adjustment panel: white balance,
// light, HSL, vignette, sharpen and the LUT strength. Every row writes through the clip's property
// wrapper at once; a slider drag, a stepper press, a typed entry, a reset or the sharpen switch is
// one step of the sub-edit's private undo stack, and Done keeps the whole visit as one change of
// the main editor.

#include <QElapsedTimer>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "bridge/ColorPropertyWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/VideoLutWrapper.h"
#include "controls/MouseTrackingCollectionView.h"
#include "subeditors/SubEditorTransport.h"
#include "subeditors/VESubViewController.h"
#include "subeditors/colour/VCColorLutItem.h"
#include "subeditors/colour/RedrawPacer.h"
#include "subeditors/colour/VCColorLutLoadController.h"

class CellSlider;
class ColorUICustomSlider;
class ExtStepper;
class ImageSlider;
class LiOSLikeSwitch;
class MainProgressSilder;
class MediaPlayerViewContianer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class SegmentControl;
class VCColorLutLoadController;
class VideoPropertyMgrWrapper;
class _HistogramView;

// The before/after button: a press shows the frame without its colour corrections, the release
// (inside the button or not) shows it graded again.
class _ColorSrcButton : public QPushButton {
    Q_OBJECT
public:
    explicit _ColorSrcButton(const QString& title, QWidget* parent = nullptr);

Q_SIGNALS:
    // The press began; the press ended, wherever the pointer was let go (sent once per press).
    void originalDown();
    void originalUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void endHold();
    bool holding_ = false;
};

class VColorViewController : public VESubViewController,
                             public SubEditorPlayerDelegate,
                             public PropertySubEditorProtocol,
                             public MouseTrackingCollectionViewDelegate,
                             public LutListDelegate {
    Q_OBJECT
public:
    // One LUT of the browser's lists; a catalogue LUT is one entry shared by every list holding it.
    using LutEntry = std::shared_ptr<VideoLutWrapper>;
    using LutList = QList<LutEntry>;
    // The file chooser of the LUT import: the files the user chose (none when cancelled).
    using LutFileChooser = std::function<QStringList(QWidget* parent, const QString& caption, const QString& filter)>;
    // Installs `chooser` (empty: the program's open dialog again); answers the one it replaces.
    static LutFileChooser installLutFileChooser(LutFileChooser chooser);
    // The name filter of the open dialog: ".cube" and ".3dl" in any letter case.
    static QString lutFileFilter();
    static constexpr int kFavoriteGroup = 3;

    enum class Family { WhiteBalance, Light, Hsl, Vignette, Sharpen, Strength };
    // One row of the adjustment panel; the controls a row lacks are null.
    struct Row {
        Family family = Family::Light;
        int tag = 0;  // the parameter's index within its family
        QLabel* label = nullptr;
        CellSlider* slider = nullptr;
        QLineEdit* field = nullptr;
        ExtStepper* stepper = nullptr;
        QPushButton* reset = nullptr;
    };
    static constexpr int kLightRows = 7;
    static constexpr int kVignetteRows = 5;
    static constexpr int kSharpenRows = 3;
    static constexpr int kHslRows = 3;
    // The colour entries of the light rows, in their order.
    static constexpr std::array<int, kLightRows> kLightEntries{2, 4, 5, 7, 8, 9, 10};

    explicit VColorViewController(QWidget* parent = nullptr);
    ~VColorViewController() override;

    // VESubViewController.
    void startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) override;
    void endEdit(bool keep) override;
    bool haveSubChanges() const override;
    bool resizeWindow() const override { return true; }

    // How long after the start the preview starts playing (ms).
    void setStartDelayMs(int ms) { startDelayMs_ = ms; }

    // Reloads the value lists and every control from the clip; changes and records nothing.
    void makeInit();
    void onResetAction();
    void onUndoAction();
    void onRedoAction();
    void onApplyAndCloseAction() { callDone(); }
    void onShowOriginalVideoDown();
    void onShowOriginalVideoUp();
    // The end of the stream with the seek slider at `sliderValue`.
    void checkNeedRestartPlayback(double sliderValue);
    // The layout pass of the slider rows (after the labels' texts are known).
    void localizationDetailUpdate();

    // Row handlers (the sender's tag picks the row).
    void onWhiteBalanceSlider(int tag);
    void onColorSlider(const Row& row);
    void onColorValueChange(const Row& row);
    void onColorStepper(const Row& row);
    void onColorReset(const Row& row);
    void onVignetteSlider(const Row& row);
    void onVignetteValueChange(const Row& row);
    void onVignetteStepper(const Row& row);
    void onVignetteReset(const Row& row);
    void onlyHandleAmountChange(int value, int type);
    void onSharpenEnableAction();
    void updateSharpenState(bool enabled);
    void resetAllSharpenUi();
    void resetSharpenUi(int index);
    void onSharpenSlider(const Row& row);
    void onSharpenStepper(const Row& row);
    void onSharpenValueChange(const Row& row);
    void onSharpenReset(const Row& row);
    // The HSL group: select a range, apply the rows (mask 1 slider, 2 field, 4 stepper), reset one
    // component (0 hue, 1 saturation, 2 luminance).
    void resetButton(int range);
    int selectedHslRange() const;
    void onHslMany(int mask);
    void onHslReset(int component);
    static QPixmap createColorImage(int r, int g, int b, int a, bool select);
    void resetStrengthUiWithLut(const QString& lut);
    void resetStrengthUi();
    void onStrengthSlider();
    void onStrengthStepper();
    void onStrengthValueChange();
    void onStrengthReset();
    // A press of a stepper or slider begins (1) or has ended (2): the undo step's bracket.
    void onPressEvent(uint32_t event);

    // State, for the window and its tests.
    VideoPropertyMgrWrapper* propertyMgr() const { return propertyMgr_.get(); }
    MediaPlayerWrapper* colorPlayer() const { return colorPlayer_.get(); }
    bool isPlaying() const { return transport_.playing(); }
    bool compileLut() const { return compileLut_->load(); }
    void setCompileLut(bool on) { compileLut_->store(on); }
    const QList<ColorPropertyWrapper>& colorPropertyList() const { return colorPropertyList_; }
    const QList<VignetteParamWrapper>& vignetteList() const { return vignetteList_; }
    const QList<HSLColorWrapper>& hslList() const { return hslList_; }
    QString saturationTrackName() const { return saturationTrack_; }
    const QPainterPath& histogramRed() const { return histRed_; }
    // How many histogram reports have reached the view.
    int histogramReports() const { return histogramReports_; }

    // Controls.
    const Row& whiteBalanceRow(int tag) const { return whiteBalance_.at(static_cast<size_t>(tag)); }
    ColorUICustomSlider* whiteBalanceSlider(int tag) const { return wbSliders_.at(static_cast<size_t>(tag)); }
    const Row& lightRow(int index) const { return light_.at(static_cast<size_t>(index)); }
    // The light row of a colour entry (2 exposure, 4 contrast, ...); null for brightness or vibrance.
    const Row* lightRowOfEntry(int entry) const;
    const Row& vignetteRow(int tag) const { return vignette_.at(static_cast<size_t>(tag)); }
    const Row& sharpenRow(int tag) const { return sharpen_.at(static_cast<size_t>(tag)); }
    const Row& hslRow(int component) const { return hsl_.at(static_cast<size_t>(component)); }
    const Row& strengthRow() const { return strength_; }
    QPushButton* hslButton(int range) const { return hslButtons_.at(static_cast<size_t>(range)); }
    QCheckBox* sharpenEnableButton() const { return sharpenEnable_; }
    QSplitter* splitView() const { return split_; }
    QWidget* playerView() const;
    _ColorSrcButton* showSourceButton() const { return showSource_; }
    LiOSLikeSwitch* loopPlackback() const { return loop_; }
    QPushButton* undoButton() const { return undoButton_; }
    QPushButton* redoButton() const { return redoButton_; }
    QPushButton* resetAllButton() const { return resetAll_; }
    QPushButton* applyButton() const { return applyButton_; }
    QPushButton* playbackButton() const { return playbackButton_; }
    QLabel* progressValueField() const { return progressLabel_; }
    QLabel* durationValueField() const { return durationLabel_; }
    MainProgressSilder* progressSlider() const { return progressSlider_; }
    LutCollectionView* lutList() const { return lutCollectionView_; }
    SegmentControl* lutGroupControl() const { return lutGroupControl_; }
    QPushButton* addLutButton() const { return addLutButton_; }
    QLabel* addLutMsgLabel() const { return addLutMsgLabel_; }
    QWidget* noFavorateView() const { return noFavorateView_; }
    _HistogramView* histResult() const { return histResult_; }
    VCColorLutLoadController* lutLoadProgressWnd() const { return lutLoadProgressWnd_.data(); }
    const std::optional<QStringList>& allNewItems() const { return allNewItems_; }
    bool lutFavChangedFlag() const { return lutFavChangedFlag_; }

    // The LUT browser.
    void InitLut();
    bool isNewLutItem(const QString& name) const;
    const LutList& getCurrentDataSourceAt(int group) const;
    const LutList& getCurrentDataSource() const;
    int selectedLutGroup() const;
    void onLutGroupChangeAction();
    void findLutTabAndSelect();
    void handleFavoriteSourceChanged();
    void clearFavoriteDatasource();
    void selectNewLutItem(const QString& name, int group);
    // The cell of an index of the shown list (made when it is in view), or null.
    VCColorLutItem* lutItemAt(int index);
    // The index of the selected cell, -1 for none.
    int selectedLutIndex() const;
    // Picks files and imports them (after half a second) into the shown catalogue group.
    void onAddLutAction();
    void handleLutFileLoad(const QList<QUrl>& urls);
    // How long after the file choice the import starts (ms).
    void setLutLoadDelayMs(int ms) { lutLoadDelayMs_ = ms; }

    // MouseTrackingCollectionViewDelegate (the LUT list).
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView*, int) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView*, int) override;
    std::set<CVIndexPath> shouldSelectItems(MouseTrackingCollectionView* view,
                                            const std::set<CVIndexPath>& paths) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    // LutListDelegate.
    void collectionViewDeleteItem(MouseTrackingCollectionView* view, VCColorLutItem* item) override;
    void collectionViewMakeFavoriteItem(MouseTrackingCollectionView* view, VCColorLutItem* item) override;

    // Transport.
    void onPlaybackAction();
    void onStopAction();
    void onSeekAction(double value, bool continues);
    void refreshIfPause();
    // Redraws the colour player's frame with the clip's values, paced to the display (RedrawPacer):
    // several requests within one display frame give one redraw, with the last values.
    void requestRedraw();
    const RedrawPacer& redrawPacer() const { return redrawPacer_; }
    // The display frame the pacing uses (ms); the window's screen sets it when editing starts.
    void setRedrawFrameMs(double ms) { redrawPacer_.setFrameMs(ms); }

    // PropertySubEditorProtocol.
    void propertyUndoStatusChanged(int status) override;
    // MediaPlayerDelegate.
    void onTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) override;
    void onStateChanged(MediaPlayerWrapper* player, int state) override;
    void onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) override;
    void onHistogramPaint(MediaPlayerWrapper* player, const QPainterPath& red, const QPainterPath& green,
                          const QPainterPath& blue) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildView();
    QWidget* buildLutPane(QWidget* parent);
    void endLutImport(VCColorLutLoadController* window, int group);
    QPixmap thumbnailOf(const VideoLutWrapper& entry);
    void placeNoFavorateView(bool show);
    QWidget* buildAdjustPanel();
    Row makeRow(QWidget* panel, Family family, int tag, const QString& title, int y, bool withLabel);
    void wireRow(Row& row);
    void loadColorRow(const Row& row, const ColorPropertyWrapper& property);
    void showRowInt(const Row& row, double value, bool isInt, int sliderValue);
    void setRowEnabled(const Row& row, bool enabled, bool dim);
    void openStep();
    void closeStep();
    void onSplitterMoved();
    void showDisplay(const SubEditorTransport::Display& display);
    void pauseIfPlaying();
    SubEditorPlayerControls playerControls();
    void frameStep(bool forward);

    TimelineWrapper* timeline_ = nullptr;
    QPointer<TimelineClipMirror> clip_;
    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr_;
    std::shared_ptr<MediaPlayerWrapper> colorPlayer_;
    QList<ColorPropertyWrapper> colorPropertyList_;
    QList<VignetteParamWrapper> vignetteList_;
    QList<HSLColorWrapper> hslList_;
    // Shared with the LUT-changed handler, which may run on the LUT preparation thread after the editor
    // is gone.
    std::shared_ptr<std::atomic<bool>> compileLut_ = std::make_shared<std::atomic<bool>>(false);
    SubEditorTransport transport_;
    bool started_ = false;
    bool ended_ = false;
    bool stepOpen_ = false;
    bool loading_ = false;  // the editor is setting its controls
    int startDelayMs_ = 500;
    QString saturationTrack_;
    QPainterPath histRed_, histGreen_, histBlue_;
    int histogramReports_ = 0;
    RedrawPacer redrawPacer_;
    QElapsedTimer redrawClock_;
    QTimer* redrawTimer_ = nullptr;

    QSplitter* split_ = nullptr;
    MediaPlayerViewContianer* playerViews_ = nullptr;
    // The LUT browser.
    SegmentControl* lutGroupControl_ = nullptr;
    LutCollectionView* lutCollectionView_ = nullptr;
    QPushButton* addLutButton_ = nullptr;
    QLabel* addLutMsgLabel_ = nullptr;
    QWidget* noFavorateView_ = nullptr;
    QWidget* lutListHolder_ = nullptr;  // the list's superview
    _HistogramView* histResult_ = nullptr;
    LutList lutGroup1_, lutGroup2_, lutGroup3_, lutFavGroup_;
    bool lutFavChangedFlag_ = false;
    std::optional<QStringList> currLutNewItems_;
    std::optional<QStringList> allNewItems_;
    QPointer<VCColorLutLoadController> lutLoadProgressWnd_;  // a child of the editor
    std::map<QString, QPixmap> thumbnails_;  // decoded pictures by path, for one rebuild
    int lutLoadDelayMs_ = 500;
    QScrollArea* scrollview_ = nullptr;
    std::array<Row, 2> whiteBalance_{};
    std::array<ColorUICustomSlider*, 2> wbSliders_{};
    std::array<Row, kLightRows> light_{};
    std::array<Row, kHslRows> hsl_{};
    std::array<QPushButton*, 7> hslButtons_{};
    std::array<Row, kVignetteRows> vignette_{};
    std::array<Row, kSharpenRows> sharpen_{};
    Row strength_{};
    QCheckBox* sharpenEnable_ = nullptr;
    _ColorSrcButton* showSource_ = nullptr;
    LiOSLikeSwitch* loop_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QPushButton* playbackButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    MainProgressSilder* progressSlider_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
};
