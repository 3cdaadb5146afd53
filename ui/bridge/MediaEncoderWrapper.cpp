/*
 * Runs one engine encoder and relays its reports to a delegate. The create functions set the
 * encoder up over a timeline, startEncoding launches it, and the static Engine functions receive
 * its reports on its own threads. Each report goes through Post, which moves it to the GUI thread
 * together with a strong reference to the wrapper. The status is atomic and the delegate sits
 * behind a lock, because both can be touched from different threads. Starting and stopping need
 * the encoder, so they must come before cppRelease.
 */
#include "bridge/MediaEncoderWrapper.h"

#include <utility>

#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "util/MainThread.h"
#include "model/MainTimeline.h"
#include "encoder/IEncoder.h"

namespace {

// The hardware-decoding device the export reads its media with (the platform's acceleration,
// falling back to software where it is missing).
constexpr int kExportDecodeDevice = 4;

}  // namespace

MediaEncoderWrapper::MediaEncoderWrapper(std::weak_ptr<MediaEncoderDelegate> delegate)
    : delegate_(std::move(delegate)) {}

// Takes a snapshot: the colour and rate are copied, so later changes to the project settings do
// not reach a source already made. The timeline is only pointed to and must outlive its use by the
// encoder.
MediaEncoderSource EncoderSourceOf(const TimelineWrapper& timeline) {
    MediaEncoderSource source;
    source.timeline = static_cast<GraphicItem*>(timeline.c_timeline());
    const VideoEditorAppWrapper* app = timeline.app();
    if (const ProjConfigWrapper* project = app != nullptr ? app->projSetting() : nullptr) {
        source.background = project->backgroundColor();
        source.frameRate = project->frameRate();
    }
    return source;
}

std::shared_ptr<MediaEncoderWrapper> MediaEncoderWrapper::create(std::weak_ptr<MediaEncoderDelegate> delegate,
                                                                 const MediaEncoderSource& source, QSizeF size,
                                                                 bool hardware) {
    // The constructor is private, so std::make_shared cannot reach it. Ownership by a shared_ptr
    // is required, since Post relies on weak_from_this to find the wrapper.
    std::shared_ptr<MediaEncoderWrapper> wrapper(new MediaEncoderWrapper(std::move(delegate)));
    wrapper->setUp(source, static_cast<int>(size.width()), static_cast<int>(size.height()), hardware, false);
    return wrapper;
}

std::shared_ptr<MediaEncoderWrapper> MediaEncoderWrapper::createForAudio(std::weak_ptr<MediaEncoderDelegate> delegate,
                                                                         const MediaEncoderSource& source) {
    std::shared_ptr<MediaEncoderWrapper> wrapper(new MediaEncoderWrapper(std::move(delegate)));
    wrapper->setUp(source, 0, 0, false, true);
    return wrapper;
}

MediaEncoderWrapper::~MediaEncoderWrapper() { cppRelease(); }

void MediaEncoderWrapper::setUp(const MediaEncoderSource& source, int width, int height, bool hardware,
                                bool audioOnly) {
    // Created once and reused by refreshAudioTimeline. A new encoder here would leave the view
    // from getProfile pointing at the settings of the old one.
    if (encoder_ == nullptr) {
        encoder_ = CreateEncoder();
        encoder_->setStartCallback(&EngineStart, this);
        encoder_->setProgressCallback(&EngineProgress, this);
        encoder_->setFinishCallback(&EngineFinish, this);
    }
    // Starts with every flag false, so only the two codecs below can be allowed hardware; an
    // audio-only setup passes false and leaves the whole table off.
    IEncoder::HardwareFlags table{};
    table[6] = hardware;  // H.264
    table[7] = hardware;  // HEVC
    const std::pair<int, int> rate{source.frameRate.num, source.frameRate.den};
    // Colour parts are passed as fractions, 255 becoming 1.0. The background's own alpha is not
    // read; a fixed 1.0 follows the three parts.
    encoder_->setTimeline(source.timeline, width, height, &rate, kExportDecodeDevice,
                          static_cast<float>(source.background.redF()), static_cast<float>(source.background.greenF()),
                          static_cast<float>(source.background.blueF()), 1.0f, table, audioOnly);
}

