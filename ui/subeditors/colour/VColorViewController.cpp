/*
 * Runs the colour editor for one clip: builds its three panes, loads the controls from the
 * property manager, and turns slider, field, stepper and reset input into property changes
 * previewed in the editor's own player. startWith creates player and manager and endEdit releases
 * both, so a handler may run while they are null. makeInit reloads the panel at the start and
 * after undo, redo or a full reset. While loading_ is set, slider and field handlers do nothing,
 * so a reload is not written back as an edit. Changes between openStep and closeStep form one undo
 * step, and requestRedraw paces the preview.
 */
#include "subeditors/colour/VColorViewController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "bridge/TimelineWrapper.h"
#include "bridge/VideoLutWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "model/BlockResource.h"
#include "controls/ColorUICustomSlider.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/MainProgressSilder.h"
#include "controls/SegmentControl.h"
#include "controls/StepSlider.h"
#include "controls/Stepper.h"
#include "subeditors/colour/ColorPanelRules.h"
#include "subeditors/colour/HistogramView.h"
#include "subeditors/colour/VCColorLutLoadController.h"
#include "util/ClockTips.h"
#include "util/Localize.h"
#include "util/MainThread.h"

namespace {

// The grey of the labels and fields of enabled and disabled dependent rows.
const QColor kEnabledGrey = QColor::fromRgbF(0.698f, 0.698f, 0.698f, 1.0f);
const QColor kDisabledGrey = QColor::fromRgbF(0.333f, 0.333f, 0.333f, 1.0f);

// The panel's columns: label, slider, value field box, stepper, reset button.
constexpr int kPanelWidth = 350;
constexpr int kLabelX = 10;
// The columns are packed closely inside the 350-wide panel: the field covers 262 to 304, the
// stepper 306 to 321 and the reset button 324 to 342. Widening one of them means moving everything
// to its right.
constexpr int kFieldX = 262;
constexpr int kStepperX = 306;
constexpr int kResetX = 324;
constexpr int kRowHeight = 28;

// Sets two palette roles because a label draws its text with WindowText and a line edit with Text,
// so the same call serves both. A null widget is ignored.
void SetTextColour(QWidget* widget, const QColor& colour) {
    if (widget == nullptr) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
    // The editor's style sheet colours its labels: the row's own rule wins over it.
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

// Rounds to the nearest whole number, halves away from zero: 12.5 gives 13 and -12.5 gives -13. A
// plain cast would cut 49.9999 to 49, so a value that had gone through a division could lose a
// step.
int IntOf(double value) { return static_cast<int>(std::lround(value)); }

// The track picture of the saturation slider for a named gradient.
QPixmap TrackImage(const QString& name) {
    // Red is the fallback for a name that holds none of the colour words below. The words are
    // tested in order and the first match decides the right end of the gradient; the left end is
    // the same mid grey for each name.
    QColor hue = Qt::red;
    if (name.contains(QLatin1String("Yellow"))) {
        hue = QColor(255, 200, 0);
    } else if (name.contains(QLatin1String("Green"))) {
        hue = Qt::green;
    } else if (name.contains(QLatin1String("Aqua"))) {
        hue = Qt::cyan;
    } else if (name.contains(QLatin1String("Blue"))) {
        hue = Qt::blue;
    } else if (name.contains(QLatin1String("Purple"))) {
        hue = QColor(128, 0, 128);
    }
    QPixmap image(200, 6);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 200, 0);
    gradient.setColorAt(0.0, QColor(128, 128, 128));
    gradient.setColorAt(1.0, hue);
    painter.fillRect(image.rect(), gradient);
    return image;
}

}  // namespace

_ColorSrcButton::_ColorSrcButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setObjectName(QStringLiteral("showSourceButton"));
    // A click must not take the keyboard focus, or the arrow keys would stop reaching the editor's
    // frame stepping.
    setFocusPolicy(Qt::NoFocus);
}

// holding_ pairs the two signals: a hold emits originalDown once, and endHold emits originalUp
// only if a hold is open. A press of another mouse button starts no hold.
void _ColorSrcButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !holding_) {
        holding_ = true;
        Q_EMIT originalDown();
    }
    QPushButton::mousePressEvent(event);
}

void _ColorSrcButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        endHold();
    }
}

void _ColorSrcButton::hideEvent(QHideEvent* event) {
    // A button hidden while it is held may get no release, and the player would go on showing the
    // original picture. Ending the hold here covers that case.
    endHold();
    QPushButton::hideEvent(event);
}

void _ColorSrcButton::endHold() {
    // Called from both the release and the hide, so a second call for the same hold finds the flag
    // cleared and emits nothing.
    if (holding_) {
        holding_ = false;
        Q_EMIT originalUp();
    }
}

VColorViewController::VColorViewController(QWidget* parent) : VESubViewController(parent) {
    setObjectName(QStringLiteral("VColorViewController"));
    setFocusPolicy(Qt::ClickFocus);
    // The timer's handler and requestRedraw must both read this clock, since the pacer compares
    // the times that the two hand it.
    redrawClock_.start();
    redrawTimer_ = new QTimer(this);
    redrawTimer_->setSingleShot(true);
    // A coarse timer may be off by several per cent of its interval, which matters when the
    // interval is a single screen frame.
    redrawTimer_->setTimerType(Qt::PreciseTimer);
    connect(redrawTimer_, &QTimer::timeout, this, [this] {
        // The pacer is told that the delayed redraw has come due even if nothing is drawn any
        // more, so its pending state matches the timer. The elapsed nanoseconds are divided by a
        // million to give milliseconds.
        redrawPacer_.fire(static_cast<double>(redrawClock_.nsecsElapsed()) / 1.0e6);
        if (!ended_ && colorPlayer_ != nullptr) {
            colorPlayer_->refreshFrame();
        }
    });
    buildView();
}

VColorViewController::~VColorViewController() {
    // An editor destroyed without a closing endEdit gives up its changes: keep is false. One that
    // was never started, or has already ended, has nothing to release.
    if (started_ && !ended_) {
        endEdit(false);
    }
}

QWidget* VColorViewController::playerView() const { return playerViews_; }

// ---------------------------------------------------------------------------------------------
// The view

