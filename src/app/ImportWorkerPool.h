#pragma once
// The probing side of media import: one job per file, probed in parallel by up to five workers
// while the importing thread consumes the results strictly in list order. The first worker probes
// one file alone; the others join as soon as that probe has ended (at the latest after 50 ms).
//
// The pool owns its worker threads and joins them in Stop (and on destruction), so no worker can
// outlive the jobs it walks. Stop may be called from any thread, also while another Stop runs.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "resource/MediaFileResource.h"

class CApplication;
class Resource;

struct ImportJob {
    enum State : int {
        WAITING = 0,
        CLAIMED = 1,
        PROBING = 2,
        PROBED = 3,     // a new resource
        NO_RESULT = 4,  // the file could not be read
        EXISTING = 5,   // the resource was already in the library
    };

    // A job for a file that is still to be probed.
    ImportJob(CApplication* application, std::string title, std::string path, std::string uuid, uint64_t status);
    // A job for a resource that already exists (state EXISTING, result = the resource; title,
    // path and uuid are the resource's).
    ImportJob(CApplication* application, Resource* existing, uint64_t status);

    // True once the state is PROBED, NO_RESULT or EXISTING.
    bool IsDone() const;

    CApplication* application = nullptr;
    std::string title;
    std::string path;
    std::string uuid;
    uint64_t status = 0;
    std::atomic<int> state{WAITING};
    std::mutex mutex;
    std::condition_variable condition;
    // Written by the probing worker before it sets the final state under `mutex`. A new resource
    // belongs to the job until the importing thread takes it (TakeResult).
    Resource* result = nullptr;
    // Why the factory made nothing (NO_RESULT), in words for the user; may be empty.
    std::string refusal;
    // A project's entry: what stays in the project when the file cannot be read (kind 0: nothing).
    int32_t placeholderKind = 0;
    std::string placeholderPath;
    double placeholderDurationSec = 0.0;
};

class ImportWorkerPool {
public:
    static constexpr size_t kMaxWorkers = 5;

    explicit ImportWorkerPool(MediaFileResourceFactoryFunc factory);
    // Stops the workers, then deletes the jobs and every new resource that was not taken.
    ~ImportWorkerPool();
    ImportWorkerPool(const ImportWorkerPool&) = delete;
    ImportWorkerPool& operator=(const ImportWorkerPool&) = delete;

    // Appends a job (owned). Only before Start.
    void AddJob(std::unique_ptr<ImportJob> job);
    const std::vector<std::unique_ptr<ImportJob>>& Jobs() const { return jobs_; }

    // Starts min(jobs, 5) workers when none runs. False (logged) when a worker thread cannot be
    // created: the pool is then aborted and the workers that did start are joined.
    bool Start();
    // Raises the abort flag, wakes every waiter and joins the workers. Safe from any thread.
    void Stop();
    bool IsAborted() const { return abort_.load(); }

    // Waits until the job is done or the pool is aborted; true when the job is done.
    bool WaitForJob(ImportJob& job);
    // The job's resource for the importing thread (null in NO_RESULT): a new one passes to the
    // caller, and the job keeps its state.
    Resource* TakeResult(ImportJob& job);

    int RunningWorkers() const { return running_.load(); }

private:
    // Raises the abort flag and wakes the workers' start delay and every job's waiter.
    void Abort();
    void WorkerBody(size_t index);
    // Lets the workers after the first start (once the first worker's first probe has ended).
    void ReleaseLateWorkers();
    void Probe(ImportJob& job);

    MediaFileResourceFactoryFunc factory_;
    std::vector<std::unique_ptr<ImportJob>> jobs_;
    std::atomic<int> running_{0};
    std::atomic<bool> abort_{false};
    std::mutex mutex_;
    std::condition_variable condition_;
    bool firstProbeEnded_ = false;  // guarded by mutex_
    std::mutex threadsMutex_;  // guards threads_ and serialises Start and Stop
    std::vector<std::jthread> threads_;
};
