/*
 * Builds the editor's main view from two nested splitters: library, preview and property panes
 * side by side, with the timeline below them. The constructor makes the helper objects, then the
 * widgets, then runs viewDidLoad and last makes the project loader; most of these steps use what
 * an earlier one made. Reports from the player, the project and the timeline arrive here as
 * delegate calls and are passed to the helper in charge. The splitters hold the pane sizes, while
 * the view remembers the sizes of the last drag and the widths to unfold to. Two flags decide
 * whether the first pane layout and the first action after launch are still due. The destructor
 * undoes the registrations and releases the helpers in an order set by who uses whom.
 */
#include "shell/ExportWindowOpeners.h"
#include "shell/SubEditorWindows.h"
#include "shell/TextEditorOpener.h"
#include "shell/VE2ViewController.h"
#include "shell/EditorAlerts.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "app/CMacApplication.h"
#include "bridge/ProjConfigWrapper.h"
#include "model/MainTimeline.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/LSegmentControl.h"
#include "controls/MainProgressSilder.h"
#include "controls/LoseFocusView.h"
#include "controls/CellSlider.h"
#include "controls/MouseOverButton.h"
#include "controls/SplitView.h"
#include "controls/ToolbarOverflowRow.h"
#include "library/VEResourceViewController.h"
#include "bridge/TimelineMirror.h"
#include "shell/EditorGuides.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorPlayback.h"
#include "shell/EditorSelection.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorTimelineWidgets.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/LTimelineTableView.h"
#include "shell/EditorTrackHeaders.h"
#include "shell/EditorToolbar.h"
#include "shell/EditorWindowRules.h"
#include "util/DNLogger.h"
#include "util/Localize.h"
#include "util/ClockTips.h"
#include "util/NotificationCenter.h"

namespace {

// Width of the gap beside a fold button after displayResourcePart or displayPropertyPart has
// opened its pane with flag 1.
constexpr int kFoldGap = 24;

// A bar that keeps one child centred, shifted by an offset.
class CentringBar : public QWidget {
public:
    explicit CentringBar(QWidget* parent) : QWidget(parent) {}
    // The child must already be a child widget of this bar, because place() sets its geometry in
    // the bar's coordinates. The event filter lets the bar see the child's layout requests.
    // Nothing is placed here: that comes with the next resize, offset or layout request.
    void setCentred(QWidget* child) {
        child_ = child;
        child_->installEventFilter(this);
    }
    void setOffset(int offset) {
        offset_ = offset;
        place();
    }
    void place() {
        if (child_ == nullptr) {
            return;
        }
        // Never wider than the bar: a narrower toolbar gives up what does not fit.
        const QSize size(std::min(child_->sizeHint().width(), width()), child_->sizeHint().height());
        // Vertically the child sits in the middle: in a bar 36 high, a child 24 high gets y = (36
        // - 24) / 2 = 6. Horizontally a child that wants 300 gets 300 in a bar 500 wide, but 200
        // in a bar 200 wide.
        child_->setGeometry(CenterToolbarX(width(), size.width(), offset_), (height() - size.height()) / 2,
                            size.width(), size.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }
    // A button added to the child later (the resolution button) or a longer title changes its size:
    // it is placed again at its new size, never squeezed into the old one.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == child_ && event->type() == QEvent::LayoutRequest) {
            // The request arrives before the child has dealt with it, so the placing waits for the
            // next turn of the event loop. Several requests in a row only repeat the same
            // placement. With the bar as the timer's context, a bar destroyed in between is not
            // called.
            QTimer::singleShot(0, this, [this] { place(); });
        }
        // The event is only watched, never swallowed: the child still has to handle its own layout
        // request.
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* child_ = nullptr;  // a child of this bar
    int offset_ = 0;
};

// A small triangle pointing left or right: the fold buttons' picture (there are no image files for
// them yet).
QPixmap Arrow(bool left, const QColor& color) {
    QPixmap pixmap(14, 14);
    // A new pixmap has undefined contents, so without this fill the corners around the triangle
    // could show stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The left arrow has its tip at (4, 7) and its base at x = 10 from y = 3 to 11. The right one
    // is its mirror image about the middle, x = 7, so 4 and 10 change places.
    if (left) {
        path.moveTo(10, 3);
        path.lineTo(4, 7);
        path.lineTo(10, 11);
    } else {
        path.moveTo(4, 3);
        path.lineTo(10, 7);
        path.lineTo(4, 11);
    }
    path.closeSubpath();
    painter.fillPath(path, color);
    return pixmap;
}

// `left` is the direction of the arrow, not the side of the pane: folding the library and
// expanding the property pane both use a left arrow. The 14 by 14 size matches the picture Arrow
// draws, and the three pictures differ only in brightness. `name` is also the accessible name and
// is not localized.
MouseOverButton* FoldButton(QWidget* parent, bool left, const QString& name) {
    auto* button = new MouseOverButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setFixedSize(14, 14);
    button->setImage(Arrow(left, QColor(0x80, 0x80, 0x80)));
    button->setMouseoverImage(Arrow(left, QColor(0xeb, 0xeb, 0xeb)));
    button->setAlternateImage(Arrow(left, QColor(0xff, 0xff, 0xff)));
    return button;
}

// The localized title is both the text and the tool tip, while `name` stays the same in every
// language and so suits looking a button up.
QToolButton* ToolButton(QWidget* parent, const QString& title, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setToolTip(title);
    button->setAutoRaise(true);
    return button;
}

// The starting text must be a complete time code: FixToTimecodeSize measures the text the label
// holds at that moment.
QLabel* TimeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(QStringLiteral("00:00:00.00"), parent);
    label->setObjectName(name);
    ExplainClock(label, ClockLastField::Frames);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0xb0, 0xb0));
    label->setPalette(palette);
    return label;
}

// Fixes `label` at the size of its widest time code ("00:00:00.00" in its widest digit).
void FixToTimecodeSize(QLabel* label) {
    const QFontMetrics metrics(label->font());
    // In a proportional font the digits can differ in width, so the widest one is searched for. If
    // that is 4, the measured sample becomes "44:44:44.44"; colons and the point stay as they are.
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest)) {
            widest = QLatin1Char(digit);
        }
    }
    QString sample = label->text();
    for (QChar& c : sample) {
        c = c.isDigit() ? widest : c;
    }
    const QMargins margins = label->contentsMargins();
    // Two spare pixels are added to the text and the side margins: a sample 70 wide without
    // margins gives a label 72 wide. The size is taken once, so a font set later needs another
    // call.
    label->setFixedSize(metrics.horizontalAdvance(sample) + 2 + margins.left() + margins.right(), label->sizeHint().height());
}

// A column without margins or spacing filling `widget`.
QVBoxLayout* Column(QWidget* widget) {
    // The layout installs itself on the widget, which then owns it. Qt refuses a second layout on
    // the same widget, so call this once per widget; callers that add nothing may drop the result.
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A placeholder area in the window's own grey: the views of later pieces go here.
QWidget* Area(QWidget* parent, const QString& name) {
    // `parent` may be null when the caller puts the area into a splitter or layout afterwards,
    // which then gives it its parent.
    auto* area = new QWidget(parent);
    area->setObjectName(name);
    return area;
}

}  // namespace

