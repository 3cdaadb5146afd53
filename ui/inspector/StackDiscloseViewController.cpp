/*
 * Builds the foldable section shared by the inspector modules and keeps two small state machines:
 * the slider bracket and the fold. For sliders, an event filter turns the mouse press and release
 * into a phase, and applySliderEdit uses that phase to open an edit, run changes inside it and
 * close it. For folding, the body's fixed height is the state that is animated, with the open
 * height remembered for the way back. Subclasses fill the body and then call finishBody; until
 * then, folding changes the flag and the button but no height.
 */
#include "inspector/StackDiscloseViewController.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "bridge/PropertyMgrBaseWrapper.h"
#include "controls/CellSlider.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

constexpr int kHeaderHeight = 28;
constexpr int kBottomMargin = 12;

}  // namespace

StackDiscloseViewController::StackDiscloseViewController(int code, const QString& title, QWidget* parent)
    : QWidget(parent), code_(code) {
    setObjectName(QStringLiteral("module%1").arg(code));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kBottomMargin);
    layout->setSpacing(0);

    headerView_ = new QWidget(this);
    headerView_->setObjectName(QStringLiteral("headerView"));
    headerView_->setFixedHeight(kHeaderHeight);
    auto* header = new QHBoxLayout(headerView_);
    header->setContentsMargins(6, 0, 10, 0);
    header->setSpacing(4);
    disclosureButton_ = new QToolButton(headerView_);
    disclosureButton_->setObjectName(QStringLiteral("disclosureButton"));
    disclosureButton_->setCheckable(true);
    disclosureButton_->setChecked(true);
    disclosureButton_->setArrowType(Qt::DownArrow);
    disclosureButton_->setAutoRaise(true);
    disclosureButton_->setAccessibleName(LocalizedString(QStringLiteral("Fold")));
    disclosureNameButton_ = new QPushButton(LocalizedString(title), headerView_);
    disclosureNameButton_->setObjectName(QStringLiteral("disclosureNameButton"));
    disclosureNameButton_->setFlat(true);
    modifiedLabel_ = new QLabel(LocalizedString(QStringLiteral("Modified")), headerView_);
    modifiedLabel_->setObjectName(QStringLiteral("modifiedLabel"));
    modifiedLabel_->hide();
    header->addWidget(disclosureButton_);
    header->addWidget(disclosureNameButton_);
    header->addStretch(1);
    header->addWidget(modifiedLabel_);
    layout->addWidget(headerView_);

    disclosedView_ = new QWidget(this);
    disclosedView_->setObjectName(QStringLiteral("disclosedView"));
    layout->addWidget(disclosedView_);

    connect(disclosureButton_, &QToolButton::clicked, this, [this] { toggleDisclosure(); });
    // The name button folds too: a larger target than the triangle.
    connect(disclosureNameButton_, &QPushButton::clicked, this, [this] {
        if (disclosureButton_->isEnabled()) {
            toggleDisclosure();
        }
    });
    // Runs this class's version even for a subclass, as the object is still being constructed; a
    // subclass with its own version has to call it again.
    disclosureNameButtonSizeToFit();
}

// An edit still open is confirmed here; bracketWrapper_ keeps its wrapper alive until then.
StackDiscloseViewController::~StackDiscloseViewController() { closeOpenBracket(); }

void StackDiscloseViewController::setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    // Setting the same wrapper again leaves a running drag's bracket open; only a different one
    // ends it.
    if (wrapper != wrapper_) {
        closeOpenBracket();
    }
    wrapper_ = std::move(wrapper);
}

void StackDiscloseViewController::viewWillRemove() { closeOpenBracket(); }

// Pins the name button to its text's width plus 10 pixels, so a name 60 pixels wide gives a 70
// pixel button.
void StackDiscloseViewController::disclosureNameButtonSizeToFit() {
    QFont font = disclosureNameButton_->font();
    font.setPointSize(13);
    disclosureNameButton_->setFont(font);
    const int width = QFontMetrics(font).horizontalAdvance(disclosureNameButton_->text()) + 10;
    disclosureNameButton_->setFixedWidth(width);
}

// ---- the slider bracket ----

void StackDiscloseViewController::continuedEventWillBegin() {
    // A drag sends many actions, but the bracket opens just at the first: later ones find
    // bracketOpen_ set. Outside a left press nothing opens.
    if (phase_ != InputPhase::LeftDown || bracketOpen_ || wrapper_ == nullptr) {
        return;
    }
    wrapper_->applyAttributeChanged(false);
    bracketOpen_ = true;
    // Kept apart from wrapper_, so the edit is closed on the wrapper it was opened on even if the
    // module has been given another since.
    bracketWrapper_ = wrapper_;
}

void StackDiscloseViewController::continuedEventDidEnd() {
    if (phase_ != InputPhase::LeftUp) {
        return;
    }
    closeOpenBracket();
}

void StackDiscloseViewController::closeOpenBracket() {
    if (!bracketOpen_) {
        return;
    }
    // The state is reset before the wrapper is called, so if that call leads back here it finds no
    // open bracket and the edit isn't closed twice.
    bracketOpen_ = false;
    phase_ = InputPhase::None;
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = std::move(bracketWrapper_);
    bracketWrapper_.reset();
    if (wrapper != nullptr) {
        wrapper->applyAttributeChanged(true);
    }
}

