#pragma once
// Work spread over threads kept from one call to the next, for work too short per call to pay for
// starting threads each time (an audio block, say). The threads start on the first call that needs
// them and end with the object.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class KeptThreads {
public:
    // `helpers`: threads besides the calling one (0 or less: the caller does everything).
    explicit KeptThreads(int helpers);
    ~KeptThreads();
    KeptThreads(const KeptThreads&) = delete;
    KeptThreads& operator=(const KeptThreads&) = delete;

    int helpers() const { return helpers_; }

    // Calls job(i) once for every i in [0, count) and returns when all are done. Indices are dealt
    // round: the caller takes 0, helpers+1, ...; helper k takes k, k+helpers+1, .... `job` must not
    // throw. Calls come from one thread at a time.
    void forEach(int count, const std::function<void(int)>& job);

private:
    void serve(int index);

    const int helpers_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int stride_ = 1;
    std::uint64_t round_ = 0;
    int running_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};
