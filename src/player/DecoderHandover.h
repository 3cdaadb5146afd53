#pragma once
// What an export's forward decoder hands on to the range that follows its own in the same file (the
// part of a clip under a transition after the part before it, the held last picture after that):
// the open input and decoder where its range ended, and the last frames it decoded. The next range
// then decodes on from there instead of seeking back to a key frame and decoding up to its start
// once more. It replays the kept frames through its own selection first: they are the frames a
// decoder opened afresh would see from just before that start, so it hands on the same pictures.
//
// One per lane: a range's decoder parks its state here as its run ends, the next range's decoder
// takes it at its start. Thread safe.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct FileFmt;

class DecoderHandover {
public:
    // A decoder's state where its range ended; owns what it holds.
    struct State {
        AVFormatContext* input = nullptr;
        AVCodecContext* codec = nullptr;
        // The record the state was decoded for (the file, its stream, how it decodes).
        std::string path;
        int32_t streamIndex = -1;
        int32_t threadCount = 0;
        bool deinterlace = false;
        std::deque<AVFrame*> tail;  // the last frames received, in order, pts in stream ticks
        bool receivePending = false;  // the decoder may hold further frames before more packets
        int64_t lastPacketPts = 0;

        State() = default;
        State(State&& other) noexcept;
        State& operator=(State&& other) noexcept;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State();

        bool empty() const { return input == nullptr || codec == nullptr; }
        // Whether this is the state of `file`'s stream, decoded as `file` asks.
        bool isFor(const FileFmt& file) const;
        void free();
    };

    DecoderHandover() = default;
    DecoderHandover(const DecoderHandover&) = delete;
    DecoderHandover& operator=(const DecoderHandover&) = delete;

    // Keeps `state`, letting go of any state kept before.
    void park(State state);
    // The kept state when it is `file`'s; otherwise it is let go and the answer is empty.
    State take(const FileFmt& file);
    void release();
    bool holds();

private:
    std::mutex lock_;
    State parked_;
};