// Traced for a drag of three moves: the first action opens the edit, each `set` runs inside it,
// and the action sent at the release runs the last `set` and closes it, giving one confirmed
// change. A key step has phase None and goes through changeAttribute on its own. An action at a
// release with no bracket open matches neither branch and sets nothing.
void StackDiscloseViewController::applySliderEdit(const std::function<void()>& set) {
    if (wrapper_ == nullptr) {
        return;
    }
    continuedEventWillBegin();
    if (bracketOpen_) {
        set();
    } else if (phase_ == InputPhase::None) {
        wrapper_->changeAttribute(set);
    }
    continuedEventDidEnd();
}

void StackDiscloseViewController::trackContinuedSlider(CellSlider* slider) { slider->installEventFilter(this); }

// Filters run before the slider handles the event, so the phase is already right when the slider's
// own handler sends its action. The event is passed on, not consumed.
bool StackDiscloseViewController::eventFilter(QObject* watched, QEvent* event) {
    auto* slider = qobject_cast<CellSlider*>(watched);
    if (slider == nullptr || !slider->isEnabled()) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The slider's own press handling follows and sends the action in this phase, which lasts
        // to the release.
        phase_ = InputPhase::LeftDown;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A continuous slider sends no action at its release; the release is told here, with the
        // value the drag ended on.
        phase_ = InputPhase::LeftUp;
        // The action runs a module's handler, which may end up deleting this module; the guarded
        // pointer turns null then, and no member may be touched afterwards.
        QPointer<StackDiscloseViewController> self(this);
        slider->sendAction();
        if (self == nullptr) {
            return false;
        }
        // Back to None so that later key or wheel steps count as single changes. The close after
        // it usually finds nothing open, and catches a bracket the action left behind.
        phase_ = InputPhase::None;
        closeOpenBracket();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- folding ----

int StackDiscloseViewController::closingHeight() const {
    // A fixed height sets minimum and maximum alike, so the maximum reads back the value last set.
    return hasClosingHeight_ ? disclosedView_->maximumHeight() : -1;
}

void StackDiscloseViewController::setClosingHeight(int height) {
    if (hasClosingHeight_) {
        disclosedView_->setFixedHeight(std::max(0, height));
    }
}

void StackDiscloseViewController::finishBody() {
    disclosedView_->adjustSize();
    const int height = disclosedView_->sizeHint().height();
    hasClosingHeight_ = true;
    disclosedView_->setFixedHeight(height);
    // The module may have been folded before its body was measured. The measured height is then
    // stored for the next opening and the body goes to 0; without this, it would open to height 0.
    if (disclosureIsClosed_) {
        openStateHeight_ = height;
        disclosedView_->setFixedHeight(0);
    }
}

void StackDiscloseViewController::disclosure(bool open) {
    if (open) {
        if (!disclosureIsClosed_) {
            return;
        }
        setClosingHeight(static_cast<int>(openStateHeight_));
        disclosureButton_->setChecked(true);
        disclosureButton_->setArrowType(Qt::DownArrow);
        disclosureIsClosed_ = false;
        return;
    }
    if (disclosureIsClosed_) {
        return;
    }
    // Has to be read before the height is set to 0, or the open height would be lost.
    if (hasClosingHeight_) {
        openStateHeight_ = closingHeight();
    }
    setClosingHeight(0);
    disclosureButton_->setChecked(false);
    disclosureButton_->setArrowType(Qt::RightArrow);
    disclosureIsClosed_ = true;
}

void StackDiscloseViewController::toggleDisclosure() {
    // animation_ is a guarded pointer that turns null once the finished animation is deleted,
    // which lets the next toggle through without any reset.
    if (animation_ != nullptr) {
        return;  // a click while the fold runs does nothing
    }
    disclosureButton_->setEnabled(false);
    // disclosureIsClosed_ changes only when the animation finishes, so the direction is fixed here
    // and captured for the end.
    const bool opening = disclosureIsClosed_;
    if (!opening && hasClosingHeight_) {
        openStateHeight_ = closingHeight();
    }
    // A click on the checkable button has flipped its state already, a click on the name button
    // hasn't; setting it outright gives the same result for both.
    disclosureButton_->setChecked(opening);
    disclosureButton_->setArrowType(opening ? Qt::DownArrow : Qt::RightArrow);
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setDuration(kFoldAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // With an open height of 120, folding runs from 120 to 0 and the next toggle runs from 0 back
    // to 120.
    animation->setStartValue(hasClosingHeight_ ? closingHeight() : 0);
    animation->setEndValue(opening ? static_cast<int>(openStateHeight_) : 0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setClosingHeight(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, opening] {
        disclosureIsClosed_ = !opening;
        disclosureButton_->setEnabled(true);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Passing `this` as context cancels the notice if the module is destroyed first. At 400 ms it
    // comes after the 300 ms fold, when the height has settled.
    QTimer::singleShot(kToggleNoticeMs, this, [this] {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kToggledNotification), this);
    });
}
