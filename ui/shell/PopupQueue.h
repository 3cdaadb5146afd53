#pragma once
// The queue of pop-up windows of the main window (upgrade, then news), on the GUI thread only. Only
// the head is ever due: it comes due 5 seconds after it became the head; a head that may not show
// yet (the user is busy) is due again 5 seconds later. Times are milliseconds on any clock.

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "shell/ShellServices.h"

struct PendingPopup {
    enum class Kind { Upgrade, News };
    Kind kind = Kind::News;
    std::shared_ptr<const UpdateReply> reply;  // the upgrade's "UpgradeInfo"
    QString serviceURL;                        // the upgrade's "UpgradeURLStr"
};

class PopupQueue {
public:
    void append(PendingPopup popup) { queue_.push_back(std::move(popup)); }
    bool empty() const { return queue_.empty(); }
    size_t size() const { return queue_.size(); }
    // Schedules the head (when there is one) for `nowMs` + 5 s.
    void startNext(int64_t nowMs);
    // When the head is due; none when nothing is scheduled.
    std::optional<int64_t> dueAt() const { return due_; }
    // The head's time came: when `allowed` it leaves the queue and is answered (nothing is
    // scheduled until startNext); otherwise it stays and is due again 5 s after `nowMs`.
    std::optional<PendingPopup> fire(int64_t nowMs, bool allowed);

private:
    std::deque<PendingPopup> queue_;
    std::optional<int64_t> due_;
};
