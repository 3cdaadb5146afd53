#pragma once
// A bounded queue of owned pointers between one producer thread and one consumer thread. It carries
// frame trees from the merge to the display and decoded frames from a decoder to a merge.
//
// The queue owns what it holds: elements it drops (an inactive queue, clear, deactivation,
// destruction) are freed with `Deleter`. One mutex guards everything; one condition variable serves
// both directions and every change wakes all waiters.
//
// Besides its count, a queue can be bounded by the bytes its elements hold (as a weigh function
// tells): full-size pictures then wait a few at a time where small ones still fill the count. An
// element always enters an empty queue, however heavy.
//
// A producer whose elements are costly to hold (decoded pictures) can wait for room before it makes
// the next one (waitForRoom), instead of making it and then holding it while the queue is full.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

template <typename T>
struct DefaultQueueDeleter {
    void operator()(T* element) const { delete element; }
};

template <typename T, typename Deleter = DefaultQueueDeleter<T>>
class BlockingQueue {
public:
    using Weigh = size_t (*)(const T*);

    explicit BlockingQueue(size_t capacity, bool active = true) : capacity_(capacity), active_(active) {
        finished_ = !active;
    }
    ~BlockingQueue() { setActive(false); }
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    // Queues the element, waiting while the queue is full. False when the queue is (or becomes)
    // inactive: the element is then freed.
    bool push(T* element) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            if (!active_) {
                Deleter()(element);
                condition_.notify_all();
                return false;
            }
            const size_t weight = weigh_ != nullptr && element != nullptr ? weigh_(element) : 0;
            if (hasRoomFor(weight)) {
                queue_.push_back({element, weight});
                bytes_ += weight;
                lastWeight_ = weight;
                condition_.notify_all();
                return true;
            }
            condition_.wait(lock);
        }
    }

    // Waits until an element as heavy as the last one pushed would enter (or the queue is
    // inactive); false when inactive. With one producer the room stays until it pushes.
    bool waitForRoom() {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return !active_ || hasRoomFor(lastWeight_); });
        return active_;
    }

    // Waits until an element is queued or the queue has ended; true when one is there to pop (it
    // stays queued). Only the consumer may use the answer: it alone takes elements out.
    bool waitFront() {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return !active_ || !queue_.empty() || finished_; });
        return active_ && !queue_.empty();
    }

    // The front element, or null: at once when not waiting or when the end mark is set and the
    // queue is empty; when waiting, null only once the queue is deactivated.
    T* pop(bool wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        T* result = nullptr;
        while (active_) {
            if (!queue_.empty()) {
                result = queue_.front().element;
                bytes_ -= queue_.front().weight;
                queue_.pop_front();
                break;
            }
            if (finished_ || !wait) {
                break;
            }
            condition_.wait(lock);
        }
        condition_.notify_all();
        return result;
    }

    // The producer's end mark.
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (active_) {
            finished_ = true;
            condition_.notify_all();
        }
    }
    void clearFinish() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (active_) {
            finished_ = false;
            condition_.notify_all();
        }
    }
    bool isFinished() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

    // Frees every queued element, front first; the queue stays active.
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (active_) {
            dropAll();
            condition_.notify_all();
        }
    }

    // Activation clears the end mark; deactivation sets it, wakes every waiter and frees every
    // queued element.
    void setActive(bool active) {
        std::lock_guard<std::mutex> lock(mutex_);
        active_ = active;
        finished_ = !active;
        if (!active) {
            dropAll();
        }
        condition_.notify_all();
    }
    bool isActive() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return active_;
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }
    size_t capacity() const { return capacity_; }

    // Bounds the queue by bytes as well (0: by its count alone). Set while nothing is queued;
    // weights are taken when elements enter.
    void setByteBudget(size_t budget, Weigh weigh) {
        std::lock_guard<std::mutex> lock(mutex_);
        byteBudget_ = weigh != nullptr ? budget : 0;
        weigh_ = byteBudget_ != 0 ? weigh : nullptr;
        condition_.notify_all();
    }
    size_t byteBudget() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return byteBudget_;
    }
    // The weight of what is queued now.
    size_t bytes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }

private:
    struct Entry {
        T* element;
        size_t weight;
    };

    bool hasRoomFor(size_t weight) const {
        return queue_.size() < capacity_ && (queue_.empty() || byteBudget_ == 0 || bytes_ + weight <= byteBudget_);
    }
    void dropAll() {
        while (!queue_.empty()) {
            T* element = queue_.front().element;
            queue_.pop_front();
            Deleter()(element);
        }
        bytes_ = 0;
    }

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<Entry> queue_;
    size_t byteBudget_ = 0;
    Weigh weigh_ = nullptr;
    size_t bytes_ = 0;
    size_t lastWeight_ = 0;
    bool active_ = true;
    bool finished_ = false;
};
