#pragma once
// Walks the folders of an import (dropped from the file manager or chosen in the open dialog) on a
// worker thread, so that a large tree never stalls the window, and hands the files found back on
// the GUI thread. Each walk has a thread of its own. Destroying the walker stops the walks still
// running (each ends at its next entry) and waits for them; no result arrives after that.

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <thread>

class LibraryFolderWalker : public QObject {
    Q_OBJECT
public:
    // Lists the files below a folder; ends early once `stop` is set.
    using Walk = std::function<QStringList(const QString& folder, const std::atomic<bool>& stop)>;
    using Done = std::function<void(const QStringList& files)>;

    explicit LibraryFolderWalker(Walk walk, QObject* parent = nullptr);
    ~LibraryFolderWalker() override;
    LibraryFolderWalker(const LibraryFolderWalker&) = delete;
    LibraryFolderWalker& operator=(const LibraryFolderWalker&) = delete;

    // On a worker: every path in order, a folder replaced by the files below it, a file kept as it
    // is, a path that does not exist left out. Then `done` gets the list on the GUI thread.
    void start(const QStringList& paths, Done done);
    // Walks started whose result has not been handed over yet.
    int running() const { return static_cast<int>(jobs_.size()); }

private:
    struct Job {
        int id = 0;
        std::thread thread;
    };
    void finish(int id);

    Walk walk_;
    std::atomic<bool> stop_{false};
    std::list<Job> jobs_;  // GUI thread only
    int nextId_ = 0;
};
