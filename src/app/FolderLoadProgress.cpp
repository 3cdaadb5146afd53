/*
 * Folds the counts of one folder after another into a single position and total; nextFolder() has
 * to follow each folder's last report(), since it moves the base that later positions start from.
 */
#include "app/FolderLoadProgress.h"

#include <algorithm>

FolderLoadProgress::FolderLoadProgress(std::vector<int> counted) : counted_(std::move(counted)) {
    for (int& n : counted_) {
        n = std::max(n, 0);
    }
}

std::pair<int, int> FolderLoadProgress::report(int current, int folderTotal) {
    current = std::max(current, 0);
    if (folder_ >= counted_.size()) {
        counted_.resize(folder_ + 1, 0);  // a folder beyond the counted ones counts from nothing
    }
    int& count = counted_[folder_];
    // With counts {3, 2}, a first folder that announces 5 entries raises the total from 5 to 7.
    count = std::max({count, folderTotal, current});
    const int whole = total();
    const int position = std::min(before_ + current, whole);
    return {position, whole >= 1 ? whole : -1};
}

void FolderLoadProgress::nextFolder(int items) {
    before_ += std::max(items, folder_ < counted_.size() ? counted_[folder_] : 0);
    ++folder_;
}

int FolderLoadProgress::total() const {
    int whole = before_;
    for (size_t i = folder_; i < counted_.size(); ++i) {
        whole += counted_[i];
    }
    return whole;
}