void VColorViewController::buildView() {
    setStyleSheet(QStringLiteral("VColorViewController { background: #1e1e1e; } QLabel { color: #d0d0d0; }"));
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setObjectName(QStringLiteral("splitView"));
    split_->setChildrenCollapsible(false);
    root->addWidget(split_, 1);

    // Pane 0: the LUT browser and the histogram.
    QWidget* lutPane = buildLutPane(split_);

    // Pane 1: the colour player and the transport.
    auto* middle = new QWidget(split_);
    auto* left = new QVBoxLayout(middle);
    playerViews_ = new MediaPlayerViewContianer(middle);
    playerViews_->setObjectName(QStringLiteral("playerView"));
    playerViews_->setMinimumSize(360, 240);
    left->addWidget(playerViews_, 1);
    progressSlider_ = new MainProgressSilder(middle);
    progressSlider_->setMinValue(0.0);
    progressSlider_->setMaxValue(100.0);
    progressSlider_->setContinuesAction([this](double value, bool continues) { onSeekAction(value, continues); });
    // The clock stands beside the seek slider, so the row of buttons below has the pane's whole
    // width (a 1366-point screen leaves the pane less than 600 points between the side panes).
    auto* seekRow = new QHBoxLayout();
    seekRow->addWidget(progressSlider_, 1);
    left->addLayout(seekRow);
    auto* transport = new QHBoxLayout();
    playbackButton_ = MakeSubEditorButton(QStringLiteral("Play"), middle, "playbackButton");
    playbackButton_->setCheckable(true);
    stopButton_ = MakeSubEditorButton(QStringLiteral("Stop"), middle, "stopButton");
    prevButton_ = MakeSubEditorButton(QStringLiteral("Previous Frame"), middle, "prevButton");
    nextButton_ = MakeSubEditorButton(QStringLiteral("Next Frame"), middle, "nextButton");
    progressLabel_ = new QLabel(QStringLiteral("00:00:00.000"), middle);
    durationLabel_ = new QLabel(QStringLiteral("00:00:00.000"), middle);
    ExplainClock(progressLabel_, ClockLastField::Milliseconds);
    ExplainClock(durationLabel_, ClockLastField::Milliseconds);
    showSource_ = new _ColorSrcButton(LocalizedString(QStringLiteral("Before/After")), middle);
    loop_ = new LiOSLikeSwitch(middle);
    loop_->setObjectName(QStringLiteral("loopPlackback"));
    loop_->setFixedSize(36, 20);
    seekRow->addWidget(progressLabel_);
    seekRow->addWidget(new QLabel(QStringLiteral("/"), middle));
    seekRow->addWidget(durationLabel_);
    for (QPushButton* button : {playbackButton_, stopButton_, prevButton_, nextButton_}) {
        LetButtonNarrowToItsTitle(button);
        transport->addWidget(button);
    }
    LetButtonNarrowToItsTitle(showSource_);
    transport->addStretch(1);
    transport->addWidget(showSource_);
    transport->addWidget(new QLabel(LocalizedString(QStringLiteral("Loop")), middle));
    transport->addWidget(loop_);
    left->addLayout(transport);

    // Pane 2: the adjustment panel and the editor's own buttons.
    auto* right = new QWidget(split_);
    right->setObjectName(QStringLiteral("adjustPane"));
    right->setFixedWidth(colorpanel::kLastPaneWidth);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 4);
    auto* history = new QHBoxLayout();
    undoButton_ = MakeSubEditorButton(QStringLiteral("Undo"), right, "undoButton");
    redoButton_ = MakeSubEditorButton(QStringLiteral("Redo"), right, "redoButton");
    resetAll_ = MakeSubEditorButton(QStringLiteral("Reset All"), right, "resetAllButton");
    // Both buttons start disabled and change only through propertyUndoStatusChanged.
    undoButton_->setEnabled(false);
    redoButton_->setEnabled(false);
    history->addWidget(undoButton_);
    history->addWidget(redoButton_);
    history->addStretch(1);
    history->addWidget(resetAll_);
    rightLayout->addLayout(history);
    scrollview_ = new QScrollArea(right);
    scrollview_->setObjectName(QStringLiteral("scrollview"));
    scrollview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollview_->setWidget(buildAdjustPanel());
    rightLayout->addWidget(scrollview_, 1);
    applyButton_ = MakeSubEditorButton(QStringLiteral("Done"), right, "applyButton");
    rightLayout->addWidget(applyButton_, 0, Qt::AlignRight);

    // The panes are added again in their final order, because onSplitterMoved reads the sizes by
    // index: 0 the LUT pane, 1 the player, 2 the adjustments.
    split_->addWidget(lutPane);
    split_->addWidget(middle);
    split_->addWidget(right);
    split_->setStretchFactor(0, 0);
    // Only the player pane takes part in stretching, so a wider window goes to the picture and the
    // side panes keep their widths.
    split_->setStretchFactor(1, 1);
    split_->setStretchFactor(2, 0);
    split_->setSizes({colorpanel::kFirstPaneMin, 700, colorpanel::kLastPaneWidth});
    connect(split_, &QSplitter::splitterMoved, this, [this] { onSplitterMoved(); });

    connect(resetAll_, &QPushButton::clicked, this, [this] { onResetAction(); });
    connect(undoButton_, &QPushButton::clicked, this, [this] { onUndoAction(); });
    connect(redoButton_, &QPushButton::clicked, this, [this] { onRedoAction(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { onApplyAndCloseAction(); });
    connect(playbackButton_, &QPushButton::clicked, this, [this] { onPlaybackAction(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { onStopAction(); });
    connect(prevButton_, &QPushButton::clicked, this, [this] { frameStep(false); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { frameStep(true); });
    connect(showSource_, &_ColorSrcButton::originalDown, this, [this] { onShowOriginalVideoDown(); });
    connect(showSource_, &_ColorSrcButton::originalUp, this, [this] { onShowOriginalVideoUp(); });
    setMinimumSize(colorpanel::kFirstPaneMin + 380 + colorpanel::kLastPaneWidth, 640);
    // Comes last because it measures the labels and moves the sliders that buildAdjustPanel has
    // created.
    localizationDetailUpdate();
}

VColorViewController::Row VColorViewController::makeRow(QWidget* panel, Family family, int tag, const QString& title,
                                                         int y, bool withLabel) {
    // Creates the controls of one row and places them on the panel, but connects none of them;
    // wireRow does that once the row lies in its array. `withLabel` picks the label's width: its
    // natural width, or a fixed 80. localizationDetailUpdate later sets both label and slider
    // widths anew.
    Row row;
    row.family = family;
    row.tag = tag;
    row.label = new QLabel(LocalizedString(title), panel);
    row.label->setGeometry(kLabelX, y, withLabel ? row.label->sizeHint().width() : 80, 22);
    // The HSL saturation row is the one that gets an ImageSlider, since its track shows a
    // gradient. Code that casts a row's slider relies on this choice: resetButton casts this one
    // to ImageSlider, and the panel casts other rows to StepSlider.
    if (family == Family::Hsl && tag == 1) {
        row.slider = new ImageSlider(panel);
    } else {
        auto* slider = new StepSlider(panel);
        row.slider = slider;
    }
    // The slider starts at 10 + 85 = 95 and is 262 - 10 - 85 - 2 = 165 wide, so it ends at 260,
    // two short of the field.
    row.slider->setGeometry(kLabelX + 85, y, kFieldX - kLabelX - 85 - 2, 22);
    row.slider->setTag(tag);
    row.slider->setContinuous(true);
    row.field = new QLineEdit(panel);
    row.field->setGeometry(kFieldX, y, 42, 22);
    row.stepper = new ExtStepper(panel);
    row.stepper->setGeometry(kStepperX, y, 15, 22);
    row.reset = new QPushButton(QStringLiteral("\u21ba"), panel);
    row.reset->setGeometry(kResetX, y + 2, 18, 18);
    row.reset->setFocusPolicy(Qt::NoFocus);
    row.reset->setHidden(true);
    // eventFilter sees the slider's press and release through this, and brackets a drag as one
    // undo step with them.
    row.slider->installEventFilter(this);
    return row;
}

void VColorViewController::wireRow(Row& row) {
    // The handlers take the row by value: the arrays never move, but a copy keeps the captures plain.
    const Family family = row.family;
    const int tag = row.tag;
    // Looks the row up when a control fires. For the array families the tag must therefore equal
    // the row's index in its array. The strength row stands alone, so its tag is not used for the
    // lookup.
    auto rowOf = [this, family, tag]() -> const Row& {
        switch (family) {
            case Family::Light: return light_[static_cast<size_t>(tag)];
            case Family::Vignette: return vignette_[static_cast<size_t>(tag)];
            case Family::Sharpen: return sharpen_[static_cast<size_t>(tag)];
            case Family::Hsl: return hsl_[static_cast<size_t>(tag)];
            case Family::Strength: return strength_;
            case Family::WhiteBalance: break;
        }
        return whiteBalance_[static_cast<size_t>(tag)];
    };
    row.slider->setAction([this, family, rowOf](CellSlider*) {
        // Loading writes ranges and values into the controls one after the other. Without this
        // test a slider that reports such a write would store a half-loaded value in the clip.
        if (loading_) {
            return;
        }
        switch (family) {
            case Family::Light: onColorSlider(rowOf()); break;
            case Family::Vignette: onVignetteSlider(rowOf()); break;
            case Family::Sharpen: onSharpenSlider(rowOf()); break;
            // The number tells onHslMany which kind of control to read: 1 the sliders, 2 the
            // fields, 4 the steppers.
            case Family::Hsl: onHslMany(1); break;
            case Family::Strength: onStrengthSlider(); break;
            case Family::WhiteBalance: break;
        }
    });
    connect(row.field, &QLineEdit::editingFinished, this, [this, family, rowOf] {
        if (loading_) {
            return;
        }
        switch (family) {
            case Family::Light: onColorValueChange(rowOf()); break;
            case Family::Vignette: onVignetteValueChange(rowOf()); break;
            case Family::Sharpen: onSharpenValueChange(rowOf()); break;
            case Family::Hsl: onHslMany(2); break;
            case Family::Strength: onStrengthValueChange(); break;
            case Family::WhiteBalance: break;
        }
    });
    row.stepper->setAction([this, family, rowOf](ArrowStepper*) {
        switch (family) {
            case Family::Light: onColorStepper(rowOf()); break;
            case Family::Vignette: onVignetteStepper(rowOf()); break;
            case Family::Sharpen: onSharpenStepper(rowOf()); break;
            case Family::Hsl: onHslMany(4); break;
            case Family::Strength: onStrengthStepper(); break;
            case Family::WhiteBalance: break;
        }
    });
    // The stepper reports its own press and release, so the changes made while an arrow is held
    // down fall into one undo step.
    row.stepper->setPressHandler([this](QWidget*, uint32_t event) { onPressEvent(event); });
    connect(row.reset, &QPushButton::clicked, this, [this, family, rowOf, tag] {
        switch (family) {
            case Family::Light: onColorReset(rowOf()); break;
            case Family::Vignette: onVignetteReset(rowOf()); break;
            case Family::Sharpen: onSharpenReset(rowOf()); break;
            case Family::Hsl: onHslReset(tag); break;
            case Family::Strength: onStrengthReset(); break;
            case Family::WhiteBalance: break;
        }
    });
}

// Lays the panel out by hand from top to bottom. `y` is the top of the next item, and each heading
// or row moves it on by its own height, so adding a row shifts all that follows. The final `y`
// also gives the panel's height for the scroll area.
QWidget* VColorViewController::buildAdjustPanel() {
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("colorAdjustView"));
    int y = 8;
    auto heading = [&](const QString& text) {
        auto* label = new QLabel(LocalizedString(text), panel);
        label->setGeometry(kLabelX, y, 200, 20);
        label->setStyleSheet(QStringLiteral("font-weight: bold; color: #ffffff;"));
        y += 24;
    };

    heading(QStringLiteral("White Balance"));
    static const char* const kWbTitles[2] = {"Temperature", "Tint"};
    for (int tag = 0; tag < 2; ++tag) {
        auto* slider = new ColorUICustomSlider(panel);
        slider->setObjectName(tag == 0 ? QStringLiteral("tempratureSlider") : QStringLiteral("tintSlider"));
        slider->setTitle(LocalizedString(QString::fromLatin1(kWbTitles[tag])));
        slider->setGeometry(kLabelX, y, kResetX - kLabelX - 6, 26);
        // This range holds until loadColorRow replaces it with the property's own minimum and
        // maximum, divided by the slider's factor.
        slider->setMinValue(-100);
        slider->setMaxValue(100);
        slider->setContinuous(true);
        slider->setAction([this, tag] {
            if (!loading_) {
                onWhiteBalanceSlider(tag);
            }
        });
        slider->installEventFilter(this);
        wbSliders_[static_cast<size_t>(tag)] = slider;
        // A white balance row gets only its family, tag and reset button; its slider lives in
        // wbSliders_ and it has no field or stepper. Such a row can go to loadColorRow, which
        // branches on the family, but not to showRowInt, which writes field, slider and stepper.
        Row& row = whiteBalance_[static_cast<size_t>(tag)];
        row.family = Family::WhiteBalance;
        row.tag = tag;
        row.reset = new QPushButton(QStringLiteral("\u21ba"), panel);
        row.reset->setGeometry(kResetX, y + 4, 18, 18);
        row.reset->setFocusPolicy(Qt::NoFocus);
        row.reset->setHidden(true);
        connect(row.reset, &QPushButton::clicked, this, [this, tag] {
            if (propertyMgr_ == nullptr || colorPropertyList_.size() <= tag) {
                return;
            }
            ColorPropertyWrapper& property = colorPropertyList_[tag];
            openStep();
            propertyMgr_->resetColorProperty(property);
            closeStep();
            refreshIfPause();
            // The slider is loaded after the reset so that it shows the property's new value. The
            // handler's null and size tests come first because the list is empty until makeInit
            // has filled it.
            loadColorRow(whiteBalance_[static_cast<size_t>(tag)], property);
        });
        y += kRowHeight + 4;
    }

    heading(QStringLiteral("Light"));
    static const char* const kLightTitles[kLightRows] = {"Exposure", "Contrast", "Saturation", "Highlights",
                                                          "Shadows",  "Whites",   "Blacks"};
    for (int i = 0; i < kLightRows; ++i) {
        Row& row = light_[static_cast<size_t>(i)];
        row = makeRow(panel, Family::Light, i, QString::fromLatin1(kLightTitles[i]), y, false);
        // A light row has two numbers: row.tag is its place in light_, while the slider's tag is
        // the entry in colorPropertyList_. The light handlers use the slider's tag, so it has to
        // be replaced after makeRow has set it to the row index.
        row.slider->setTag(kLightEntries[static_cast<size_t>(i)]);
        wireRow(row);
        y += kRowHeight;
    }

    heading(QStringLiteral("HSL"));
    for (int range = 0; range < 7; ++range) {
        auto* button = new QPushButton(panel);
        button->setCheckable(true);
        button->setAutoExclusive(false);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(kLabelX + range * 34, y, 30, 30);
        button->setIconSize(QSize(28, 28));
        button->setProperty("tag", range);
        // A click on a checkable button toggles it first, so clicking the selected range would
        // leave none selected. resetButton sets all seven again and thereby keeps the clicked one
        // checked.
        connect(button, &QPushButton::clicked, this, [this, range] { resetButton(range); });
        hslButtons_[static_cast<size_t>(range)] = button;
    }
    y += 36;
    static const char* const kHslTitles[kHslRows] = {"Hue", "Saturation", "Luminance"};
    for (int i = 0; i < kHslRows; ++i) {
        Row& row = hsl_[static_cast<size_t>(i)];
        row = makeRow(panel, Family::Hsl, i, QString::fromLatin1(kHslTitles[i]), y, true);
        wireRow(row);
        // The HSL range is fixed here once, because resetButton later loads only values and leaves
        // minimum and maximum alone.
        row.slider->setMinValue(-100);
        row.slider->setMaxValue(100);
        row.slider->setDoubleValue(0);
        row.stepper->setMinValue(-100);
        row.stepper->setMaxValue(100);
        row.stepper->setDoubleValue(0);
        row.field->setText(colorpanel::FormatValue(0, false));
        y += kRowHeight;
    }

    heading(QStringLiteral("Vignette"));
    static const char* const kVignetteTitles[kVignetteRows] = {"Amount", "Size", "Roundness", "Feather",
                                                               "Inner Light"};
    for (int i = 0; i < kVignetteRows; ++i) {
        Row& row = vignette_[static_cast<size_t>(i)];
        row = makeRow(panel, Family::Vignette, i, QString::fromLatin1(kVignetteTitles[i]), y, true);
        wireRow(row);
        y += kRowHeight;
    }

    sharpenEnable_ = new QCheckBox(LocalizedString(QStringLiteral("Sharpen")), panel);
    sharpenEnable_->setObjectName(QStringLiteral("sharpenEnableButton"));
    sharpenEnable_->setGeometry(kLabelX, y, 200, 22);
    connect(sharpenEnable_, &QCheckBox::clicked, this, [this] { onSharpenEnableAction(); });
    y += 26;
    static const char* const kSharpenTitles[kSharpenRows] = {"Amount", "Radius", "Threshold"};
    for (int i = 0; i < kSharpenRows; ++i) {
        Row& row = sharpen_[static_cast<size_t>(i)];
        row = makeRow(panel, Family::Sharpen, i, QString::fromLatin1(kSharpenTitles[i]), y, true);
        // The cast holds because makeRow gives each sharpen row a StepSlider.
        static_cast<StepSlider*>(row.slider)->setShowCenterDistance(false);
        wireRow(row);
        y += kRowHeight;
    }

    heading(QStringLiteral("LUT"));
    strength_ = makeRow(panel, Family::Strength, 1, QStringLiteral("Strength"), y, true);
    static_cast<StepSlider*>(strength_.slider)->setShowCenterDistance(false);
    wireRow(strength_);
    y += kRowHeight;
    for (int i : {2, 4}) {
        static_cast<StepSlider*>(vignette_[static_cast<size_t>(i)].slider)->setShowCenterDistance(false);
    }
    // The eight extra points are a bottom margin equal to the one at the top.
    panel->setMinimumSize(kPanelWidth, y + 8);
    panel->resize(kPanelWidth, y + 8);
    return panel;
}

void VColorViewController::localizationDetailUpdate() {
    auto layOut = [](std::initializer_list<const Row*> group) {
        std::vector<colorpanel::SliderRowIn> in;
        for (const Row* row : group) {
            // Each label goes back to its natural width before it is measured. Otherwise a width
            // set by an earlier pass would be taken for the text's own, and a shorter title could
            // not narrow the column again.
            row->label->adjustSize();
            in.push_back({row->label->x(), row->label->width(), row->field->x()});
        }
        const std::vector<colorpanel::SliderRowOut> out = colorpanel::LayOutSliderGroup(in);
        // LayOutSliderGroup's results are read in the order of the rows passed in, so both loops
        // must walk the same group in the same order.
        size_t i = 0;
        for (const Row* row : group) {
            const colorpanel::SliderRowOut& o = out[i++];
            row->label->resize(o.labelWidth, row->label->height());
            row->slider->setGeometry(o.sliderX, row->slider->y(), o.sliderWidth, row->slider->height());
        }
    };
    layOut({&strength_});
    // The light rows' titles share one width too: a long one ("Saturation") moves their sliders over.
    layOut({&light_[0], &light_[1], &light_[2], &light_[3], &light_[4], &light_[5], &light_[6]});
    layOut({&sharpen_[0], &sharpen_[1], &sharpen_[2]});
    layOut({&hsl_[0], &hsl_[1], &hsl_[2]});
    layOut({&vignette_[0], &vignette_[1], &vignette_[2], &vignette_[3], &vignette_[4]});
}

// ---------------------------------------------------------------------------------------------
// Start and end

void VColorViewController::startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) {
    if (started_) {
        return;
    }
    // Set before the null test, so even a call without a timeline or clip uses up the one start.
    // endEdit copes with that state, as it tests player and manager separately.
    started_ = true;
    timeline_ = timeline;
    clip_ = clip;
    if (timeline == nullptr || clip == nullptr) {
        return;
    }
    if (QScreen* shownOn = screen(); shownOn != nullptr && shownOn->refreshRate() > 0.0) {
        // The redraw spacing follows the screen: 60 Hz gives 1000 / 60, about 16.7 ms. A screen
        // that reports no rate leaves the pacer's spacing as it was.
        redrawPacer_.setFrameMs(1000.0 / shownOn->refreshRate());
    }
    colorPlayer_ = MediaPlayerWrapper::initColorPlayer(playerViews_, this, *timeline,
                                                       std::make_shared<SubEditorClipObject>(clip));
    colorPlayer_->seek(0.0);
    colorPlayer_->stateRecovery();
    // The cast gives null when the clip's manager is not a video one, and the test below treats
    // that like a clip without a video attribute.
    propertyMgr_ = std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(colorPlayer_, clip));
    if (propertyMgr_ == nullptr || propertyMgr_->c_videoAttribute() == nullptr) {
        // Not a clip with a picture: nothing to grade; the window closes.
        propertyMgr_.reset();
        // Closing waits for the event loop, so the caller of startWith gets control back before
        // the window goes.
        QTimer::singleShot(0, this, [this] { callDone(); });
        return;
    }
    // The clip's wrapper redraws the colour player after each change: paced like the editor's own.
    {
        // The handler is stored in the manager, so it holds a guarded pointer: once the editor is
        // destroyed the pointer reads null and the call does nothing.
        QPointer<VColorViewController> editor(this);
        propertyMgr_->setRedrawHandler([editor] {
            if (editor != nullptr) {
                editor->requestRedraw();
            }
        });
    }
    makeInit();
    findLutTabAndSelect();
    // The LUT catalogue may report a prepared LUT on its own thread: there only the flag changes;
    // the redraw goes to the GUI thread and finds no player once editing has ended.
    QPointer<VColorViewController> self(this);
    // The callback owns a share of the flag. It can therefore store into it from another thread
    // without touching the editor, even if the editor has gone in the meantime.
    std::shared_ptr<std::atomic<bool>> flag = compileLut_;
    propertyMgr_->setLutChangeCallback([self, flag](const QString&) {
        flag->store(false);
        DispatchAsyncToMain([self] {
            if (self != nullptr && self->colorPlayer_ != nullptr) {
                self->requestRedraw();
            }
        });
    });
    QTimer::singleShot(startDelayMs_, this, [self] {
        // The user may have closed the editor during the delay, so everything is tested again
        // before playback starts. The transport and the button are set together with the player,
        // so that the three agree from the first frame.
        if (self != nullptr && !self->ended_ && self->colorPlayer_ != nullptr) {
            self->colorPlayer_->play();
            self->transport_.setPlaying(true);
            self->playbackButton_->setChecked(true);
        }
    });
    propertyMgr_->beginEditPropertyInSubEditor(this);
    playerViews_->setFocus(Qt::OtherFocusReason);
}

// Ends the editing once; later calls, such as the destructor's, return at the first test. `keep`
// goes on to the manager. The order matters: redraws stop, the open undo step is closed and the
// callbacks are removed while the manager is still held, and the player is stopped before its
// pointer is released.
void VColorViewController::endEdit(bool keep) {
    if (!started_ || ended_) {
        return;
    }
    // Set first, so a redraw requested by the closing calls below is dropped by requestRedraw and
    // the delayed play finds the editor ended.
    ended_ = true;
    redrawTimer_->stop();
    redrawPacer_.cancel();
    if (propertyMgr_ != nullptr) {
        // An edit may end in the middle of a drag; the open step has to be completed while there
        // is still a manager to complete it.
        closeStep();
        propertyMgr_->setLutChangeCallback(nullptr);
        propertyMgr_->setRedrawHandler(nullptr);
        if (lutLoadProgressWnd_ != nullptr) {
            // Without an import window this editor has no load callback to withdraw, so that of
            // another party stays untouched.
            propertyMgr_->setLutLoadCallback(nullptr, nullptr);
        }
        propertyMgr_->endEditPropertyInSubEditor(this, keep);
    }
    if (colorPlayer_ != nullptr) {
        colorPlayer_->stop();
        colorPlayer_->prepareRemove();
    }
    transport_.setPlaying(false);
    // From here on the null tests at the top of the handlers turn late clicks and timers into
    // no-ops.
    propertyMgr_.reset();
    colorPlayer_.reset();
}

bool VColorViewController::haveSubChanges() const { return propertyMgr_ != nullptr && propertyMgr_->haveSubChanges(); }

// ---------------------------------------------------------------------------------------------
// Reloading every control

void VColorViewController::makeInit() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    // The flag stays set over the whole reload. The helpers called below save and restore it
    // instead of clearing it, which is what keeps the rest of this function guarded after each of
    // them returns.
    loading_ = true;
    colorPropertyList_ = propertyMgr_->getAllColorProperty();
    vignetteList_ = propertyMgr_->getAllVignetteParam();
    hslList_ = propertyMgr_->getAllHSLColor();
    // The first two entries of the colour list are the white balance pair. This and the loops
    // below also test the list's size, so a shorter list leaves the remaining rows as they were.
    for (int tag = 0; tag < 2 && tag < colorPropertyList_.size(); ++tag) {
        loadColorRow(whiteBalance_[static_cast<size_t>(tag)], colorPropertyList_[tag]);
    }
    for (int i = 0; i < kLightRows; ++i) {
        const int entry = kLightEntries[static_cast<size_t>(i)];
        if (entry < colorPropertyList_.size()) {
            loadColorRow(light_[static_cast<size_t>(i)], colorPropertyList_[entry]);
        }
    }
    for (int i = 0; i < kVignetteRows && i < vignetteList_.size(); ++i) {
        const VignetteParamWrapper& param = vignetteList_[i];
        const Row& row = vignette_[static_cast<size_t>(i)];
        row.slider->setMinValue(param.min);
        row.slider->setMaxValue(param.max);
        row.slider->setDoubleValue(param.value);
        row.field->setText(colorpanel::FormatValue(param.value, param.isInt()));
        row.stepper->setIncrement(param.stepValue());
        row.stepper->setMinValue(param.min);
        row.stepper->setMaxValue(param.max);
        row.stepper->setDoubleValue(param.value);
        row.reset->setHidden(param.isDefault);
    }
    for (int range = 0; range < 7 && range < hslList_.size(); ++range) {
        QPushButton* button = hslButtons_[static_cast<size_t>(range)];
        // The two icons of a range depend only on its fixed colour, so they are drawn on the first
        // load and kept through later reloads.
        if (button->icon().isNull()) {
            const HSLColorWrapper& hsl = hslList_[range];
            QIcon icon;
            icon.addPixmap(createColorImage(hsl.red, hsl.green, hsl.blue, hsl.alpha, false), QIcon::Normal, QIcon::Off);
            icon.addPixmap(createColorImage(hsl.red, hsl.green, hsl.blue, hsl.alpha, true), QIcon::Normal, QIcon::On);
            button->setIcon(icon);
        }
    }
    // Without vignette parameters the amount counts as 0, which disables the other vignette rows.
    onlyHandleAmountChange(vignetteList_.isEmpty() ? 0 : vignetteList_[0].value, 0);
    // Each reload, and so each undo and redo, goes back to the first HSL range.
    resetButton(0);
    const bool sharpen = propertyMgr_->isSharpenEnabled();
    sharpenEnable_->setChecked(sharpen);
    updateSharpenState(sharpen);
    resetAllSharpenUi();
    resetStrengthUi();
    InitLut();
    loading_ = false;
}