// `app` is used without a null check and must outlive the view, since the destructor still calls
// it. The timeline may be null: the view is then built without an agent, a button observer or a
// player.
VE2ViewController::VE2ViewController(VideoEditorAppWrapper* app, Services services, QWidget* parent)
    : LoseFocusView(parent), app_(app), timelineController_(app->timeline()), services_(services) {
    setObjectName(QStringLiteral("VE2ViewController"));
    // A click on the view itself takes the focus, and so takes it out of a text field, without
    // making the view a stop in the tab order.
    setFocusPolicy(Qt::ClickFocus);
    // The presets of the install tree the application runs over.
    if (app_->c_app() != nullptr && !app_->c_app()->GetPluginDataPath().empty()) {
        screenPresetPath_ = app_->c_app()->GetPluginDataPath() + "/screen_preset.json";
    }
    // From here on the app can report project loading to this view, but projectLoader_, which
    // receives those reports, is made near the end of the constructor. No load may start before
    // then; the launched project is opened from a timer for that reason too.
    app_->setLoadProjDelegate(this);
    // libraryPane_, guides_ and toolbar_ must exist before buildViews, which has them make their
    // buttons. They receive a view whose widgets do not exist yet, so their constructors cannot
    // use any.
    libraryPane_ = std::make_unique<EditorLibraryPane>(*this);
    guides_ = std::make_unique<EditorGuides>(*this);
    toolbar_ = std::make_unique<EditorToolbar>(*this);
    launchers_ = std::make_unique<EditorLaunchers>(*this);
    // The export windows open through the editor's window factory, the sub-editors' windows
    // through the sub-editor opener behind it.
    subEditorWindows_ = std::make_unique<SubEditorWindows>();
    InstallTextEditorOpener();
    exportWindows_ = std::make_unique<ExportEditorWindows>(
        [](TimelineWrapper* timeline) -> ExportAudioWndController::TrackSource {
            // The tracks are read when the source is called, not when it is made, so it gives
            // those the timeline has at that time. It holds a plain pointer, so the timeline must
            // outlive the source; a null timeline gives an empty list.
            return [timeline] {
                return timeline != nullptr ? AudioExportTracksOf<TimelineTrackWrapper>(*timeline)
                                           : std::vector<std::shared_ptr<AudioExportTrack>>{};
            };
        },
        subEditorWindows_.get(), this);
    // The launchers get a plain pointer to the export windows, which in turn were given one to
    // subEditorWindows_. The view owns all three, and they are made in the order in which they
    // need each other.
    launchers_->setWindows(exportWindows_.get());
    playback_ = std::make_unique<EditorPlayback>(*this);
    selection_ = std::make_unique<EditorSelection>(*this);
    trackHeaders_ = std::make_unique<EditorTrackHeaders>([this] { return timelineController_; });
    trackHeaders_->reannounceSelection = [this] {
        // Without the table: the remaining selection is announced again, its panel rebuilt.
        const std::vector<TimelineClipMirror*> selected =
            timelineController_ != nullptr ? timelineController_->selectedClipData() : std::vector<TimelineClipMirror*>{};
        // The selected object is cleared before the click is repeated, so the announcement starts
        // from nothing selected. With clips A, B and C selected, C is announced; with none left,
        // null is.
        setUserSelectedObject(nullptr);
        selection_->onUserClickObject(selected.empty() ? nullptr : selected.back());
    };
    coordinator_ = std::make_unique<EditorTimelineCoordinator>(*this);
    if (timelineController_ != nullptr) {
        timelineController_->setAgent(this);
        // The timeline keeps this observer and is not owned by the view, so the lambda checks a
        // guarded pointer instead of relying on `this`. The destructor also replaces the observer
        // with an empty one.
        timelineController_->observeButtonState([view = QPointer<VE2ViewController>(this)](int type, bool state) {
            if (view != nullptr) {
                view->toolbar_->updateTimelineButton(type, state);
            }
        });
        connect(timelineController_, &TimelineWrapper::pasteRefusedByMediaLimit, this, [this](int limit) {
            ShowEditorAlert(
                this, LocalizedString(QStringLiteral("Nothing was pasted: a project holds at most %1 media clips.")).arg(limit),
                LocalizedString(QStringLiteral("The clips to paste would bring the timeline over that number.")));
        });
    }
    buildViews();
    if (timelineController_ != nullptr) {
        // Undo and Redo start as the edit history stands, the clip buttons as the selection allows
        // (none with nothing selected); their changes come through the observer.
        toolbar_->syncTimelineButtons(*timelineController_);
    }
    // previewView_ exists only since buildViews. Until this assignment the display ignores its
    // calls, because its container is null.
    fullScreenDisplay_.container = previewView_;
    // The area needs the widgets' views, which buildViews made; the play-head is built on a
    // reference to the area; and viewDidLoad calls both. Changing this order would use a null
    // pointer.
    timelineArea_ = std::make_unique<EditorTimelineArea>(*this);
    timelineArea_->setTimelineViews(timelineWidgets_->views());
    timelineWidgets_->attach();
    playHead_ = std::make_unique<EditorPlayHead>(*this, *timelineArea_);
    viewDidLoad();

    // Project opening, loading and archiving.
    projectLoader_ = std::make_unique<EditorProjectLoader>(*this, app_);
    projectLoader_->installResolutionButton(qobject_cast<QBoxLayout*>(centerControlPartContainerView_->layout()));
    // It opens its window under itself: it always stays.
    static_cast<ToolbarOverflowRow*>(centerControlPartContainerView_)
        ->addItem(projectLoader_->veResolutionPickButton(), 0);
    // What a loaded project sets in the panes built so far.
    EditorProjectPanes& panes = projectLoader_->panes();
    // These callbacks hold `this` and reach into the helpers, so they may run only while the view
    // is whole. The destructor therefore drops the loader before the helpers it calls.
    panes.loadSavedProjectUIRelated = [this] { guides_->projectDidLoad(); };
    panes.clearLibrary = [this] { libraryPane_->clearForProjectChange(); };
    panes.resetLibrary = [this] { libraryPane_->showTopOfMedia(); };
    panes.showInspector = [this](TimelineClipMirror* clip) { selection_->onUserClickObject(clip); };
    panes.applyProjectTools = [this](bool autoSnap, int iconSize) {
        if (QAbstractButton* magnet = toolbar_->button(QStringLiteral("opMagnetButton"))) {
            // setChecked sends no clicked signal, so a handler of the click does not run and the
            // table has to be told the same value by a call of its own.
            magnet->setChecked(autoSnap);
        }
        if (EditorTableSwitches* table = timelineWidgets_->switches()) {
            table->setEnableMagnetic(autoSnap);
        }
        if (VEResourceViewController* grid = libraryPane_->currentResourceVC()) {
            grid->setIconSizeValue(iconSize);
        }
    };
    panes.changeRulerFramerate = [this](int fps) {
        if (EditorTimelineRuler* ruler = timelineArea_->ruler()) {
            ruler->changeRulerFramerate(fps);
        }
    };
    panes.resetRulerUnits = [this] {
        if (EditorTimelineRuler* ruler = timelineArea_->ruler()) {
            ruler->resetDefaultUnitFactor();
            // The zoom is read back from the ruler after its reset, so the stored value and the
            // slider's knob agree with what the ruler now uses.
            setScaleSliderValue(ruler->scalePercent());
        }
    };
    panes.reloadTimelineTable = [this] {
        if (LTimelineTableView* table = timelineWidgets_->table()) {
            table->reloadData();
        }
    };
    panes.setTableModes = [this](bool resizeAdjustSpeed, bool moveSeekVideo) {
        if (EditorTableSwitches* table = timelineWidgets_->switches()) {
            table->setResizeAdjustSpeed(resizeAdjustSpeed);
            table->setMoveSeekVideo(moveSeekVideo);
        }
    };
    // The toolbar's magnet, lock and edge-drag switches reach the table.
    toolbar_->setTableSwitches(timelineWidgets_->switches());
    // Set last because projectLoader_ is made only a few steps earlier; the lambda looks the
    // loader up at each call.
    toolbar_->refreshResolutionButton = [this] { projectLoader_->refreshResolutionButton(); };
}

