/*
 * Returns constant tables that are chosen by edit type or by window, so nothing here depends on
 * earlier calls. The module lists and the resolution tables are built anew for the caller, while
 * the creation order is one shared list handed out by reference.
 */
#include "app/EditorRegistry.h"

// Each list begins with 0, 1, and the order of the rest is part of the result. Types 7, 10 and 11
// have no case and get just {0, 1}, although 10 is in the creation order below.
std::vector<int> GetSubmodulesOrder(int editType) {
    switch (editType) {
        case 0:
        case 1:
            return {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25};
        case 2:
            return {0, 1, 24, 9, 12, 2, 5, 7, 3, 8, 25, 11, 10};
        case 3:
            return {0, 1, 4, 5, 13, 6};
        case 4:
            return {0, 1, 24, 9, 2, 8, 25};
        case 5:
            return {0, 1, 24, 9, 12, 2, 8, 25, 11, 10};
        case 6:
            return {0, 1, 14, 15, 16};
        case 8:
            return {0, 1, 17, 18};
        case 9:
            return {0, 1, 23, 19, 22, 20, 21};
        default:
            return {0, 1};
    }
}

// The order is not numeric: 8 and 9 come before 6. The static list makes the returned reference
// valid after the call.
const std::vector<int>& EditorCreationOrder() {
    static const std::vector<int> order = {0, 1, 2, 3, 4, 5, 8, 9, 6, 10};
    return order;
}

std::vector<BuiltinResolution> GetBuiltinResolutions(bool picker) {
    // Both tables hold the same twelve sizes but differ in order, tags and separator flags, so a
    // new size belongs in both. The ratios are rounded labels: 2532 / 1170 is about 2.164, while
    // 19.5 / 9 is about 2.167, so a size can't be derived from its ratio.
    if (!picker) {
        return {
            {3840, 2160, 16, 9, "4K", "VEResolutionPreset3840x2160", 0},
            {2560, 1440, 16, 9, "2K", "VEResolutionPreset2560x1440", 0},
            {1920, 1080, 16, 9, "1080P", "VEResolutionPreset1920x1080", 1},
            {1080, 1920, 9, 16, nullptr, "VEResolutionPreset1080x1920", 0},
            {720, 1280, 9, 16, nullptr, "VEResolutionPreset720x1280", 1},
            {2160, 1620, 4, 3, "iPad", "VEResolutionPreset2160x1620", 0},
            {2400, 1080, 20, 9, "Note 20", "VEResolutionPreset2400x1080", 0},
            {2532, 1170, 19.5F, 9, "iPhone", "VEResolutionPreset2532x1170", 0},
            {2772, 1344, 18.5F, 9, "Mate 40", "VEResolutionPreset2772x1344", 1},
            {1280, 720, 16, 9, nullptr, "VEResolutionPreset1280x720", 0},
            {1080, 1080, 1, 1, nullptr, "VEResolutionPreset1080x1080", 0},
            {720, 480, 3, 2, nullptr, "VEResolutionPreset720x480", 1},
        };
    }
    return {
        {3840, 2160, 16, 9, "4K", "VEResolutionPreset3840x2160", 0},
        {2560, 1440, 16, 9, "2K", "VEResolutionPreset2560x1440", 0},
        {1920, 1080, 16, 9, "1080P", "VEResolutionPreset1920x1080", 0},
        {1280, 720, 16, 9, "720P", "VEResolutionPreset1280x720", 0},
        {1080, 1920, 9, 16, nullptr, "VEResolutionPreset1080x1920", 0},
        {720, 480, 3, 2, "DVD-NTSC", "VEResolutionPreset720x480", 1},
        {720, 1280, 9, 16, nullptr, "VEResolutionPreset720x1280", 0},
        {1080, 1080, 1, 1, "Instagram", "VEResolutionPreset1080x1080", 0},
        {2532, 1170, 19.5F, 9, "iPhone", "VEResolutionPreset2532x1170", 0},
        {2160, 1620, 4, 3, "iPad", "VEResolutionPreset2160x1620", 0},
        {2400, 1080, 20, 9, "Samsung", "VEResolutionPreset2400x1080", 0},
        {2772, 1344, 18.5F, 9, "Huawei", "VEResolutionPreset2772x1344", 0},
    };
}
