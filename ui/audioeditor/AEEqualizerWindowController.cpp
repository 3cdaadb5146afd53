/*
 * Draws the equaliser's presets as small curve pictures in a strip, and keeps the strip's
 * selection, the band editor and the wave manager in step. A click, a double click, a reset or a
 * drag in the band editor each enters through a handler or block that adjusts the controls and
 * then passes ten gains to the manager, if one is set. The preset table is filled in the
 * constructor and not changed afterwards, so strip items point straight into it. windowDidLoad
 * creates the controls, and the button actions that use them return early until it has run. While
 * the equaliser is off, the selection lives in offSelection_ instead of the strip.
 */
#include "audioeditor/AEEqualizerWindowController.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "audioeditor/EQModifierViewController.h"
#include "audioeditor/LWaveManager.h"
#include "controls/ColorView.h"
#include "controls/MouseOverBGImageView.h"
#include "controls/ScreenFit.h"
#include "controls/UiHelpers.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// The strip's width, the item size given to the layout and the literal 64 in
// EQPresetItem::iconFrame all assume this side. Change them together, or icons sit off centre and
// the last items no longer fit.
constexpr double kItemSide = 64.0;
constexpr double kItemSpacing = 6.0;
constexpr int kAEEqualizerWindowControllerWindowWidth = 600;
constexpr int kAEEqualizerWindowControllerWindowHeight = 386;

// A row as compiled in, before translation. The icon is only a lookup key: PresetIcon matches it
// and draws the picture from the values of the same row, so no image file is involved.
struct PresetRow {
    const char* name;
    const char* icon;
    std::vector<double> values;
};

// The built-in presets in strip order: English name key, icon name, gains of bands 1 to 10.
const std::vector<PresetRow>& PresetRows() {
    // The number of rows has to equal kPresetCount, which sets the strip's width, and row 0 has to
    // stay flat, because reset, the editor's first values and the fallback after a manual move all
    // use it.
    static const std::vector<PresetRow> rows = {
        {"Custom", "AEEQPresetItemCustom", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Classic", "AEEQPresetItemClassic", {0, 0, 0, 0, 0, 0, 2.05, 0.23, -7.95, -10}},
        {"Dance", "AEEQPresetItemDance", {-0.68, 4.09, 5, 0.68, -0.91, -0.91, 0, 0.23, 4.09, 4.09}},
        {"Bass", "AEEQPresetItemLow", {2.95, 4.09, 2.95, 2.95, 2.05, -2.05, -7.95, -10, -12.95, -10}},
        {"Sparkle", "AEEQPresetItemPower", {-4.09, -4.09, -4.09, -2.05, -0.91, 2.05, 5.91, 7.95, 7.95, 7.95}},
        {"Pop", "AEEQPresetItemPop", {-0.91, -2.05, 4.09, 5.91, 5.91, 4.09, -0.91, -2.05, -2.05, -2.05}},
        {"Rock", "AEEQPresetItemRock", {-0.91, 2.95, 2.05, 2.95, -0.91, -0.91, 0, 2.05, 2.05, 4.09}},
        {"Piano", "AEEQPresetItemLightMusic", {0, 4.09, 2.05, -0.91, -2.05, -0.91, 4.09, 5.91, 5.91, 7.95}},
        {"EDM", "AEEQPresetItemEDM", {-5.91, 0.91, 4.09, -0.91, -0.91, -2.05, 0, 0, 5, 5}},
        {"HardRock", "AEEQPresetItemHardRock", {-4.09, 0, 0, 0, 0, 0, 2.95, 0, 2.95, 0.91}},
        {"SKA", "AEEQPresetItemSKA", {0, -2.05, -4.09, -2.05, 0, 4.05, 5.91, 7.95, 5.91, 5.91}},
        {"Country", "AEEQPresetItemCountry", {0, -0.91, 0, 0, 2.05, 2.05, 0, 0, 2.95, 2.95}},
        {"Acoustic", "AEEQPresetItemVocal", {0, 0.91, 2.05, 0, 0, 0, 0, 0, 2.05, 2.05}},
        {"Folk", "AEEQPresetItemNationalMusic", {-0.91, 0, 0.91, 0, 2.05, 0, 0, 0, 2.05, 0}},
        {"R&B", "AEEQPresetItemBlues", {-0.91, 0, 2.05, 0.91, 0, 0, 0, 0, -0.91, -2.95}},
    };
    return rows;
}

// A transparent square pixmap of `side` points, sharp on the screen's pixel ratio.
QPixmap SharpPixmap(double side) {
    const double ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    // Rounded up so that a fractional ratio never leaves the pixmap short of pixels: 44 points at
    // ratio 1.5 give 66 pixels, at 1.25 they give 55.
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap RoundedSquare(const QColor& fill, const QColor& border) {
    const double side = EQPresetItem::kIconSize;
    QPixmap pixmap = SharpPixmap(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border.isValid() ? QPen(border, 2.0) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The inset of 1 keeps the 2 point border inside the pixmap: the pen is centred on the edge,
    // so it covers 0 to 2 and its outer half is not cut off.
    painter.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), 6, 6);
    return pixmap;
}

// Set on the dialog, the sheet also reaches its child widgets. The strip and its scroll view get
// their own transparent background in windowDidLoad.
QString StyleSheet() {
    return QStringLiteral(
        "QDialog { background: #1e1e1e; }"
        "QLabel { color: #e6e6e6; }"
        "QPushButton { color: #d0d0d0; background: #2e2e2e; border: 1px solid #444444; border-radius: 4px;"
        " padding: 2px 8px; }"
        "QPushButton:hover { background: #3a3a3a; }"
        "QPushButton:checked { background: #1668e5; color: #ffffff; border-color: #1668e5; }"
        "QPushButton:disabled { color: #666666; }");
}

}  // namespace