// The value is stored even when the toolbar or its slider does not exist yet; the knob moves only
// if there is one.
void VE2ViewController::setScaleSliderValue(double percent) {
    scaleSliderValue_ = percent;
    // The knob shows every zoom, so that moving it zooms from the level the timeline has.
    if (toolbar_ != nullptr && toolbar_->opScaleSlider() != nullptr) {
        toolbar_->opScaleSlider()->setDoubleValue(percent);
    }
}

VE2ViewController::~VE2ViewController() {
    // The helpers go before the widgets: no notification reaches them from now on.
    QObject::disconnect(&NotificationCenter::defaultCenter(), nullptr, this, nullptr);
    if (timelineController_ != nullptr) {
        timelineController_->observeButtonState({});
    }
    // The loader goes first because its pane callbacks call the guides, the library pane, the
    // selection and the timeline widgets, which are still alive here.
    projectLoader_.reset();
    // The timeline widgets' adapters go first; the widgets themselves go with the widget tree.
    if (timelineArea_) {
        timelineArea_->setTimelineViews({});
    }
    timelineWidgets_.reset();
    coordinator_.reset();
    // The shown property panel belongs to its registry, not to the pane.
    if (QWidget* panel = curPropertyVC_) {
        // Left in the pane, the panel would be deleted with this view's child widgets although its
        // registry still holds it. Taking away its parent removes it from that deletion.
        panel->hide();
        panel->setParent(nullptr);
    }
    // Cleared only if it is still this view: a delegate registered since then must keep its place.
    // The same holds for the timeline's agent below.
    if (app_->loadProjDelegate() == this) {
        app_->setLoadProjDelegate(nullptr);
    }
    if (timelineController_ != nullptr && timelineController_->agent() == this) {
        timelineController_->setAgent(nullptr);
    }
    // The players are stopped while playback_, playHead_ and timelineArea_ still exist, so a
    // report sent during the stop finds them.
    if (currPlayer_ || mainPlayer_) {
        teardown();
    }
    // The play-head was built on a reference to the area, so it must go first.
    playHead_.reset();
    timelineArea_.reset();
}

void VE2ViewController::buildViews() {
    QVBoxLayout* layout = Column(this);
    mainSplitView_ = new QSplitter(Qt::Vertical, this);
    mainSplitView_->setObjectName(QStringLiteral("MainSplitView"));
    mainSplitView_->setHandleWidth(1);
    layout->addWidget(mainSplitView_);

    // The kit's split view: 1-pt dividers that light up under the pointer.
    topSplitView_ = new SplitView(Qt::Horizontal, mainSplitView_);
    topSplitView_->setObjectName(QStringLiteral("UpSplitView"));
    topSplitView_->setChildrenCollapsible(true);
    // The order of adding fixes the pane indexes the rest of the code counts on: 0 is the library,
    // 1 the centre, 2 the property pane.
    topSplitView_->addWidget(buildLibraryPane());
    topSplitView_->addWidget(buildCentre());
    settingContainer_ = Area(topSplitView_, QStringLiteral("settingContainer"));
    Column(settingContainer_);
    topSplitView_->addWidget(settingContainer_);
    topSplitView_->setStretchFactor(1, 1);
    // The side panes' narrowest widths are kept by enforceDragLimits, not by their contents.
    topSplitView_->widget(0)->setMinimumWidth(1);
    // An explicit minimum replaces the one the contents ask for. It has to be 1 and not 0, because
    // Qt takes 0 as no minimum set and would go back to the contents' own.
    settingContainer_->setMinimumWidth(1);
    // Only the side panes collapse.
    for (int pane = 0; pane < topSplitView_->count(); ++pane) {
        topSplitView_->setCollapsible(pane, EditorPaneLayout::CanCollapse(true, pane, topSplitView_->count()));
    }
    mainSplitView_->addWidget(topSplitView_);
    mainSplitView_->addWidget(buildTimelineArea());
    // The upper part takes the height gained or lost when the window is resized, so the timeline
    // tends to keep its own.
    mainSplitView_->setStretchFactor(0, 1);
    mainSplitView_->setChildrenCollapsible(false);
    for (QSplitter* split : {topSplitView_, mainSplitView_}) {
        // QSplitter sends this signal for a dragged handle but not for setSizes, so the
        // corrections made in enforceDragLimits do not come back here. The limits must be enforced
        // first, because updateSplitLimits stores the resulting sizes as the starting point of the
        // next drag. `index` is the handle's: 1 and 2 for three panes, 1 for two.
        connect(split, &QSplitter::splitterMoved, this, [this, split](int, int index) {
            enforceDragLimits(split, index);
            updateSplitLimits();
        });
    }
}

QWidget* VE2ViewController::buildLibraryPane() {
    // Made without a parent; the splitter takes it over when buildViews adds it.
    resourceContainerView_ = Area(nullptr, QStringLiteral("resourceContainerView"));
    QVBoxLayout* column = Column(resourceContainerView_);
    resourceSegment_ = new LSegmentControl(resourceContainerView_);
    resourceSegment_->setObjectName(QStringLiteral("resourceSegment"));
    resourceSegment_->setFixedHeight(50);
    column->addWidget(resourceSegment_);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(8, 4, 8, 4);
    searchField_ = new QLineEdit(resourceContainerView_);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(LocalizedString(QStringLiteral("Search")));
    searchField_->setClearButtonEnabled(true);
    libraryPane_->buildButtons(resourceContainerView_, tools);
    tools->addStretch(1);
    tools->addWidget(searchField_);
    column->addLayout(tools);
    libraryArea_ = Area(resourceContainerView_, QStringLiteral("libraryArea"));
    column->addWidget(libraryArea_, 1);
    return resourceContainerView_;
}

