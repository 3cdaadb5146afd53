/*
 * Builds a floating dialog whose controls write overrides into the encoder, the scaling transform
 * and the log level. Picking an entry in a list or toggling the check box takes effect at once,
 * while the quantizer fields wait for the Set button, which checks both before it applies
 * anything. The constructor creates and connects the widgets and then fills them through
 * windowDidLoad. The lists and fields open with fixed starting values and do not show overrides
 * already in force; only the check box is read from the current state.
 */
#include "shell/DebugPreferenceWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "base/CLog.h"
#include "encoder/CEncodeProfle.h"
#include "util/Localize.h"
#include "util/ViewConveniences.h"
#include "vfilter/CBaseTransform.h"

namespace {

// The guarded pointer turns null when the dialog is destroyed, for example together with its
// parent window, so the next showDebugWindow makes a new dialog instead of using a dead pointer.
QPointer<DebugPreferenceWindowController>& Kept() {
    static QPointer<DebugPreferenceWindowController> kept;
    return kept;
}

// A quantizer field: its whole number, -1 for "not set" (empty or negative), none for other text.
std::optional<int> QuantizerOf(const QLineEdit* field) {
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        return -1;
    }
    bool ok = false;
    // " 23 " is trimmed and gives 23, "-7" ends up as -1, and "2.5", "abc" or a number too large
    // for an int fails here and gives no value.
    const int value = text.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value < 0 ? -1 : value;
}

}  // namespace

DebugPreferenceWindowController::DebugPreferenceWindowController(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      scaleListButton_(new QComboBox(this)),
      crfListButton_(new QComboBox(this)),
      qualityMinField_(new QLineEdit(this)),
      qualityMaxField_(new QLineEdit(this)),
      setButton_(new QPushButton(this)),
      resetButton_(new QPushButton(this)),
      messageLabel_(new QLabel(this)),
      debugLogCheck_(new QCheckBox(this)) {
    setObjectName(QStringLiteral("DebugPreferenceWindowController"));
    setWindowTitle(QStringLiteral("Debug Settings"));
    CloseOnCloseKey(this);
    setModal(false);
    scaleListButton_->setObjectName(QStringLiteral("scaleListButton"));
    crfListButton_->setObjectName(QStringLiteral("crfListButton"));
    qualityMinField_->setObjectName(QStringLiteral("qualityMinField"));
    qualityMaxField_->setObjectName(QStringLiteral("qualityMaxField"));
    setButton_->setObjectName(QStringLiteral("setButton"));
    setButton_->setText(QStringLiteral("Set"));
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    resetButton_->setText(QStringLiteral("Reset"));
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    debugLogCheck_->setObjectName(QStringLiteral("debugLogCheck"));
    debugLogCheck_->setText(QStringLiteral("Debug lines in the log"));
    messageLabel_->setTextFormat(Qt::PlainText);
    QPalette warning = messageLabel_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xE0, 0x45, 0x45));
    messageLabel_->setPalette(warning);

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Scale"), scaleListButton_);
    form->addRow(QStringLiteral("CRF"), crfListButton_);
    form->addRow(QStringLiteral("Min quantizer"), qualityMinField_);
    form->addRow(QStringLiteral("Max quantizer"), qualityMaxField_);
    form->addRow(QString(), debugLogCheck_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(resetButton_);
    buttons->addWidget(setButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageLabel_);
    layout->addLayout(buttons);

    // activated comes only from a user's choice, so filling the lists from code applies no
    // override. It also comes when the entry already shown is picked again.
    connect(scaleListButton_, &QComboBox::activated, this, [this] { onScaleFunChangeAction(); });
    connect(crfListButton_, &QComboBox::activated, this, [this] { onCRFChangeAction(); });
    // toggled, unlike activated, also fires when code changes the box, which is why windowDidLoad
    // has to block it.
    connect(debugLogCheck_, &QCheckBox::toggled, this, [this] { onDebugLogAction(); });
    connect(setButton_, &QPushButton::clicked, this, &DebugPreferenceWindowController::onSetAction);
    connect(resetButton_, &QPushButton::clicked, this, &DebugPreferenceWindowController::onResetAction);
    windowDidLoad();
}