// Shows a property in slider units by dividing it by its precision. With a precision of 1/100 a
// light value of 0.5 stands at 0.5 / 0.01 = 50. White balance has a further factor of 100: with a
// precision of 1/1, a value of 2500 stands at 25. The change handlers multiply by the same
// factors, so the two directions must be altered together.
void VColorViewController::loadColorRow(const Row& row, const ColorPropertyWrapper& property) {
    const bool wb = row.family == Family::WhiteBalance;
    double f = static_cast<double>(property.precision_num) / (property.precision_den == 0 ? 1 : property.precision_den);
    if (wb) {
        f *= 100.0;
    }
    // A zero numerator would make the divisions below divide by zero; the values are then shown
    // unscaled.
    if (f == 0.0) {
        f = 1.0;
    }
    // Restoring the earlier state, rather than setting false, lets this run both inside makeInit
    // and on its own after a reset.
    const bool wasLoading = loading_;
    loading_ = true;
    if (wb) {
        ColorUICustomSlider* slider = wbSliders_[static_cast<size_t>(row.tag)];
        slider->setMinValue(property.min / f);
        slider->setMaxValue(property.max / f);
        slider->setValue(property.value / f);
    } else {
        row.slider->setMinValue(property.min / f);
        row.slider->setMaxValue(property.max / f);
        row.slider->setDoubleValue(property.value / f);
        // The field shows the stored value, while slider and stepper stand at the scaled one.
        row.field->setText(colorpanel::FormatValue(property.value, property.isInt()));
        row.stepper->setIncrement(property.stepValue());
        row.stepper->setMinValue(property.min / f);
        row.stepper->setMaxValue(property.max / f);
        row.stepper->setDoubleValue(property.value / f);
    }
    row.reset->setHidden(property.isDefault);
    loading_ = wasLoading;
}

