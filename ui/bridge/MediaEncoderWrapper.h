#pragma once
// The export window's handle on one export run. The wrapper creates and owns one engine encoder,
// sets it up over a timeline with the project's background colour and frame rate, starts and stops
// it, and turns the encoder's start, progress and finish reports, which arrive on the encoder's
// threads, into calls of its delegate on the GUI thread, in the order the encoder made them.
//
// Wrappers are shared objects (create/createForAudio): a report queued for the GUI thread keeps its
// wrapper alive until it has run, so the owner may let go at any time. The delegate is held weakly;
// a delegate that is gone when a report runs gets nothing.

#include <QColor>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "bridge/MediaEncoderProfile.h"
#include "encoder/ExportSettings.h"

class GraphicItem;
class IEncoder;
class TimelineWrapper;
class MediaEncoderWrapper;

// Receives the reports of an export, on the GUI thread.
class MediaEncoderDelegate {
public:
    virtual ~MediaEncoderDelegate() = default;
    virtual void encodingStart(MediaEncoderWrapper* encoder) = 0;
    virtual void encodingProcess(MediaEncoderWrapper* encoder, double progress, double fps) = 0;
    // Also after a stop; the messages are the engine's (empty when it gave none).
    virtual void encodingFinish(MediaEncoderWrapper* encoder, bool videoOk, const QString& videoMessage,
                                bool audioOk, const QString& audioMessage) = 0;
};

// What an export needs of the project: the engine timeline to encode, the project's background
// colour and frame rate (the project settings' backgroundColor and frameRate).
struct MediaEncoderSource {
    GraphicItem* timeline = nullptr;
    QColor background = Qt::black;
    VideoFPS frameRate{25, 1};
};

// The source of a bridge timeline: its engine timeline with its project's background colour and
// frame rate (black and 25 fps without project settings).
MediaEncoderSource EncoderSourceOf(const TimelineWrapper& timeline);

class MediaEncoderWrapper : public std::enable_shared_from_this<MediaEncoderWrapper> {
public:
    enum Status : unsigned { Ready = 0, StartAsked = 1, Encoding = 2, StopAsked = 3, Finished = 4 };

    // A video export of `size` (truncated to whole pixels); `hardware` allows hardware encoding
    // for H.264 and HEVC.
    static std::shared_ptr<MediaEncoderWrapper> create(std::weak_ptr<MediaEncoderDelegate> delegate,
                                                       const MediaEncoderSource& source, QSizeF size, bool hardware);
    // An audio-only export (one file per track, each through refreshAudioTimeline).
    static std::shared_ptr<MediaEncoderWrapper> createForAudio(std::weak_ptr<MediaEncoderDelegate> delegate,
                                                               const MediaEncoderSource& source);
    // The same over a bridge timeline (`EncoderSourceOf`).
    static std::shared_ptr<MediaEncoderWrapper> create(std::weak_ptr<MediaEncoderDelegate> delegate,
                                                       const TimelineWrapper& timeline, QSizeF size, bool hardware) {
        return create(std::move(delegate), EncoderSourceOf(timeline), size, hardware);
    }
    static std::shared_ptr<MediaEncoderWrapper> createForAudio(std::weak_ptr<MediaEncoderDelegate> delegate,
                                                               const TimelineWrapper& timeline) {
        return createForAudio(std::move(delegate), EncoderSourceOf(timeline));
    }
    ~MediaEncoderWrapper();
    MediaEncoderWrapper(const MediaEncoderWrapper&) = delete;
    MediaEncoderWrapper& operator=(const MediaEncoderWrapper&) = delete;

    // Sets the encoder up again, audio only, over another timeline; status back to Ready. The
    // settings view stays valid.
    void refreshAudioTimeline(const MediaEncoderSource& source);
    void refreshAudioTimeline(const TimelineWrapper& timeline) { refreshAudioTimeline(EncoderSourceOf(timeline)); }
    // Status StartAsked; encodes the whole timeline.
    void startEncoding();
    // Status StopAsked; the finish report follows.
    void stopEncoding();
    // While held, an export that has encoded everything waits before its file is written under the
    // target name; a stop meanwhile leaves no file (IEncoder::holdFinish).
    void holdFinish(bool hold);
    // Deletes the encoder (the settings view is unusable from then on).
    void cppRelease();

    // The settings view, made at the first call.
    MediaEncoderProfile* getProfile();
    IEncoder* EncoderInst() const { return encoder_; }

    std::weak_ptr<MediaEncoderDelegate> delegate() const;
    void setDelegate(std::weak_ptr<MediaEncoderDelegate> delegate);
    unsigned status() const { return status_.load(); }
    void setStatus(unsigned status) { status_.store(status); }

    // The encoder's reports, as the engine calls them (user = the wrapper). Public so that a test
    // can feed them in an order of its choosing.
    static void EngineStart(void* user);
    static void EngineProgress(void* user, double progress, double value, double fps);
    static void EngineFinish(void* user, bool videoOk, const std::string& videoMessage, bool audioOk,
                             const std::string& audioMessage);

private:
    explicit MediaEncoderWrapper(std::weak_ptr<MediaEncoderDelegate> delegate);
    void setUp(const MediaEncoderSource& source, int width, int height, bool hardware, bool audioOnly);
    // Runs `report` on the GUI thread (at once when already there) with the wrapper kept alive;
    // dropped when the wrapper is already going away.
    static void Post(void* user, std::function<void(MediaEncoderWrapper&, MediaEncoderDelegate*)> report);

    IEncoder* encoder_ = nullptr;  // owned
    std::unique_ptr<MediaEncoderProfile> profile_;
    mutable std::mutex delegateLock_;
    std::weak_ptr<MediaEncoderDelegate> delegate_;
    std::atomic<unsigned> status_{Ready};
};
