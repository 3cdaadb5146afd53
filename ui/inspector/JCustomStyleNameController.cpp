/*
 * Builds the name dialog and decides whether it may close. Typing enables Done, and the modal
 * host, which gets that button from getDoneButton, asks shouldDone when it is pressed. shouldDone
 * cleans the text, checks it and asks about replacing an existing style; a bad name goes to
 * refuse, which shows the reason and shakes the window. Cancel sets a flag, empties the field and
 * clicks Done, so both buttons leave by the same route.
 */
#include "inspector/JCustomStyleNameController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

#include "controls/CNAlert.h"
#include "util/Localize.h"

namespace {

QString Trimmed(const QString& text) { return text.trimmed(); }

}  // namespace

JCustomStyleNameController::JCustomStyleNameController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JCustomStyleNameController"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    auto* title = new QLabel(LocalizedString(QStringLiteral("Style Name")), this);
    column->addWidget(title);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("inputTextField"));
    input_->setMinimumWidth(260);
    column->addWidget(input_);
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("reasonLabel"));
    reason_->setStyleSheet(QStringLiteral("color: #e0604f"));
    reason_->hide();
    column->addWidget(reason_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(LocalizedString(QStringLiteral("Cancel")), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    done_ = new QPushButton(LocalizedString(QStringLiteral("Done")), this);
    done_->setObjectName(QStringLiteral("doneButton"));
    done_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(done_);
    column->addLayout(buttons);
    userCancelAction_ = false;
    // The field starts empty, so Done starts disabled. Its click is not connected here, as the
    // host handles it.
    done_->setEnabled(false);
    connect(input_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { onCancelButton(); });
}

JCustomStyleNameController::~JCustomStyleNameController() = default;

// Trims twice because the cut can expose a new trailing space: 31 letters, a space and more text
// are cut to 32 units and then trimmed to 31. The result has 0 to 32 units.
QString JCustomStyleNameController::CleanName(const QString& typed) {
    QString name = Trimmed(typed);
    if (name.size() > kMaxNameUnits) {
        qsizetype cut = kMaxNameUnits;
        // A pair of surrogates stays whole: cut before it.
        if (name[cut - 1].isHighSurrogate()) {
            --cut;
        }
        name = Trimmed(name.left(cut));
    }
    return name;
}

QString JCustomStyleNameController::NameProblem(const QString& name) {
    // Only the whole name is compared, so "..a" passes. An empty name also passes, which is why
    // shouldDone tests for it first.
    if (name == QStringLiteral(".") || name == QStringLiteral("..")) {
        return LocalizedString(QStringLiteral("A style name cannot be \".\" or \"..\"."));
    }
    for (const QChar c : name) {
        if (c == QChar('/') || c == QChar('\\')) {
            return LocalizedString(QStringLiteral("A style name cannot contain \"/\" or \"\\\"."));
        }
        if (c.category() == QChar::Other_Control) {
            return LocalizedString(QStringLiteral("A style name cannot contain control characters."));
        }
    }
    return {};
}

QString JCustomStyleNameController::getText() const { return CleanName(input_->text()); }

QAbstractButton* JCustomStyleNameController::getDoneButton() { return done_; }

void JCustomStyleNameController::controlTextDidChange() {
    // Looks at the raw text, not the cleaned name: three spaces enable Done, and shouldDone then
    // refuses them as empty.
    done_->setEnabled(!input_->text().isEmpty());
    reason_->hide();
}

std::optional<bool> JCustomStyleNameController::shouldDone() {
    // Must be tested first: after Cancel the field is empty and would be refused below, keeping
    // the dialog open. The flag is never cleared, so a cancelled dialog answers true from then on.
    if (userCancelAction_) {
        return true;
    }
    const QString name = getText();
    if (name.isEmpty()) {
        refuse(LocalizedString(QStringLiteral("Please enter a name.")));
        return false;
    }
    if (const QString problem = NameProblem(name); !problem.isEmpty()) {
        refuse(problem);
        return false;
    }
    // The block receives the cleaned name, the same one getText returns to the caller. Without a
    // block no question is asked. Declining the replacement keeps the dialog open without a reason
    // or a shake.
    if (existBlock_ && existBlock_(name)) {
        static CNAlertService panel;
        AlertService* alerts = alerts_ != nullptr ? alerts_ : &panel;
        const QString text = LocalizedString(QStringLiteral("Style Exists!")) + QLatin1Char('\n') +
                             LocalizedString(QStringLiteral("Replace Exist Style?"));
        const int answer = alerts->RunModal(
            text.toStdString(),
            {LocalizedString(QStringLiteral("OK")).toStdString(), LocalizedString(QStringLiteral("Cancel")).toStdString()});
        return answer == 1000;
    }
    return true;
}

void JCustomStyleNameController::refuse(const QString& reason) {
    reason_->setText(reason);
    reason_->show();
    QWidget* window = this->window();
    shakeAnimation(window->frameGeometry());
}

QAbstractAnimation* JCustomStyleNameController::shakeAnimation(const QRect& frame) {
    ++shakes_;
    QWidget* window = this->window();
    const QPoint origin = window->pos();
    // A twentieth of the frame's width, cut to whole pixels: a 400 pixel window swings 20 to each
    // side.
    const int offset = static_cast<int>(0.05f * static_cast<float>(frame.width()));
    auto* group = new QSequentialAnimationGroup(window);
    constexpr int kSteps = 16;
    // Seventeen steps share the 500 ms: 500 / 17 gives 29 ms each, 493 ms in all. Steps 0 to 15
    // alternate left and right, and step 16 returns to the origin.
    const int stepMs = 500 / (kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
        auto* step = new QPropertyAnimation(window, "pos", group);
        step->setDuration(stepMs);
        const QPoint to = i == kSteps ? origin : origin + QPoint(i % 2 == 0 ? -offset : offset, 0);
        // No start value is set, so each step begins wherever the window stands when its turn
        // comes.
        step->setEndValue(to);
        group->addAnimation(step);
    }
    // The group deletes itself when it stops, so the returned pointer is good only until then.
    group->start(QAbstractAnimation::DeleteWhenStopped);
    return group;
}

void JCustomStyleNameController::onCancelButton() {
    userCancelAction_ = true;
    {
        // Keeps clear() from emitting textChanged, which would run controlTextDidChange and
        // disable Done.
        const QSignalBlocker blocker(input_);
        input_->clear();
    }
    // Closes through the same path as Done; shouldDone then answers yes.
    done_->setEnabled(true);
    // click() does nothing on a disabled button, hence the enabling just before it.
    done_->click();
}
