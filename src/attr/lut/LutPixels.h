#pragma once
// A LUT's program run on the processor over RGBA pixels, for the LUTs whose program is a 3D lattice
// sampled trilinearly, optionally after a per-channel scale and offset (a ".cube" file's domain):
// each channel read as level / 255, scaled, turned into the lattice coordinate as the program turns
// it ((x (N - 1) + 0.5) / N, the texture's clamp to its edge, the sampler's (s N - 0.5) and its
// floor), the eight lattice points weighed as the sampler weighs them, the result written to the
// nearest level. Alpha is kept. Every step is the program's own in float, so the result is the
// rasteriser's within a level.
//
// Since every channel's coordinate depends on that channel's level alone, the lattice cell and the
// weight of each of the 256 levels are worked out once per LUT.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LutPixels {
public:
    // A lattice of edge^3 RGB points, blue fastest (the program's texture, sampled at .zyx), read
    // after each channel c becomes c * scale[c] + offset[c]. Null when the values do not fit.
    static std::shared_ptr<const LutPixels> lattice(int edge, const std::vector<float>& rgb,
                                                    const std::array<float, 3>& scale,
                                                    const std::array<float, 3>& offset);
    // A LUT whose program changes nothing (an identity table the colour manager dropped).
    static std::shared_ptr<const LutPixels> identity();

    // Changes `count` RGBA pixels in place; with `strength` below 1 the table's level (as the
    // program's pass stores it) is mixed with the pixel's own as the filter's mix pass does.
    // Thread safe.
    void apply(uint8_t* pixels, int count, float strength = 1.0f) const;
    bool isIdentity() const { return edge_ == 0; }
    int edge() const { return edge_; }

private:
    LutPixels() = default;

    int edge_ = 0;
    std::vector<float> points_;  // RGB + one unused float per point, blue fastest
    // Per channel and level: the offsets (in floats of points_) of the cell's first point and of the
    // next one along that channel's axis, and the weight of the next one.
    std::array<std::array<int32_t, 256>, 3> cell_{};
    std::array<std::array<int32_t, 256>, 3> next_{};
    std::array<std::array<float, 256>, 3> weight_{};
};