// onScaleFunChangeAction passes the list index on as it is, so the order is part of the contract:
// "BiLinear" must stay at 3, and an entry inserted before it would shift the meaning of those that
// follow.
QStringList DebugPreferenceWindowController::ScaleFunctionTitles() {
    return {QStringLiteral("Default"),           QStringLiteral("Linear"),
            QStringLiteral("LinearEx"),          QStringLiteral("BiLinear"),
            QStringLiteral("BiCubic_Triangular"), QStringLiteral("BiCubic_Bell"),
            QStringLiteral("BiCubic_BSpline"),   QStringLiteral("BiCubic_CatMullRom")};
}

// Clearing the lists first keeps a second call from doubling the entries. Afterwards the first
// entries are selected: "Default" and 8.
void DebugPreferenceWindowController::windowDidLoad() {
    scaleListButton_->clear();
    scaleListButton_->addItems(ScaleFunctionTitles());
    scaleListButton_->setEnabled(true);
    crfListButton_->clear();
    for (int crf = 8; crf <= 28; ++crf) {
        crfListButton_->addItem(QString::number(crf));
    }
    crfListButton_->setEnabled(true);
    qualityMinField_->setText(QStringLiteral("-1"));
    qualityMaxField_->setText(QStringLiteral("-1"));
    // Without the blocker, setting the initial check mark would run onDebugLogAction and set the
    // log level merely because the window was built.
    const QSignalBlocker quiet(debugLogCheck_);
    debugLogCheck_->setChecked(CLogLevel() == LOG_DEBUG);
}

void DebugPreferenceWindowController::onDebugLogAction() {
    // In a run started at LOG_DEBUG, going back to the start level would leave the debug lines on,
    // so clearing the box falls to LOG_INFO there. With any other start level it returns to that
    // level.
    CLogSetLevel(debugLogCheck_->isChecked() ? LOG_DEBUG : CLogStartLevel() == LOG_DEBUG ? LOG_INFO : CLogStartLevel());
}

void DebugPreferenceWindowController::onScaleFunChangeAction() {
    // A list without a selection has index -1, which is raised to 0, the value for no override.
    CBaseTransform::setScaleFunctionOverride(std::max(scaleListButton_->currentIndex(), 0));
}

void DebugPreferenceWindowController::onCRFChangeAction() {
    bool ok = false;
    // The text is read, not the index, because the list starts at 8: the entry "23" has index 15.
    // With no selection the text is empty, the conversion fails and nothing is set.
    const int crf = crfListButton_->currentText().toInt(&ok);
    if (ok) {
        SetDebugCrf(crf);
    }
}

bool DebugPreferenceWindowController::onQualityChangeAction() {
    const std::optional<int> low = QuantizerOf(qualityMinField_);
    const std::optional<int> high = QuantizerOf(qualityMaxField_);
    if (!low || !high) {
        messageLabel_->setText(LocalizedString(QStringLiteral("The quantizer values must be whole numbers.")));
        return false;
    }
    messageLabel_->clear();
    // Both bounds are needed: 10 with -1 changes nothing in the engine, yet still counts as
    // accepted input and returns true.
    if (*low >= 0 && *high >= 0) {
        SetDebugQuantizerRange(*low, *high);
    }
    return true;
}

void DebugPreferenceWindowController::onSetAction() {
    FW_LOG(LOG_INFO, "-[DebugPreferenceWindowController onSetAction:]");
    // A field that is not a whole number applies nothing at all.
    if (!QuantizerOf(qualityMinField_) || !QuantizerOf(qualityMaxField_)) {
        // Called here only for its message: with a bad field it returns before it reaches the
        // engine.
        onQualityChangeAction();
        return;
    }
    onScaleFunChangeAction();
    // The list starts on an entry, so Set sends a rate factor even when the user has picked none.
    onCRFChangeAction();
    onQualityChangeAction();
}

void DebugPreferenceWindowController::onResetAction() {
    FW_LOG(LOG_INFO, "-[DebugPreferenceWindowController onResetAction:]");
    ResetDebugEncodeOverrides();
}

DebugPreferenceWindowController* showDebugWindow(QWidget* sender) {
    QPointer<DebugPreferenceWindowController>& kept = Kept();
    if (!kept) {
        // The parent is fixed by the call that creates the dialog. A later call from another
        // window brings the same dialog forward and leaves its parent as it was.
        kept = new DebugPreferenceWindowController(sender != nullptr ? sender->window() : nullptr);
    }
    kept->show();
    kept->raise();
    kept->activateWindow();
    return kept.data();
}

DebugPreferenceWindowController* sharedDebugWindow() { return Kept().data(); }
