#pragma once
// Motion presets: ready-made camera moves for the key-framed crop. The catalogue ("preset.json") and
// one node file per preset ("<id>.json", with a thumbnail "<id>.png") ship in
// share/framewick/Presets/MotionPresets. A preset's nodes are in normalised time (a fraction of the
// preset's span) and normalised frame coordinates; applying a preset turns them into crop key frames.
//
// The catalogue is process-wide, loaded once (again while it is empty) and then only read; it is
// swapped whole under a lock, so readers on other threads see either the old or the new one.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vfilter/CropNode.h"

struct MotionPresetValue {
    double value = 0.0;
    std::int32_t type = 0;  // bits: 2/4 posX is a left/right edge, 8/16 posY top/bottom, 32 relative
};

struct MotionPresetNode {
    double time = 0.0;      // fraction of the span
    double duration = 0.0;  // fraction of the span
    MotionPresetValue posX;
    MotionPresetValue posY;
    MotionPresetValue width;
    MotionPresetValue height;
    double angle = 0.0;  // degrees, single precision
    std::int32_t ratioMode = 0;
    bool smoothness = true;
    std::int32_t smoothType = 0;
};

struct MotionPresetData {
    std::string id;
    std::map<std::string, std::string> titles;  // language code -> title
    std::map<double, MotionPresetNode, CropTimeLess> nodes;
    double totalDuration = -1.0;  // seconds; -1 until a node file sets it
};

struct MotionPresetInfo {
    std::string id;
    std::string name;
    std::string icon;
};

class CMotionPreset {
public:
    // Reads the catalogue of the manager's preset folder unless that folder's catalogue was read
    // already (a missing one included): the files are read once per folder, not for every clip.
    static void ensureLoaded();
    // Forgets the catalogue, so that the next use reads the files again.
    static void unload();
    // The presets in catalogue order with their names in the current language and icon paths.
    std::vector<MotionPresetInfo> getPresets() const;
    // The key-frame times (seconds) the preset would give on [start, start + duration].
    std::vector<double> getKeyFrameTimes(const std::string& id, double start, double duration,
                                         double frameRate) const;
    // Inserts the preset's key frames into `nodes` for a frame of width x height pixels; returns the
    // times of the inserted key frames (empty, and no change, when nothing can be inserted).
    std::vector<double> applyToNodes(const std::string& id, CropNodeMap& nodes, int width, int height, double start,
                                     double duration, double frameRate) const;

    // The preset folder below an install prefix (backslashes become slashes, one trailing slash goes).
    static std::string presetFolder(const std::string& bundlePath);
    // Crop node of preset node `node` against reference `reference` (its sizes and positions are the
    // reference window), for a frame of width x height pixels.
    static CropNode toCropNode(const MotionPresetNode& node, const MotionPresetNode& reference, int width,
                               int height, double start, double span);
    // Parses a node file's text into `preset` (nodes and totalDuration); false when it is not usable.
    static bool parseNodes(const std::string& text, MotionPresetData& preset);
};