// Brings the three controls of a row into line after one of them has changed. `value` is in the
// property's own unit and goes to the field; `sliderValue` is in slider units. With a precision of
// 1/100 the pair 0.5 and 50 belongs together.
void VColorViewController::showRowInt(const Row& row, double value, bool isInt, int sliderValue) {
    const bool wasLoading = loading_;
    loading_ = true;
    row.field->setText(colorpanel::FormatValue(value, isInt));
    row.slider->setDoubleValue(sliderValue);
    row.stepper->setDoubleValue(sliderValue);
    loading_ = wasLoading;
}

// Switches the controls of a row, skipping those it does not have. `dim` also recolours label and
// field; the strength row passes false and switches its label itself.
void VColorViewController::setRowEnabled(const Row& row, bool enabled, bool dim) {
    for (QWidget* w : std::initializer_list<QWidget*>{row.slider, row.field, row.stepper, row.reset}) {
        if (w != nullptr) {
            w->setEnabled(enabled);
        }
    }
    if (dim) {
        const QColor colour = enabled ? kEnabledGrey : kDisabledGrey;
        SetTextColour(row.label, colour);
        SetTextColour(row.field, colour);
    }
}

// Goes from an entry of the colour list back to its light row, the reverse of the slider tag set
// in buildAdjustPanel. An entry that no light row shows gives null.
const VColorViewController::Row* VColorViewController::lightRowOfEntry(int entry) const {
    for (int i = 0; i < kLightRows; ++i) {
        if (kLightEntries[static_cast<size_t>(i)] == entry) {
            return &light_[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Undo steps

void VColorViewController::openStep() {
    // Starts an undo step unless one is open. The flag makes nesting harmless: a second open
    // during a drag adds no step, but the first closeStep then ends the step for both callers.
    if (propertyMgr_ != nullptr && !stepOpen_) {
        stepOpen_ = true;
        propertyMgr_->applyAttributeChanged(false);
    }
}

// Completes the open step. Without one it does nothing, so it can be called as a precaution, as
// undo, redo and endEdit do.
void VColorViewController::closeStep() {
    if (propertyMgr_ != nullptr && stepOpen_) {
        stepOpen_ = false;
        propertyMgr_->applyAttributeChanged(true);
    }
}

void VColorViewController::onPressEvent(uint32_t event) {
    // Event 1 is the stepper's press and 2 its release; other events leave the step alone.
    if (event == 1) {
        openStep();
    } else if (event == 2) {
        closeStep();
    }
}

bool VColorViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == addLutMsgLabel_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The label acts as a button: the release counts only if it is still inside, so a press
        // can be cancelled by dragging out.
        if (mouse->button() == Qt::LeftButton && addLutMsgLabel_->rect().contains(mouse->position().toPoint())) {
            onAddLutAction();
            return true;
        }
    }
    if (event->type() == QEvent::Resize) {
        if (watched == lutGroupControl_) {
            lutGroupControl_->setAlignSize(-1);  // the segments share the width
        } else if (watched == lutListHolder_ && noFavorateView_ != nullptr && !noFavorateView_->isHidden()) {
            placeNoFavorateView(true);
        }
    }
    // A slider's press opens the drag's undo step before the slider applies the pressed value; its
    // release closes it after the slider has handled the release.
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool slider = widget != nullptr && (qobject_cast<CellSlider*>(widget) != nullptr ||
                                              qobject_cast<ColorUICustomSlider*>(widget) != nullptr);
    // A disabled slider would not take the press, so no step may be opened for it.
    if (slider && widget->isEnabled() && (event->type() == QEvent::MouseButtonPress ||
                                          event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                openStep();
            } else {
                QPointer<VColorViewController> self(this);
                // The filter runs before the slider sees the release. Closing at once would leave
                // the slider's last value outside the step, so the closing is put off to the next
                // turn of the event loop.
                QTimer::singleShot(0, this, [self] {
                    if (self != nullptr) {
                        self->closeStep();
                    }
                });
            }
        }
    }
    // The press and release are passed on and not consumed, since the slider still has to handle
    // them.
    return VESubViewController::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// White balance and light rows

void VColorViewController::onWhiteBalanceSlider(int tag) {
    if (propertyMgr_ == nullptr || tag < 0 || tag > 1 || colorPropertyList_.size() <= tag) {
        return;
    }
    ColorUICustomSlider* slider = wbSliders_[static_cast<size_t>(tag)];
    const int p = IntOf(slider->value());
    ColorPropertyWrapper& property = colorPropertyList_[tag];
    const double den = property.precision_den == 0 ? 1.0 : property.precision_den;
    // The inverse of loadColorRow's white balance scaling: with a precision of 1/1, slider 25
    // stores 1 * 25 * 100 = 2500.
    property.value = property.precision_num / den * p * 100.0;
    propertyMgr_->updateColorProperty(property);
    whiteBalance_[static_cast<size_t>(tag)].reset->setHidden(property.isDefault);
}

// Stores the slider's rounded position times the precision, so with 1/100 position 50 becomes 0.5.
// It opens no step itself, because a drag is bracketed by eventFilter. The rounded position is
// written back, which makes the thumb snap to whole steps and carries field and stepper along.
void VColorViewController::onColorSlider(const Row& row) {
    const int entry = row.slider->tag();
    if (propertyMgr_ == nullptr || colorPropertyList_.size() <= entry) {
        return;
    }
    const int p = IntOf(row.slider->doubleValue());
    ColorPropertyWrapper& property = colorPropertyList_[entry];
    const double den = property.precision_den == 0 ? 1.0 : property.precision_den;
    property.value = property.precision_num / den * p;
    propertyMgr_->updateColorProperty(property);
    showRowInt(row, property.value, property.isInt(), p);
    row.reset->setHidden(property.isDefault);
}

// Takes over a typed number when editing of the field ends. That also happens when the field
// merely loses focus, so an unchanged value must not produce an undo step.
void VColorViewController::onColorValueChange(const Row& row) {
    const int entry = row.slider->tag();
    if (propertyMgr_ == nullptr || colorPropertyList_.size() <= entry) {
        return;
    }
    // The slider's position is handed over as the current value, beside the limits taken from the
    // slider's own range.
    const int current = IntOf(row.slider->doubleValue());
    const int v = colorpanel::AcceptTypedInt(row.field->text(), IntOf(row.slider->minValue()),
                                             IntOf(row.slider->maxValue()), current);
    ColorPropertyWrapper& property = colorPropertyList_[entry];
    const double den = property.precision_den == 0 ? 1.0 : property.precision_den;
    const double value = property.precision_num / den * v;
    // Compared with a small tolerance because the value is computed anew from the precision and
    // may differ from the stored one in the last bits.
    if (std::abs(property.value - value) < 1e-9) {
        // Refused or unchanged: the field shows the stored value again; no step.
        showRowInt(row, property.value, property.isInt(), v);
        return;
    }
    property.value = value;
    // A typed entry has no press and release around it, so it opens and closes its own step.
    openStep();
    propertyMgr_->updateColorProperty(property);
    closeStep();
    showRowInt(row, property.value, property.isInt(), v);
    row.reset->setHidden(property.isDefault);
}

// Works like the slider's handler but reads the stepper. The step around it comes from the
// stepper's press handler.
void VColorViewController::onColorStepper(const Row& row) {
    const int entry = row.slider->tag();
    if (propertyMgr_ == nullptr || colorPropertyList_.size() <= entry) {
        return;
    }
    const int p = IntOf(row.stepper->doubleValue());
    ColorPropertyWrapper& property = colorPropertyList_[entry];
    const double den = property.precision_den == 0 ? 1.0 : property.precision_den;
    property.value = property.precision_num / den * p;
    propertyMgr_->updateColorProperty(property);
    showRowInt(row, property.value, property.isInt(), p);
    row.reset->setHidden(property.isDefault);
}

void VColorViewController::onColorReset(const Row& row) {
    const int entry = row.slider->tag();
    if (propertyMgr_ == nullptr || colorPropertyList_.size() <= entry) {
        return;
    }
    ColorPropertyWrapper& property = colorPropertyList_[entry];
    // The reset is a single click and so a step of its own. The row is loaded from the property
    // afterwards, which also sets its reset button from isDefault.
    openStep();
    propertyMgr_->resetColorProperty(property);
    closeStep();
    refreshIfPause();
    loadColorRow(row, property);
}

// ---------------------------------------------------------------------------------------------
// Vignette rows

void VColorViewController::onVignetteSlider(const Row& row) {
    if (propertyMgr_ == nullptr || vignetteList_.size() <= row.tag) {
        return;
    }
    const int p = IntOf(row.slider->doubleValue());
    VignetteParamWrapper& param = vignetteList_[row.tag];
    param.value = p;
    // setVignetteParam answers whether the value is now the default, and the reset button is shown
    // or hidden by that answer.
    param.isDefault = propertyMgr_->setVignetteParam(param.vignette, p);
    showRowInt(row, param.value, true, p);
    row.reset->setHidden(param.isDefault);
    // Moving the amount to or from 0 switches the other vignette rows; for their own changes this
    // call returns at once.
    onlyHandleAmountChange(p, row.tag);
}

// Typed entry for a vignette row. An unchanged number only rewrites the controls, which also
// removes text that was not accepted, and makes no undo step.
void VColorViewController::onVignetteValueChange(const Row& row) {
    if (propertyMgr_ == nullptr || vignetteList_.size() <= row.tag) {
        return;
    }
    const int current = IntOf(row.slider->doubleValue());
    const int v = colorpanel::AcceptTypedInt(row.field->text(), IntOf(row.slider->minValue()),
                                             IntOf(row.slider->maxValue()), current);
    VignetteParamWrapper& param = vignetteList_[row.tag];
    if (v == param.value) {
        showRowInt(row, param.value, true, v);
        return;
    }
    param.value = v;
    openStep();
    param.isDefault = propertyMgr_->setVignetteParam(param.vignette, v);
    closeStep();
    showRowInt(row, param.value, true, v);
    row.reset->setHidden(param.isDefault);
    onlyHandleAmountChange(v, row.tag);
}

void VColorViewController::onVignetteStepper(const Row& row) {
    if (propertyMgr_ == nullptr || vignetteList_.size() <= row.tag) {
        return;
    }
    const int p = IntOf(row.stepper->doubleValue());
    VignetteParamWrapper& param = vignetteList_[row.tag];
    param.value = p;
    param.isDefault = propertyMgr_->setVignetteParam(param.vignette, p);
    showRowInt(row, param.value, true, p);
    row.reset->setHidden(param.isDefault);
    onlyHandleAmountChange(p, row.tag);
}

void VColorViewController::onVignetteReset(const Row& row) {
    if (propertyMgr_ == nullptr || vignetteList_.size() <= row.tag) {
        return;
    }
    VignetteParamWrapper& param = vignetteList_[row.tag];
    openStep();
    // The manager answers the value it has reset to, so the default is not repeated in the editor.
    param.value = propertyMgr_->resetVignetteParam(param.vignette);
    param.isDefault = true;
    closeStep();
    refreshIfPause();
    showRowInt(row, param.value, true, param.value);
    row.reset->setHidden(true);
    // Resetting the amount can bring it to 0 or away from it, so the dependent rows are checked
    // here too.
    onlyHandleAmountChange(param.value, row.tag);
}

// The amount, type 0, governs the vignette: at 0 the rows 1 to 4 are disabled and greyed, at any
// other value, negative ones included, they are enabled. Calls for another type change nothing.
void VColorViewController::onlyHandleAmountChange(int value, int type) {
    if (type != 0) {
        return;
    }
    const bool enabled = value != 0;
    for (int i = 1; i < kVignetteRows; ++i) {
        setRowEnabled(vignette_[static_cast<size_t>(i)], enabled, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Sharpen rows

void VColorViewController::onSharpenEnableAction() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    const bool on = sharpenEnable_->isChecked();
    // The switch is a change of the clip like any other: one undo step.
    openStep();
    propertyMgr_->setSharpenEnable(on);
    closeStep();
    // The rows keep their values while sharpening is off; only their state and colour change.
    updateSharpenState(on);
    refreshIfPause();
}

void VColorViewController::updateSharpenState(bool enabled) {
    for (const Row& row : sharpen_) {
        setRowEnabled(row, enabled, true);
    }
}

void VColorViewController::resetAllSharpenUi() {
    for (int i = 0; i < kSharpenRows; ++i) {
        resetSharpenUi(i);
    }
}

// Loads one sharpen row from the manager. The sharpen handlers call it after each change, so the
// row shows what the manager holds and not what was asked for. An index outside the rows is
// ignored.
void VColorViewController::resetSharpenUi(int index) {
    if (propertyMgr_ == nullptr || index < 0 || index >= kSharpenRows) {
        return;
    }
    const SharpenValue value = propertyMgr_->getSharpenValue(index);
    const Row& row = sharpen_[static_cast<size_t>(index)];
    const bool wasLoading = loading_;
    loading_ = true;
    row.slider->setMinValue(value.min);
    row.slider->setMaxValue(value.max);
    row.slider->setDoubleValue(value.value);
    row.field->setText(colorpanel::FormatValue(value.value, true));
    row.stepper->setIncrement(1);
    row.stepper->setMinValue(value.min);
    row.stepper->setMaxValue(value.max);
    row.stepper->setDoubleValue(value.value);
    row.reset->setHidden(value.isDefault);
    loading_ = wasLoading;
}

// Stores the rounded slider position and reads the row back. The undo step around a drag comes
// from eventFilter.
void VColorViewController::onSharpenSlider(const Row& row) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    propertyMgr_->setSharpenValue(row.tag, IntOf(row.slider->doubleValue()));
    resetSharpenUi(row.tag);
    refreshIfPause();
}

void VColorViewController::onSharpenStepper(const Row& row) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    propertyMgr_->setSharpenValue(row.tag, IntOf(row.stepper->doubleValue()));
    resetSharpenUi(row.tag);
    refreshIfPause();
}

void VColorViewController::onSharpenValueChange(const Row& row) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    const int current = IntOf(row.slider->doubleValue());
    const int v = colorpanel::AcceptTypedInt(row.field->text(), IntOf(row.slider->minValue()),
                                             IntOf(row.slider->maxValue()), current);
    // A step is made only if the number differs from the stored one. The row is reloaded in either
    // case, which replaces refused text in the field.
    if (v != propertyMgr_->getSharpenValue(row.tag).value) {
        openStep();
        propertyMgr_->setSharpenValue(row.tag, v);
        closeStep();
    }
    resetSharpenUi(row.tag);
    refreshIfPause();
}

void VColorViewController::onSharpenReset(const Row& row) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    openStep();
    propertyMgr_->resetSharpenValue(row.tag);
    closeStep();
    resetSharpenUi(row.tag);
    refreshIfPause();
}

