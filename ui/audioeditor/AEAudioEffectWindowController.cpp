/*
 * Builds and drives a modal dialog in which a chosen effect node supplies both a settings panel
 * and the instance that the wave manager previews or applies. A grid selection makes the panel and
 * the instance; the button and slider then command the manager, whose reports return through the
 * main thread to move the slider, button and turning images. The manager receives raw effect
 * pointers, so previewingEffect_ and appliedEffect_ hold shared ownership meanwhile. Closing by
 * Apply, Escape or the close control passes through closeEvent, which asks about an unapplied
 * choice and then tears the preview down.
 */
#include "audioeditor/AEAudioEffectWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <numbers>

#include "app/AlertService.h"
#include "audioeditor/AudioEffectPresetItem.h"
#include "AudioEffect.h"
#include "controls/CNAlert.h"
#include "controls/MainProgressSilder.h"
#include "controls/ModalRunner.h"
#include "controls/TitleColorButtons.h"
#include "library/AppNodes.h"
#include "util/Localize.h"
#include "util/MainThread.h"
#include "util/NSColorFromHex.h"

namespace {

constexpr int kAEAudioEffectWindowControllerWindowWidth = 769;
constexpr int kAEAudioEffectWindowControllerWindowHeight = 560;

// The preview's base picture: a dark disc with grooves and a light notch, so that its turning shows.
QImage MakeDiscImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased rim inside the picture: for size 232 the disc
    // spans 0.5 to 231.5.
    const QRectF all(0.5, 0.5, size - 1.0, size - 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x14, 0x14, 0x14));
    p.drawEllipse(all);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2c, 0x2c, 0x2c), 1.0));
    // Radii shrink by 4 and stop before a quarter of the size: for 232 they run 112, 108 and so on
    // down to 60. Drawn at half scale, the innermost groove has radius 30, outside the 24 of the
    // round thumbnail that covers the centre.
    for (int r = size / 2 - 4; r > size / 4; r -= 4) {
        p.drawEllipse(QPointF(size / 2.0, size / 2.0), r, r);
    }
    // The notch, from the rim towards the centre at twelve o'clock.
    p.setPen(QPen(NSColorFromHex(QStringLiteral("0x62f58a")), 4.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size / 2.0, 4.0), QPointF(size / 2.0, size / 4.0));
    return image;
}

// The preview's arm, drawn still beside the disc.
QImage MakeBarImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 3.0, Qt::SolidLine, Qt::RoundCap));
    // For the 44 x 84 arm the line runs from (38, 6) to about (15.4, 74); the disc drawn
    // afterwards covers its upper end as a pivot.
    p.drawLine(QPointF(width - 6.0, 6.0), QPointF(width * 0.35, height - 10.0));
    p.setBrush(QColor(0xb0, 0xb0, 0xb0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(width - 6.0, 6.0), 5.0, 5.0);
    return image;
}

// The preview button's faces: a play triangle (off) and pause bars (on).
QPixmap MakePreviewFace(bool pause, const QColor& colour) {
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawEllipse(QRectF(0.5, 0.5, 35, 35));
    p.setBrush(colour);
    if (pause) {
        p.drawRect(QRectF(12, 11, 4, 14));
        p.drawRect(QRectF(20, 11, 4, 14));
    } else {
        QPainterPath triangle;
        // The corners average to (18, 18), the middle of the 36 x 36 face, so the triangle looks
        // centred although its box lies slightly to the right.
        triangle.moveTo(14, 10);
        triangle.lineTo(26, 18);
        triangle.lineTo(14, 26);
        triangle.closeSubpath();
        p.drawPath(triangle);
    }
    return pixmap;
}

}  // namespace

// ---- AERotatingImageView ----

