/*
 * Turns the input's callbacks into level reports and, while a take exists, into a file. The
 * capture side reaches the take through activeTake_, which the GUI side publishes in startRecord
 * and withdraws in detachTake before it finishes and frees the take. Work for the delegate is
 * posted to the main thread with a QPointer guard, so a report that arrives after the recorder is
 * gone does nothing. takeSerial_ ties each queued error to the take it came from.
 */
#include "audioeditor/ARAudioRecorder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "audioout/AudioCapture.h"
#include "audioout/AudioCaptureTake.h"
#include "base/CLog.h"
#include "util/Localize.h"
#include "util/MainThread.h"

// Lists the devices but opens none: changeAudioDeviceWithDeviceId must succeed before startRecord
// can.
ARAudioRecorder::ARAudioRecorder(std::unique_ptr<AudioCapture> capture, QString folder, Clock clock)
    : capture_(capture != nullptr ? std::move(capture) : MakeAudioCapture()),
      folder_(std::move(folder)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      self_(this) {
    for (const AudioInputDevice& device : capture_->devices()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("Localized"), QString::fromStdString(device.localized));
        entry.insert(QStringLiteral("Unique"), QString::fromStdString(device.unique));
        entry.insert(QStringLiteral("DefaultOutDev"), device.isDefault);
        devices_.push_back(entry);
    }
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &ARAudioRecorder::updateAudioRecordDurationFunc);
}

ARAudioRecorder::~ARAudioRecorder() {
    timer_.stop();
    capture_->close();  // no input callback runs after this
    if (take_ != nullptr) {
        // The take is finished without an end report, since the object that would deliver it is
        // going away.
        detachTake();
        take_->finish();
    }
}

