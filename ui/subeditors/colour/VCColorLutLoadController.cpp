/*
 * Shows the results of a running import in a modal dialog and keeps that dialog open until the
 * import has ended. Reports enter through Reporter, which holds its mutex while it checks that the
 * dialog still exists and queues a call to the GUI thread. There UpdateUIHelper appends a row and
 * moves the progress display, and UpdateDoneUIHelper enables Done. Whether Done is enabled is the
 * one test that the button, Escape and the window's close all go by.
 */
#include "subeditors/colour/VCColorLutLoadController.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "util/Localize.h"

namespace {
constexpr int kUnderTitle = 22;
}

VCColorLutLoadController::VCColorLutLoadController(QWidget* attachWindow)
    : QDialog(attachWindow), attachWindow_(attachWindow), channel_(std::make_shared<Reporter>()) {
    setObjectName(QStringLiteral("VCColorLutLoadController"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QString());
    setStyleSheet(QStringLiteral("QDialog { background: #262626; } QLabel { color: #d0d0d0; }"));
    // Reports find the dialog only through this pointer, so it has to be set before anyone is
    // handed the reporter.
    channel_->target = this;
    datasource_.reserve(64);

    auto* layout = new QVBoxLayout(this);
    resultTable_ = new QTableWidget(0, 2, this);
    resultTable_->setObjectName(QStringLiteral("resultTableView"));
    resultTable_->setHorizontalHeaderLabels({LocalizedString(QStringLiteral("Name")), LocalizedString(QStringLiteral("State"))});
    // The header items carry the column keys that objectValue understands, apart from the
    // translated titles.
    resultTable_->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("name"));
    resultTable_->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("state"));
    resultTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    resultTable_->verticalHeader()->setVisible(false);
    resultTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultTable_->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(resultTable_, 1);
    auto* bottom = new QHBoxLayout();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progressIndicator"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progressLabel_ = new QLabel(QStringLiteral("0%"), this);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    progressLabel_->setMinimumWidth(40);
    doneButton_ = new QPushButton(LocalizedString(QStringLiteral("Done")), this);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    doneButton_->setEnabled(false);
    doneButton_->setAutoDefault(false);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(progressLabel_);
    bottom->addWidget(doneButton_);
    layout->addLayout(bottom);
    resize(420, 260);
    connect(doneButton_, &QPushButton::clicked, this, [this] { onDoneAction(); });
}

VCColorLutLoadController::~VCColorLutLoadController() {
    // Reports still on their way find no window; those already queued die with this object.
    std::lock_guard<std::mutex> guard(channel_->mutex);
    // Clearing the pointer under the mutex waits for a report that is just being queued, so a
    // reporting thread cannot see a half-destroyed dialog.
    channel_->target = nullptr;
}

void VCColorLutLoadController::Reporter::loading(double progress, const QString& name, bool success) {
    std::lock_guard<std::mutex> guard(mutex);
    if (target != nullptr) {
        // Name and result are captured by value because the caller's arguments may be gone when
        // the queued call runs.
        QMetaObject::invokeMethod(
            target, [target = target, progress, name, success] { target->UpdateUIHelper(progress, name, success); },
            Qt::QueuedConnection);
    }
}

void VCColorLutLoadController::Reporter::loadDone(const QStringList& imported, const QStringList& failed) {
    std::lock_guard<std::mutex> guard(mutex);
    if (target != nullptr) {
        {
            // The list is stored before the end report is queued, so getNewLuts already answers
            // fully when importFinished is emitted. Its own mutex lets getNewLuts read without
            // taking the reporter's.
            std::lock_guard<std::mutex> success(target->successMutex_);
            target->successLuts_ = imported;
        }
        QMetaObject::invokeMethod(
            target, [target = target, imported, failed] { target->UpdateDoneUIHelper(imported, failed); },
            Qt::QueuedConnection);
    }
}

QStringList VCColorLutLoadController::getNewLuts() const {
    std::lock_guard<std::mutex> guard(successMutex_);
    return successLuts_;
}

// Progress outside 0 to 1 is clamped. A third gives 33.33 per cent, so the label shows "33%" and
// the bar stands at 33.
void VCColorLutLoadController::UpdateUIHelper(double progress, const QString& name, bool success) {
    const double percent = std::clamp(progress, 0.0, 1.0) * 100.0;
    progressLabel_->setText(QString::asprintf("%.0f%%", percent));
    progress_->setValue(static_cast<int>(std::lround(percent)));
    // The row must be in datasource_ before the table cells are made, because objectValue answers
    // an empty string for a row beyond its end.
    datasource_.push_back({success, name});
    const int row = static_cast<int>(datasource_.size()) - 1;
    resultTable_->insertRow(row);
    resultTable_->setItem(row, 0, new QTableWidgetItem(objectValue(QStringLiteral("name"), row)));
    resultTable_->setItem(row, 1, new QTableWidgetItem(objectValue(QStringLiteral("state"), row)));
    Q_EMIT rowAdded(row);
}

void VCColorLutLoadController::UpdateDoneUIHelper(const QStringList&, const QStringList&) {
    doneButton_->setEnabled(true);
    Q_EMIT importFinished();
}

QString VCColorLutLoadController::objectValue(const QString& column, int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return {};
    }
    const ResultRow& r = datasource_[static_cast<size_t>(row)];
    if (column == QLatin1String("state")) {
        return LocalizedString(r.success ? QStringLiteral("Success") : QStringLiteral("Failed"));
    }
    return r.name;
}

void VCColorLutLoadController::onDoneAction() {
    if (doneButton_->isEnabled()) {
        accept();
    }
}

// Escape arrives here, and it is ignored while Done is disabled.
void VCColorLutLoadController::reject() {
    if (doneButton_->isEnabled()) {
        QDialog::reject();
    }
}

void VCColorLutLoadController::closeEvent(QCloseEvent* event) {
    if (!doneButton_->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void VCColorLutLoadController::placeOverWindow() {
    if (attachWindow_ == nullptr) {
        return;
    }
    const QWidget* window = attachWindow_->window();
    const QRect frame = window->geometry();
    // Centres by half the difference in width: a 420-wide sheet over a 1000-wide window at x 100
    // goes to 100 + 290 = 390.
    move(frame.x() + (frame.width() - width()) / 2, frame.y() + kUnderTitle);
}

void VCColorLutLoadController::showEvent(QShowEvent* event) {
    placeOverWindow();
    QDialog::showEvent(event);
}