AERotatingImageView::AERotatingImageView(QWidget* parent) : QWidget(parent) {
    // The disc, the thumbnail and the arm overlap in the window, so pixels outside each drawn
    // picture must let the widget beneath show through.
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void AERotatingImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void AERotatingImageView::setRotation(double radians) {
    rotation_ = radians;
    update();
}

void AERotatingImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt applies the last transform to the points first: the centre moves to the origin, the
    // picture turns, and the centre moves back. Without the two translations the picture would
    // swing about the widget's top-left corner.
    const QPointF centre(width() / 2.0, height() / 2.0);
    p.translate(centre);
    // The screen's y runs down: a positive (counter-clockwise) angle is a negative turn here.
    p.rotate(-rotation_ * 180.0 / std::numbers::pi);
    p.translate(-centre);
    const QRectF target(rect());
    // The clip is set in the already turned coordinates. In a square widget the circle looks the
    // same at every angle; in an oblong one it would be an ellipse turning with the picture.
    if (round_) {
        QPainterPath circle;
        circle.addEllipse(target);
        p.setClipPath(circle);
    }
    // The whole image is stretched to the widget without keeping its proportions, so a picture
    // that is not square appears squeezed in a square view.
    p.drawImage(target, image_, QRectF(image_.rect()));
}

// ---- AEAudioEffectWindowController ----

AEAudioEffectWindowController::AEAudioEffectWindowController(const QString&, std::shared_ptr<LWaveManager> manager,
                                                             LRange range, QWidget* parent)
    : QDialog(parent), defaultManager_(std::move(manager)), effectRange_(range) {
    // The style sheet in windowDidLoad selects the dialog by this object name, so the two must
    // change together or the dark background is lost.
    setObjectName(QStringLiteral("AEAudioEffectWindowController"));
    windowDidLoad();
}

// The callbacks go first, so that no further reports are queued. The engine then drops its raw
// pointer while previewingEffect_ still owns the instance, since members are destroyed only after
// this body has run.
AEAudioEffectWindowController::~AEAudioEffectWindowController() {
    listenToPreview(false);
    if (previewingEffect_ != nullptr && defaultManager_ != nullptr) {
        defaultManager_->effectPreview(nullptr);
    }
    invalidateRotateTimerIfNeeded();
    // The panel belongs to its node: it leaves the box before the box goes.
    emptyDetailBox();
    // The grid is a child widget and is deleted later, by the QWidget base destructor, so it must
    // not keep a delegate pointer to an object whose own part is already gone.
    if (presetEQCollection_ != nullptr) {
        presetEQCollection_->setCollectionDelegate(nullptr);
    }
}