QWidget* VE2ViewController::buildCentre() {
    auto* centre = Area(nullptr, QStringLiteral("previewArea"));
    QVBoxLayout* column = Column(centre);

    // The fold buttons of both panes, each beside its gap.
    auto* foldRow = new QHBoxLayout;
    foldRow->setContentsMargins(0, 2, 0, 2);
    foldRow->setSpacing(0);
    resourceFoldGapView_ = Area(centre, QStringLiteral("resourceFoldGapView"));
    // Each pane has a pair of buttons in the same place, and updateFoldButtons shows one of the
    // two. The gap views stand at the outer ends of the row and push the buttons inwards when they
    // get a width.
    foldResourcePartButton_ = FoldButton(centre, true, QStringLiteral("foldResourcePartButton"));
    expandResourcePartButton_ = FoldButton(centre, false, QStringLiteral("expandResourcePartButton"));
    propertyFoldGapView_ = Area(centre, QStringLiteral("propertyFoldGapView"));
    foldPropertyPartButton_ = FoldButton(centre, false, QStringLiteral("foldPropertyPartButton"));
    expandPropertyPartButton_ = FoldButton(centre, true, QStringLiteral("expandPropertyPartButton"));
    foldRow->addWidget(resourceFoldGapView_);
    foldRow->addWidget(foldResourcePartButton_);
    foldRow->addWidget(expandResourcePartButton_);
    foldRow->addStretch(1);
    foldRow->addWidget(foldPropertyPartButton_);
    foldRow->addWidget(expandPropertyPartButton_);
    foldRow->addWidget(propertyFoldGapView_);
    column->addLayout(foldRow);
    for (MouseOverButton* button : {foldResourcePartButton_, expandResourcePartButton_, foldPropertyPartButton_,
                                    expandPropertyPartButton_}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { performOperation(button); });
    }

    previewView_ = new MainPlayerViewContianer(centre);
    previewView_->setObjectName(QStringLiteral("previewView"));
    previewView_->setMinimumSize(160, 90);
    column->addWidget(previewView_, 1);
    // The guide lines' and the preview's own buttons under the picture.
    // Like the timeline's toolbar, the preview's button row does not hold the pane's width up.
    // What does not fit is given up to the row's "more" menu: Snapshot, Frame and Full Screen first,
    // then the guide tools; Volume and Export stay.
    auto* previewToolsRow = new ToolbarOverflowRow(centre);
    previewToolsRow->setObjectName(QStringLiteral("previewTools"));
    QHBoxLayout* previewTools = previewToolsRow->row();
    previewTools->setContentsMargins(8, 0, 8, 0);
    previewTools->setSpacing(2);
    guides_->buildButtons(centre, previewTools);
    previewTools->addStretch(1);
    toolbar_->buildPreviewButtons(centre, previewTools);
    // The ranks refer to buttons that must already be in the row, and finish() closes the row only
    // after both the guide and the preview buttons are in it.
    toolbar_->rankPreviewButtons(*previewToolsRow);
    previewToolsRow->finish();
    column->addWidget(previewToolsRow);

    // The seek bar and the time labels under the preview.
    progressSliderArea_ = Area(centre, QStringLiteral("progressSliderArea"));
    progressSliderArea_->setFixedHeight(18);
    auto* sliderRow = new QHBoxLayout(progressSliderArea_);
    sliderRow->setContentsMargins(8, 0, 8, 0);
    progressSlider_ = new MainProgressSilder(progressSliderArea_);
    progressSlider_->setObjectName(QStringLiteral("opPorgressSlider"));
    progressSlider_->setAccessibleName(QStringLiteral("Seek"));
    progressSlider_->setMaxValue(0.0);
    sliderRow->addWidget(progressSlider_);
    column->addWidget(progressSliderArea_);
    auto* times = new QHBoxLayout;
    times->setContentsMargins(8, 0, 8, 0);
    playerTimeLabel_ = TimeLabel(centre, QStringLiteral("playerTimeLabel"));
    playerDurLabel_ = TimeLabel(centre, QStringLiteral("playerDurLabel"));
    // The play time changes every frame while playing: at a fixed size its new text repaints the
    // label alone instead of laying out the whole window again.
    FixToTimecodeSize(playerTimeLabel_);
    FixToTimecodeSize(playerDurLabel_);
    times->addWidget(playerTimeLabel_);
    times->addStretch(1);
    times->addWidget(playerDurLabel_);
    column->addLayout(times);

    auto* bar = new CentringBar(centre);
    bar->setObjectName(QStringLiteral("centerControlBar"));
    bar->setFixedHeight(36);
    // CentringBar is known only in this file, so the member holds it under a more general type and
    // notifyWindowSizeChanged casts it back. Nothing but a CentringBar may be stored here.
    centerControlBar_ = bar;
    // On a narrow preview the frame steps and the restart go to the row's "more" menu (the arrow
    // keys step frames too).
    auto* playbackRow = new ToolbarOverflowRow(bar);
    playbackRow->setObjectName(QStringLiteral("centerControlPartContainerView"));
    // This must stay a ToolbarOverflowRow: the constructor casts it back to add the resolution
    // button and expects its layout to be a box layout.
    centerControlPartContainerView_ = playbackRow;
    QHBoxLayout* buttons = playbackRow->row();
    buttons->setContentsMargins(0, 0, 0, 0);
    opRestartButton_ = ToolButton(centerControlPartContainerView_, LocalizedString(QStringLiteral("Restart")),
                                  QStringLiteral("opRestartButton"));
    opPreFrameButton_ = ToolButton(centerControlPartContainerView_, LocalizedString(QStringLiteral("Previous Frame")),
                                   QStringLiteral("opPreFrameButton"));
    opStartPlayButton_ = ToolButton(centerControlPartContainerView_, LocalizedString(QStringLiteral("Play")),
                                    QStringLiteral("opStartPlayButton"));
    opPauseButton_ = ToolButton(centerControlPartContainerView_, LocalizedString(QStringLiteral("Pause")),
                                QStringLiteral("opPauseButton"));
    opNextFrameButton_ = ToolButton(centerControlPartContainerView_, LocalizedString(QStringLiteral("Next Frame")),
                                    QStringLiteral("opNextFrameButton"));
    for (QToolButton* button :
         {opRestartButton_, opPreFrameButton_, opStartPlayButton_, opPauseButton_, opNextFrameButton_}) {
        buttons->addWidget(button);
    }
    for (QToolButton* button : {opStartPlayButton_, opPauseButton_, opRestartButton_}) {
        connect(button, &QToolButton::clicked, this, [this, button] { performOperation(button); });
    }
    // The frame steps take the path of the menu events, where 3 is one frame back and 4 one frame
    // forward. Without a current player neither does anything.
    connect(opPreFrameButton_, &QToolButton::clicked, this, [this] { handleAppMenuEvent(3); });
    connect(opNextFrameButton_, &QToolButton::clicked, this, [this] { handleAppMenuEvent(4); });
    // A rank of 0 keeps a button in the row, as for Play and Pause; the other numbers rank the
    // buttons that may move to the menu.
    playbackRow->addItem(opRestartButton_, 1);
    playbackRow->addItem(opPreFrameButton_, 3);
    playbackRow->addItem(opStartPlayButton_, 0);
    playbackRow->addItem(opPauseButton_, 0);
    playbackRow->addItem(opNextFrameButton_, 2);
    playbackRow->finish();
    bar->setCentred(centerControlPartContainerView_);
    column->addWidget(bar);
    return centre;
}

QWidget* VE2ViewController::buildTimelineArea() {
    auto* area = Area(nullptr, QStringLiteral("timelineArea"));
    QVBoxLayout* column = Column(area);
    // The toolbar row does not hold the window's width up: on a narrow window the buttons that do
    // not fit go to its "more" menu.
    auto* toolbarRow = new ToolbarOverflowRow(area);
    toolbarRow->setObjectName(QStringLiteral("timelineToolbar"));
    QHBoxLayout* toolbar = toolbarRow->row();
    toolbar->setContentsMargins(8, 2, 8, 2);
    opUndoButton_ = ToolButton(area, LocalizedString(QStringLiteral("Undo")), QStringLiteral("opUndoButton"));
    opRedoButton_ = ToolButton(area, LocalizedString(QStringLiteral("Redo")), QStringLiteral("opRedoButton"));
    opAddTimelineTagButton_ = ToolButton(area, LocalizedString(QStringLiteral("Add Marker")),
                                         QStringLiteral("opAddTimelineTagButton"));
    for (QToolButton* button : {opUndoButton_, opRedoButton_, opAddTimelineTagButton_}) {
        connect(button, &QToolButton::clicked, this, [this, button] { performOperation(button); });
    }
    toolbar->addWidget(opUndoButton_);
    toolbar->addWidget(opRedoButton_);
    toolbar->addWidget(opAddTimelineTagButton_);
    toolbar_->buildTimelineButtons(area, toolbar);
    timelineDurationLabel_ = TimeLabel(area, QStringLiteral("timelineDurationLabel"));
    toolbar->addWidget(timelineDurationLabel_);
    for (QWidget* kept : {static_cast<QWidget*>(opUndoButton_), static_cast<QWidget*>(opRedoButton_)}) {
        toolbarRow->addItem(kept, 0);
    }
    // The project's duration is read all the time: it stays, the commands go to the "more" menu first.
    toolbarRow->addItem(timelineDurationLabel_, 0);
    toolbarRow->addItem(opAddTimelineTagButton_, 4);
    toolbar_->rankTimelineButtons(*toolbarRow);
    toolbarRow->finish();
    column->addWidget(toolbarRow);
    // The track table (ruler on top, play-head over the rows) with the track headers beside it.
    timelineWidgets_ = std::make_unique<EditorTimelineWidgets>(*this, area);
    // A plain pointer to the table, which belongs to the widget tree. It stays usable after
    // timelineWidgets_ is reset, which matters because the destructor runs teardown, and that
    // hides the table, after the reset.
    timelineTableScrollView_ = timelineWidgets_->table();
    column->addWidget(timelineWidgets_->pane(), 1);
    return area;
}

