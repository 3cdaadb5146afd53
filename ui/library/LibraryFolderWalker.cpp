/*
 * Each start() runs on its own thread, which builds a file list and posts it back as a queued
 * call; that call joins the thread, drops its job and then runs the callback. The job list is
 * touched only on the object's thread, while the stop flag is shared with the workers.
 */
#include "library/LibraryFolderWalker.h"

#include <QMetaObject>

#include "util/NativeFileNames.h"

LibraryFolderWalker::LibraryFolderWalker(Walk walk, QObject* parent) : QObject(parent), walk_(std::move(walk)) {}

LibraryFolderWalker::~LibraryFolderWalker() {
    // Must be set before joining, or the destructor would wait for complete walks.
    stop_ = true;
    for (Job& job : jobs_) {
        if (job.thread.joinable()) {
            job.thread.join();
        }
    }
    // Results posted meanwhile are dropped with this object's pending events.
}

void LibraryFolderWalker::start(const QStringList& paths, Done done) {
    const int id = ++nextId_;
    Job& job = jobs_.emplace_back();
    job.id = id;
    job.thread = std::thread([this, id, paths, done = std::move(done)]() mutable {
        QStringList files;
        for (const QString& path : paths) {
            if (stop_) {
                return;
            }
            const NativeFileKind kind = NativeFileKindOf(path);
            if (kind == NativeFileKind::Missing) {
                continue;
            }
            if (kind == NativeFileKind::Folder) {
                files += walk_(path, stop_);
            } else {
                files << path;
            }
        }
        // A stopped walk may have returned a partial list, so it is discarded and `done` is not
        // called.
        if (stop_) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, files = std::move(files), done = std::move(done)] {
                // Runs before `done`, so running() no longer counts this walk inside the callback.
                finish(id);
                if (done) {
                    done(files);
                }
            },
            Qt::QueuedConnection);
    });
}

void LibraryFolderWalker::finish(int id) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->id == id) {
            if (it->thread.joinable()) {
                it->thread.join();  // it has posted its result: it is returning
            }
            jobs_.erase(it);
            return;
        }
    }
}