void AEAudioEffectWindowController::windowDidLoad() {
    // Dark, with an empty title.
    setWindowTitle(QString());
    setFixedSize(kAEAudioEffectWindowControllerWindowWidth, kAEAudioEffectWindowControllerWindowHeight);
    setStyleSheet(QStringLiteral(
        "QDialog#AEAudioEffectWindowController { background: #1e1e1e; }"
        "QLabel { color: #d0d0d0; }"
        "QFrame#eqDetailViewContainer { background: #262626; }"
        "QPushButton#applyEQButton { background: #2f8f5a; color: #ffffff; border-radius: 4px; padding: 4px 12px; }"
        "QPushButton#applyEQButton:disabled { background: #333333; color: #707070; }"));

    eqNameLabel_ = new QLabel(this);
    eqNameLabel_->setObjectName(QStringLiteral("eqNameLabel"));
    eqNameLabel_->setGeometry(20, 10, 520, 22);
    QFont nameFont = eqNameLabel_->font();
    nameFont.setPointSizeF(13);
    eqNameLabel_->setFont(nameFont);

    presetEQCollection_ = new MouseTrackingCollectionView(this);
    presetEQCollection_->setObjectName(QStringLiteral("presetEQCollection"));
    // Two rows of tiles whole, their names included (4 + 92 + 10 + 92 + 4 points): the bundled effects
    // fill them; more scroll.
    presetEQCollection_->setGeometry(20, 32, 729, 202);
    presetEQCollection_->setAllowsMultipleSelection(false);
    presetEQCollection_->setStyleSheet(QStringLiteral(
        "QListView { background: #1e1e1e; border: none; }"
        "QScrollBar:vertical { background: #1e1e1e; width: 8px; }"
        "QScrollBar::handle:vertical { background: #4a4a4a; border-radius: 4px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    presetEQCollection_->setCollectionDelegate(this);

    eqDetailViewContainer_ = new QFrame(this);
    eqDetailViewContainer_->setObjectName(QStringLiteral("eqDetailViewContainer"));
    // The plug-ins' panels are 729 x 184: the box holds one at its origin.
    eqDetailViewContainer_->setGeometry(20, 236, 729, 184);

    previewBaseImageView_ = new AERotatingImageView(this);
    previewBaseImageView_->setObjectName(QStringLiteral("previewBaseImageView"));
    previewBaseImageView_->setGeometry(24, 432, 116, 116);
    // Twice the widget's 116 points, so the disc is scaled down and still has enough pixels on a
    // double-density screen.
    previewBaseImageView_->setImage(MakeDiscImage(232));
    previewThumbImageView_ = new AERotatingImageView(this);
    previewThumbImageView_->setObjectName(QStringLiteral("previewThumbImageView"));
    // The disc's centre is its corner plus 58, and half of the thumbnail's 48 is 24, which gives
    // (58, 466). Siblings made later lie on top, so the order here is disc, thumbnail, arm.
    previewThumbImageView_->setGeometry(24 + 58 - 24, 432 + 58 - 24, 48, 48);
    previewThumbImageView_->setRound(true);
    previewBarImageView_ = new AERotatingImageView(this);
    previewBarImageView_->setObjectName(QStringLiteral("previewBarImageView"));
    previewBarImageView_->setGeometry(112, 428, 44, 84);
    previewBarImageView_->setImage(MakeBarImage(44, 84));

    eqTipLabel_ = new QLabel(this);
    eqTipLabel_->setObjectName(QStringLiteral("eqTipLabel"));
    eqTipLabel_->setGeometry(176, 436, 420, 20);
    eqTipLabel_->setText(QStringLiteral("Preview plays the selection with the effect."));
    eqTipLabel_->setStyleSheet(QStringLiteral("color: #808080;"));

    previewButton_ = new MouseOverSwitchButton(this);
    previewButton_->setObjectName(QStringLiteral("previewButton"));
    previewButton_->setGeometry(176, 474, 36, 36);
    previewButton_->setFocusPolicy(Qt::NoFocus);
    // The on state's faces first (captured when the button wakes), then the off state's.
    const QColor green = NSColorFromHex(QStringLiteral("0x62f58a"));
    previewButton_->setImage(MakePreviewFace(true, Qt::white));
    previewButton_->setMouseoverImage(MakePreviewFace(true, green));
    previewButton_->setAlternateImage(MakePreviewFace(true, green));
    previewButton_->setOffStateNormalImage(MakePreviewFace(false, green));
    previewButton_->setOffStateOverImage(MakePreviewFace(false, Qt::white));
    previewButton_->setOffStateDownImage(MakePreviewFace(false, Qt::white));
    previewButton_->awakeFromNib();
    // A click switches the state, then the action reads it.
    connect(previewButton_, &QAbstractButton::clicked, this, [this] {
        previewButton_->setState(previewButton_->state() == 1 ? 0 : 1);
        previewEffect();
    });

    previewProgressSlider_ = new MainProgressSilder(this);
    previewProgressSlider_->setObjectName(QStringLiteral("previewProgressSlider"));
    previewProgressSlider_->setGeometry(224, 484, 380, 16);
    // The slider counts percent of the selected range, not seconds; updatePreviewProgress and
    // seekToPlay convert between the two.
    previewProgressSlider_->setMinValue(0.0);
    previewProgressSlider_->setMaxValue(100.0);
    previewProgressSlider_->setBarColor(QColor(0x4a, 0x4a, 0x4a));
    previewProgressSlider_->setKnobColor(green);
    // The slider tells whether the drag goes on, while seekToPlay wants to know whether it has
    // ended, hence the negation.
    previewProgressSlider_->setContinuesAction(
        [this](double value, bool continues) { seekToPlay(value, !continues); });

    applyEQButton_ = new QPushButton(QStringLiteral("Apply"), this);
    applyEQButton_->setObjectName(QStringLiteral("applyEQButton"));
    applyEQButton_->setGeometry(629, 476, 120, 32);
    applyEQButton_->setFocusPolicy(Qt::NoFocus);
    connect(applyEQButton_, &QPushButton::clicked, this, [this] { applyEQ(); });

    addEQButton_ = new QPushButton(QStringLiteral("+"), this);
    addEQButton_->setObjectName(QStringLiteral("addEQButton"));
    addEQButton_->setGeometry(715, 8, 34, 26);
    addEQButton_->hide();
    connect(addEQButton_, &QPushButton::clicked, this, [this] { addNewEQ(); });

    previewButton_->setState(0);
    rotateAngle_ = 0;
    // This runs once every control exists and has its text, so a new control belongs above this
    // line.
    LocalizeControlsInView(this, true);
}

// Turning listening off clears both callbacks, and turning it on replaces both, so repeated calls
// do not pile up listeners.
void AEAudioEffectWindowController::listenToPreview(bool on) {
    if (defaultManager_ == nullptr) {
        return;
    }
    if (!on) {
        defaultManager_->setPreviewCallback(nullptr);
        defaultManager_->setPreviewStateCallback(nullptr);
        return;
    }
    // The reports come on engine threads: each is queued for the GUI thread and reaches the window
    // only while it exists.
    const QPointer<AEAudioEffectWindowController> self(this);
    defaultManager_->setPreviewCallback([self](double seconds) {
        DispatchAsyncToMain([self, seconds] {
            // The guard is tested on the GUI thread, where the window is also destroyed, so the
            // window cannot vanish between the test and the call.
            if (self != nullptr) {
                self->updatePreviewProgress(seconds);
            }
        });
    });
    defaultManager_->setPreviewStateCallback([self](int state) {
        DispatchAsyncToMain([self, state] {
            if (self != nullptr) {
                self->updatePreviewState(state);
            }
        });
    });
}

// Replaces the whole list. The old effects are let go in order: preview, list, grid, then panel.
// With nothing offered or chosen before, that part is skipped.
void AEAudioEffectWindowController::updateEQPresetResources(const LibraryNodeList& nodes) {
    if (!eqResources_.empty() || currentNode_ != nullptr) {
        // The engine lets go of the previewed instance before its node can go.
        endPreview();
        eqResources_.clear();
        // The reload sees an empty list, so the grid drops its old items before new nodes arrive.
        // currentNode_ still holds the chosen node while its panel is taken out of the box;
        // resetInterface drops it at the next show.
        presetEQCollection_->reloadData();
        presetEQCollection_->deselectAll();
        emptyDetailBox();
    }
    for (const auto& node : nodes) {
        if (auto effect = std::dynamic_pointer_cast<AppAudioEffectNode>(node)) {
            eqResources_.push_back(std::move(effect));
        }
    }
    invalidateRotateTimerIfNeeded();
    eqNameLabel_->setText(LocalizedString(QStringLiteral("Select Audio Effect")));
    presetEQCollection_->reloadData();
}

void AEAudioEffectWindowController::updateSelectionRange(LRange range) {
    effectRange_ = range;
}

void AEAudioEffectWindowController::updateThumbnail(const QImage& image) {
    previewThumbImageView_->setImage(image);
}

// The range must be set before this call, because resetInterface moves the player to its start.
// Clearing closed_ arms windowWillClose for one teardown, and runModal blocks until the window has
// closed.
void AEAudioEffectWindowController::showWindow() {
    resetInterface();
    closed_ = false;
    listenToPreview(true);
    CurrentModalRunner().runModal(*this);
}

// Preview, slider and Apply stay disabled until didSelectItems has a node for them. With no
// current node, windowShouldClose also lets the window go without a question.
void AEAudioEffectWindowController::resetInterface() {
    currentNode_ = nullptr;
    closeWindowApplyed_ = false;
    previewProgressSlider_->setCurrValue(0.0);
    previewButton_->setState(0);
    previewButton_->setEnabled(false);
    previewProgressSlider_->setEnabled(false);
    applyEQButton_->setEnabled(false);
    if (defaultManager_ != nullptr) {
        defaultManager_->seekPlayerTo(effectRange_.location);
    }
}

// ---- the grid ----

int AEAudioEffectWindowController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    return static_cast<int>(eqResources_.size());
}

std::optional<QSizeF> AEAudioEffectWindowController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(AudioEffectPresetItem::kWidth, AudioEffectPresetItem::kHeight);
}