QString ARAudioRecorder::BaseNameFor(const QDateTime& when) {
    return QStringLiteral("REC-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString ARAudioRecorder::DurationText(double seconds) {
    // The fraction is cut off, not rounded: 3725.9 s becomes 3725 and prints as 01:02:05.
    const long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
    return QString::asprintf("%02lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
}

QString ARAudioRecorder::SizeText(long long bytes) {
    const double kb = static_cast<double>(bytes) / 1024.0;
    const double mb = kb / 1024.0;
    // A unit is used from just over half of it: 600 bytes is 0.586 KB and prints as "0.6 KB",
    // while 300 bytes is 0.29 KB and stays "300 B".
    if (mb > 0.5) {
        return QString::asprintf("%.1f MB", mb);
    }
    if (kb > 0.5) {
        return QString::asprintf("%.1f KB", kb);
    }
    return QString::asprintf("%.0f B", static_cast<double>(bytes));
}

double ARAudioRecorder::LevelOfDb(double db) {
    return (std::max(db, -60.0) + 60.0) / 60.0;
}

QString ARAudioRecorder::PrivateFolder() {
    // The static makes the folder once per process, so recorders created without a folder of their
    // own share it.
    static const QString folder = [] {
        QTemporaryDir dir(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                              .filePath(QStringLiteral("framewick-rec-XXXXXX")));
        if (!dir.isValid()) {
            FW_LOG(LOG_ERROR, "recorder: no private folder: %s", dir.errorString().toUtf8().constData());
            return QString();
        }
        // The recordings outlive the recorder: the editor moves the kept one into the project.
        dir.setAutoRemove(false);
        return dir.path();
    }();
    return folder;
}

bool ARAudioRecorder::changeAudioDeviceWithDeviceId(const QString& unique) {
    // A take is started with the channel count and sample rate of the open device, so it has to
    // end before the device changes.
    if (isRecording_) {
        stopRecord();
    }
    capture_->close();
    openFailure_.clear();
    currentDevice_ = unique;
    std::string reason;
    const bool opened = capture_->open(
        unique.toStdString(), [this](const float* samples, unsigned frames) { onInput(samples, frames); },
        [guard = self_, this](const std::string& why) {
            // Read when the failure happens, not when the main thread handles it. If a take starts
            // or ends in between, the numbers differ and the report is dropped.
            const int serial = takeSerial_.load();
            DispatchAsyncToMain([guard, serial, text = QString::fromStdString(why)] {
                if (guard != nullptr && guard->takeSerial_.load() == serial) {
                    guard->endWithError(text);
                }
            });
        },
        &reason);
    if (!opened) {
        // Kept because the input is opened long before the user records; startRecord hands this
        // text out as its failure reason.
        openFailure_ = QString::fromStdString(reason);
        FW_LOG(LOG_WARN, "recorder: device %s: %s", unique.toUtf8().constData(), reason.c_str());
    }
    return opened;
}

void ARAudioRecorder::onInput(const float* samples, unsigned frames) {
    // levelDb_ has two slots, so channels past the second are still recorded but not metered.
    const int channels = std::clamp(capture_->channels(), 0, 2);
    const std::vector<double> levels = ChannelLevelsDb(samples, frames, capture_->channels());
    for (int c = 0; c < channels; ++c) {
        levelDb_[static_cast<size_t>(c)].store(levels[static_cast<size_t>(c)]);
    }
    levelChannels_.store(channels);
    // The count goes up before the pointer is read. detachTake clears the pointer and then waits
    // for zero, so a callback either sees null or is waited for, and push does not run on a freed
    // take.
    inCallback_.fetch_add(1);
    if (AudioCaptureTake* take = activeTake_.load()) {
        take->push(samples, frames);
    }
    inCallback_.fetch_sub(1);
    // At most one delivery is queued at a time; while it waits, newer levels overwrite the stored
    // ones.
    if (!levelQueued_.exchange(true)) {
        DispatchAsyncToMain([guard = self_] {
            if (guard != nullptr) {
                guard->deliverLevels();
            }
        });
    }
}

void ARAudioRecorder::deliverLevels() {
    // Cleared before the levels are read, so input that arrives during the delivery can queue the
    // next one.
    levelQueued_.store(false);
    const int channels = levelChannels_.load();
    // The delegate is tested for each channel because it may detach itself inside the call.
    for (int c = 0; c < channels && delegate_ != nullptr; ++c) {
        delegate_->refreshAudioLevel(LevelOfDb(levelDb_[static_cast<size_t>(c)].load()));
    }
}

bool ARAudioRecorder::startRecord(RecorderError* error) {
    const auto fail = [error](const QString& reason) {
        if (error != nullptr) {
            *error = RecorderError{LocalizedString(QStringLiteral("The recording could not start.")), reason};
        }
        return false;
    };
    // A second start keeps the running take and counts as success.
    if (isRecording_) {
        return true;
    }
    if (!capture_->isOpen()) {
        return fail(!openFailure_.isEmpty()
                        ? openFailure_
                        : LocalizedString(QStringLiteral("No audio input device found.")));
    }
    const QString folder = folder_.isEmpty() ? PrivateFolder() : folder_;
    std::string why;
    std::unique_ptr<AudioCaptureTake> take =
        AudioCaptureTake::start(folder.toStdString(), BaseNameFor(clock_()).toStdString(),
                                capture_->channels(), capture_->sampleRate(), &why);
    if (take == nullptr) {
        return fail(QString::fromStdString(why));
    }
    // fetch_add returns the old value: with the counter at 4, this take gets serial 5.
    const int serial = takeSerial_.fetch_add(1) + 1;
    take->onWriteError = [guard = self_, serial](const std::string& reason) {
        DispatchAsyncToMain([guard, serial, text = QString::fromStdString(reason)] {
            if (guard != nullptr && guard->takeSerial_.load() == serial) {
                guard->endWithError(text);
            }
        });
    };
    isRecording_ = true;
    take_ = std::move(take);
    tempAudioFile_ = QString::fromStdString(take_->path());
    capture_->restartSource();
    // Published after the error handler is in place, so the capture side first sees the take when
    // it is ready for samples.
    activeTake_.store(take_.get());
    timer_.start();
    return true;
}

// Must come before finish() and before take_ is released. The wait is short, as it lasts no longer
// than the callback already under way.
void ARAudioRecorder::detachTake() {
    activeTake_.store(nullptr);
    while (inCallback_.load() != 0) {
        QThread::yieldCurrentThread();
    }
}

void ARAudioRecorder::stopRecord() {
    timer_.stop();
    isRecording_ = false;
    if (take_ == nullptr) {
        return;
    }
    // Disowns error reports of this take that are still queued; a failure up to here comes back
    // from finish() instead.
    takeSerial_.fetch_add(1);
    detachTake();
    const std::string failure = take_->finish();
    const QString path = QString::fromStdString(take_->path());
    take_.reset();
    std::optional<RecorderError> error;
    if (!failure.empty()) {
        error = RecorderError{LocalizedString(QStringLiteral("The recording failed.")),
                              QString::fromStdString(failure)};
    }
    // The end report follows, as a finished file reports itself.
    DispatchAsyncToMain([guard = self_, path, error] {
        if (guard != nullptr) {
            guard->reportEnd(path, error);
        }
    });
}

// Runs on the main thread for both a lost input and a failed write. Without a take there is no
// recording to end, so the failure is just logged.
void ARAudioRecorder::endWithError(const QString& reason) {
    if (take_ == nullptr) {
        FW_LOG(LOG_WARN, "recorder: input failed: %s", reason.toUtf8().constData());
        return;
    }
    timer_.stop();
    isRecording_ = false;
    takeSerial_.fetch_add(1);
    detachTake();
    take_->finish();
    const QString path = QString::fromStdString(take_->path());
    take_.reset();
    // take_ is already empty here, so a delegate that calls stopRecord from this report causes no
    // second one.
    reportEnd(path, RecorderError{LocalizedString(QStringLiteral("The recording failed.")), reason});
}

void ARAudioRecorder::reportEnd(const QString& path, std::optional<RecorderError> error) {
    if (delegate_ != nullptr) {
        delegate_->exportedAudioFile(path, error);
    }
}

void ARAudioRecorder::updateAudioRecordDurationFunc() {
    if (delegate_ == nullptr) {
        return;
    }
    delegate_->recordTimeDuration(DurationText(take_ != nullptr ? take_->seconds() : 0.0));
    // Tested again because the duration report may have made the delegate detach itself.
    if (delegate_ != nullptr) {
        delegate_->recordFileSize(SizeText(take_ != nullptr ? take_->fileBytes() : 0));
    }
}