// ---- EQPresetItem ----

EQPresetItem::EQPresetItem(QObject* parent)
    : MouseTrackingCollectionViewItem(parent), icon_(std::make_unique<MouseOverBGImageView>()) {
    icon_->setObjectName(QStringLiteral("presetIcon"));
    icon_->resize(static_cast<int>(kIconSize), static_cast<int>(kIconSize));
    icon_->setOnImage(RoundedSquare(QColor(0x3a, 0x3a, 0x3a), QColor()));
    // The blue border is what marks the selected icon; it is the same blue that the style sheet
    // gives a checked button.
    icon_->setSelectedImage(
        RoundedSquare(QColor(0x2a, 0x2a, 0x2a), NSColorFromHex(QStringLiteral("0x1668e5"))));
    icon_->setNorImage(RoundedSquare(QColor(0x2a, 0x2a, 0x2a), QColor()));
    updateNameColor();
}

// Defined here, where MouseOverBGImageView is a complete type. The header only declares that
// class, and the unique_ptr needs the full type to delete it.
EQPresetItem::~EQPresetItem() = default;

QRectF EQPresetItem::iconFrame() const {
    // In a 64 point item the icon spans x 10 to 54 and y 2 to 46, which leaves the space below 46
    // for the name.
    return QRectF((64.0 - kIconSize) / 2.0, 2.0, kIconSize, kIconSize);
}