std::optional<QMarginsF> AEAudioEffectWindowController::insetForSection(MouseTrackingCollectionView*, int) {
    return QMarginsF(4, 4, 4, 4);
}

std::unique_ptr<MouseTrackingCollectionViewItem> AEAudioEffectWindowController::itemForIndexPath(
    MouseTrackingCollectionView* view, CVIndexPath path) {
    auto item = std::make_unique<AudioEffectPresetItem>();
    item->setObjectName(QString::fromLatin1(AudioEffectPresetItem::kIdentifier));
    // A path outside the list, for example item 5 of 5, yields a blank item rather than null, so
    // the grid still has something to show.
    if (path.item < 0 || static_cast<size_t>(path.item) >= eqResources_.size()) {
        return item;
    }
    const std::shared_ptr<AppAudioEffectNode>& node = eqResources_[static_cast<size_t>(path.item)];
    item->setRepresentedObject(node);
    const bool selected = view->selectionIndexPaths().contains(path);
    item->setSelected(selected);
    // detailPanel_ is a QPointer: if the panel has been deleted it reads null, and the node is
    // asked for its panel instead of a dangling one being shown.
    if (selected) {
        // The grid drew the chosen item again: the panel already made for the choice stays (a new
        // instance would lose the settings and free the one a preview plays).
        QWidget* panel = node == currentNode_ && detailPanel_ != nullptr ? detailPanel_.data() : node->effectVC();
        showDetailOf(node, panel);
        currentNode_ = node;
        startPreviewAnimation(false);
        previewButton_->setState(0);
    }
    return item;
}