// Runs inside the constructor, after playHead_ is made and before projectLoader_ exists, so
// nothing called from here may use the loader. The view is not shown yet at this point, so the
// pane layout made here is provisional.
void VE2ViewController::viewDidLoad() {
    AttachLoseFocusView(this);
    setupTimelinePlayer();
    timelineArea_->setupRulerView();
    timelineArea_->setupTimelineTable();
    setupResourceView();
    setupSplitView();
    // Unfolding the library uses 30 % of the upper splitter, 300 for a width of 1000, until
    // displayResourcePart has remembered a width the pane really had.
    lastResourcePartWidth_ = 0.3 * topSplitView_->width();
    // The first guide colour; the rulers count no pixels until a project gives its picture size.
    guides_->setup();
    updateDisplayResourceButtonConstraints(0);
    updateDisplayPropertyButtonConstraints(0);
    // The slider's value is dropped here; the play-head gets the slider itself and whether the
    // action goes on, as it does during a drag.
    progressSlider_->setContinuesAction(
        [this](double, bool continues) { playHead_->onSliderSeekAction(progressSlider_, continues); });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged), this,
                   [this](QObject*, const QVariantMap& info) { onTimelineDataDidChanged(info); });
    resourceSegment_->frameChangeBlock = [this](const QRect& frame) {
        // The search field shares the pane's width with the buttons: it disappears at 299 and is
        // back at 300.
        searchField_->setVisible(frame.width() >= 300);
    };
    toolbar_->setup();
    launchers_->observeRequests();
    center.observe(QStringLiteral("ClipViewPropertyPartViewCollapsedNotification"), this,
                   [this](QObject*, const QVariantMap&) { collapsePropertyPartNotification(); });
    // A forced update stops everything else: its window comes at once, before the first-run test.
    // Every other first action waits for the shown window (showEvent).
    if (services_.updates != nullptr && services_.updates->forcedUpdatePending()) {
        // The flag is set before the action so that the later showEvent does not run it a second
        // time.
        firstActionTaken_ = true;
        firstActionAfterLaunch();
    }
    LocalizeButtonsInView(opUndoButton_->parentWidget(), true);
    notifyWindowSizeChanged();
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop, after the constructor is done. The player is tested only
        // then, since it may not have been made or may already be gone.
        if (currPlayer_) {
            currPlayer_->checkNvadia();
        }
    });
    updateFoldButtons();
}

void VE2ViewController::setupTimelinePlayer() {
    if (timelineController_ == nullptr) {
        return;
    }
    mainPlayer_ = MediaPlayerWrapper::initMainPlayer(previewView_, this, *app_);
    // Without a player the view goes on: both player pointers stay null, menu events are ignored
    // and the preview editor counts as hidden.
    if (!mainPlayer_) {
        DNRoughLog("the main player could not be made");
        return;
    }
    timelineController_->setTimelinePlayer(mainPlayer_->PlayerInst());
    // At first both pointers share one player. Code that handles the two must expect them to be
    // equal.
    currPlayer_ = mainPlayer_;
    // A save writes the preview's picture beside the project, while the preview shows the timeline.
    app_->setSnapshotSource([player = std::weak_ptr<MediaPlayerWrapper>(mainPlayer_)] {
        // The app keeps this source, so it holds the player weakly and does not prolong its life.
        // A player that is gone, or that is not playing the timeline, gives a null image.
        const std::shared_ptr<MediaPlayerWrapper> main = player.lock();
        if (!main || !main->isTimelinePlayer()) {
            return QImage();
        }
        return main->takeScreenshot(QSizeF(-1, -1));
    });
}

void VE2ViewController::setupResourceView() {
    libraryPane_->setupResourceView(libraryArea_);
    // The selection gets a plain pointer and no share in the node's ownership; `node` keeps the
    // object alive only for the length of the call. The double click below works the same way.
    libraryPane_->onUserClickResourceObject = [this](const std::shared_ptr<ILibraryNode>& node) {
        selection_->onUserClickResourceObject(node.get());
    };
    libraryPane_->onUserDoubleClickObject = [this](const std::shared_ptr<ILibraryNode>& node) {
        selection_->onUserDoubleClickObject(node.get());
    };
}

void VE2ViewController::setupSplitView() {
    // Only a visible view wider than 300 counts as laid out. The call during construction finds
    // the view hidden, so it leaves the flag false, and showEvent and resizeEvent call again until
    // the flag is set. A width of exactly 300 is not enough.
    if (isVisible() && width() > 300) {
        splitViewReady_ = true;
    }
    // The order of the tests matters, since usingScreenPreset also applies the preset it finds. A
    // view that is its own window or still hidden never asks for one and gets the computed layout,
    // as does a window size without a preset.
    if (window() == this || !isVisible() || !usingScreenPreset()) {
        applyPanePositions(EditorPaneLayout::Computed(width(), height()));
        DNRoughLog("computed pane layout for %dx%d", width(), height());
    }
    // The library's width to unfold to, for the laid-out view.
    lastResourcePartWidth_ = 0.3 * topSplitView_->width();
    updateSplitLimits();
    updateFoldButtons();
}

// More than a question: when a preset fits, it has already moved the panes by the time it returns
// true. False means nothing was changed.
bool VE2ViewController::usingScreenPreset() {
    const QWidget* frame = window();
    if (frame == nullptr || frame == this) {
        return false;
    }
    // The preset is looked up by the size of the whole window with its frame, but its positions
    // are worked out below for the view's own width and height.
    const QRect geometry = frame->frameGeometry();
    DNRoughLog("window size: {{%d, %d}, {%d, %d}}", geometry.x(), geometry.y(), geometry.width(), geometry.height());
    const QString key = EditorPaneLayout::PresetKey(geometry.width(), geometry.height());
    const std::optional<ScreenPreset> preset = EditorPaneLayout::ReadPreset(screenPresetPath_, key);
    if (!preset) {
        return false;
    }
    DNRoughLog("using preset: %s {r1 %g, r2 %g, r3 %g}", key.toUtf8().constData(), preset->r1, preset->r2, preset->r3);
    applyPanePositions(EditorPaneLayout::FromPreset(*preset, width(), height()));
    return true;
}

void VE2ViewController::applyPanePositions(const PanePositions& positions) {
    // A view without a size yet counts as 1 high, and below as 1 wide, so the clamps always have a
    // valid range.
    const int h = std::max(height(), 1);
    const int top = static_cast<int>(std::lround(std::clamp(positions.mainDivider, 0.0, static_cast<double>(h))));
    // In a view 800 high with a 1-pixel handle, a divider at 500.4 is rounded to 500 and leaves
    // 299 for the timeline.
    mainSplitView_->setSizes({top, std::max(0, h - top - mainSplitView_->handleWidth())});
    const int w = std::max(width(), 1);
    const int left = static_cast<int>(std::lround(std::clamp(positions.topDivider0, 0.0, static_cast<double>(w))));
    // The second divider may not lie left of the first, or the centre's size would be negative. At
    // a width of 1000, dividers at 250 and 750 give 250, 500 and 250; dividers at 250 and 200 give
    // a centre of 0.
    const int second = static_cast<int>(std::lround(std::clamp(positions.topDivider1, static_cast<double>(left), static_cast<double>(w))));
    topSplitView_->setSizes({left, second - left, std::max(0, w - second)});
    if (positions.iconSize) {
        // The icon size is a default shared through the class, not a setting of one grid. A layout
        // that names none leaves it alone.
        VEResourceViewController::setDefaultIconSize(QSizeF(*positions.iconSize));
    }
}