// ---------------------------------------------------------------------------------------------
// HSL rows

QPixmap VColorViewController::createColorImage(int r, int g, int b, int a, bool select) {
    // Draws the button picture of an HSL range: a filled disc with a white check when selected,
    // otherwise a ring in the same colour.
    QPixmap image(28, 28);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(r, g, b, a));
    painter.drawEllipse(QRectF(0, 0, 28, 28));
    if (select) {
        QPen pen(Qt::white, 3);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Mirrored in the height of 28, the check runs from (7, 13) down to (12, 18) and up to
        // (21, 9).
        const QPointF c(12, 10);
        // Drawn y down: the check's points mirrored from the y-up description.
        const QPointF points[3] = {QPointF(c.x() - 5, 28 - (c.y() + 5)), QPointF(c.x(), 28 - c.y()),
                                   QPointF(c.x() + 9, 28 - (c.y() + 9))};
        painter.drawPolyline(points, 3);
    } else {
        // Clear mode erases instead of painting, so the brush colour does not matter. The hole
        // from 4 to 24 leaves a transparent centre and a ring 4 wide.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(4, 4, 20, 20));
    }
    return image;
}

// Answers the checked range, or -1 if none is checked; the HSL handlers take that as nothing to
// edit.
int VColorViewController::selectedHslRange() const {
    for (int range = 0; range < 7; ++range) {
        if (hslButtons_[static_cast<size_t>(range)]->isChecked()) {
            return range;
        }
    }
    return -1;
}