// The paths passed in are ignored and the view's full selection is read instead. The grid allows
// one choice at a time, so the first entry is the chosen one.
void AEAudioEffectWindowController::didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>&) {
    const std::set<CVIndexPath> selection = view->selectionIndexPaths();
    if (selection.empty()) {
        return;
    }
    const CVIndexPath path = *selection.begin();
    if (path.item < 0 || static_cast<size_t>(path.item) >= eqResources_.size()) {
        return;
    }
    const std::shared_ptr<AppAudioEffectNode> node = eqResources_[static_cast<size_t>(path.item)];
    // Read before anything changes, because it decides below whether the new choice is heard at
    // once or waits for the button.
    const bool previewing = previewButton_->state() == 1;
    // The node's fresh instance replaces its earlier one: the engine must not be previewing that.
    if (previewingEffect_ != nullptr && previewingEffect_ == node->c_effect()) {
        // This happens when the previewed node is chosen again. The button state was read earlier,
        // so the node's new instance is still handed to the preview below.
        endPreview();
    }
    // The box is emptied before the node is asked for a panel, because the panel inside may be the
    // same node's earlier one.
    emptyDetailBox();
    QWidget* panel = node->audioConfViewController();
    showDetailOf(node, panel);
    if (previewing && defaultManager_ != nullptr) {
        // The running preview switches to the new effect without stopping.
        std::shared_ptr<AudioEffect> effect = node->c_effect();
        if (effect != nullptr && defaultManager_->effectPreview(effect.get())) {
            // Until this assignment the member still owns the former instance, so that one
            // outlives the switch. If the manager refuses the new effect, the former instance
            // stays held.
            previewingEffect_ = std::move(effect);
        }
    }
    currentNode_ = node;
    previewButton_->setEnabled(true);
    previewProgressSlider_->setEnabled(true);
    applyEQButton_->setEnabled(true);
}

