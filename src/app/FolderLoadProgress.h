#pragma once
// How far the loading of several folders in a row is, counted against the entries of all of them:
// the entries of every folder are counted before any loads, so a later folder's entries continue
// the count of the earlier ones within one total. A folder whose loader announces more entries than
// were counted (or reports past its count) raises the total, so no report ever passes it.

#include <cstddef>
#include <utility>
#include <vector>

class FolderLoadProgress {
public:
    // The entries counted in each folder, in loading order.
    explicit FolderLoadProgress(std::vector<int> counted);

    // The report of an entry of the current folder, as {position, total}: `current` is the number
    // of the folder's entries done, counting the one being read (so the last report of the last
    // folder is the whole), `folderTotal` the loader's own count of the folder's entries (below 1:
    // it has none). The total is -1 while nothing at all is counted.
    std::pair<int, int> report(int current, int folderTotal);
    // The current folder is done, its loader having seen `items` entries; the next one begins.
    void nextFolder(int items);
    // All entries: those of the finished folders, then the counts of the current and later ones.
    int total() const;

private:
    std::vector<int> counted_;
    size_t folder_ = 0;
    int before_ = 0;  // entries of the finished folders
};
