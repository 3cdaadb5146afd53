/*
 * Picks the drop track whose middle is closest to the pointer.
 */
#include "model/BlockOperate.h"

#include <cmath>

BlockOperate::~BlockOperate() = default;

int BlockOperate::NearestCandidate(double y, int trackCount) const {
    int chosen = -1;
    double best = static_cast<double>(trackCount);
    for (int index : candidates_) {
        // At y 2.0, tracks 1 and 2 are both 0.5 away.
        const double distance = std::fabs(index + 0.5 - y);
        if (distance <= best) {
            best = distance;
            chosen = index;
        }
    }
    return chosen;
}