// The state is forced to 1 rather than switched, so a double click never pauses a running preview.
// previewEffect puts it back to 0 when nothing can be played.
void AEAudioEffectWindowController::doubleClickedItem(MouseTrackingCollectionView*, MouseTrackingCollectionViewItem*) {
    previewButton_->setState(1);
    previewEffect();
}

void AEAudioEffectWindowController::emptyDetailBox() {
    // Panels belong to their nodes: they are taken out, never deleted here.
    for (QWidget* child : eqDetailViewContainer_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are visited, so a panel keeps its own controls. findChildren
        // returns a separate list, which lets the loop change parents as it goes.
        child->hide();
        child->setParent(nullptr);
    }
    detailPanel_ = nullptr;
}

// When the panel is already in the box only the name is refreshed, so redrawing a grid item does
// not disturb the settings on show.
void AEAudioEffectWindowController::showDetailOf(const std::shared_ptr<AppAudioEffectNode>& node, QWidget* panel) {
    if (panel != detailPanel_) {
        emptyDetailBox();
        if (panel != nullptr) {
            panel->setParent(eqDetailViewContainer_);
            panel->move(0, 0);
            // Qt hides a widget when its parent changes, so without this call the box would look
            // empty.
            panel->show();
        }
        detailPanel_ = panel;
    }
    // The placeholder is filled after translation, so each language can put the name where it
    // needs it: a node named Echo gives "Audio Effect: Echo" in English.
    QString text = LocalizedString(QStringLiteral("Audio Effect: %@"));
    text.replace(QStringLiteral("%@"), LocalizedString(node->name()));
    eqNameLabel_->setText(text);
}

// ---- preview ----

void AEAudioEffectWindowController::endPreview() {
    // isPreview also catches a preview for which this window holds no instance. The engine must be
    // detached before the reset below, which may free the instance if this was its last owner.
    if (defaultManager_ != nullptr && (previewingEffect_ != nullptr || defaultManager_->isPreview())) {
        defaultManager_->effectPreview(nullptr);
    }
    previewingEffect_.reset();
}

// The button state is the command here: 1 starts and anything else pauses, so callers set the
// state first. A failed start sets it back to 0.
void AEAudioEffectWindowController::previewEffect() {
    if (defaultManager_ == nullptr) {
        return;
    }
    if (previewButton_->state() == 1) {
        // No chosen effect, or one without an instance, cannot be previewed.
        std::shared_ptr<AudioEffect> effect = currentNode_ != nullptr ? currentNode_->c_effect() : nullptr;
        if (effect == nullptr || !defaultManager_->loaded() || !defaultManager_->effectPreview(effect.get())) {
            previewButton_->setState(0);
            return;
        }
        // Ownership is taken only after the manager has accepted the effect, and an instance
        // previewed before is released only now.
        previewingEffect_ = std::move(effect);
        defaultManager_->startPlayEffect(effectRange_);
        startPreviewAnimation(true);
    } else {
        // Pausing leaves the effect attached to the engine, so previewingEffect_ goes on holding
        // it until endPreview or another preview replaces it.
        defaultManager_->pausePlay();
        startPreviewAnimation(false);
    }
}

// Any old timer is dropped first, so turning the animation on twice, by the button and then by the
// manager's report, leaves one timer running.
void AEAudioEffectWindowController::startPreviewAnimation(bool on) {
    invalidateRotateTimerIfNeeded();
    if (on) {
        // A timer of the GUI thread's loop: it also fires inside the modal run.
        rotateTimer_ = new QTimer(this);
        rotateTimer_->setObjectName(QStringLiteral("rotateTimer"));
        rotateTimer_->setInterval(100);
        connect(rotateTimer_, &QTimer::timeout, this, [this] { animationFunction(); });
        rotateTimer_->start();
    }
}