// Selects one HSL range and loads its three values. The buttons are not exclusive by themselves,
// so this loop is what keeps exactly one checked.
void VColorViewController::resetButton(int range) {
    if (range < 0 || range >= 7) {
        return;
    }
    for (int i = 0; i < 7; ++i) {
        hslButtons_[static_cast<size_t>(i)]->setChecked(i == range);
    }
    // Changing the range must not count as an edit, or the new range's values would be stored as
    // soon as they are shown.
    const bool wasLoading = loading_;
    loading_ = true;
    if (range < hslList_.size()) {
        const HSLColorWrapper& hsl = hslList_[range];
        const int values[3] = {hsl.hue, hsl.sat, hsl.lum};
        const bool defaults[3] = {hsl.hueDefault, hsl.satDefault, hsl.lumDefault};
        for (int k = 0; k < kHslRows; ++k) {
            const Row& row = hsl_[static_cast<size_t>(k)];
            row.slider->setDoubleValue(values[k]);
            row.field->setText(QString::number(values[k]));
            row.stepper->setDoubleValue(values[k]);
            row.reset->setHidden(defaults[k]);
        }
    }
    loading_ = wasLoading;
    saturationTrack_ = colorpanel::SaturationTrackName(range);
    // The track's gradient follows the selected range, so it is drawn again even if the list has
    // no entry for that range.
    static_cast<ImageSlider*>(hsl_[1].slider)->setBackground(TrackImage(saturationTrack_));
}