void MediaEncoderWrapper::refreshAudioTimeline(const MediaEncoderSource& source) {
    status_.store(Ready);
    setUp(source, 0, 0, false, true);
}

void MediaEncoderWrapper::startEncoding() {
    // Stored before the engine starts: its first report may set Encoding very soon, and storing
    // afterwards could overwrite that with StartAsked.
    status_.store(StartAsked);
    encoder_->start(0.0, -1.0);
}

void MediaEncoderWrapper::stopEncoding() {
    // Stored first for the same reason: the finish report sets Finished, which a later store would
    // hide.
    status_.store(StopAsked);
    encoder_->stop();
}

void MediaEncoderWrapper::holdFinish(bool hold) {
    if (encoder_ != nullptr) {
        encoder_->holdFinish(hold);
    }
}

// May be called repeatedly; the destructor calls it again and then finds a null pointer.
void MediaEncoderWrapper::cppRelease() {
    if (encoder_ != nullptr) {
        // Joins the encoder's threads: no report starts after this.
        DeleteEncoder(encoder_);
        encoder_ = nullptr;
    }
}

// The view is built once and keeps the engine pointer it got then. A first call after cppRelease
// yields a view without an engine profile.
MediaEncoderProfile* MediaEncoderWrapper::getProfile() {
    if (profile_ == nullptr) {
        profile_ = std::make_unique<MediaEncoderProfile>(encoder_ != nullptr ? encoder_->getProfile() : nullptr);
    }
    return profile_.get();
}

std::weak_ptr<MediaEncoderDelegate> MediaEncoderWrapper::delegate() const {
    std::lock_guard<std::mutex> guard(delegateLock_);
    return delegate_;
}

void MediaEncoderWrapper::setDelegate(std::weak_ptr<MediaEncoderDelegate> delegate) {
    std::lock_guard<std::mutex> guard(delegateLock_);
    delegate_ = std::move(delegate);
}

void MediaEncoderWrapper::Post(void* user, std::function<void(MediaEncoderWrapper&, MediaEncoderDelegate*)> report) {
    // Empty once the owner let go: the wrapper is being destroyed and waits for this thread.
    std::shared_ptr<MediaEncoderWrapper> self = static_cast<MediaEncoderWrapper*>(user)->weak_from_this().lock();
    if (self == nullptr) {
        return;
    }
    // Capturing self by value keeps the wrapper alive while the report waits in the queue.
    auto run = [self, report = std::move(report)] {
        // Read when the report runs: a delegate gone meanwhile gets nothing.
        std::shared_ptr<MediaEncoderDelegate> delegate = self->delegate().lock();
        report(*self, delegate.get());
    };
    RunOnGuiThread(std::move(run));
}

void MediaEncoderWrapper::EngineStart(void* user) {
    Post(user, [](MediaEncoderWrapper& self, MediaEncoderDelegate* delegate) {
        // Set even without a delegate, so status() stays meaningful to a caller that only polls.
        self.status_.store(Encoding);
        if (delegate != nullptr) {
            delegate->encodingStart(&self);
        }
    });
}

void MediaEncoderWrapper::EngineProgress(void* user, double progress, double /*value*/, double fps) {
    Post(user, [progress, fps](MediaEncoderWrapper& self, MediaEncoderDelegate* delegate) {
        if (delegate != nullptr) {
            delegate->encodingProcess(&self, progress, fps);
        }
    });
}

void MediaEncoderWrapper::EngineFinish(void* user, bool videoOk, const std::string& videoMessage, bool audioOk,
                                       const std::string& audioMessage) {
    // The engine's texts live only for this call.
    Post(user, [videoOk, audioOk, vmsg = QString::fromStdString(videoMessage),
                amsg = QString::fromStdString(audioMessage)](MediaEncoderWrapper& self, MediaEncoderDelegate* delegate) {
        // Set before the delegate is called. A delegate that starts the next audio track from
        // inside encodingFinish moves the status to Ready and then StartAsked, and a later store
        // here would wipe that out.
        self.status_.store(Finished);
        if (delegate != nullptr) {
            delegate->encodingFinish(&self, videoOk, vmsg, audioOk, amsg);
        }
    });
}