void AEAudioEffectWindowController::invalidateRotateTimerIfNeeded() {
    if (rotateTimer_ != nullptr) {
        rotateTimer_->stop();
        // The event loop deletes the timer later, but the pointer is cleared at once, so
        // rotateTimer() reads null and a repeated call does nothing.
        rotateTimer_->deleteLater();
        rotateTimer_ = nullptr;
    }
}

void AEAudioEffectWindowController::animationFunction() {
    // Each tick adds about 0.032 radians, or 1.8 degrees, clockwise: counter 10 gives about
    // -0.318. At ten ticks a second a full turn takes about 20 seconds. The counter survives a
    // pause, so the disc goes on from where it stopped.
    const double angle = -static_cast<double>(rotateAngle_) * 0.1 / std::numbers::pi;
    previewBaseImageView_->setRotation(angle);
    previewThumbImageView_->setRotation(angle);
    rotateAngle_ += 1;
}

// Equal to a tick from counter 0: the images stand upright and the counter is left at 1, so the
// next tick already moves them.
void AEAudioEffectWindowController::resetRotateAngle() {
    rotateAngle_ = 0;
    previewBaseImageView_->setRotation(0.0);
    previewThumbImageView_->setRotation(0.0);
    rotateAngle_ += 1;
}

void AEAudioEffectWindowController::updatePreviewProgress(double seconds) {
    // An empty range has no percent scale, and the division below would fail on a zero length.
    if (effectRange_.length <= 0.0) {
        return;
    }
    // The inverse of seekToPlay: for a range at 10 with length 4, second 11 gives (11 - 10) / 4 *
    // 100 = 25.
    previewProgressSlider_->setCurrValue((seconds - effectRange_.location) / effectRange_.length * 100.0);
}

void AEAudioEffectWindowController::updatePreviewState(int state) {
    startPreviewAnimation(state == 1);
    previewButton_->setState(state == 1 ? 1 : 0);
    // State 0 also rewinds the slider and the player to the start of the range. A state other than
    // 0 and 1 stops the turning but keeps the position.
    if (state == 0) {
        previewProgressSlider_->setCurrValue(0.0);
        seekToPlay(previewProgressSlider_->currValue(), false);
    }
}

void AEAudioEffectWindowController::seekToPlay(double percent, bool mouseUp) {
    if (defaultManager_ == nullptr) {
        return;
    }
    // For a range at 10 with length 4, 25 percent gives 0.25 * 4 + 10 = 11 seconds. An empty range
    // yields its start for every percent.
    const double time = percent * 0.01 * effectRange_.length + effectRange_.location;
    defaultManager_->seekPlayerTo(time, mouseUp);
}

// ---- apply and close ----

void AEAudioEffectWindowController::applyEQ() {
    if (currentNode_ == nullptr || defaultManager_ == nullptr) {
        return;
    }
    std::shared_ptr<AudioEffect> effect = currentNode_->c_effect();
    if (effect == nullptr) {
        return;  // an effect without an instance has nothing to apply
    }
    // The question about marks is asked only when alertBeforeApply_ is set, which it is not by
    // default. Cancelling it leaves the window, the choice and the preview as they were.
    if (alertBeforeApply_ && !displayAlert()) {
        return;
    }
    // The job works on the instance: it stays alive at least until the next apply.
    appliedEffect_ = effect;
    defaultManager_->applyEffect(effect.get(), effectRange_);
    // Must be set before close(), because closeEvent consults windowShouldClose, which would
    // otherwise ask about unsaved changes. When Save led here, it is also how the waiting
    // windowShouldClose learns that the effect was applied.
    closeWindowApplyed_ = true;
    close();
    endPreview();
}