// Handles a change of any HSL control by reading all three rows from the kind of control that
// `mask` names. That works because the block below keeps slider, field and stepper of each row
// equal, so the untouched rows give their present values.
void VColorViewController::onHslMany(int mask) {
    const int range = selectedHslRange();
    if (propertyMgr_ == nullptr || range < 0 || range >= hslList_.size()) {
        return;
    }
    int v[3] = {0, 0, 0};
    for (int k = 0; k < kHslRows; ++k) {
        const Row& row = hsl_[static_cast<size_t>(k)];
        const int current = IntOf(row.slider->doubleValue());
        if (mask == 1) {
            v[k] = current;
        } else if (mask == 2) {
            v[k] = colorpanel::AcceptTypedInt(row.field->text(), IntOf(row.slider->minValue()),
                                              IntOf(row.slider->maxValue()), current);
        } else {
            v[k] = IntOf(row.stepper->doubleValue());
        }
    }
    const bool wasLoading = loading_;
    loading_ = true;
    for (int k = 0; k < kHslRows; ++k) {
        const Row& row = hsl_[static_cast<size_t>(k)];
        row.field->setText(QString::number(v[k]));
        row.slider->setDoubleValue(v[k]);
        row.stepper->setDoubleValue(v[k]);
    }
    loading_ = wasLoading;
    HSLColorWrapper& hsl = hslList_[range];
    // Compared before the entry is overwritten, as afterwards the old values are gone.
    const bool changed = hsl.hue != v[0] || hsl.sat != v[1] || hsl.lum != v[2];
    hsl.hue = v[0];
    hsl.sat = v[1];
    hsl.lum = v[2];
    // A typed entry is a step of its own; a drag's and a press's steps are bracketed by their
    // press and release.
    const bool typed = mask == 2;
    // By now the controls have been rewritten, so refused text has already disappeared from the
    // fields.
    if (typed && !changed) {
        return;
    }
    if (typed) {
        openStep();
    }
    propertyMgr_->updateHSLColor(hsl);
    if (typed) {
        closeStep();
    }
    hsl_[0].reset->setHidden(hsl.hueDefault);
    hsl_[1].reset->setHidden(hsl.satDefault);
    hsl_[2].reset->setHidden(hsl.lumDefault);
    requestRedraw();
}

void VColorViewController::onHslReset(int component) {
    const int range = selectedHslRange();
    if (propertyMgr_ == nullptr || range < 0 || range >= hslList_.size() || component < 0 || component > 2) {
        return;
    }
    HSLColorWrapper& hsl = hslList_[range];
    openStep();
    propertyMgr_->resetHSLColor(hsl, component);
    closeStep();
    // Read after the reset, so the row gets the value the manager has put into the entry.
    // Components 0, 1 and 2 are hue, saturation and luminance, the same order as the rows.
    const int value = component == 0 ? hsl.hue : component == 1 ? hsl.sat : hsl.lum;
    const Row& row = hsl_[static_cast<size_t>(component)];
    const bool wasLoading = loading_;
    loading_ = true;
    row.slider->setDoubleValue(value);
    row.field->setText(QString::number(value));
    row.stepper->setDoubleValue(value);
    loading_ = wasLoading;
    row.reset->setHidden(true);
    requestRedraw();
}

// ---------------------------------------------------------------------------------------------
// LUT strength row

void VColorViewController::resetStrengthUiWithLut(const QString& lut) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    bool isDefault = true;
    const double v = propertyMgr_->getStrength(&isDefault);
    const bool wasLoading = loading_;
    loading_ = true;
    strength_.slider->setMinValue(0);
    strength_.slider->setMaxValue(1);
    strength_.slider->setDoubleValue(v);
    strength_.field->setText(colorpanel::FormatValue(v, false));
    // Strength runs from 0 to 1, so a stepper click moves it by one hundredth of the range.
    strength_.stepper->setIncrement(0.01);
    strength_.stepper->setMinValue(0);
    strength_.stepper->setMaxValue(1);
    strength_.stepper->setDoubleValue(v);
    strength_.reset->setHidden(isDefault);
    loading_ = wasLoading;
    // Strength needs a LUT to act on: with the none entry selected the row is disabled, though it
    // still shows the stored value.
    const bool enabled = lut != VideoLutWrapper::noneName();
    strength_.label->setEnabled(enabled);
    setRowEnabled(strength_, enabled, false);
}

void VColorViewController::resetStrengthUi() {
    if (propertyMgr_ != nullptr) {
        resetStrengthUiWithLut(propertyMgr_->getLut());
    }
}

// Stores the slider's value unrounded, unlike the other rows, because the whole range lies between
// 0 and 1 and rounding would leave just the two ends.
void VColorViewController::onStrengthSlider() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    propertyMgr_->setStrength(static_cast<float>(strength_.slider->doubleValue()));
    resetStrengthUi();
    refreshIfPause();
}

void VColorViewController::onStrengthStepper() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    propertyMgr_->setStrength(static_cast<float>(strength_.stepper->doubleValue()));
    resetStrengthUi();
    refreshIfPause();
}

void VColorViewController::onStrengthValueChange() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    // Text that is no number is refused: the field shows the stored strength again.
    if (const std::optional<double> typed = colorpanel::AcceptTypedStrength(strength_.field->text())) {
        // The step is opened only for text that gave a number, so a refused entry leaves nothing
        // in the undo history.
        openStep();
        propertyMgr_->setStrength(static_cast<float>(*typed));
        closeStep();
    }
    resetStrengthUi();
    refreshIfPause();
}

void VColorViewController::onStrengthReset() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    openStep();
    propertyMgr_->resetStrength();
    closeStep();
    resetStrengthUi();
    refreshIfPause();
}