void EQPresetItem::setRepresentedObject(const EQPresetRecord* record) {
    // Only the pointer is kept, so the record must stay at its address for as long as the item is
    // in use. With null, the old icon and name frame remain, but paint then draws no name.
    record_ = record;
    if (record == nullptr) {
        return;
    }
    icon_->setImage(AEEqualizerWindowController::PresetIcon(record->icon));
    // The name is sized to fit in 10 points; a name wider than the icon is drawn in 9 points in the
    // width it had (not measured again), centred under the icon.
    QFont font;
    font.setPointSizeF(10.0);
    const QFontMetricsF metrics(font);
    // The 4 extra points are slack around the measured text. A width of 50, for example, is more
    // than 44, so the name is drawn in 9 points; its frame starts at x 32 - 25 = 7 and y 48.
    const double width = std::ceil(metrics.horizontalAdvance(record->name)) + 4.0;
    const double height = std::ceil(metrics.height());
    namePointSize_ = width > kIconSize ? 9.0 : 10.0;
    const QRectF icon = iconFrame();
    nameFrame_ = QRectF(icon.x() + icon.width() / 2.0 - width / 2.0, icon.bottom() + 2.0, width, height);
}

void EQPresetItem::setSelected(bool selected) {
    // The base class goes first because updateNameColor reads the state back through isSelected().
    MouseTrackingCollectionViewItem::setSelected(selected);
    icon_->setSelected(selected);
    updateNameColor();
}

void EQPresetItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    icon_->setEntered(entered);
}

void EQPresetItem::setEnabled(bool enabled) {
    MouseTrackingCollectionViewItem::setEnabled(enabled);
    // Only the icon fades. The name shows the off state through its colour, so paint draws it at
    // full opacity.
    iconAlpha_ = enabled ? 1.0 : 0.4;
    updateNameColor();
}

void EQPresetItem::updateNameColor() {
    // A disabled item keeps its dark grey name whatever its selection.
    const char* hex = !isEnabled() ? "0x666666" : (isSelected() ? "0xffffff" : "0xb3b3b3");
    nameColor_ = NSColorFromHex(QString::fromLatin1(hex));
}

void EQPresetItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(iconAlpha_);
    const QRectF icon = iconFrame().translated(frame.topLeft());
    // The background look goes down first and the preset's curve over it. Either may be null and
    // is then skipped.
    if (!icon_->currentBGImage().isNull()) {
        painter.drawPixmap(icon, icon_->currentBGImage(), QRectF(icon_->currentBGImage().rect()));
    }
    if (!icon_->foregroundImage().isNull()) {
        painter.drawPixmap(icon, icon_->foregroundImage(), QRectF(icon_->foregroundImage().rect()));
    }
    painter.setOpacity(1.0);
    if (record_ != nullptr) {
        QFont font = painter.font();
        font.setPointSizeF(namePointSize_);
        painter.setFont(font);
        painter.setPen(nameColor_);
        // The frame was measured at 10 points, so 9 point text fits in it. Clipping is off, so a
        // name that runs past its frame is still drawn whole.
        painter.drawText(nameFrame_.translated(frame.topLeft()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, record_->name);
    }
    painter.restore();
}

// ---- AEEqualizerWindowController ----

std::vector<EQPresetRecord> AEEqualizerWindowController::PresetTable() {
    // Builds a new table on each call with the names untranslated, which lets the constructor use
    // them as keys for LocalizedString.
    std::vector<EQPresetRecord> table;
    for (const PresetRow& row : PresetRows()) {
        table.push_back({QString::fromLatin1(row.name), QString::fromLatin1(row.icon), row.values});
    }
    return table;
}

