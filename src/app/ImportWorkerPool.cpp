/*
 * Probes a list of import jobs on several threads while the importing thread waits for single jobs
 * and takes their results. The job list is filled before the threads start and stays fixed while
 * they run, so workers walk it without a lock and claim jobs through each job's atomic state. A
 * job's mutex and condition announce its result; the pool's own pair serves the delayed start and
 * the wait for the last worker.
 */
#include "app/ImportWorkerPool.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "app/CreateMediaFileResource.h"
#include "base/CLog.h"
#include "resource/SubtitleFileResource.h"

namespace {

// Workers after the first wait before they start, so that one file is probed alone first (opening
// the first file warms FFmpeg's shared state): until that first probe has ended, and never longer
// than this. Waiting out the whole delay when the first probe ended early would only leave the
// workers idle.
constexpr std::chrono::milliseconds kLateStartDelay{50};

std::string PathOf(Resource* resource) {
    if (auto* media = dynamic_cast<MediaFileResource*>(resource)) {
        return media->GetPath();
    }
    if (auto* subtitle = dynamic_cast<SubtitleFileResource*>(resource)) {
        return subtitle->GetPath();
    }
    return std::string();
}

}  // namespace

ImportJob::ImportJob(CApplication* app, std::string jobTitle, std::string jobPath, std::string jobUuid,
                     uint64_t jobStatus)
    : application(app),
      title(std::move(jobTitle)),
      path(std::move(jobPath)),
      uuid(std::move(jobUuid)),
      status(jobStatus) {}

// Wraps a resource that is already there. Starting as EXISTING, the job is never claimed by a
// worker, counts as done at once, and its result is not deleted by the pool. The resource must not
// be null.
ImportJob::ImportJob(CApplication* app, Resource* existing, uint64_t jobStatus)
    : application(app),
      title(existing->GetTitle()),
      path(PathOf(existing)),
      uuid(existing->GetUuid()),
      status(jobStatus),
      state(EXISTING),
      result(existing) {}

bool ImportJob::IsDone() const {
    const int now = state.load();
    return now == PROBED || now == NO_RESULT || now == EXISTING;
}

ImportWorkerPool::ImportWorkerPool(MediaFileResourceFactoryFunc factory) : factory_(factory) {}

ImportWorkerPool::~ImportWorkerPool() {
    Stop();
    for (const auto& job : jobs_) {
        {
            std::lock_guard<std::mutex> guard(job->mutex);
            job->condition.notify_all();
        }
        // Only a probed result that nobody took is still the pool's to delete; TakeResult leaves
        // null behind, and an EXISTING result belongs elsewhere.
        if (job->state.load() == ImportJob::PROBED) {
            delete job->result;
            job->result = nullptr;
        }
    }
    jobs_.clear();
}

void ImportWorkerPool::AddJob(std::unique_ptr<ImportJob> job) {
    std::lock_guard<std::mutex> guard(threadsMutex_);
    // Once threads exist the list must not grow, because workers iterate it unlocked; a late job
    // is dropped silently.
    if (threads_.empty() && job != nullptr) {
        jobs_.push_back(std::move(job));
    }
}

bool ImportWorkerPool::Start() {
    std::lock_guard<std::mutex> guard(threadsMutex_);
    if (!threads_.empty()) {
        return true;
    }
    if (abort_.load()) {
        return false;
    }
    const size_t count = std::min(jobs_.size(), kMaxWorkers);
    // Counted before any thread exists: a Stop that comes at once waits for all of them.
    running_.store(static_cast<int>(count));
    threads_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        try {
            threads_.emplace_back(&ImportWorkerPool::WorkerBody, this, i);
        } catch (const std::system_error& error) {
            FW_LOG(LOG_ERROR, "cannot start an import worker: %s", error.what());
            // Takes off the workers that will never run: with count 4 and a failure at i = 2, two
            // are subtracted and the two started ones count themselves down.
            running_.fetch_sub(static_cast<int>(count - i));
            Abort();
            for (std::jthread& thread : threads_) {
                thread.join();
            }
            return false;
        }
    }
    return true;
}

void ImportWorkerPool::Abort() {
    abort_.store(true);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        condition_.notify_all();
    }
    for (const auto& job : jobs_) {
        // Taking the mutex before notifying closes the gap in which a waiter has tested abort_ but
        // is not yet asleep; without it the wake-up could be lost.
        std::lock_guard<std::mutex> guard(job->mutex);
        job->condition.notify_all();
    }
}

void ImportWorkerPool::Stop() {
    Abort();
    std::lock_guard<std::mutex> guard(threadsMutex_);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A probe already running is not interrupted, so this wait lasts until its factory call
        // returns.
        condition_.wait(lock, [this] { return running_.load() == 0; });
    }
    for (std::jthread& thread : threads_) {
        // Threads stay in the list after joining, and the destructor calls Stop again, so a second
        // pass must skip them.
        if (thread.joinable()) {
            thread.join();
        }
    }
}

bool ImportWorkerPool::WaitForJob(ImportJob& job) {
    std::unique_lock<std::mutex> lock(job.mutex);
    job.condition.wait(lock, [&] { return job.IsDone() || abort_.load(); });
    // After an abort this is still true for a job that had finished; false means that no result is
    // ready.
    return job.IsDone();
}

Resource* ImportWorkerPool::TakeResult(ImportJob& job) {
    std::lock_guard<std::mutex> guard(job.mutex);
    Resource* resource = job.result;
    if (job.state.load() == ImportJob::PROBED) {
        // The importing thread owns it from here; the pool must not delete it.
        job.result = nullptr;
    }
    return resource;
}

void ImportWorkerPool::ReleaseLateWorkers() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!firstProbeEnded_) {
        firstProbeEnded_ = true;
        condition_.notify_all();
    }
}

void ImportWorkerPool::WorkerBody(size_t index) {
    if (index > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait_for(lock, kLateStartDelay, [this] { return abort_.load() || firstProbeEnded_; });
    }
    for (const auto& job : jobs_) {
        if (abort_.load()) {
            break;
        }
        int expected = ImportJob::WAITING;
        // The exchange succeeds for exactly one worker per job; the others see a state other than
        // WAITING and move on.
        if (job->state.compare_exchange_strong(expected, ImportJob::CLAIMED)) {
            Probe(*job);
            if (index == 0) {
                ReleaseLateWorkers();
            }
        }
    }
    if (index == 0) {
        // Nothing was left to probe: the others need not wait either.
        ReleaseLateWorkers();
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // fetch_sub returns the old value, so 1 marks the last worker. Counting down under mutex_
    // keeps Stop from missing the notification between its test and its sleep.
    if (running_.fetch_sub(1) == 1) {
        condition_.notify_all();
    }
}

void ImportWorkerPool::Probe(ImportJob& job) {
    job.state.store(ImportJob::PROBING);
    TakeMediaRefusalReason();  // nothing left from this thread's last probe
    MediaFileResource* resource =
        factory_ != nullptr
            ? factory_(job.application, job.path.c_str(), job.uuid.empty() ? nullptr : job.uuid.c_str())
            : nullptr;
    std::string refusal = resource == nullptr ? TakeMediaRefusalReason() : std::string();
    // The factory ran without the lock, so only publishing is serialised. Result and refusal are
    // set before the state, so whoever sees the job done finds both in place.
    std::lock_guard<std::mutex> guard(job.mutex);
    job.result = resource;
    job.refusal = std::move(refusal);
    job.state.store(resource != nullptr ? ImportJob::PROBED : ImportJob::NO_RESULT);
    job.condition.notify_all();
}