// ---------------------------------------------------------------------------------------------
// The editor's own buttons

void VColorViewController::onResetAction() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    // A step left open by a drag is closed first. Otherwise the openStep below would do nothing
    // and the reset would be merged into that earlier change.
    closeStep();
    openStep();
    propertyMgr_->setLut(VideoLutWrapper::noneName());
    propertyMgr_->resetColorProperties();
    colorPropertyList_ = propertyMgr_->getAllColorProperty();
    propertyMgr_->resetVignetteParam();
    // The HSL ranges are reset one entry at a time, all within the same step, so a single undo
    // brings back the whole grading.
    for (HSLColorWrapper& hsl : hslList_) {
        propertyMgr_->resetHSLColor(hsl);
    }
    propertyMgr_->resetSharpen();
    propertyMgr_->resetStrength();
    closeStep();
    // Reloads every row at once instead of following each reset; the lists are read again from the
    // manager there.
    makeInit();
    requestRedraw();
}

void VColorViewController::onUndoAction() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    // An open step has to be completed before the history moves, or its change would still be
    // pending while an older state is restored.
    closeStep();
    propertyMgr_->subUndo();
    makeInit();
    requestRedraw();
}

void VColorViewController::onRedoAction() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    closeStep();
    propertyMgr_->subRedo();
    makeInit();
    requestRedraw();
}

// Runs while the Before/After button is held. The redraw is requested explicitly because a paused
// player would otherwise keep showing the graded frame.
void VColorViewController::onShowOriginalVideoDown() {
    if (colorPlayer_ != nullptr) {
        colorPlayer_->showColorOriginal(true);
        requestRedraw();
    }
}

void VColorViewController::onShowOriginalVideoUp() {
    if (colorPlayer_ != nullptr) {
        colorPlayer_->showColorOriginal(false);
        requestRedraw();
    }
}

void VColorViewController::checkNeedRestartPlayback(double sliderValue) {
    // The position is passed in because the slider has already gone back to the start when this
    // runs.
    if (colorpanel::ShouldRestartLoop(loop_->isChecked(), sliderValue)) {
        onPlaybackAction();
    }
}

void VColorViewController::onHistogramPaint(MediaPlayerWrapper*, const QPainterPath& red, const QPainterPath& green,
                                            const QPainterPath& blue) {
    QPointer<VColorViewController> self(this);
    // The paths are copied and handed over on a later turn of the event loop, so the view is not
    // updated from inside the player's report. The guarded pointer covers an editor destroyed in
    // between.
    QTimer::singleShot(0, this, [self, red, green, blue] {
        if (self != nullptr) {
            self->histRed_ = red;
            self->histGreen_ = green;
            self->histBlue_ = blue;
            self->histResult_->setPaths(red, green, blue);
            ++self->histogramReports_;
        }
    });
}

void VColorViewController::onSplitterMoved() {
    QList<int> sizes = split_->sizes();
    if (sizes.size() != 3) {
        return;
    }
    const int total = sizes[0] + sizes[1] + sizes[2];
    // The first pane is brought into its limits and the last back to its fixed width; the player
    // pane takes what is left. The total stays the same, and sizes that already fit are not set
    // again.
    const int first = colorpanel::ClampFirstDivider(sizes[0]);
    if (first != sizes[0] || sizes[2] != colorpanel::kLastPaneWidth) {
        split_->setSizes({first, total - first - colorpanel::kLastPaneWidth, colorpanel::kLastPaneWidth});
    }
}

// Codes 4 and 5 enable and disable Undo, 0 and 1 do the same for Redo. Other codes change neither
// button.
void VColorViewController::propertyUndoStatusChanged(int status) {
    switch (status) {
        case 4: undoButton_->setEnabled(true); break;
        case 5: undoButton_->setEnabled(false); break;
        case 0: redoButton_->setEnabled(true); break;
        case 1: redoButton_->setEnabled(false); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Transport

void VColorViewController::refreshIfPause() {
    // A playing player brings new frames by itself, so an extra redraw is needed only while it
    // stands still.
    if (!transport_.playing()) {
        requestRedraw();
    }
}

// Passes a redraw through the pacer, which lets it run now, puts it off to its due time, or merges
// it with one already waiting. A fast drag therefore costs no more than the pacer's rate. After
// the end of editing the request is dropped.
void VColorViewController::requestRedraw() {
    if (ended_ || colorPlayer_ == nullptr) {
        return;
    }
    const double now = static_cast<double>(redrawClock_.nsecsElapsed()) / 1.0e6;
    switch (redrawPacer_.request(now)) {
        case RedrawPacer::Answer::Now:
            colorPlayer_->refreshFrame();
            break;
        case RedrawPacer::Answer::Later:
            // Rounded up so the timer does not fire before the due time: due at 116.7 and asked at
            // 105.2 leaves 11.5, so it waits 12 ms. A due time already past gives 0.
            redrawTimer_->start(std::max(0, static_cast<int>(std::ceil(redrawPacer_.dueMs() - now))));
            break;
        case RedrawPacer::Answer::Merged:
            break;
    }
}

void VColorViewController::showDisplay(const SubEditorTransport::Display& display) {
    progressLabel_->setText(display.current);
    // An empty total means that the length is not reported this time, and the label keeps its
    // text.
    if (!display.total.isEmpty()) {
        durationLabel_->setText(display.total);
    }
    progressSlider_->setCurrValue(display.slider);
}

void VColorViewController::onTimeChanged3(MediaPlayerWrapper*, double currentMs, double totalMs) {
    // The transport may answer nothing for a report, and then labels and slider stay as they are.
    // The slider's tag is updated in either case.
    if (const auto display = transport_.timeReport(currentMs, totalMs)) {
        showDisplay(*display);
    }
    progressSlider_->setTag(transport_.sliderTag());
}

void VColorViewController::onStateChanged(MediaPlayerWrapper*, int state) {
    if (state == 0) {
        playbackButton_->setChecked(true);
    } else if (state == 1) {
        playbackButton_->setChecked(false);
    } else if (state == 2) {
        // Read before showDisplay writes the slider; the loop test needs the position playback had
        // reached, not the one after the rewind.
        const double reached = progressSlider_->doubleValue();
        transport_.setPlaying(false);
        playbackButton_->setChecked(false);
        if (colorPlayer_ != nullptr) {
            colorPlayer_->seek(0.0);
            colorPlayer_->stateRecovery();
        }
        showDisplay(transport_.endOfStream());
        QPointer<VColorViewController> self(this);
        // The restart waits until this report has returned, so the player is not started again
        // from inside its own end report. The editor may have ended by then, hence the test.
        QTimer::singleShot(0, this, [self, reached] {
            if (self != nullptr && !self->ended_) {
                self->checkNeedRestartPlayback(reached);
            }
        });
    }
}

void VColorViewController::onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) {
    ApplyPlayerAspect(player, aspect, attached);
}

SubEditorPlayerControls VColorViewController::playerControls() {
    // Put together afresh for each use, as the player pointer is not owned here and becomes null
    // once endEdit has released the player.
    return {colorPlayer_.get(), &transport_, playbackButton_, progressSlider_};
}

void VColorViewController::pauseIfPlaying() { playerControls().pauseIfPlaying(); }

void VColorViewController::onPlaybackAction() {
    playerControls().togglePlayback();
    letWindowLoseFirstResponse();
}

void VColorViewController::onStopAction() {
    if (const auto shown = playerControls().stop()) {
        showDisplay(*shown);
    }
    letWindowLoseFirstResponse();
}

void VColorViewController::frameStep(bool forward) {
    playerControls().frameStep(forward);
    letWindowLoseFirstResponse();
}

void VColorViewController::onSeekAction(double value, bool continues) {
    if (const auto shown = playerControls().seekTo(value, continues)) {
        // Only the labels are written, not the slider: the value came from the slider, and setting
        // it again would work against the user's drag.
        progressLabel_->setText(shown->current);
        durationLabel_->setText(shown->total);
    }
}

void VColorViewController::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        // The shortcut follows the button's state, and the key is consumed even when there is
        // nothing to undo, so it does not travel on to the base class.
        if (undoButton_->isEnabled()) {
            onUndoAction();
        }
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (redoButton_->isEnabled()) {
            onRedoAction();
        }
        return;
    }
    // Left and right step a single frame back and forward, like the two transport buttons; keys
    // not handled here go to the base class.
    if (event->key() == Qt::Key_Left) {
        frameStep(false);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        frameStep(true);
        return;
    }
    VESubViewController::keyPressEvent(event);
}