// Answers follow the order of the titles, starting at 1000 for the first, so only OK returns true.
bool AEAudioEffectWindowController::displayAlert() {
    return ask(QString(), LocalizedString(QStringLiteral("This operation will clear all marks on the timeline.")),
               {LocalizedString(QStringLiteral("OK")), LocalizedString(QStringLiteral("Cancel"))}) == 1000;
}

// Returns nothing: the outcome is left in closeWindowApplyed_. Save can still leave it false, when
// the node has no instance or the user cancels the question about marks.
void AEAudioEffectWindowController::showAlert() {
    const int answer =
        ask(LocalizedString(QStringLiteral("Do you want to save the changes you made to the audio?")),
            LocalizedString(QStringLiteral("Your changes will be lost if you don't save them.")),
            {LocalizedString(QStringLiteral("Save")), LocalizedString(QStringLiteral("Cancel")),
             LocalizedString(QStringLiteral("Don't Save"))});
    if (answer == 1000) {
        applyEQ();
    } else if (answer == 1001) {
        return;
    } else {
        // The flag is set for Don't Save as well: it means the choice is settled and must not be
        // asked about again. Any answer other than 1000 and 1001 arrives here.
        closeWindowApplyed_ = true;
        endPreview();
        close();
    }
}

int AEAudioEffectWindowController::ask(const QString& message, const QString& informative,
                                       const std::vector<QString>& buttons) {
    std::vector<std::string> titles;
    for (const QString& b : buttons) {
        titles.push_back(b.toStdString());
    }
    // An empty part is left out together with its line break; with both present the informative
    // text goes on the second line.
    const std::string text = informative.isEmpty() ? message.toStdString()
                             : message.isEmpty()   ? informative.toStdString()
                                                   : message.toStdString() + "\n" + informative.toStdString();
    // The local panel serves only when no alert service was set, and it lives until RunModal has
    // returned. The cast gives both arms of the conditional the same type, so that a reference can
    // be bound.
    CNAlertService panel;
    AlertService& service = alerts_ != nullptr ? *alerts_ : static_cast<AlertService&>(panel);
    return service.RunModal(text, titles);
}

bool AEAudioEffectWindowController::windowShouldClose() {
    if (currentNode_ == nullptr || closeWindowApplyed_) {
        return true;
    }
    // showAlert may apply the effect and call close() itself, so the result is read from the flag
    // afterwards. Cancel leaves the flag false and the window open.
    showAlert();
    // Save applied, or Don't Save: the window closes now.
    if (closeWindowApplyed_) {
        return true;
    }
    invalidateRotateTimerIfNeeded();
    return false;
}

void AEAudioEffectWindowController::windowWillClose() {
    // Limits the teardown to once per show, since closing can be asked for more than once. closed_
    // starts true, so a window never shown has nothing to undo.
    if (closed_) {
        return;
    }
    closed_ = true;
    // Nothing of the preview outlives the window's run.
    listenToPreview(false);
    // Comes after listening has stopped, so that reports caused by ending the preview or pausing
    // are not sent to a closing window.
    endPreview();
    if (defaultManager_ != nullptr) {
        defaultManager_->pausePlay();
    }
    invalidateRotateTimerIfNeeded();
    resetRotateAngle();
    previewButton_->setState(0);
}

// QDialog's own reject would end the dialog without consulting windowShouldClose, so an unapplied
// choice would be lost without a question.
void AEAudioEffectWindowController::reject() {
    // Escape: the close control's rules.
    close();
}

// The base closeEvent is not called, because it would call reject, which here calls close() again.
// Ignoring the event keeps the window open.
void AEAudioEffectWindowController::closeEvent(QCloseEvent* event) {
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    windowWillClose();
    event->accept();
    // Ends the dialog with its result, after the preview has been torn down, so the caller gets
    // control back with playback already paused.
    done(closeWindowApplyed_ ? QDialog::Accepted : QDialog::Rejected);
}