QPixmap AEEqualizerWindowController::PresetIcon(const QString& iconName) {
    // A small picture of the preset's curve: the gains as a line over a faint middle line.
    std::vector<double> values;
    // An unknown icon name leaves the values empty, and the result is a fully transparent pixmap
    // rather than a null one.
    for (const PresetRow& row : PresetRows()) {
        if (iconName == QLatin1String(row.icon)) {
            values = row.values;
        }
    }
    const double side = EQPresetItem::kIconSize;
    QPixmap pixmap = SharpPixmap(side);
    if (!values.empty()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
        painter.drawLine(QPointF(8, side / 2), QPointF(side - 8, side / 2));
        QPainterPath path;
        for (size_t i = 0; i < values.size(); ++i) {
            const double x =
                8.0 + (side - 16.0) * static_cast<double>(i) / static_cast<double>(values.size() - 1);
            // With a side of 44 the factor side / 2 - 8 is 14, so 1 dB is 1 point: a gain of 5
            // gives y 17, above the middle line at 22, and -12.95 gives 34.95. Gains up to 14
            // either way stay inside the margins.
            const double y = side / 2 - values[i] / 14.0 * (side / 2 - 8.0);
            if (i == 0) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        painter.setPen(QPen(QColor(0x62, 0xa8, 0xff), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    return pixmap;
}

AEEqualizerWindowController::AEEqualizerWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AEEqualizerWindowController"));
    // Taken by value so that the name can be translated in place and the record moved into the
    // member. The vector must not grow once strip items exist, since they hold pointers to its
    // elements.
    for (EQPresetRecord record : PresetTable()) {
        record.name = LocalizedString(record.name);
        presetDatas_.push_back(std::move(record));
    }
}

AEEqualizerWindowController::~AEEqualizerWindowController() = default;

// Creates the controls at fixed positions in a window of fixed size. Their texts start in English
// and are translated later by windowDidLoad.
void AEEqualizerWindowController::buildLayout() {
    setWindowTitle(QStringLiteral("Equalizer"));
    setFixedSize(kAEEqualizerWindowControllerWindowWidth, kAEEqualizerWindowControllerWindowHeight);
    // The dark look.
    setStyleSheet(StyleSheet());

    eqEnabledButton_ = new QPushButton(QStringLiteral("Equalizer"), this);
    eqEnabledButton_->setObjectName(QStringLiteral("eqEnabledButton"));
    eqEnabledButton_->setCheckable(true);
    eqEnabledButton_->setGeometry(20, 14, 100, 26);
    // A checkable button flips its state before it emits clicked, so the handler already reads the
    // new state from isChecked().
    connect(eqEnabledButton_, &QPushButton::clicked, this,
            [this] { eqEnabledButtonClicked(eqEnabledButton_); });

    eqPresetNameLabel_ = new QLabel(QStringLiteral("Custom"), this);
    eqPresetNameLabel_->setObjectName(QStringLiteral("eqPresetNameLabel"));
    QFont nameFont = eqPresetNameLabel_->font();
    nameFont.setPointSizeF(13.0);
    eqPresetNameLabel_->setFont(nameFont);
    eqPresetNameLabel_->move(140, 17);

    eqPreviewButton_ = new QPushButton(QStringLiteral("Preview"), this);
    eqPreviewButton_->setObjectName(QStringLiteral("eqPreviewButton"));
    eqPreviewButton_->setCheckable(true);
    eqPreviewButton_->setGeometry(396, 14, 90, 26);
    connect(eqPreviewButton_, &QPushButton::clicked, this, [this] { playControl(); });

    resetAllButton_ = new QPushButton(QStringLiteral("Reset"), this);
    resetAllButton_->setObjectName(QStringLiteral("resetAllButton"));
    resetAllButton_->setGeometry(496, 14, 84, 26);
    connect(resetAllButton_, &QPushButton::clicked, this, [this] { eqResetAllButtonClicked(); });

    leftMoveButton_ = new QPushButton(QStringLiteral("<"), this);
    leftMoveButton_->setObjectName(QStringLiteral("leftMoveButton"));
    leftMoveButton_->setGeometry(10, 56, 22, 64);
    leftMoveButton_->setAccessibleName(QStringLiteral("Scroll presets to the start"));
    connect(leftMoveButton_, &QPushButton::clicked, this, [this] { scrollCollectionView(leftMoveButton_); });
    rightMoveButton_ = new QPushButton(QStringLiteral(">"), this);
    rightMoveButton_->setObjectName(QStringLiteral("rightMoveButton"));
    rightMoveButton_->setGeometry(kAEEqualizerWindowControllerWindowWidth - 32, 56, 22, 64);
    rightMoveButton_->setAccessibleName(QStringLiteral("Scroll presets to the end"));
    connect(rightMoveButton_, &QPushButton::clicked, this,
            [this] { scrollCollectionView(rightMoveButton_); });

    // The strip: one row of items in a wider collection view, scrolled sideways by its scroll view.
    stripScroll_ = new QScrollArea(this);
    stripScroll_->setObjectName(QStringLiteral("presetScrollView"));
    stripScroll_->setFrameShape(QFrame::NoFrame);
    stripScroll_->setGeometry(38, 52, kAEEqualizerWindowControllerWindowWidth - 76, 76);
    stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_ = new MouseTrackingCollectionView();
    strip_->setObjectName(QStringLiteral("eqPresetiCollectionView"));
    strip_->setAllowsMultipleSelection(false);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setFrameShape(QFrame::NoFrame);
    auto layout = std::make_unique<CollectionViewLayout>();
    layout->setMinimumInteritemSpacing(kItemSpacing);
    layout->setMinimumLineSpacing(0.0);
    strip_->setCollectionViewLayout(std::move(layout));
    // 15 items of 64 and 14 gaps of 6 make 1044 points. The scroll view shows 524 of them, which
    // leaves a scroll range of 520.
    const int stripWidth = static_cast<int>(kPresetCount * kItemSide + (kPresetCount - 1) * kItemSpacing);
    strip_->setFixedSize(stripWidth, static_cast<int>(kItemSide) + 4);
    // The scroll area takes ownership of the strip, which is why the strip was created without a
    // parent.
    stripScroll_->setWidget(strip_);

    eqContainerView_ = new ColorView(this);
    eqContainerView_->setObjectName(QStringLiteral("eqContainerView"));
    eqContainerView_->setBackgroundColor(NSColorFromHex(QStringLiteral("0x202020")));
    eqContainerView_->setGeometry(20, 146, 560, 220);
}

void AEEqualizerWindowController::windowDidLoad() {
    if (loaded_) {
        return;
    }
    // Set before the controls are built because eqEnabledButtonClicked and
    // updateEqPreviewButtonState, both called below, return at once while it is false.
    loaded_ = true;
    buildLayout();
    // The strip answers to this window; its scroller stays invisible (scrolling still works) and its
    // backgrounds are clear.
    strip_->setCollectionDelegate(this);
    stripScroll_->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar { background: transparent; }"));
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QWidget* clear : {static_cast<QWidget*>(stripScroll_), stripScroll_->viewport(),
                           static_cast<QWidget*>(strip_), strip_->viewport()}) {
        // Each scroll view paints through its viewport, so both the view and its viewport must be
        // clear for the dialog's background to show.
        clear->setAutoFillBackground(false);
        clear->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    createEqualizerValuesView();
    eqEnabledButton_->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to make the editor, the
    // strip and the manager match the switch. Set the manager before the first showing:
    // setWaveManager only stores it, and a later one hears of the switch at the next click.
    eqEnabledButtonClicked(eqEnabledButton_);
    LocalizeControlsInView(this, true);
    updateEqPreviewButtonState();
    strip_->reloadData();
    selectFirstItem();
    // Runs last because translation may have changed the label's text and so the width it needs.
    SizeToFitAndPinWidth(eqPresetNameLabel_);
}

void AEEqualizerWindowController::showWindow(QWidget*) {
    // Does its work on the first call only. Later showings reuse the same controls, so the bands,
    // the selection and the switch are as the user left them.
    windowDidLoad();
    FitWindowToScreen(this);
    exec();
}

void AEEqualizerWindowController::reject() {
    QDialog::reject();
}

void AEEqualizerWindowController::createEqualizerValuesView() {
    if (eqVC_ != nullptr) {
        return;
    }
    eqVC_ = new EQModifierViewController(presetDatas_.front().values, eqContainerView_);
    // The QPointer turns null when the window is destroyed, so a notification that arrives late is
    // dropped instead of reaching a dead window.
    QPointer<AEEqualizerWindowController> weak(this);
    eqVC_->setNotifyChangedBlock([weak](EQModifierViewController* editor) {
        if (weak == nullptr) {
            return;
        }
        const int selected = weak->selectedPresetIndex();
        if (selected > 0) {
            // A manual move leaves the named preset: the flat item is selected, the name stays.
            weak->selectFirstItem();
        }
        if (weak->waveManager_ != nullptr) {
            weak->waveManager_->updateEqualizerValues(editor->hertzValues());
        }
    });
    eqVC_->resize(eqContainerView_ != nullptr ? eqContainerView_->size() : QSize());
}

void AEEqualizerWindowController::selectFirstItem() {
    strip_->setSelectionIndexPaths({CVIndexPath{0, 0}});
    // While the strip is off, the remembered index decides what comes back. Without this, a reset
    // made while off with item 6 remembered would select item 6 again when the equaliser is turned
    // on.
    if (!strip_->isSelectable()) {
        offSelection_ = 0;
    }
    stripScroll_->horizontalScrollBar()->setValue(0);
}

void AEEqualizerWindowController::showPresetName(const QString& name) {
    eqPresetNameLabel_->setText(name);
    SizeToFitAndPinWidth(eqPresetNameLabel_);
}

// Switches the editor, the strip and the manager together. A null sender counts as off.
void AEEqualizerWindowController::eqEnabledButtonClicked(QAbstractButton* sender) {
    if (!loaded_) {
        return;
    }
    const bool on = sender != nullptr && sender->isChecked();
    eqVC_->setEditable(on);
    // A strip that is off shows no selection; the window keeps it until the strip is on again.
    if (!on && strip_->isSelectable()) {
        // Read before setSelectable(false), because afterwards the strip reports no selection.
        // Turning off with item 6 selected stores 6; a second call while off skips this step.
        offSelection_ = selectedPresetIndex();
    }
    const bool wasOff = !strip_->isSelectable();
    strip_->setSelectable(on);
    // Restores only on a real change from off to on. The index then goes back to -1, since from
    // here on the strip itself holds the selection.
    if (on && wasOff && offSelection_ >= 0) {
        strip_->setSelectionIndexPaths({CVIndexPath{0, offSelection_}});
        offSelection_ = -1;
    }
    strip_->viewport()->update();
    if (waveManager_ != nullptr) {
        waveManager_->setEQEnabled(on);
    }
}

void AEEqualizerWindowController::eqResetAllButtonClicked() {
    if (!loaded_) {
        return;
    }
    const std::vector<double> flat = presetDatas_.front().values;
    // The gains go to the editor here and to the manager below in separate calls, so the reset
    // does not depend on the editor's change block being run.
    eqVC_->updateHZValues(flat);
    strip_->reloadData();
    // Follows the reload so that item 0 ends up selected whatever reloading does to the selection.
    selectFirstItem();
    showPresetName(LocalizedString(QStringLiteral("Custom")));
    if (waveManager_ != nullptr) {
        waveManager_->updateEqualizerValues(flat);
    }
}

// Chooses by the manager's own state, not by the button's check mark.
void AEEqualizerWindowController::playControl() {
    if (waveManager_ == nullptr) {
        return;
    }
    if (waveManager_->isPlaying()) {
        waveManager_->pausePlay();
    } else {
        waveManager_->startPlay();
    }
}

void AEEqualizerWindowController::updateEqPreviewButtonState() {
    if (!loaded_) {
        return;
    }
    // With no manager the button is shown unchecked. setChecked does not emit clicked, so this
    // cannot start or pause playback.
    eqPreviewButton_->setChecked(waveManager_ != nullptr && waveManager_->isPlaying());
}

void AEEqualizerWindowController::scrollCollectionView(QAbstractButton* sender) {
    if (!loaded_) {
        return;
    }
    QScrollBar* bar = stripScroll_->horizontalScrollBar();
    // The strip's x is minus the scroll offset, so the sum is 1044 at the start and 524 at the
    // end. Both exceed the bar's maximum of 520, so the right arrow goes to the very end.
    const int target =
        sender == rightMoveButton_ ? std::min(bar->maximum(), strip_->x() + strip_->width()) : 0;
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(200);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    // The animation deletes itself when it finishes, so each click can create a new one without
    // keeping a pointer to it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Answers in all three states: -1 before the strip exists, the remembered index while it is off,
// and otherwise the live selection, which holds at most one item because multiple selection is not
// allowed.
int AEEqualizerWindowController::selectedPresetIndex() const {
    if (strip_ == nullptr) {
        return -1;
    }
    if (!strip_->isSelectable()) {
        return offSelection_;
    }
    const std::set<CVIndexPath> selection = strip_->selectionIndexPaths();
    return selection.empty() ? -1 : selection.begin()->item;
}

// ---- the strip ----

int AEEqualizerWindowController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    return static_cast<int>(presetDatas_.size());
}

std::unique_ptr<MouseTrackingCollectionViewItem> AEEqualizerWindowController::itemForIndexPath(
    MouseTrackingCollectionView*, CVIndexPath path) {
    auto item = std::make_unique<EQPresetItem>();
    item->setObjectName(QStringLiteral("EQPresetItem"));
    if (path.item >= 0 && static_cast<size_t>(path.item) < presetDatas_.size()) {
        // Hands out a pointer into presetDatas_, not a copy. A path outside the table gives an
        // item without a record, which paints its background but no curve or name.
        item->setRepresentedObject(&presetDatas_[static_cast<size_t>(path.item)]);
    }
    return item;
}

std::optional<QSizeF> AEEqualizerWindowController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(kItemSide, kItemSide);
}

std::optional<QMarginsF> AEEqualizerWindowController::insetForSection(MouseTrackingCollectionView*, int) {
    // The strip's fixed width counts only items and the gaps between them, so an inset here would
    // need the same amount added there.
    return QMarginsF(0, 0, 0, 0);
}

void AEEqualizerWindowController::didSelectItems(MouseTrackingCollectionView* view,
                                                 const std::set<CVIndexPath>&) {
    if (!loaded_) {
        return;
    }
    // Uses the view's whole current selection rather than the paths passed in. An empty selection
    // changes nothing, so the last gains stay in force.
    const std::set<CVIndexPath> selection = view->selectionIndexPaths();
    if (selection.empty() || selection.begin()->item < 0 ||
        static_cast<size_t>(selection.begin()->item) >= presetDatas_.size()) {
        return;
    }
    const EQPresetRecord& record = presetDatas_[static_cast<size_t>(selection.begin()->item)];
    showPresetName(record.name);
    eqVC_->updateHZValues(record.values);
    if (waveManager_ != nullptr) {
        waveManager_->updateEqualizerValues(record.values);
    }
}

// Previews the preset from a fresh start: playback stops, the gains are loaded, and only then does
// it start again, so the new run begins with the new gains. An item that has no record just stops
// playback.
void AEEqualizerWindowController::doubleClickedItem(MouseTrackingCollectionView*,
                                                    MouseTrackingCollectionViewItem* item) {
    if (waveManager_ != nullptr) {
        waveManager_->stopPlay();
    }
    auto* preset = dynamic_cast<EQPresetItem*>(item);
    if (preset != nullptr && preset->representedObject() != nullptr) {
        const EQPresetRecord& record = *preset->representedObject();
        showPresetName(record.name);
        eqVC_->updateHZValues(record.values);
        if (waveManager_ != nullptr) {
            waveManager_->updateEqualizerValues(record.values);
            waveManager_->startPlay();
        }
    }
    // Called on every path, since playback may have been stopped without being started again.
    updateEqPreviewButtonState();
}
