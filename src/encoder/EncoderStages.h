#pragma once
// The FFmpeg layer of export: stream parameter records, filter stages that convert the frames the
// feeds deliver into what the encoder wants, and encoder stages that turn frames into packets.
// Stages are chained by bounded blocking queues and each stage's loop runs on a thread of its own
// (owned by OutputMediaFile). Inside this library the stages report failures as
// std::runtime_error; OutputMediaFile catches them, nothing throws out of fw_encoder.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

extern "C" {
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVCodecContext;
struct AVFormatContext;
struct AVAudioFifo;
struct AVFilterContext;
struct AVFilterGraph;
}

namespace encoder {

struct Ratio {
    int32_t num = 0;
    int32_t den = 1;
};

// A first-in-first-out queue of frames or packets between two stages. A null item is the
// end-of-stream marker. Items dropped by the queue (queued at stop, pushed after stop) are handed
// to the discard function, which frees them. Besides its count, a queue can be bounded by the bytes
// its items hold (as the weigh function tells): full-size pictures then queue a few at a time while
// small ones still fill the count. An item is always let into an empty queue, however large.
template <typename T>
class BoundedQueue {
public:
    using Discard = void (*)(T**);
    using Weigh = size_t (*)(const T*);

    BoundedQueue(size_t capacity, Discard discard) : capacity_(capacity == 0 ? 1 : capacity), discard_(discard) {}
    BoundedQueue(size_t capacity, Discard discard, size_t byteBudget, Weigh weigh)
        : capacity_(capacity == 0 ? 1 : capacity), discard_(discard), byteBudget_(byteBudget), weigh_(weigh) {}
    ~BoundedQueue() { stop(); }
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Appends, waiting while the queue is full and open; a stopped queue discards the item.
    void push(T* item) {
        const size_t weight = weightOf(item);
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [this, weight] { return !open_ || hasRoomFor(weight); });
        if (!open_) {
            drop(item);
            return;
        }
        items_.push_back(item);
        bytes_ += weight;
        lastWeight_ = weight;
        notEmpty_.notify_one();
    }
    // Waits until an item as heavy as the last one pushed would enter (or the queue is stopped):
    // a stage that waits here before it makes its next frame holds none while the queue is full.
    // False once stopped.
    bool waitForRoom() {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [this] { return !open_ || hasRoomFor(lastWeight_); });
        return open_;
    }
    // The oldest item; null when the queue is stopped or the item taken is the end marker.
    T* pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return !open_ || !items_.empty(); });
        if (!open_) {
            return nullptr;
        }
        T* item = items_.front();
        items_.pop_front();
        bytes_ -= std::min(bytes_, weightOf(item));
        notFull_.notify_all();  // a smaller item may fit where a larger one still waits
        return item;
    }
    // Moves the oldest item of `from` to the end of this queue in one step, so that it is never in
    // neither queue (a caller waiting for room in both sees it in one of them). For the one stage
    // that pops `from` and pushes here, once this queue has room. False, nothing moved, when either
    // queue is stopped or `from` is empty.
    bool moveFrontFrom(BoundedQueue& from) {
        std::scoped_lock lock(from.mutex_, mutex_);
        if (!open_ || !from.open_ || from.items_.empty()) {
            return false;
        }
        T* item = from.items_.front();
        from.items_.pop_front();
        from.bytes_ -= std::min(from.bytes_, from.weightOf(item));
        const size_t weight = weightOf(item);
        items_.push_back(item);
        bytes_ += weight;
        lastWeight_ = weight;
        from.notFull_.notify_all();
        notEmpty_.notify_one();
        return true;
    }
    // Like pop, but the item stays queued.
    T* front() {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return !open_ || !items_.empty(); });
        return open_ ? items_.front() : nullptr;
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_.size();
    }
    size_t bytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }
    // Closes the queue, discards everything queued and wakes every waiter.
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        for (T* item : items_) {
            drop(item);
        }
        items_.clear();
        bytes_ = 0;
        notEmpty_.notify_all();
        notFull_.notify_all();
    }
    void finish(bool now) {
        if (now) {
            stop();
        } else {
            push(nullptr);
        }
    }
    void reopen() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
    }

private:
    void drop(T* item) {
        if (item != nullptr && discard_ != nullptr) {
            discard_(&item);
        }
    }
    size_t weightOf(const T* item) const { return item != nullptr && weigh_ != nullptr ? weigh_(item) : 0; }
    bool hasRoomFor(size_t weight) const {
        if (items_.empty()) {
            return true;
        }
        return items_.size() < capacity_ && (byteBudget_ == 0 || bytes_ + weight <= byteBudget_);
    }

    std::list<T*> items_;
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    size_t capacity_;
    bool open_ = true;
    Discard discard_;
    size_t byteBudget_ = 0;  // 0: bounded by the count alone
    Weigh weigh_ = nullptr;
    size_t bytes_ = 0;
    size_t lastWeight_ = 0;
};

using FrameQueue = BoundedQueue<AVFrame>;
using PacketQueue = BoundedQueue<AVPacket>;

// Frame and packet queues of the export free what they drop.
void discardFrame(AVFrame** frame);
void discardPacket(AVPacket** packet);
// What a queue of video frames between the export's stages may hold: one full-HD picture (RGBA or
// YUV), a few smaller ones. The encoder keeps its own look-ahead, so longer queues only cost memory:
// a decoded picture waiting here also keeps a buffer of its decoder's pool.
constexpr size_t kVideoQueueBytes = 4u << 20;