void VE2ViewController::updateSplitLimits() {
    const QList<int> top = topSplitView_->sizes();
    // The next drag reads these sizes to give the pane beyond the moved divider its width back, so
    // they have to be the sizes after enforcement.
    lastTopSizes_ = top;
    if (top.size() == 3) {
        // The widest the side panes may be; how narrow they may be is kept by enforceDragLimits
        // (minimum sizes would hold the whole window back).
        topSplitView_->widget(0)->setMaximumWidth(static_cast<int>(EditorPaneLayout::kLibraryMax));
        topSplitView_->widget(2)->setMaximumWidth(static_cast<int>(EditorPaneLayout::kPropertyMax));
        // A size of 0 means the pane is folded: the gap view beside its fold button then gets the
        // strip's width, and an open pane gets none.
        updateDisplayResourceButtonConstraints(top[0] == 0 ? EditorPaneLayout::kFoldStripWidth : 0.0);
        updateDisplayPropertyButtonConstraints(top[2] == 0 ? EditorPaneLayout::kFoldStripWidth : 0.0);
    }
    updateFoldButtons();
}

// Runs after the splitter has already moved and corrects the result with setSizes. The main
// splitter needs only its one position clamped. In the upper one a side pane can also snap shut,
// and the pane that was not dragged is put back.
void VE2ViewController::enforceDragLimits(QSplitter* split, int handleIndex) {
    QList<int> sizes = split->sizes();
    const int handle = split->handleWidth();
    if (split == mainSplitView_ && sizes.size() == 2) {
        const int span = sizes[0] + sizes[1];
        const auto [low, high] = EditorPaneLayout::MainDividerLimits(split->height());
        // The limits can be fractions, so the lower is rounded up and the upper down to stay
        // inside them. With limits of 120.4 and 500.7, a drag to 90 ends at 121; if both parts
        // together are 700, the timeline gets 579.
        const int position = std::clamp(sizes[0], static_cast<int>(std::ceil(low)), static_cast<int>(std::floor(high)));
        if (position != sizes[0]) {
            split->setSizes({position, span - position});
        }
        return;
    }
    if (split != topSplitView_ || sizes.size() != 3) {
        return;
    }
    const int total = sizes[0] + sizes[1] + sizes[2];
    // QSplitter's sizes leave out the handles, but the divider limits count from the splitter's
    // edge. Three panes have two handles, so 998 with 1-pixel handles becomes 1000.
    const int splitWidth = total + 2 * handle;
    // A divider moves only its two neighbours: the pane beyond keeps its width.
    int left = sizes[0];
    int right = sizes[2];
    if (handleIndex == 1) {
        // When the centre runs out of room, the splitter pushes on into the property pane. Its
        // width before the drag is put back here; only when no earlier sizes are stored does the
        // current one stand.
        right = lastTopSizes_.size() == 3 ? lastTopSizes_[2] : sizes[2];
        // A pane the splitter has already collapsed to 0 stays folded instead of being clamped
        // back open.
        if (left > 0) {
            const double lastX = splitWidth - right;
            const auto [low, high] = EditorPaneLayout::TopDividerLimits(0, width(), splitWidth, 0, lastX);
            // Below half the minimum the library folds, above it the width is clamped. With a
            // minimum of 200, a drag to 90 gives 0 and one to 120 gives 200. In a narrow window
            // the upper limit can fall under the lower; the inner max keeps the range valid and
            // lets the minimum win.
            left = left < low / 2 ? 0 : std::clamp(left, static_cast<int>(low), std::max(static_cast<int>(low), static_cast<int>(high)));
        }
    } else if (handleIndex == 2) {
        left = lastTopSizes_.size() == 3 ? lastTopSizes_[0] : sizes[0];
        if (right > 0) {
            // The same snap as for the library, measured on the property pane's width: under half
            // its minimum it folds.
            if (right < EditorPaneLayout::kPropertyMin / 2) {
                right = 0;
            } else {
                // The limits are for the divider's position, so the width is turned into one and
                // back. With a splitter 1000 wide, a 1-pixel handle and a pane of 300, the divider
                // is at 699; if it is clamped to 650, the pane becomes 1000 - 650 - 1 = 349.
                const int divider = splitWidth - right - handle;
                const auto [low, high] = EditorPaneLayout::TopDividerLimits(1, width(), splitWidth, left, 0);
                const int clamped = std::clamp(divider, static_cast<int>(std::ceil(low)),
                                               std::max(static_cast<int>(std::ceil(low)), static_cast<int>(high)));
                right = std::max(0, splitWidth - clamped - handle);
            }
        }
    }
    // The centre takes what the side panes leave: of 998, with 200 and 349 at the sides, it gets
    // 449. The sizes are set only if a side pane was corrected, so a drag within the limits is not
    // laid out again.
    const int middle = std::max(0, total - left - right);
    if (left != sizes[0] || right != sizes[2]) {
        split->setSizes({left, middle, right});
    }
}

double VE2ViewController::heightOfTimelineArea() const {
    return EditorPaneLayout::TimelineAreaHeight(mainSplitView_->widget(1)->height());
}

std::optional<double> VE2ViewController::heightOfTimelineArea(VideoEditorAppWrapper*) {
    return heightOfTimelineArea();
}

void VE2ViewController::restorePreviewLayout() {
    // The seek bar goes back under the preview, above it in the stacking order.
    QWidget* centre = previewView_->parentWidget();
    if (centre == nullptr) {
        return;
    }
    auto* column = qobject_cast<QVBoxLayout*>(centre->layout());
    // The area can have been moved to another parent in the meantime. Changing the parent hides a
    // widget in Qt, which is why show() has to follow below.
    if (progressSliderArea_->parentWidget() != centre) {
        progressSliderArea_->setParent(centre);
    }
    if (column != nullptr && column->indexOf(progressSliderArea_) < 0) {
        // The preview stands at index 1 of the column, after the fold row, and the preview tools
        // at 2. Index 1 + 2 = 3 puts the seek bar back under the tools row, above the time labels.
        // The test before it avoids inserting the area twice.
        column->insertWidget(column->indexOf(previewView_) + 2, progressSliderArea_);
    }
    progressSliderArea_->show();
    progressSliderArea_->raise();
}

void VE2ViewController::firstActionAfterLaunch() {
    // A pending forced update ends the method here: no project is opened, no new-project window is
    // offered and the focus is not taken.
    if (services_.updates != nullptr && services_.updates->forcedUpdatePending()) {
        // The delay lets the caller, the constructor or the show event, finish before a window
        // opens. With the view as context the timer does nothing once the view is destroyed, and
        // the window service may be null.
        QTimer::singleShot(100, this, [this] {
            if (services_.windows != nullptr) {
                services_.windows->showForcedUpdateWindow();
            }
        });
        return;
    }
    // Three cases: a project given at launch is opened, no project at all leads to the new-project
    // window, and a project that is already open needs neither. All three end with the view taking
    // the focus.
    if (!app_->projURLToOpen().isEmpty()) {
        QTimer::singleShot(100, this, [this] {
            // An open called off (or refused) leaves the program as a start without a project is:
            // the new-project window, not an empty editor.
            if (!app_->openLaunchedProject() && !app_->hasProject() && services_.windows != nullptr) {
                services_.windows->showNewProjectWindow();
            }
        });
    } else if (!app_->hasProject()) {
        QTimer::singleShot(100, this, [this] {
            if (services_.windows != nullptr) {
                services_.windows->showNewProjectWindow();
            }
        });
    }
    setFocus(Qt::OtherFocusReason);
}

