#pragma once
// The advanced title and subtitle text editor: edits the dialogue lines of one text clip (the text
// of the line in hand, its font, style and animation with its timing, and the look controls it
// hosts) inside the sub-edit of its window, with its own subtitle preview and transport. Every
// change is one step of the sub-edit's private undo stack, bracketed on the clip's document
// wrapper; undo, redo and reset all re-read the document and reload every control. Saved style
// templates go to the user's "sub_styles" folder.
//
// The opener hands it the clip's document wrapper and the line's wrapper before the window starts
// it. Main thread only.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "inspector/FontSelectController.h"
#include "subeditors/SubEditorTransport.h"
#include "subeditors/VESubViewController.h"
#include "subeditors/text/TextEditHost.h"

class AlertService;
class AnimateTimeSlider;
class ArrowStepper;
class JTimeSecsNotify;
class MainProgressSilder;
class MediaPlayerViewContianer;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SegmentControl;
class SubtitleDailogPropertyMgrWrapper;
class SubtitleDocPropertyMgrWrapper;
class TextAnimationPicker;
class TextBorderControls;
class TextFillControls;
class TextLayoutControls;
class TextShadowControls;
class TextStylePicker;

class JTextEditViewController : public VESubViewController,
                                public SubEditorPlayerDelegate,
                                public PropertySubEditorProtocol,
                                public FontSelectControllerDelegate,
                                public TextEditHost {
    Q_OBJECT
public:
    // Null `fonts`: the font list of the user's language.
    explicit JTextEditViewController(QWidget* parent = nullptr, std::shared_ptr<FontList> fonts = nullptr);
    ~JTextEditViewController() override;

    // VESubViewController.
    void startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) override;
    void endEdit(bool keep) override;
    bool haveSubChanges() const override;

    // Set by the opener before the start.
    SubtitleDocPropertyMgrWrapper* document() const override { return document_.get(); }
    void setDocument(std::shared_ptr<SubtitleDocPropertyMgrWrapper> document) { document_ = std::move(document); }
    SubtitleDailogPropertyMgrWrapper* dialogue() const override { return dialogue_.get(); }
    void setDialogue(std::shared_ptr<SubtitleDailogPropertyMgrWrapper> dialogue) { dialogue_ = std::move(dialogue); }
    MediaPlayerWrapper* subPlayer() const { return subPlayer_.get(); }
    bool isPlaying() const { return transport_.playing(); }

    // How long after the start the preview starts playing (ms; 500 unless set).
    void setStartDelayMs(int ms) { startDelayMs_ = ms; }
    // Questions and messages go through this service (null: the alert panel).
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }
    // The folder templates are saved into; empty: the program's "sub_styles" folder.
    void setStyleFolder(const QString& folder) { styleFolder_ = folder; }
    QString styleFolder() const;
    // Called after a template was saved, besides the style picker's reload (tests count it).
    void setStyleListReload(std::function<void()> reload) { styleListReload_ = std::move(reload); }

    // ---- the frame ----
    void setup();
    void setupDialogueList();
    void setupDialogueText();
    void setupDialogue() override;
    void saveText();
    // Pauses a playing preview, marks the clip's text for drawing again and redraws the frame.
    void refresh() override;
    void reloadDocument();
    // The change bracket on the document: NO before a change, YES after (one undo step).
    void beginChange() override;
    void endChange() override;
    // Seeks the preview to 0 and plays it.
    void playFromStart() override;
    // The line selected in the list; -1 without lines.
    int selectedLine() const;

    // ---- actions ----
    void onDialogueChangedAction();
    void onCollectionViewChangeAction();
    void onDoneAction() { callDone(); }
    void onUndoAction();
    void onRedoAction();
    void onResetAllAction();
    void onApply2AllAction();
    void onSaveAsTemplateAction();
    void onExportTemplateAction() {}
    void textDidChange();
    void handleFontChange();

    // ---- animation timing ----
    void setupAnimate() override;
    void onAnimationDelayAction();
    void onAnimationTimeAction();
    void onAnimationDelayStepperAction();
    void onAnimationTimeStepperAction();
    void onAnimateTimeSliderAction();

    // ---- transport ----
    void onPlaybackButtonAction();
    void onStopButtonAction();
    void onBackwardButtonAction() { frameStep(false); }
    void onForwardButtonAction() { frameStep(true); }
    void onProgressSliderAction(double value, bool continues);

    // FontSelectControllerDelegate.
    void onFontFamilyChanged(FontSelectController* sender) override;
    void onFontStyleChanged(FontSelectController* sender) override;
    void onFontSizeChanged(FontSelectController* sender) override;
    // PropertySubEditorProtocol.
    void propertyUndoStatusChanged(int status) override;
    // MediaPlayerDelegate.
    void onTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) override;
    void onStateChanged(MediaPlayerWrapper* player, int state) override;
    void onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) override;

    // ---- controls, for tests and the layout pass ----
    QLabel* titleLabel() const { return titleLabel_; }
    SegmentControl* titleSegment() const { return titleSegment_; }
    SegmentControl* styleAniamteSegment() const { return styleAniamteSegment_; }
    QStackedWidget* tabview() const { return tabview_; }
    QScrollArea* settingScrollView() const { return settingScrollView_; }
    QWidget* settingContentsView() const { return settingContentsView_; }
    FontSelectController* fontControl() const { return fontControl_; }
    QPlainTextEdit* textEditView() const { return textEditView_; }
    QFrame* textEditBox() const { return textEditBox_; }
    QPushButton* undoBtn() const { return undoBtn_; }
    QPushButton* redoBtn() const { return redoBtn_; }
    QPushButton* resetAllButton() const { return resetAllButton_; }
    QPushButton* apply2AllButton() const { return apply2AllButton_; }
    QPushButton* saveAsButton() const { return saveAsButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* doneButton() const { return doneButton_; }
    MediaPlayerViewContianer* playerContainer() const { return playerContainer_; }
    MainProgressSilder* progressSlider() const { return progressSlider_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }
    JTimeSecsNotify* timeNotify() const { return timeNotify_; }
    QPushButton* playbackButton() const { return playbackButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* prevButton() const { return prevButton_; }
    QPushButton* nextButton() const { return nextButton_; }
    QFrame* animateBox() const { return animateBox_; }
    QLabel* aniDelayLabel() const { return aniDelayLabel_; }
    QLabel* aniTimeLabel() const { return aniTimeLabel_; }
    QLineEdit* animateDelayInput() const { return animateDelayInput_; }
    QLineEdit* animateTimeInput() const { return animateTimeInput_; }
    ArrowStepper* animatieDelayStepper() const { return animatieDelayStepper_; }
    ArrowStepper* animatieTimeStepper() const { return animatieTimeStepper_; }
    AnimateTimeSlider* animateSlider() const { return animateSlider_; }
    // The hosted control groups and pickers.
    TextLayoutControls* layoutControls() const { return layoutControls_; }
    TextFillControls* fillControls() const { return fillControls_; }
    TextBorderControls* borderControls() const { return borderControls_; }
    TextShadowControls* shadowControls() const { return shadowControls_; }
    TextStylePicker* styleCollection() const { return styleCollection_; }
    TextAnimationPicker* animationCollection() const { return animationCollection_; }

    // Re-fits the titles to their (translated) texts and moves the controls beside them.
    void localizationUpdateDetail();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    QWidget* buildTextColumn();
    QWidget* buildTransport();
    QFrame* buildAnimateBox();
    void setAnimateEnabled(bool on);
    void frameStep(bool forward);
    void showDisplay(const SubEditorTransport::Display& display);
    SubEditorPlayerControls playerControls();
    void setTitleText(int index);

    std::shared_ptr<FontList> fonts_;
    TimelineWrapper* mTimeline_ = nullptr;
    QPointer<TimelineClipMirror> mMediaObj_;
    std::shared_ptr<SubtitleDocPropertyMgrWrapper> document_;
    std::shared_ptr<SubtitleDailogPropertyMgrWrapper> dialogue_;
    std::shared_ptr<MediaPlayerWrapper> subPlayer_;
    SubEditorTransport transport_;
    AlertService* alerts_ = nullptr;
    QString styleFolder_;
    std::function<void()> styleListReload_;
    int startDelayMs_ = 500;
    bool started_ = false;
    bool ended_ = false;
    bool editOpen_ = false;  // the sub-edit was begun on the document
    bool loadingText_ = false;

    QLabel* titleLabel_ = nullptr;
    SegmentControl* titleSegment_ = nullptr;
    SegmentControl* styleAniamteSegment_ = nullptr;
    QStackedWidget* tabview_ = nullptr;
    QScrollArea* settingScrollView_ = nullptr;
    QWidget* settingContentsView_ = nullptr;
    QWidget* textSection_ = nullptr;
    FontSelectController* fontControl_ = nullptr;
    QFrame* textEditBox_ = nullptr;
    QPlainTextEdit* textEditView_ = nullptr;
    TextLayoutControls* layoutControls_ = nullptr;
    TextFillControls* fillControls_ = nullptr;
    TextBorderControls* borderControls_ = nullptr;
    TextShadowControls* shadowControls_ = nullptr;
    TextStylePicker* styleCollection_ = nullptr;
    TextAnimationPicker* animationCollection_ = nullptr;
    QPushButton* undoBtn_ = nullptr;
    QPushButton* redoBtn_ = nullptr;
    QPushButton* resetAllButton_ = nullptr;
    QPushButton* apply2AllButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    MediaPlayerViewContianer* playerContainer_ = nullptr;
    MainProgressSilder* progressSlider_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    JTimeSecsNotify* timeNotify_ = nullptr;
    QPushButton* playbackButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QWidget* transportBar_ = nullptr;
    QFrame* animateBox_ = nullptr;
    QLabel* aniDelayLabel_ = nullptr;
    QLabel* aniTimeLabel_ = nullptr;
    QLineEdit* animateDelayInput_ = nullptr;
    QLineEdit* animateTimeInput_ = nullptr;
    ArrowStepper* animatieDelayStepper_ = nullptr;
    ArrowStepper* animatieTimeStepper_ = nullptr;
    AnimateTimeSlider* animateSlider_ = nullptr;
};