class MediaParameter {
public:
    virtual ~MediaParameter() = default;

    // Nothing when either is null; otherwise inserts or replaces.
    void setOption(const char* key, const char* value);
    void clearOptions() { options.clear(); }

    std::map<std::string, std::string> options;
    int32_t bitRate = 0;
    std::string encoderName;
    Ratio timeBase{0, 1};
};

class VideoParameter : public MediaParameter {
public:
    int32_t width = 1920;
    int32_t height = 1080;
    Ratio frameRate{30, 1};
    Ratio aspect{16, 9};
    int32_t pixelFormat = 0;  // AV_PIX_FMT_YUV420P
    int32_t qmin = 5;
    int32_t qmax = 30;
    bool flip = false;
    // The frames hold BT.709 limited-range YUV: RGB input is converted with that matrix and the
    // stream is tagged so.
    bool bt709 = false;
    int32_t bitRateMode = 0;  // 0 quality, 1 constant, 2 average
};

class AudioParameter : public MediaParameter {
public:
    int32_t channels = 2;
    uint64_t channelLayout = 0;  // 0: default layout of `channels`
    int32_t sampleRate = 44100;
    int32_t sampleFormat = 0;
    int32_t bitRateMode = 1;  // 0 quality, 1 constant, 2 average
    int32_t compressionLevel = 0;
    int32_t globalQuality = 0;
};

class Encoder {
public:
    explicit Encoder(size_t packetCapacity);
    virtual ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Opens the encoder and adds its stream to `format`; throws on failure.
    virtual void open(const MediaParameter* parameter, AVFormatContext* format);
    void setInput(FrameQueue* input) { input_ = input; }
    // The encoding loop; pushes the end marker before returning or throwing.
    void run();
    PacketQueue& output() { return output_; }

    bool codecTimeBase(Ratio* out) const;
    bool streamTimeBase(Ratio* out) const;
    int streamIndex() const;
    AVCodecContext* codecContext() const { return codec_; }

protected:
    virtual AVFrame* getFrame();

    PacketQueue output_;
    FrameQueue* input_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    int64_t nextPts_ = 0;
};

class VideoEncoder : public Encoder {
public:
    explicit VideoEncoder(size_t packetCapacity = 20) : Encoder(packetCapacity) {}
};

class AudioEncoder : public Encoder {
public:
    explicit AudioEncoder(size_t packetCapacity = 100) : Encoder(packetCapacity) {}
    ~AudioEncoder() override;

    void open(const MediaParameter* parameter, AVFormatContext* format) override;
    // Before the run: `samples` of silence go in front of the input, at negative times, so that the
    // input's first sample keeps time 0. Throws when they cannot be queued.
    void leadWithSilence(int samples);

protected:
    AVFrame* getFrame() override;

private:
    AVAudioFifo* fifo_ = nullptr;
    bool inputEnded_ = false;
};

class Filter {
public:
    // byteBudget 0: the output queue is bounded by its count alone.
    explicit Filter(size_t frameCapacity, size_t byteBudget = 0);
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    virtual void init(const MediaParameter* input, const MediaParameter* output);
    void setInput(FrameQueue* input) { input_ = input; }
    // The filtering loop; pushes the end marker before returning or throwing.
    void run();
    FrameQueue& output() { return output_; }
    // True while the stage converts frames through a graph (false: frames pass unchanged), whether
    // the graph is built yet or waits for the first frame that needs it.
    bool hasGraph() const { return graph_ != nullptr || graphDeferred_; }
    // Whether that graph is built (and holds its filters' memory).
    bool graphBuilt() const { return graph_ != nullptr; }
    // Whether a frame goes on without the graph (it is in the output's form already).
    virtual bool passesUnchanged(const AVFrame* frame) const;
    // The graph description used by the last init, empty without a graph.
    const std::string& description() const { return description_; }

protected:
    void freeGraph();
    // Builds the graph init checked and let go (graphDeferred_); throws as init does.
    virtual void buildGraph() {}

    FrameQueue output_;
    FrameQueue* input_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterGraph* graph_ = nullptr;
    bool graphDeferred_ = false;
    std::string description_;
};

class VideoFilter : public Filter {
public:
    explicit VideoFilter(size_t frameCapacity = 20) : Filter(frameCapacity, kVideoQueueBytes) {}
    void init(const MediaParameter* input, const MediaParameter* output) override;
    // A frame in the output's pixel format and size while the graph converts from another format:
    // a picture that was never composited, which the graph (its flip) must not touch.
    bool passesUnchanged(const AVFrame* frame) const override;

private:
    // The graph init checks is built again only when a frame needs it: most exports hand every frame
    // on in the encoder's format, and the scaler of a canvas-sized conversion holds its tables.
    void buildGraph() override;
    void build(const std::string& prefix);

    std::string sourceArguments_;
    int32_t inputFormat_ = -1;
    int32_t outputFormat_ = -1;
    int32_t outputWidth_ = 0;
    int32_t outputHeight_ = 0;
};

class AudioFilter : public Filter {
public:
    explicit AudioFilter(size_t frameCapacity = 100) : Filter(frameCapacity) {}
    void init(const MediaParameter* input, const MediaParameter* output) override;
};

// FFmpeg's text for an error code.
std::string ffmpegErrorText(int code, size_t bufferSize = 64);

}  // namespace encoder