void VE2ViewController::teardown() {
    // The source goes first, so that a save during the teardown does not ask a stopping player for
    // a picture.
    app_->setSnapshotSource({});
    if (timelineController_ != nullptr && timelineController_->agent() == this) {
        timelineController_->setAgent(nullptr);
    }
    // The timeline lets go of its player only if it is still this view's; another player set since
    // then is left in place.
    if (timelineController_ != nullptr && mainPlayer_ &&
        timelineController_->mainTimelinePlayer() == mainPlayer_->PlayerInst()) {
        timelineController_->setTimelinePlayer(nullptr);
    }
    for (std::shared_ptr<MediaPlayerWrapper>* player : {&currPlayer_, &mainPlayer_}) {
        if (*player) {
            (*player)->stop();
            (*player)->prepareRemove();
            if (currPlayer_ == mainPlayer_) {
                // One player in both places: ended once.
                currPlayer_.reset();
            }
            player->reset();
        }
    }
    timelineTableScrollView_->hide();
}

void VE2ViewController::showEvent(QShowEvent* event) {
    LoseFocusView::showEvent(event);
    // Not while the view is made: the window is made before the first-run hardware test and shown
    // after it, and the new-project window or a handed-over project follow the shown window.
    // The panes are placed for the shown window's size (its preset or the computed layout), whether
    // the view took that size before it was shown (a window made before the first-run test and
    // shown after it) or takes it after.
    if (!splitViewReady_) {
        // During a show event the view already counts as visible, so this call can try the screen
        // preset and, if the view is wide enough, settle the layout.
        setupSplitView();
    }
    if (!firstActionTaken_) {
        // The view can be shown again later, for instance after being hidden; setting the flag
        // first makes this happen for the first show only.
        firstActionTaken_ = true;
        firstActionAfterLaunch();
    }
}

void VE2ViewController::resizeEvent(QResizeEvent* event) {
    LoseFocusView::resizeEvent(event);
    // The first real size of the shown view sets the panes up (the window may show it late).
    if (!splitViewReady_) {
        // Once the layout is settled, later resizes are left to the splitters, so the widths the
        // user has dragged are not overwritten.
        setupSplitView();
    }
}

// Index 0 is the divider between library and centre, any other value the one between centre and
// property pane. `position` is counted over the pane sizes without handles and is clamped to their
// sum. setSizes sends no splitterMoved, so callers must update the gaps and fold buttons
// themselves.
void VE2ViewController::moveTopDivider(int index, int position) {
    QList<int> sizes = topSplitView_->sizes();
    if (sizes.size() != 3) {
        return;
    }
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    position = std::clamp(position, 0, total);
    // Only the two neighbours change. From 250, 500 and 250, a position of 300 gives 300, 450 and
    // 250; a position of 800 stops at 750, where the centre is 0, and does not touch the property
    // pane.
    if (index == 0) {
        const int leftTwo = sizes[0] + sizes[1];
        sizes[0] = std::min(position, leftTwo);
        sizes[1] = leftTwo - sizes[0];
    } else {
        // The mirrored case counts from the right: from 250, 500 and 250, a position of 900 gives
        // the property pane 100 and the centre 650.
        const int rightTwo = sizes[1] + sizes[2];
        sizes[2] = std::clamp(total - position, 0, rightTwo);
        sizes[1] = rightTwo - sizes[2];
    }
    topSplitView_->setSizes(sizes);
}

void VE2ViewController::displayResourcePart(int flag) {
    // The width is remembered only while the library is really open. Folding an already folded
    // pane would otherwise store 0, and unfolding would then open nothing.
    if (resourceSegment_->width() != 0 && resourceContainerView_->width() != 0 &&
        topSplitView_->sizes().value(0) != 0) {
        lastResourcePartWidth_ = resourceSegment_->width();
    }
    moveTopDivider(0, flag != 0 ? static_cast<int>(lastResourcePartWidth_) : 0);
    // Any flag but 0 unfolds the pane, but only exactly 1 also opens the gap beside the button.
    updateDisplayResourceButtonConstraints(flag == 1 ? kFoldGap : 0);
    updateFoldButtons();
}

void VE2ViewController::displayPropertyPart(int flag) {
    const int splitWidth = topSplitView_->width();
    // The shown panel's width is remembered while the pane is open. If no width was ever stored,
    // the first unfolding takes 30 % of the splitter.
    if (curPropertyVC_ != nullptr && curPropertyVC_->width() != 0 && topSplitView_->sizes().value(2) != 0) {
        lastPropertyPartWidth_ = curPropertyVC_->width();
    } else if (flag == 1 && lastPropertyPartWidth_ == 0) {
        lastPropertyPartWidth_ = 0.3 * splitWidth;
    }
    // The divider is placed from the left edge: 1000 wide with a remembered 300 gives 700. To
    // fold, the full width is passed; it exceeds the sum of the panes by the handles, and
    // moveTopDivider clamps it so that the pane gets 0.
    moveTopDivider(1, flag != 0 ? static_cast<int>(splitWidth - lastPropertyPartWidth_) : splitWidth);
    updateDisplayPropertyButtonConstraints(flag == 1 ? kFoldGap : 0);
    updateFoldButtons();
}

void VE2ViewController::updateDisplayResourceButtonConstraints(double width) {
    resourceFoldGapView_->setFixedWidth(static_cast<int>(width));
}

void VE2ViewController::updateDisplayPropertyButtonConstraints(double width) {
    propertyFoldGapView_->setFixedWidth(static_cast<int>(width));
}

// Shows one button of each pair, fold for an open pane and expand for a folded one. A size missing
// from the list reads as 0 and so counts as folded. Has to be called after sizes are set in code,
// since no signal reports those.
void VE2ViewController::updateFoldButtons() {
    const QList<int> sizes = topSplitView_->sizes();
    const bool libraryOpen = sizes.value(0) > 0;
    const bool inspectorOpen = sizes.value(2) > 0;
    foldResourcePartButton_->setVisible(libraryOpen);
    expandResourcePartButton_->setVisible(!libraryOpen);
    foldPropertyPartButton_->setVisible(inspectorOpen);
    expandPropertyPartButton_->setVisible(!inspectorOpen);
}

void VE2ViewController::collapsePropertyPartNotification() {
    displayPropertyPart(0);
}

void VE2ViewController::notifyWindowSizeChanged() {
    // The offset depends on the width of the whole view, not of the bar, so it must be worked out
    // again when the view's width changes. resizeEvent does not do this; whoever resizes the
    // window has to call here.
    centerOffset_ = CenterToolbarOffset(width());
    static_cast<CentringBar*>(centerControlBar_)->setOffset(centerOffset_);
}

void VE2ViewController::letWindowLoseFirstResponse() {
    // Giving the view itself the focus takes it away from the field that had it.
    setFocus(Qt::OtherFocusReason);
}

void VE2ViewController::setCursorLocation(double location) {
    // A follower that sends the same location back ends here, which stops the two from calling
    // each other forever. The new value is stored before the followers are told, so such an echo
    // already compares equal.
    if (location == cursorLocation_) {
        return;
    }
    cursorLocation_ = location;
    // The ruler marker, the pointer line and the timeline's play-head position follow.
    timelineArea_->applyCursorLocation(location);
    Q_EMIT cursorLocationChanged(location);
}

bool VE2ViewController::isPreviewEditorVisible() const {
    return currPlayer_ && currPlayer_->isEditorVisible();
}

void VE2ViewController::handleAppMenuEvent(unsigned event) {
    // Without a current player every event is dropped, including those that would go to the
    // toolbar.
    if (!currPlayer_) {
        return;
    }
    if (event == 3) {
        playHead_->onPrevFrameOperation();
    } else if (event == 4) {
        playHead_->onNextFrameOperation();
    } else {
        toolbar_->handleAppMenuEvent(event);
    }
}

