#include "controls/LFileLoadWindowController.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "util/Localize.h"

LFileLoadWindowController::LFileLoadWindowController(QWidget* parent)
    : QDialog(parent),
      indicator_(new QProgressBar(this)),
      progressField_(new QLabel(this)),
      fileNameField_(new QLabel(this)) {
    setObjectName(QStringLiteral("LFileLoadWindowController"));
    setWindowTitle(QString());
    auto* title = new QLabel(LocalizedString(QStringLiteral("Loading media files...")), this);
    indicator_->setRange(0, kIndicatorSteps);
    indicator_->setTextVisible(false);
    indicator_->setObjectName(QStringLiteral("loadProgressIndicator"));
    progressField_->setObjectName(QStringLiteral("loadingProgressField"));
    progressField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fileNameField_->setObjectName(QStringLiteral("loadingFileNameField"));
    fileNameField_->setTextFormat(Qt::PlainText);
    fileNameField_->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(title);
    layout->addWidget(indicator_);
    layout->addWidget(progressField_);
    layout->addWidget(fileNameField_);
}

double LFileLoadWindowController::indicatorValue() const {
    return static_cast<double>(indicator_->value()) / kIndicatorSteps;
}

void LFileLoadWindowController::setIndicatorValue(double value) {
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    indicator_->setValue(static_cast<int>(std::lround(clamped * kIndicatorSteps)));
}

void LFileLoadWindowController::beginSheet(QWidget* window, std::function<void()> ended) {
    ended_ = std::move(ended);
    shown_ = true;
    if (window != nullptr && parentWidget() != window) {
        setParent(window, windowFlags() | Qt::Sheet);
    }
    setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    open();
}

void LFileLoadWindowController::endSheet() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    hide();
    if (auto ended = std::move(ended_)) {
        ended();
    }
}