void VE2ViewController::performOperation(QWidget* button) {
    toolbar_->performOperation(button);
}

TimelineClipMirror* VE2ViewController::userSelectedMedia() const {
    return qobject_cast<TimelineClipMirror*>(userSelectedMedia_.data());
}

void VE2ViewController::setUserSelectedMedia(TimelineClipMirror* clip) {
    userSelectedMedia_ = clip;
}

void VE2ViewController::onTimelineDataDidChanged(const QVariantMap& info) {
    timelineArea_->onTimelineDataDidChanged(info);
}

// ---- project loading ----

void VE2ViewController::appWrapperStartLoadProject(VideoEditorAppWrapper*) {
    projectLoader_->appWrapperStartLoadProject();
}

void VE2ViewController::appWrapperLoadProjectProgress(VideoEditorAppWrapper*, double progress, const QString& message) {
    projectLoader_->appWrapperLoadProjectProgress(progress, message);
}

void VE2ViewController::appWrapperFinishedLoadProject(VideoEditorAppWrapper*, const QStringList& errors,
                                                      bool result) {
    DNRoughLog("project load finished: %s, %lld messages", result ? "ok" : "failed",
               static_cast<long long>(errors.size()));
    projectLoader_->appWrapperFinishedLoadProject(errors, result);
}

void VE2ViewController::appWrapperStartArchiveProject(VideoEditorAppWrapper*) {
    projectLoader_->appWrapperStartArchiveProject();
}

void VE2ViewController::appWrapperArchiveProgress(VideoEditorAppWrapper*, double progress, const QString& message) {
    projectLoader_->appWrapperArchiveProgress(progress, message);
}

void VE2ViewController::appWrapperFinishedArchiveProject(VideoEditorAppWrapper*, const QString& filePath,
                                                         bool result) {
    projectLoader_->appWrapperFinishedArchiveProject(filePath, result);
}

void VE2ViewController::appWrapperWillClearProject(VideoEditorAppWrapper*) {
    projectLoader_->appWrapperWillClearProject();
}

// ---- the player's reports ----

void VE2ViewController::onTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) {
    // Only the current player's time is remembered, and before playback_ is told, so playback_
    // finds the new value. Reports from another player are still passed on, with the player to
    // tell them apart.
    if (player == currPlayer_.get()) {
        lastReportedTime_ = currentMs;
    }
    playback_->onTimeChanged3(player, currentMs, totalMs);
}

void VE2ViewController::onStateChanged(MediaPlayerWrapper* player, int state) {
    playback_->onStateChanged(player, state);
}

void VE2ViewController::onAspectChanged(MediaPlayerWrapper*, double, bool) {
    playback_->onAspectChanged();
}

void VE2ViewController::onFileChoosed(MediaPlayerWrapper*, BlockResource* block, bool menu) {
    selection_->onFileChoosed(block, menu);
}

void VE2ViewController::onExportAvalibleChanged(MediaPlayerWrapper* player) {
    playback_->onExportAvalibleChanged(player);
}

// This view makes no use of long-running messages or histograms, so both reports end here.
void VE2ViewController::onLongRunningMsg(MediaPlayerWrapper*, double, bool) {}
void VE2ViewController::onHistogramPaint(MediaPlayerWrapper*, const QPainterPath&, const QPainterPath&,
                                         const QPainterPath&) {}

void VE2ViewController::onFullScreenExited(MediaPlayerWrapper*) {
    playback_->onFullScreenExited();
}

void VE2ViewController::showGeomotryEditor() {
    selection_->showGeomotryEditor();
}

void VE2ViewController::hiddenGeomotryEditor() {
    selection_->hiddenGeomotryEditor();
}

bool VE2ViewController::fsStartState() {
    return playback_->fsStartState();
}

void VE2ViewController::fsPlayStateChange(int) {
    playback_->fsPlayStateChange();
}

void VE2ViewController::fsProgressChange(double progress, bool more) {
    playback_->fsProgressChange(progress, more);
}

void VE2ViewController::fsPlayItemChange(int item) {
    playback_->fsPlayItemChange(item);
}

void VE2ViewController::callPlayCellEnd() {
    playback_->callPlayCellEnd();
}

void VE2ViewController::showRefLines() {
    playback_->showRefLines();
}

void VE2ViewController::resetTimeline() {
    playHead_->resetTimeline();
}

void VE2ViewController::handOverPendingEdit() {
    // The area is made after the widgets and released in the destructor; a call outside that time
    // has nothing to hand over.
    if (timelineArea_ != nullptr) {
        timelineArea_->handOverPendingChange();
    }
}

void VE2ViewController::timelineDurationDidChange(TimelineWrapper*, double duration) {
    coordinator_->durationDidChange(duration);
}

void VE2ViewController::timelineAddTag(TimelineWrapper*, TimelineBookmarkMirror* tag) {
    coordinator_->addTag(tag);
}

void VE2ViewController::timelineRemoveTag(TimelineWrapper*, TimelineBookmarkMirror* tag) {
    coordinator_->removeTag(tag);
}

void VE2ViewController::timelineAddTrack(TimelineWrapper*, TimelineTrackMirror* track) {
    coordinator_->addTrack(track);
}

void VE2ViewController::timelineRemoveTrack(TimelineWrapper*, TimelineTrackMirror* track) {
    coordinator_->removeTrack(track);
}

void VE2ViewController::timelineStartOrderTrack(TimelineWrapper*) {
    coordinator_->startOrderTrack();
}

void VE2ViewController::timelineMoveTrack(TimelineWrapper*, TimelineTrackMirror*, int64_t from, int64_t to) {
    // The positions arrive as 64-bit numbers and are narrowed to int, so they must be track
    // indexes that fit into one.
    coordinator_->moveTrack(static_cast<int>(from), static_cast<int>(to));
}

void VE2ViewController::timelineEndOrderTrack(TimelineWrapper*) {
    coordinator_->endOrderTrack();
}

std::optional<double> VE2ViewController::timelineTimeForPosition(TimelineWrapper*, double position) {
    return timelineArea_->timeForPosition(position);
}

void VE2ViewController::timelineEndOpenGesture(TimelineWrapper*) {
    // The widgets are made in buildTimelineArea and reset in the destructor, and they may have no
    // table. In those cases no gesture can be open.
    if (timelineWidgets_ != nullptr && timelineWidgets_->table() != nullptr) {
        timelineWidgets_->table()->endClipGesture(true);
    }
}

// ---- the play-head's host ----

EditorFullScreenDisplay* VE2ViewController::previewView() {
    // Gives the small display object the play-head talks to, not the preview widget of nearly the
    // same name. It is a member, so the pointer lasts as long as the view.
    return &fullScreenDisplay_;
}

void VE2ViewController::FullScreenDisplay::setFullScreenMax(double max, double min, double value,
                                                            double frameRate) {
    // The container is set only after buildViews; until then the values are dropped and not kept
    // for later.
    if (container != nullptr) {
        container->setFullScreenMax(max, min, value, frameRate);
    }
}

// The result is always above 0, so callers may divide by it. A setting of 30 gives 30; a setting
// of 0 or less, or no settings at all, gives 25.
double VE2ViewController::quickFrameRate() const {
    if (ProjConfigWrapper* settings = app_->projSetting()) {
        const double rate = settings->quickFrameRate();
        if (rate > 0.0) {
            return rate;
        }
    }
    return 25.0;
}

void VE2ViewController::startPlayTimelineHelper(double ms, bool isTimelinePlayer) {
    playback_->startPlayTimelineHelper(ms, isTimelinePlayer);
}

void VE2ViewController::pausePlayback() {
    playback_->pausePlayback();
}
